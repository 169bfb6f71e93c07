// Copyright the RX4160A project contributors; licensed under the MIT licence.
// rx4160-sim's VXI-11 and port mapper, spoken to call by call: links, locks, aborts, time-outs,
// malformed and oversized calls.
#include "sim_server.h"

#include <rxnet/portmap_protocol.h>
#include <rxnet/record_marking.h>
#include <rxnet/rpc_client.h>
#include <rxnet/vxi11_protocol.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using net_test::SimServer;
using namespace std::chrono_literals;
namespace vx = rpc::vxi11;
namespace pm = rpc::portmap;

// Runs the given callable on a fresh writer and returns the bytes it wrote. These are the bare
// arguments of a call, without an RPC header or a record mark, so the same helper serves the core,
// abort and port mapper calls.
std::string xdr(auto put) {
    rpc::XdrWriter w;
    put(w);
    return w.take();
}

// A core-channel client with one call per VXI-11 procedure used here.
class Core {
  public:
    // A failed connect is recorded but does not end the constructor, so the test goes on and its
    // later calls report failures too.
    explicit Core(std::uint16_t port) : client_(vx::kCoreProgram, vx::kCoreVersion, 1 << 21) {
        std::string error;
        EXPECT_EQ(client_.connect("127.0.0.1", port, rpc::Clock::now() + 5s, error),
                  rpc::IoResult::Ok);
    }
    // Turns the relative wait into a deadline at the moment of the call. The result is handed back
    // unchecked, so that a test can expect Refused or Lost. The helpers below keep the 10 s
    // default even when they pass a longer VXI-11 time-out: a read with 60000 ms still has to be
    // answered within ten seconds.
    rpc::CallResult call(std::uint32_t procedure, const std::string& args, std::string& results,
                         std::chrono::milliseconds wait = 10000ms) {
        return client_.call(procedure, args, rpc::Clock::now() + wait, results);
    }
    // Two layers can fail here: the RPC call itself, which is expected to be Ok, and the VXI-11
    // error inside the response, which is left to the caller. The lock time-out sent is 0, so a
    // link that asks for the lock of a locked instrument is refused at once.
    vx::CreateLinkResp createLink(const std::string& device, bool lock = false) {
        std::string results;
        EXPECT_EQ(call(vx::kCreateLink, xdr([&](rpc::XdrWriter& w) {
                           vx::put(w, vx::CreateLinkParms{1, lock, 0, device});
                       }),
                       results),
                  rpc::CallResult::Ok);
        rpc::XdrReader r(results);
        return vx::getCreateLinkResp(r);
    }
    // The default flag marks the data as the end of a message; with flags 0 the message stays open
    // for the next write. A lockTimeout of 0 means no waiting for another link's lock. The
    // ioTimeout matters beyond the write: the tests below count on an unread reply being held for
    // its link about that long.
    std::int32_t write(std::int32_t link, const std::string& data,
                       std::int32_t flags = vx::kFlagEnd, std::uint32_t lockTimeout = 0,
                       std::uint32_t ioTimeout = 2000) {
        vx::WriteParms p;
        p.link = link;
        p.ioTimeout = ioTimeout;
        p.lockTimeout = lockTimeout;
        p.flags = flags;
        p.data = data;
        std::string results;
        EXPECT_EQ(call(vx::kDeviceWrite, xdr([&](rpc::XdrWriter& w) { vx::put(w, p); }), results),
                  rpc::CallResult::Ok);
        rpc::XdrReader r(results);
        return vx::getWriteResp(r).error;
    }
    // The term character counts only when flags holds kFlagTermCharSet. Otherwise a read ends at
    // the end of the reply, at its count or at its time-out.
    vx::ReadResp read(std::int32_t link, std::uint32_t ioTimeout = 2000, std::uint32_t size = 4096,
                      std::int32_t flags = 0, char term = 0) {
        vx::ReadParms p;
        p.link = link;
        p.requestSize = size;
        p.ioTimeout = ioTimeout;
        p.flags = flags;
        p.termChar = static_cast<std::uint8_t>(term);
        std::string results;
        EXPECT_EQ(call(vx::kDeviceRead, xdr([&](rpc::XdrWriter& w) { vx::put(w, p); }), results),
                  rpc::CallResult::Ok);
        rpc::XdrReader r(results);
        return vx::getReadResp(r, 1 << 20);
    }
    // For procedures whose whole argument is a link id, such as destroy and unlock.
    std::int32_t linkCall(std::uint32_t procedure, std::int32_t link) {
        std::string results;
        EXPECT_EQ(call(procedure, xdr([&](rpc::XdrWriter& w) { vx::putLink(w, link); }), results),
                  rpc::CallResult::Ok);
        rpc::XdrReader r(results);
        return vx::getError(r);
    }
    // Without kFlagWaitLock a lock held elsewhere gives kDeviceLocked at once; with it the call
    // waits up to timeout milliseconds.
    std::int32_t lock(std::int32_t link, std::int32_t flags = 0, std::uint32_t timeout = 0) {
        std::string results;
        EXPECT_EQ(call(vx::kDeviceLock, xdr([&](rpc::XdrWriter& w) {
                           vx::put(w, vx::LockParms{link, flags, timeout});
                       }),
                       results),
                  rpc::CallResult::Ok);
        rpc::XdrReader r(results);
        return vx::getError(r);
    }
    // Sends flags 0, a lock time-out of 0 and an I/O time-out of 1000 ms, so a clear or trigger
    // does not wait behind another link's lock.
    std::int32_t generic(std::uint32_t procedure, std::int32_t link) {
        std::string results;
        EXPECT_EQ(call(procedure, xdr([&](rpc::XdrWriter& w) {
                           vx::put(w, vx::GenericParms{link, 0, 0, 1000});
                       }),
                       results),
                  rpc::CallResult::Ok);
        rpc::XdrReader r(results);
        return vx::getError(r);
    }
    // Gives tests what call() does not return: the accept status of a refused call, and the socket
    // for sending a call without waiting for its reply.
    rpc::RpcClient& client() { return client_; }

