// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The wire format of the RPC layer, byte for byte: XDR items, RPC call and reply headers,
// record marking, and VXI-11 structures, checked against encodings worked out by hand from
// RFC 4506, RFC 5531 and the VXI-11 XDR definitions.
#include <rxnet/portmap_protocol.h>
#include <rxnet/record_marking.h>
#include <rxnet/rpc_message.h>
#include <rxnet/vxi11_protocol.h>
#include <rxnet/xdr.h>

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Encoders run on fixed values and are compared with literal byte strings, while decoders get good
// bytes back or must refuse damaged ones. Nothing here opens a socket: record readers are fed from
// strings, either by feed or by asking for room, copying into it and committing the count, and
// next is then called until it stops returning records. Each test builds its own readers and
// writers, so the tests share no changing state. Expected bytes are built one push_back at a time
// because a plain string literal would end at its first zero byte, and most units here start with
// zeros.
std::string bytes(std::initializer_list<unsigned> values) {
    std::string s;
    for (unsigned v : values) s.push_back(static_cast<char>(v));
    return s;
}

// One writer call and the bytes it must produce. The plain function pointer accepts only lambdas
// that capture nothing, so each case carries its values inside its own body.
struct XdrCase {
    const char* what;
    void (*write)(rpc::XdrWriter&);
    std::string encoded;
};

// Every item fills whole units of four bytes. The five characters of inst0 therefore take 4 bytes
// of length, 5 of text and 3 zeros, 12 in all, while a four-byte opaque ends on a unit boundary
// and gets no padding.
const XdrCase kXdr[] = {
    {"unsigned int is big-endian", [](rpc::XdrWriter& w) { w.putUint32(0x0607AF); },
     bytes({0x00, 0x06, 0x07, 0xAF})},
    {"negative int is two's complement", [](rpc::XdrWriter& w) { w.putInt32(-2); },
     bytes({0xFF, 0xFF, 0xFF, 0xFE})},
    {"bool true is 1", [](rpc::XdrWriter& w) { w.putBool(true); }, bytes({0, 0, 0, 1})},
    {"string padded to four", [](rpc::XdrWriter& w) { w.putString("inst0"); },
     bytes({0, 0, 0, 5, 'i', 'n', 's', 't', '0', 0, 0, 0})},
    {"opaque of four needs no padding", [](rpc::XdrWriter& w) { w.putOpaque("*IDN"); },
     bytes({0, 0, 0, 4, '*', 'I', 'D', 'N'})},
    {"empty opaque is its length only", [](rpc::XdrWriter& w) { w.putOpaque(""); },
     bytes({0, 0, 0, 0})},
};

TEST(Xdr, EncodesItemsAsTheStandardSays) {
    for (const auto& c : kXdr) {
        SCOPED_TRACE(c.what);
        rpc::XdrWriter w;
        c.write(w);
        EXPECT_EQ(w.bytes(), c.encoded);
    }
}

struct BadInput {
    const char* what;
    std::string encoded;
};

// Each input breaks one rule when read as an opaque of at most 8 bytes. The first is otherwise
// well formed, 9 bytes plus 3 of padding, so only the bound can refuse it. The huge length matters
// because rounding 0xFFFFFFFF up to a multiple of four in 32 bits wraps to 0, which a careless
// size check would accept.
TEST(Xdr, RefusesMalformedOrOverlongItems) {
    const BadInput kBad[] = {
        {"length beyond the bound",
         bytes({0, 0, 0, 9, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 0, 0, 0})},
        {"length beyond the data", bytes({0, 0, 0, 4, 'a', 'b'})},
        {"padding that is not zero", bytes({0, 0, 0, 1, 'a', 'x', 0, 0})},
        {"huge length", bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd'})},
        {"short unit", bytes({0, 0})},
    };
    for (const auto& c : kBad) {
        SCOPED_TRACE(c.what);
        rpc::XdrReader r(c.encoded);
        r.getOpaque(8);
        EXPECT_FALSE(r.ok());
        // A failed reader stays failed and yields nothing more.
        EXPECT_EQ(r.getUint32(), 0u);
        EXPECT_FALSE(r.ok());
    }
    // A bool is a full unit that may hold only 0 or 1, so 2 is an error and not another way to say
    // true.
    const std::string two = bytes({0, 0, 0, 2});
    rpc::XdrReader notBool(two);
    notBool.getBool();
    EXPECT_FALSE(notBool.ok());
}

TEST(Xdr, ReadsBackWhatItWrote) {
    rpc::XdrWriter w;
    w.putInt32(-7);
    w.putString("gpib0,5");
    w.putBool(false);
    rpc::XdrReader r(w.bytes());
    EXPECT_EQ(r.getInt32(), -7);
    EXPECT_EQ(r.getString(64), "gpib0,5");
    EXPECT_FALSE(r.getBool());
    // Passes only if the reader also stepped over the padding: the seven characters of gpib0,5 are
    // followed by one zero byte that no getter returns.
    EXPECT_TRUE(r.done());
}

TEST(RpcMessage, CallHeaderMatchesTheStandardLayout) {
    rpc::CallHeader h;
    h.xid = 0x01020304;
    h.program = rpc::portmap::kProgram;
    h.version = 2;
    h.procedure = rpc::portmap::kGetPort;
    // The header comes to 40 bytes: six units up to the procedure, then two units each for
    // credentials and verifier. The arguments follow directly, with no length of their own.
    std::string call = rpc::encodeCall(h, bytes({0xAA, 0xBB, 0xCC, 0xDD}));
    EXPECT_EQ(call, bytes({1,    2,    3,    4,                 // xid
                           0,    0,    0,    0,                 // CALL
                           0,    0,    0,    2,                 // rpcvers
                           0,    1,    0x86, 0xA0,              // program 100000
                           0,    0,    0,    2,                 // version
                           0,    0,    0,    3,                 // GETPORT
                           0,    0,    0,    0,    0, 0, 0, 0,  // AUTH_NONE credentials
                           0,    0,    0,    0,    0, 0, 0, 0,  // AUTH_NONE verifier
                           0xAA, 0xBB, 0xCC, 0xDD}));
    rpc::XdrReader r(call);
    rpc::CallHeader back;
    ASSERT_EQ(rpc::decodeCallHeader(r, back), rpc::CallDecode::Ok);
    EXPECT_EQ(back.xid, h.xid);
    EXPECT_EQ(back.program, h.program);
    EXPECT_EQ(back.procedure, h.procedure);
    // Decoding the header must stop exactly at the arguments, since the caller goes on reading
    // them from the same reader.
    EXPECT_EQ(r.rest(), bytes({0xAA, 0xBB, 0xCC, 0xDD}));
}

TEST(RpcMessage, RepliesMatchTheStandardLayout) {
    EXPECT_EQ(rpc::encodeSuccess(7, bytes({0, 0, 0x23, 0x28})),
              bytes({0, 0, 0,    7,   0, 0, 0, 1, 0, 0, 0, 0,  // xid, REPLY, MSG_ACCEPTED
                     0, 0, 0,    0,   0, 0, 0, 0,              // AUTH_NONE verifier
                     0, 0, 0,    0,                            // SUCCESS
                     0, 0, 0x23, 0x28}));
    // After the empty verifier come status 2, program mismatch, and the lowest and highest
    // versions served, both 1 here.
    EXPECT_EQ(rpc::encodeProgramMismatch(7, 1, 1),
              bytes({0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                     0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1}));
    // A denied reply has no verifier: the reject reason, 0 for an RPC version mismatch, comes
    // straight after the denial, then the supported range 2 to 2.
    EXPECT_EQ(rpc::encodeRpcMismatch(7), bytes({0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 1,  // MSG_DENIED
                                                0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2}));

    struct ReplyCase {
        const char* what;
        std::string reply;
        bool accepted;
        rpc::AcceptStatus status;
    };
    // The status in the denied row is a filler. A denied message carries no accept status, so the
    // loop compares that field only for accepted replies.
    const ReplyCase kReplies[] = {
        {"success", rpc::encodeSuccess(9, ""), true, rpc::AcceptStatus::Success},
        {"garbage arguments", rpc::encodeAcceptError(9, rpc::AcceptStatus::GarbageArguments), true,
         rpc::AcceptStatus::GarbageArguments},
        {"denied", rpc::encodeAuthError(9, rpc::kAuthBadCredentials), false,
         rpc::AcceptStatus::SystemError},
    };
    for (const auto& c : kReplies) {
        SCOPED_TRACE(c.what);
        rpc::XdrReader r(c.reply);
        rpc::ReplyHeader h;
        ASSERT_TRUE(rpc::decodeReplyHeader(r, h));
        EXPECT_EQ(h.xid, 9u);
        EXPECT_EQ(h.accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(h.acceptStatus, c.status);
        }
    }
    // Even a default header encodes message type 0, a call, where the reply decoder needs type 1.
    const std::string callMessage = rpc::encodeCall({}, "");
    rpc::XdrReader call(callMessage);
    rpc::ReplyHeader h;
    EXPECT_FALSE(rpc::decodeReplyHeader(call, h)) << "a call is not a reply";
}

TEST(RpcMessage, TellsAReplyFromACallAndGarbage) {
    rpc::CallHeader h;
    const std::string replyMessage = rpc::encodeSuccess(1, "");
    rpc::XdrReader reply(replyMessage);
    EXPECT_EQ(rpc::decodeCallHeader(reply, h), rpc::CallDecode::NotACall);
    // Type 5 is neither call nor reply, so the result is Malformed, kept apart from the NotACall
    // given for a genuine reply.
    const std::string garbageMessage = bytes({0, 0, 0, 1, 0, 0, 0, 5});
    rpc::XdrReader garbage(garbageMessage);
    EXPECT_EQ(rpc::decodeCallHeader(garbage, h), rpc::CallDecode::Malformed);
    std::string longAuth = rpc::encodeCall({}, "");
    // Offset 28 holds the credentials length: 24 bytes for the six units before them, plus 4 for
    // the flavour. 0x0191 is 401, one more than the 400 bytes RPC allows for an authentication
    // body.
    longAuth.replace(28, 4, bytes({0, 0, 0x01, 0x91}));  // credentials of 401 bytes
    rpc::XdrReader overlong(longAuth);
    EXPECT_EQ(rpc::decodeCallHeader(overlong, h), rpc::CallDecode::Malformed);
}

TEST(RecordMarking, FramesOneFragmentAndReassemblesMany) {
    // The top bit of the marker says this is the last fragment, and the other 31 bits give its
    // length, so 4 becomes 0x80000004.
    EXPECT_EQ(rpc::encodeRecord("abcd"), bytes({0x80, 0, 0, 4, 'a', 'b', 'c', 'd'}));

    rpc::RecordReader reader(100);
    std::string record;
    // Two fragments of one record, fed a byte at a time, then a second record whole.
    std::string stream =
        bytes({0, 0, 0, 2, 'a', 'b', 0x80, 0, 0, 1, 'c'}) + rpc::encodeRecord("xy");
    std::vector<std::string> records;
    // Calling next after every byte checks that an unfinished header or fragment is kept and not
    // reported. The first record appears only at the eleventh byte, when c completes the last
    // fragment.
    for (char c : stream) {
        reader.feed(std::string_view(&c, 1));
        while (reader.next(record) == rpc::RecordReader::Result::Record) records.push_back(record);
    }
    EXPECT_EQ(records, (std::vector<std::string>{"abc", "xy"}));
    EXPECT_EQ(reader.buffered(), 0u);
}

TEST(RecordMarking, RefusesARecordLongerThanTheBoundBeforeReadingIt) {
    rpc::RecordReader reader(16);
    std::string record;
    // Only the marker is supplied, so the refusal has to come from the announced length of 17
    // against the bound of 16.
    reader.feed(bytes({0x80, 0, 0, 17}));
    EXPECT_EQ(reader.next(record), rpc::RecordReader::Result::TooLarge);

    rpc::RecordReader fragments(16);
    // Neither fragment passes the bound alone, but 10 + 7 = 17 does. The bound applies to the
    // whole record, and the second fragment is refused before its body arrives.
    fragments.feed(bytes({0, 0, 0, 10}) + std::string(10, 'a') + bytes({0x80, 0, 0, 7}));
    EXPECT_EQ(fragments.next(record), rpc::RecordReader::Result::TooLarge);
}

TEST(RecordMarking, TakesRecordsReceivedIntoItsRoomInAnyPieces) {
    // A record of 40,000 bytes (longer than any first receive asks for) split inside its
    // header and its body, then a short record and the start of a third in one receive.
    const std::string longBody(40000, 'r');
    const std::string stream =
        rpc::encodeRecord(longBody) + rpc::encodeRecord("xy") + bytes({0x80, 0, 0, 3, 'a'});
    // The first record takes 40,004 bytes with its marker. The cuts 2 and 3 end one byte into the
    // body, 5000 reaches 5,005, and 34,999 finishes the record. The last cut takes the 6 bytes of
    // the short record and 5 of the third.
    const std::size_t cuts[] = {2, 3, 5000, 40004 - 5005, 6 + 5};
    rpc::RecordReader reader(65536);
    std::vector<std::string> records;
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        std::span<char> room = reader.room(16);
        // The copy below does not check the size of its target, so this must stop the test first.
        // It also shows that 16 is a minimum: once the marker is known, the room must hold cuts of
        // 5,000 and 34,999 bytes.
        ASSERT_GE(room.size(), cut);
        stream.copy(room.data(), cut, at);
        reader.commit(cut);
        at += cut;
        std::string_view record;
        while (reader.next(record) == rpc::RecordReader::Result::Record)
            records.emplace_back(record);
    }
    ASSERT_EQ(at, stream.size());
    EXPECT_EQ(records, (std::vector<std::string>{longBody, "xy"}));
    EXPECT_EQ(reader.buffered(), 5u) << "the third record's header and first byte wait";
    // The third record announces 3 bytes and has 1, so 2 are outstanding although only 1 was asked
    // for.
    EXPECT_GE(reader.room(1).size(), 2u) << "the room covers the rest of the waiting record";

    // Fragments of one record gathered from the room, and the bound kept on that path too.
    rpc::RecordReader fragments(8);
    const std::string pieces = bytes({0, 0, 0, 2, 'a', 'b', 0x80, 0, 0, 1, 'c'});
    std::span<char> room = fragments.room(pieces.size());
    pieces.copy(room.data(), pieces.size());
    fragments.commit(pieces.size());
    std::string_view record;
    // The view must show abc in one run, although the marker of the second fragment lay between b
    // and c in the room.
    ASSERT_EQ(fragments.next(record), rpc::RecordReader::Result::Record);
    EXPECT_EQ(record, "abc");
    const std::string tooLong = bytes({0x80, 0, 0, 9});
    room = fragments.room(1);
    ASSERT_GE(room.size(), tooLong.size());
    tooLong.copy(room.data(), tooLong.size());
    fragments.commit(tooLong.size());
    // Room is asked for before next has had a chance to refuse the marker, so the bound has to
    // hold in both calls.
    EXPECT_LE(fragments.room(1).size(), 64u) << "a length past the bound asks for no room";
    EXPECT_EQ(fragments.next(record), rpc::RecordReader::Result::TooLarge);
}