  private:
    rpc::RpcClient client_;
};

// Follows one link from creation to destruction. The steps share the link and its reply buffer, so
// each part has to read what it asked for before the next one begins. Device names are matched
// without regard to case: INST0 finds inst0.
TEST(ServerVxi11, LinksByDeviceNameAndExchangesMessages) {
    SimServer server;
    ASSERT_TRUE(server.running());
    Core core(server.corePort());
    EXPECT_EQ(core.createLink("inst9").error, vx::kDeviceNotAccessible);
    vx::CreateLinkResp link = core.createLink("INST0");
    ASSERT_EQ(link.error, vx::kNoError);
    EXPECT_EQ(link.abortPort, server.abortPort());
    // VXI-11 has a server take at least 1024 bytes in one write.
    EXPECT_GE(link.maxRecvSize, 1024u);

    // A message in two writes reaches the instrument whole.
    EXPECT_EQ(core.write(link.link, "*ID", 0), vx::kNoError);
    // The first write passed flags 0 and so left the message open; this one carries the end flag
    // by default, and only then is "*IDN?\n" complete.
    EXPECT_EQ(core.write(link.link, "N?\n"), vx::kNoError);
    vx::ReadResp r = core.read(link.link);
    EXPECT_EQ(r.error, vx::kNoError);
    EXPECT_EQ(r.data, "RX Project,RX4160A,RX41600001,A.02.03\n");
    EXPECT_EQ(r.reason, vx::kReasonEnd);

    // A read ends at the termination character and at its count, and keeps the rest.
    EXPECT_EQ(core.write(link.link, "*ESE 4;*ESE?;*SRE?\n"), vx::kNoError);
    // The whole reply is "4;0\n". A count of 1 takes "4", the read up to ';' takes just ";", and
    // the last read takes "0\n" together with the end of the message.
    vx::ReadResp part = core.read(link.link, 2000, 1);
    EXPECT_EQ(part.data, "4");
    EXPECT_EQ(part.reason, vx::kReasonRequestCount);
    vx::ReadResp term = core.read(link.link, 2000, 100, vx::kFlagTermCharSet, ';');
    EXPECT_EQ(term.data, ";");
    EXPECT_EQ(term.reason, vx::kReasonTermChar);
    vx::ReadResp rest = core.read(link.link);
    EXPECT_EQ(rest.data, "0\n");
    EXPECT_EQ(rest.reason, vx::kReasonEnd);

    // Nothing to answer: the read times out, and the instrument says why.
    EXPECT_EQ(core.read(link.link, 300).error, vx::kIoTimeout);
    EXPECT_EQ(core.write(link.link, "SYST:ERR?\n"), vx::kNoError);
    // -420 is SCPI's error for a query without a terminated message. Only the number and its comma
    // are compared, which leaves the text free.
    EXPECT_EQ(core.read(link.link).data.substr(0, 5), "-420,");

    EXPECT_EQ(core.generic(vx::kDeviceClear, link.link), vx::kNoError);
    EXPECT_EQ(core.generic(vx::kDeviceTrigger, link.link), vx::kNoError);
    // The procedure exists, so the RPC call succeeds and the refusal comes as a VXI-11 error. An
    // unknown procedure number is refused one layer lower, by the RPC reply.
    EXPECT_EQ(core.generic(vx::kDeviceRemote, link.link), vx::kOperationNotSupported);
    EXPECT_EQ(core.linkCall(vx::kDestroyLink, link.link), vx::kNoError);
    // The connection is still open; only the link id has stopped being valid.
    EXPECT_EQ(core.write(link.link, "*IDN?\n"), vx::kInvalidLink);
}

// Uses two connections, because a link can be used only on the connection that made it. The
// refusals in the first half come at once, since each of those calls has a lock time-out of 0.
TEST(ServerVxi11, ALockKeepsOtherLinksOutUntilItIsReleased) {
    SimServer server;
    ASSERT_TRUE(server.running());
    Core first(server.corePort());
    Core second(server.corePort());
    std::int32_t a = first.createLink("inst0").link;
    std::int32_t b = second.createLink("inst0").link;
    EXPECT_EQ(second.linkCall(vx::kDeviceUnlock, b), vx::kNoLockHeld);
    ASSERT_EQ(first.lock(a), vx::kNoError);
    EXPECT_EQ(second.lock(b), vx::kDeviceLocked);
    EXPECT_EQ(second.write(b, "*IDN?\n"), vx::kDeviceLocked);
    EXPECT_EQ(second.generic(vx::kDeviceClear, b), vx::kDeviceLocked);
    // The lock is asked for as part of making the link, and its refusal fails the creation.
    EXPECT_EQ(second.createLink("inst0", true).error, vx::kDeviceLocked);
    EXPECT_EQ(first.write(a, "*IDN?\n"), vx::kNoError) << "the holder goes on";
    EXPECT_EQ(first.read(a).error, vx::kNoError);
    // A link of another connection is not this connection's to use.
    EXPECT_EQ(second.linkCall(vx::kDeviceUnlock, a), vx::kInvalidLink);

    // A waiting lock is granted once the holder's link goes away.
    std::thread release([&] {
        // Gives the main thread time to be waiting in its lock call. Until the join this thread
        // uses only `first` and the main thread only `second`, so no client is shared between two
        // threads.
        std::this_thread::sleep_for(200ms);
        first.linkCall(vx::kDestroyLink, a);
    });
    // The holder never unlocks: destroying its link has to free the lock, about 200 ms into this
    // wait.
    EXPECT_EQ(second.lock(b, vx::kFlagWaitLock, 10000), vx::kNoError);
    release.join();
    EXPECT_EQ(second.linkCall(vx::kDeviceUnlock, b), vx::kNoError);
}

// The core connection is busy with the read for the whole wait, so the abort has to come over a
// second connection, to the port that createLink reported.
TEST(ServerVxi11, TheAbortChannelEndsAWaitingRead) {
    SimServer server;
    ASSERT_TRUE(server.running());
    Core core(server.corePort());
    vx::CreateLinkResp link = core.createLink("inst0");
    // A measurement that waits for a bus trigger that never comes.
    EXPECT_EQ(core.write(link.link, "TRIG:SOUR BUS;:INIT;:FETC?\n"), vx::kNoError);
    std::thread aborter([&] {
        // Lets the read below reach the server first, so that the abort finds a call to end.
        std::this_thread::sleep_for(300ms);
        rpc::RpcClient abort(vx::kAbortProgram, vx::kAbortVersion, 4096);
        std::string error, results;
        // A failed assertion in the lambda ends only this thread; the read then runs into the 10 s
        // deadline of Core::call and fails the test as well.
        ASSERT_EQ(abort.connect("127.0.0.1", static_cast<std::uint16_t>(link.abortPort),
                                rpc::Clock::now() + 5s, error),
                  rpc::IoResult::Ok);
        abort.call(vx::kDeviceAbort, xdr([&](rpc::XdrWriter& w) { vx::putLink(w, link.link); }),
                   rpc::Clock::now() + 5s, results);
        rpc::XdrReader r(results);
        EXPECT_EQ(vx::getError(r), vx::kNoError);
    });
    // The read's own time-out of 60 s lies beyond the 10 s call deadline, so running out of time
    // cannot pass for the abort.
    EXPECT_EQ(core.read(link.link, 60000).error, vx::kAbort);
    aborter.join();
    // The abort ended one call, not the link, which still takes a clear.
    EXPECT_EQ(core.generic(vx::kDeviceClear, link.link), vx::kNoError);
}

// Separates input that gets an error reply and leaves the connection open from input that is no
// RPC at all and closes it.
TEST(ServerVxi11, RefusesCallsItCannotRunAndDropsStreamsThatAreNotRpc) {
    SimServer server;
    ASSERT_TRUE(server.running());
    {
        Core core(server.corePort());
        std::string results;
        EXPECT_EQ(core.call(99, "", results), rpc::CallResult::Refused);
        // Both refusals give the same CallResult; the accept status tells an unknown procedure
        // from arguments that cannot be decoded.
        EXPECT_EQ(core.client().lastReply().acceptStatus, rpc::AcceptStatus::ProcedureUnavailable);
        EXPECT_EQ(core.call(vx::kCreateLink, "\x00\x01", results), rpc::CallResult::Refused);
        EXPECT_EQ(core.client().lastReply().acceptStatus, rpc::AcceptStatus::GarbageArguments);
        // Made on the connection that was just refused twice, which shows that a refusal does not
        // close it.
        vx::CreateLinkResp link = core.createLink("inst0");
        // More data than the link said it takes.
        EXPECT_EQ(core.write(link.link, std::string(link.maxRecvSize + 1, 'x')),
                  vx::kParameterError);
    }
    // The lengths are given because the first string holds zero bytes. It is a complete record,
    // marked as the last fragment with 8 bytes, whose content is no RPC call. The second is only a
    // header, 0x7fffffff: not the last fragment, and announcing 2147483647 bytes that never come.
    for (std::string bad :
         {std::string("\x80\x00\x00\x08garbage!", 12), std::string("\x7f\xff\xff\xff", 4)}) {
        rpc::Socket s;
        std::string error;
        ASSERT_EQ(rpc::connectTcp("127.0.0.1", server.corePort(), rpc::Clock::now() + 5s, s, error),
                  rpc::IoResult::Ok);
        std::size_t sent = 0;
        rpc::sendAll(s.fd(), bad, rpc::Clock::now() + 5s, sent);
        char c;
        std::size_t got = 0;
        // Closed means that the server ended the connection without sending a byte; a reply or 5 s
        // of silence would fail here.
        EXPECT_EQ(rpc::receiveSome(s.fd(), &c, 1, rpc::Clock::now() + 5s, got),
                  rpc::IoResult::Closed);
    }
    Core after(server.corePort());
    EXPECT_EQ(after.createLink("inst0").error, vx::kNoError) << "the server goes on";
}