TEST(Vxi11Protocol, StructuresMatchTheirXdrDefinitions) {
    rpc::XdrWriter w;
    rpc::vxi11::put(w, rpc::vxi11::CreateLinkParms{0x1234, true, 5000, "inst0"});
    // The timeout 5000 is 0x1388, and the flag takes a whole unit like the numbers around it.
    EXPECT_EQ(w.bytes(), bytes({0, 0, 0x12, 0x34, 0,   0,   0,   1,   0,   0, 0x13, 0x88,
                                0, 0, 0,    5,    'i', 'n', 's', 't', '0', 0, 0,    0}));

    rpc::XdrWriter read;
    rpc::vxi11::ReadParms p;
    p.link = 3;
    p.requestSize = 1024;
    p.ioTimeout = 2000;
    p.flags = rpc::vxi11::kFlagTermCharSet;
    p.termChar = '\n';
    rpc::vxi11::put(read, p);
    // Six units: 1024 is 0x0400, 2000 is 0x07D0, and the fourth stays zero because the test sets
    // no field for it. The terminating character is widened to a full unit.
    EXPECT_EQ(read.bytes(), bytes({0, 0, 0, 3, 0, 0, 4, 0,    0, 0, 7, 0xD0,
                                   0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0x0A}));

    rpc::XdrWriter resp;
    rpc::vxi11::put(resp, rpc::vxi11::ReadResp{0, rpc::vxi11::kReasonEnd, "1\n"});
    rpc::XdrReader r(resp.bytes());
    rpc::vxi11::ReadResp back = rpc::vxi11::getReadResp(r, 16);
    EXPECT_TRUE(r.done());
    EXPECT_EQ(back.reason, rpc::vxi11::kReasonEnd);
    EXPECT_EQ(back.data, "1\n");

    rpc::XdrReader tooLong(resp.bytes());
    // The same bytes passed with a bound of 16. The data is 2 bytes long, so a bound of 1 must
    // fail the reader.
    rpc::vxi11::getReadResp(tooLong, 1);
    EXPECT_FALSE(tooLong.ok()) << "a reply longer than asked for is refused";
}

TEST(PortmapProtocol, DumpListAndUniversalAddress) {
    rpc::XdrWriter w;
    std::vector<rpc::portmap::Mapping> list = {{0x0607AF, 1, 6, 9112}, {100000, 2, 17, 111}};
    rpc::portmap::putMappingList(w, list);
    // Each mapping is four units preceded by a marker saying that another entry follows, and a
    // last marker ends the list: 20 + 20 + 4 = 44 bytes.
    EXPECT_EQ(w.bytes().size(), 4u + 16u + 4u + 16u + 4u);
    rpc::XdrReader r(w.bytes());
    EXPECT_EQ(rpc::portmap::getMappingList(r, 8), list);
    rpc::XdrReader bounded(w.bytes());
    // Going over the bound yields no entries at all, not the first one, so a caller cannot mistake
    // a cut list for a full one.
    EXPECT_TRUE(rpc::portmap::getMappingList(bounded, 1).empty());
    EXPECT_FALSE(bounded.ok());
    // The port is appended as its high and low bytes in decimal: 1001 = 3 * 256 + 233.
    EXPECT_EQ(rpc::portmap::rpcbind::universalAddress("127.0.0.1", 1001), "127.0.0.1.3.233");
}

}  // namespace