TEST(ServerVxi11, AFaultDropsTheConnectionAtItsMessageAndOtherConnectionsGoOn) {
    const std::string system = "server_vxi11_fault_drop.system";
    // The temporary stream closes the file at the end of this statement, so the description is
    // complete on disk before the server starts. With after=1 the first message is served and the
    // second one meets the fault.
    std::ofstream(system) << "VXI0::24::INSTR rx4160 fault_drop=after=1\n";
    SimServer server({"--system", system});
    ASSERT_TRUE(server.running());
    {
        Core core(server.corePort());
        vx::CreateLinkResp link = core.createLink("inst0");
        ASSERT_EQ(link.error, vx::kNoError);
        EXPECT_EQ(core.write(link.link, "*IDN?\n"), vx::kNoError);
        EXPECT_EQ(core.read(link.link).data, "RX Project,RX4160A,RX41600001,A.02.03\n");
        // The write is spelled out here because Core::write expects an Ok call, while this one has
        // to end as Lost.
        vx::WriteParms p;
        p.link = link.link;
        p.ioTimeout = 2000;
        p.flags = vx::kFlagEnd;
        p.data = "*IDN?\n";
        std::string results;
        EXPECT_EQ(
            core.call(vx::kDeviceWrite, xdr([&](rpc::XdrWriter& w) { vx::put(w, p); }), results),
            rpc::CallResult::Lost);
    }
    // The fault has struck once and does not strike again: a new connection gets a link and its
    // answer from the same server.
    Core after(server.corePort());
    vx::CreateLinkResp link = after.createLink("inst0");
    ASSERT_EQ(link.error, vx::kNoError);
    EXPECT_EQ(after.write(link.link, "*IDN?\n"), vx::kNoError);
    EXPECT_EQ(after.read(link.link).data, "RX Project,RX4160A,RX41600001,A.02.03\n");
    EXPECT_EQ(server.stop(), 0);
    EXPECT_NE(server.log().find("dropped by the instrument's fault_drop"), std::string::npos)
        << server.log();
    std::remove(system.c_str());
}

// Asks the same question over TCP and UDP, and checks that a client can read the map but not
// change it.
TEST(ServerPortmapper, MapsTheCoreChannelOverTcpAndUdp) {
    SimServer server;
    ASSERT_TRUE(server.running());
    rpc::RpcClient mapper(pm::kProgram, pm::kVersion, 65536);
    std::string error, results;
    ASSERT_EQ(mapper.connect("127.0.0.1", server.portmapperPort(), rpc::Clock::now() + 5s, error),
              rpc::IoResult::Ok);
    // Returns the port registered for a program, version and protocol, or 0 when there is none.
    // The port field of the question is not part of the search and is sent as 0.
    auto getPort = [&](pm::Mapping m) {
        EXPECT_EQ(mapper.call(pm::kGetPort, xdr([&](rpc::XdrWriter& w) { pm::putMapping(w, m); }),
                              rpc::Clock::now() + 5s, results),
                  rpc::CallResult::Ok);
        rpc::XdrReader r(results);
        return r.getUint32();
    };
    EXPECT_EQ(getPort({vx::kCoreProgram, 1, pm::kProtocolTcp, 0}), server.corePort());
    EXPECT_EQ(getPort({vx::kAbortProgram, 1, pm::kProtocolTcp, 0}), server.abortPort());
    // The core channel is registered for TCP alone, so the same program asked for over UDP has no
    // port.
    EXPECT_EQ(getPort({vx::kCoreProgram, 1, pm::kProtocolUdp, 0}), 0u);
    EXPECT_EQ(getPort({100005, 1, pm::kProtocolTcp, 0}), 0u) << "not a program of the server";

    // The refusal is a normal reply: the call succeeds and its result is false.
    EXPECT_EQ(mapper.call(pm::kSet, xdr([](rpc::XdrWriter& w) {
                              pm::putMapping(w, {100005, 1, pm::kProtocolTcp, 2049});
                          }),
                          rpc::Clock::now() + 5s, results),
              rpc::CallResult::Ok);
    rpc::XdrReader set(results);
    EXPECT_FALSE(set.getBool()) << "the map is the server's own";

    ASSERT_EQ(mapper.call(pm::kDump, "", rpc::Clock::now() + 5s, results), rpc::CallResult::Ok);
    rpc::XdrReader dump(results);
    // Four entries after the refused set, the same mappings the server made itself; 16 is only the
    // limit given to the decoder.
    EXPECT_EQ(pm::getMappingList(dump, 16).size(), 4u);

    // The same question as one datagram.
    int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.portmapperPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    rpc::CallHeader h;
    // The reply has to carry this number back, which is how a datagram is matched to its question.
    h.xid = 77;
    h.program = pm::kProgram;
    h.version = pm::kVersion;
    h.procedure = pm::kGetPort;
    // A datagram carries exactly one message, so the call goes out without the record mark that
    // encodeRecord adds for TCP.
    std::string call =
        rpc::encodeCall(h, xdr([](rpc::XdrWriter& w) {
                            pm::putMapping(w, {vx::kCoreProgram, 1, pm::kProtocolTcp, 0});
                        }));
    ::sendto(udp, call.data(), call.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // Without a receive time-out a lost datagram would block recv for ever; with it recv returns
    // -1 after 5 s and the check of n fails.
    timeval wait{5, 0};
    ::setsockopt(udp, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char reply[512];
    ssize_t n = ::recv(udp, reply, sizeof reply, 0);
    ::close(udp);
    ASSERT_GT(n, 0);
    // Limits the reader to the bytes received. decodeReplyHeader then moves it past the header, so
    // the next number read is the port.
    rpc::XdrReader r(std::string_view(reply, static_cast<std::size_t>(n)));
    rpc::ReplyHeader header;
    ASSERT_TRUE(rpc::decodeReplyHeader(r, header));
    EXPECT_EQ(header.xid, 77u);
    EXPECT_EQ(r.getUint32(), server.corePort());
}

// Eight connections share one instrument and one *ESE register, so an answer is right only if
// nobody else came between setting the value and reading it back.
TEST(ServerVxi11, ManyLinksAtOnceGetTheirOwnAnswersUnderTheirLocks) {
    SimServer server;
    ASSERT_TRUE(server.running());
    constexpr int kClients = 8;
    constexpr int kRounds = 10;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            Core core(server.corePort());
            std::int32_t link = core.createLink("inst0").link;
            for (int i = 0; i < kRounds; ++i) {
                // With 8 clients and 10 rounds the values run from 0 to 79 without repeating, so a
                // foreign answer cannot look right: client 3 in round 4 sends 34, and no other
                // round of any client does.
                int value = (c * kRounds + i) % 256;
                // Write and read are two calls: the lock keeps other links out between them.
                if (core.lock(link, vx::kFlagWaitLock, 30000) != vx::kNoError) ++wrong;
                // The results of the writes are not checked here; a write that failed shows as
                // wrong data in the read.
                core.write(link, "*ESE " + std::to_string(value) + "\n");
                core.write(link, "*ESE?\n");
                vx::ReadResp r = core.read(link);
                if (r.data != std::to_string(value) + "\n") {
                    ++wrong;
                    ADD_FAILURE() << "client " << c << " round " << i << ": error " << r.error
                                  << " data " << r.data;
                }
                // Has to come in every round, even after a wrong answer, because the other clients
                // are waiting for this lock.
                core.linkCall(vx::kDeviceUnlock, link);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
}

// Overlapping matches count separately, since the search goes on one character after each hit:
// "aa" is found twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Milliseconds since `start`.
long msSince(rpc::Clock::time_point start) {
    // Fractions are cut off, so 799.9 ms counts as 799 and fails a lower bound of 800.
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(rpc::Clock::now() - start).count());
}

// Covers the hold that a query puts on the instrument: it lasts from the write until its link
// reads the reply, keeps other connections waiting, and gives way to another link of the same
// connection.
TEST(ServerVxi11, AReplyStaysWithItsLinkUntilItReadsIt) {
    SimServer server;
    ASSERT_TRUE(server.running());
    Core first(server.corePort());
    Core second(server.corePort());
    std::int32_t a = first.createLink("inst0").link;
    std::int32_t b = second.createLink("inst0").link;
    ASSERT_EQ(first.write(a, "*ESE 5;*ESE?\n"), vx::kNoError);
    // The other link's query comes between the write and the read of the first one's.
    std::string secondReply;
    std::thread other([&] {
        // The write has to wait for the first link's hold to end, hence the longer time-out of
        // 5000 ms.
        EXPECT_EQ(second.write(b, "*ESE 9;*ESE?\n", vx::kFlagEnd, 0, 5000), vx::kNoError);
        secondReply = second.read(b).data;
    });
    // Long enough for the other write to arrive while the reply is unread, and well inside the
    // 2000 ms of the first write.
    std::this_thread::sleep_for(300ms);
    // Still 5, although the other link is waiting to set the register to 9: its message has not
    // run yet.
    EXPECT_EQ(first.read(a).data, "5\n");
    other.join();
    EXPECT_EQ(secondReply, "9\n");
    // Had the second query run too early, the first reply would have been discarded and SCPI's
    // error -410, query interrupted, would stand in the queue.
    ASSERT_EQ(first.write(a, "SYST:ERR?\n"), vx::kNoError);
    EXPECT_EQ(first.read(a).data, "+0,\"No error\"\n") << "no query was interrupted";

    // Two links of one connection: the second's query need not wait for the first's hold,
    // which that connection could not end by reading while the second waited.
    std::int32_t a2 = first.createLink("inst0").link;
    ASSERT_EQ(first.write(a, "*ESE 3;*ESE?\n", vx::kFlagEnd, 0, 5000), vx::kNoError);
    auto start = rpc::Clock::now();
    ASSERT_EQ(first.write(a2, "*ESE 2;*ESE?\n", vx::kFlagEnd, 0, 5000), vx::kNoError);
    // The first hold could last up to 5000 ms, so finishing within 800 ms shows that the write did
    // not wait for it.
    EXPECT_LT(msSince(start), 800);
    // The reply to the first link's query, "3\n", must not turn up here.
    EXPECT_EQ(first.read(a2).data, "2\n");

    // A read with no time-out at all finds a reply that is ready.
    ASSERT_EQ(first.write(a, "*IDN?\n"), vx::kNoError);
    // The read that follows allows no waiting at all, so the reply has to be ready before it is
    // called.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(first.read(a, 0).data, "RX Project,RX4160A,RX41600001,A.02.03\n");
}

TEST(ServerVxi11, AReplyNobodyReadsReachesNoOtherClient) {
    SimServer server;
    ASSERT_TRUE(server.running());
    Core next(server.corePort());
    std::int32_t n = next.createLink("inst0").link;
    // Left behind by a destroyed link, by a connection that closed, and by a link that did not
    // come back within its time-out while another client waited.
    {
        Core leaving(server.corePort());
        std::int32_t l = leaving.createLink("inst0").link;
        ASSERT_EQ(leaving.write(l, "*ESE 7;*ESE?\n"), vx::kNoError);
        EXPECT_EQ(leaving.linkCall(vx::kDestroyLink, l), vx::kNoError);
        // The 7 left by the destroyed link must not be handed to this one, which has asked nothing
        // and so gets no data.
        EXPECT_EQ(next.read(n, 300).data, "");
    }
    {
        Core closing(server.corePort());
        // The reply is still unread when the scope ends and takes the connection with it.
        ASSERT_EQ(closing.write(closing.createLink("inst0").link, "*ESE 8;*ESE?\n"), vx::kNoError);
    }
    EXPECT_EQ(next.read(n, 300).data, "");
    Core slow(server.corePort());
    std::int32_t s = slow.createLink("inst0").link;
    ASSERT_EQ(slow.write(s, "*ESE 6;*ESE?\n", vx::kFlagEnd, 0, 1000), vx::kNoError);
    // The slow link's 1000 ms hold began before this moment, so a little of it is already spent;
    // the bound of 800 ms below leaves room for that.
    auto start = rpc::Clock::now();
    ASSERT_EQ(next.write(n, "*ESE 4;*ESE?\n", vx::kFlagEnd, 0, 5000), vx::kNoError);
    EXPECT_GE(msSince(start), 800) << "the slow link's hold was kept";
    EXPECT_EQ(next.read(n).data, "4\n");
    // The hold ran out and another client took over, so the unread 6 is gone and the late read
    // finds nothing.
    vx::ReadResp late = slow.read(s, 300);
    EXPECT_EQ(late.data, "");
    EXPECT_EQ(late.error, vx::kIoTimeout);
}

// The first half has a read that waits while another connection works normally, until that
// connection clears the device. The second half has clients that vanish during a long call, which
// the server must notice without being sent anything more.
TEST(ServerVxi11, AReadWithNothingToReadHoldsNobodyUpAndEndsWithAClearOrItsConnection) {
    SimServer server;
    ASSERT_TRUE(server.running());
    Core waiting(server.corePort());
    Core other(server.corePort());
    std::int32_t w = waiting.createLink("inst0").link;
    std::int32_t o = other.createLink("inst0").link;
    vx::ReadResp ended;
    auto start = rpc::Clock::now();
    // Written by the thread and looked at only after the join, so `ended` needs no lock.
    std::thread reader([&] { ended = waiting.read(w, 60000); });
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(other.write(o, "*IDN?\n"), vx::kNoError);
    EXPECT_EQ(other.read(o).data, "RX Project,RX4160A,RX41600001,A.02.03\n");
    EXPECT_LT(msSince(start), 3000);
    EXPECT_EQ(other.generic(vx::kDeviceClear, o), vx::kNoError);
    reader.join();
    // The clear came from another link, yet it ends this read with the same error as the abort
    // channel does.
    EXPECT_EQ(ended.error, vx::kAbort);
    EXPECT_LT(msSince(start), 5000) << "the clear ended the waiting read";

    // A client that goes away in the middle of a long call ends the call, and its connection:
    // a read with nothing to read, and a wait for the lock another link holds.
    const std::uint32_t calls[] = {vx::kDeviceRead, vx::kDeviceLock};
    // The read comes first because `other` takes the lock in the second round and keeps it; under
    // that lock the read would be waiting for something else.
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        if (calls[i] == vx::kDeviceLock) {
            ASSERT_EQ(other.lock(o), vx::kNoError);
        }
        {
            Core leaving(server.corePort());
            std::int32_t l = leaving.createLink("inst0").link;
            // The arguments are encoded by hand because Core::read and Core::lock would wait for
            // an answer, while this client has to leave before one comes.
            std::string args = xdr([&](rpc::XdrWriter& x) {
                if (calls[i] == vx::kDeviceRead) {
                    vx::ReadParms p{};
                    p.link = l;
                    p.requestSize = 100;
                    // Ten minutes, far beyond the 5 s of polling below, so only the closed
                    // connection can end the call in time.
                    p.ioTimeout = 600000;
                    vx::put(x, p);
                } else {
                    vx::put(x, vx::LockParms{l, vx::kFlagWaitLock, 600000});
                }
            });
            // A TCP stream needs the record mark around the encoded call, which is otherwise added
            // on the way through RpcClient.
            std::string call = rpc::encodeRecord(rpc::encodeCall(
                {1, rpc::kRpcVersion, vx::kCoreProgram, vx::kCoreVersion, calls[i], 0}, args));
            std::size_t sent = 0;
            ASSERT_EQ(
                rpc::sendAll(leaving.client().socket().fd(), call, rpc::Clock::now() + 5s, sent),
                rpc::IoResult::Ok);
            // Lets the server start on the call before the end of the scope closes the connection.
            std::this_thread::sleep_for(200ms);
        }
        bool logged = false;
        // Looks up to 50 times at intervals of 100 ms, about 5 s in all. One line is expected
        // after the read and two after the lock, hence i + 1.
        for (int wait = 0; wait < 50 && !logged; ++wait) {
            std::this_thread::sleep_for(100ms);
            // Only the leaving connections can have ended and been logged.
            logged = count(server.log(), " vxi11 ") == i + 1;
        }
        EXPECT_TRUE(logged) << "procedure " << calls[i] << "\n" << server.log();
    }
}

TEST(ServerVxi11, AnswersTheNullProcedureAndGivesLinksIdsThatCannotBeGuessed) {
    SimServer server;
    ASSERT_TRUE(server.running());
    Core core(server.corePort());
    std::string results;
    // Procedure 0 is the customary RPC ping: it takes no arguments and returns no bytes.
    EXPECT_EQ(core.call(0, "", results), rpc::CallResult::Ok);
    EXPECT_EQ(results, "");
    rpc::RpcClient abort(vx::kAbortProgram, vx::kAbortVersion, 4096);
    std::string error;
    ASSERT_EQ(abort.connect("127.0.0.1", server.abortPort(), rpc::Clock::now() + 5s, error),
              rpc::IoResult::Ok);
    EXPECT_EQ(abort.call(0, "", rpc::Clock::now() + 5s, results), rpc::CallResult::Ok);

    // A neighbour's link is no id or two away from one's own.
    std::vector<std::int32_t> ids;
    // Each new id is compared with all earlier ones, 66 pairs for 12 links, so a counter with a
    // small step would fail at the second link.
    for (int i = 0; i < 12; ++i) {
        vx::CreateLinkResp link = core.createLink("inst0");
        ASSERT_EQ(link.error, vx::kNoError);
        EXPECT_GT(link.link, 0);
        // The difference is taken in 64 bits, where no two 32-bit ids can overflow it.
        for (std::int32_t id : ids) EXPECT_GT(std::abs(std::int64_t{id} - link.link), 1000);
        ids.push_back(link.link);
    }
}

// The holder says nothing after creating its link and is closed after 1 s. Its lock has to go with
// the connection, which is what lets the waiter in.
TEST(ServerVxi11, ASilentConnectionIsClosedAndGivesUpItsLock) {
    SimServer server({"--idle-timeout", "1"});
    ASSERT_TRUE(server.running());
    Core holder(server.corePort());
    Core waiter(server.corePort());
    ASSERT_EQ(holder.createLink("inst0", true).error, vx::kNoError);
    std::int32_t w = waiter.createLink("inst0").link;
    // A waiting call is no silence: the waiter keeps its connection while the holder's goes.
    auto start = rpc::Clock::now();
    // The wait of up to 5000 ms outlasts the idle limit of 1 s several times over, so it would
    // fail if a pending call counted as silence.
    EXPECT_EQ(waiter.lock(w, vx::kFlagWaitLock, 5000), vx::kNoError);
    // The holder's silence began slightly before `start`, so the wait may be a little shorter than
    // 1 s.
    EXPECT_GE(msSince(start), 800);
    // The line is written once the connection has given everything up.
    bool logged = false;
    // The lock is granted before the line is written, so the log is polled for up to about 3 s
    // rather than read once.
    for (int i = 0; i < 30 && !logged; ++i) {
        logged = server.log().find("closed: idle for 1 s") != std::string::npos;
        if (!logged) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(logged) << server.log();
}

// A stand-in for the system's rpcbind on a local socket: it takes every call, answers "true",
// and remembers what it was asked.
class ScriptedRpcbind {
  public:
    // The socket listens before the constructor returns, so a server started afterwards can
    // connect at once. A file left under the same path is removed first, because bind fails on an
    // existing one.
    explicit ScriptedRpcbind(std::string path) : path_(std::move(path)) {
        ::unlink(path_.c_str());
        socket_ = rpc::Socket(::socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
        EXPECT_EQ(::bind(socket_.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(socket_.fd(), 8), 0);
        // Started last, in the body: by then the mutex and the list that serve() uses are
        // constructed, although they are declared after the thread.
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedRpcbind() {
        // Makes the waiting accept in serve() fail, which ends its loop. The join has to follow
        // before the members are destroyed, since the thread uses them.
        socket_.shutdown();
        thread_.join();
        ::unlink(path_.c_str());
    }
    // Returns a copy made under the lock, so the caller can walk through it while serve() may
    // still be adding calls.
    std::vector<std::pair<std::uint32_t, pm::rpcbind::Binding>> calls() {
        std::lock_guard<std::mutex> guard(mutex_);
        return calls_;
    }

  private:
    // Takes one connection at a time and answers one call on each; the connection closes when
    // `client` leaves the loop body.
    void serve() {
        for (;;) {
            rpc::Socket client(::accept(socket_.fd(), nullptr, nullptr));
            if (!client.valid()) return;
            rpc::RecordReader records(4096);
            std::string record;
            char chunk[1024];
            // A record may arrive in several pieces, so received bytes are fed in until a whole
            // one is there. A client that closes, or is silent for 5 s, ends the loop early.
            while (records.next(record) != rpc::RecordReader::Result::Record) {
                std::size_t got = 0;
                if (rpc::receiveSome(client.fd(), chunk, sizeof chunk, rpc::Clock::now() + 5s,
                                     got) != rpc::IoResult::Ok)
                    break;
                records.feed({chunk, got});
            }
            rpc::XdrReader r(record);
            rpc::CallHeader call;
            if (rpc::decodeCallHeader(r, call) != rpc::CallDecode::Ok) continue;
            pm::rpcbind::Binding b = pm::rpcbind::getBinding(r);
            {
                std::lock_guard<std::mutex> guard(mutex_);
                // Only version 4 calls to the port mapper program are remembered, but the others
                // are answered "true" as well. Recording comes before the answer, so a caller that
                // has its reply can count on the call being in the list.
                if (call.program == pm::kProgram && call.version == pm::rpcbind::kVersion4)
                    calls_.emplace_back(call.procedure, b);
            }
            rpc::XdrWriter yes;
            yes.putBool(true);
            std::size_t sent = 0;
            rpc::sendAll(client.fd(), rpc::encodeRecord(rpc::encodeSuccess(call.xid, yes.bytes())),
                         rpc::Clock::now() + 5s, sent);
        }
    }

    std::string path_;
    rpc::Socket socket_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::pair<std::uint32_t, pm::rpcbind::Binding>> calls_;
};

TEST(ServerRpcbind, RegistersTheVxi11ProgramsAndWithdrawsThemOnStop) {
    // The process id keeps test runs that go on side by side from sharing a socket.
    std::string path = ::testing::TempDir() + "/rpcbind-" + std::to_string(::getpid()) + ".sock";
    ScriptedRpcbind rpcbind(path);
    std::uint16_t core = 0, abort = 0;
    {
        SimServer server({"--rpcbind=" + path});
        ASSERT_TRUE(server.running());
        // Both ports are taken while the server runs; the expected addresses are built from them
        // after it has gone.
        core = server.corePort();
        abort = server.abortPort();
        EXPECT_EQ(server.portmapperPort(), 0) << "no port mapper of its own";
        // Stopped explicitly before the calls are looked at, so that the withdrawals are among
        // them.
        EXPECT_EQ(server.stop(), 0);
    }
    // Each call becomes a pair of its procedure and "program address", a form that compares and
    // prints easily; entry() below builds the expected pairs in the same way.
    std::vector<std::pair<std::uint32_t, std::string>> seen;
    for (const auto& [procedure, b] : rpcbind.calls()) {
        EXPECT_EQ(b.netid, "tcp");
        seen.emplace_back(procedure, std::to_string(b.program) + " " + b.address);
    }
    auto entry = [](std::uint32_t procedure, std::uint32_t program, const std::string& address) {
        return std::make_pair(procedure, std::to_string(program) + " " + address);
    };
    // A universal address appends the port as two decimal bytes: port 5000 is 19 * 256 + 136,
    // which gives "127.0.0.1.19.136".
    const std::string coreAddress = pm::rpcbind::universalAddress("127.0.0.1", core);
    const std::string abortAddress = pm::rpcbind::universalAddress("127.0.0.1", abort);
    // A stale registration is removed before each one is made; all go again at the stop.
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::string>>{
                        entry(pm::rpcbind::kUnset, vx::kCoreProgram, ""),
                        entry(pm::rpcbind::kSet, vx::kCoreProgram, coreAddress),
                        entry(pm::rpcbind::kUnset, vx::kAbortProgram, ""),
                        entry(pm::rpcbind::kSet, vx::kAbortProgram, abortAddress),
                        entry(pm::rpcbind::kUnset, vx::kCoreProgram, coreAddress),
                        entry(pm::rpcbind::kUnset, vx::kAbortProgram, abortAddress),
                    }));
}

}  // namespace
