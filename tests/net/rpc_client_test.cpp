// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The RPC client against a scripted peer on loopback, which sends its replies in exactly the
// pieces a test needs: a reply split inside its record header and its body, in fragments, after
// the late reply of another call; and a record past the client's bound.
#include <rxnet/record_marking.h>
#include <rxnet/rpc_client.h>
#include <rxnet/rpc_message.h>
#include <rxnet/socket_io.h>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kProgram = 0x20000777;
constexpr std::uint32_t kVersion = 1;

rpc::Clock::time_point soon() { return rpc::Clock::now() + 5s; }

// The peer's end: takes one call record and tells its transaction id.
std::uint32_t receiveCall(const rpc::Socket& s) {
    rpc::RecordReader records(4096);
    std::string record;
    while (records.next(record) != rpc::RecordReader::Result::Record) {
        char chunk[512];
        std::size_t got = 0;
        if (rpc::receiveSome(s.fd(), chunk, sizeof chunk, soon(), got) != rpc::IoResult::Ok)
            return 0;
        records.feed({chunk, got});
    }
    rpc::XdrReader reader(record);
    rpc::CallHeader header;
    return rpc::decodeCallHeader(reader, header) == rpc::CallDecode::Ok ? header.xid : 0;
}

// Sends `bytes` in pieces of the given sizes (the last piece takes the rest), each after a pause
// long enough for the client to take the one before.
void sendInPieces(const rpc::Socket& s, const std::string& bytes,
                  std::initializer_list<std::size_t> sizes) {
    std::size_t at = 0;
    for (std::size_t size : sizes) {
        std::size_t sent = 0;
        rpc::sendAll(s.fd(), std::string_view(bytes).substr(at, size), soon(), sent);
        at += sent;
        std::this_thread::sleep_for(20ms);
    }
    std::size_t sent = 0;
    rpc::sendAll(s.fd(), std::string_view(bytes).substr(at), soon(), sent);
}

std::string fragment(std::string_view body, bool last) {
    const auto length = static_cast<std::uint32_t>(body.size()) | (last ? 0x80000000u : 0u);
    std::string f;
    for (int shift : {24, 16, 8, 0}) f.push_back(static_cast<char>(length >> shift));
    return f.append(body);
}

TEST(RpcClient, TakesAReplyThatComesInPiecesAndFragmentsAfterALateOne) {
    rpc::Socket listener;
    std::string error;
    ASSERT_EQ(rpc::listenTcp("127.0.0.1", listener, error), rpc::IoResult::Ok) << error;
    // Longer than the client's first receive, so the record header sizes the next ones.
    std::string results(40000, '\0');
    for (std::size_t i = 0; i < results.size(); ++i) results[i] = static_cast<char>('a' + i % 26);

    std::thread peer([&] {
        rpc::Socket s;
        if (rpc::acceptConnection(listener.fd(), soon(), s) != rpc::IoResult::Ok) return;
        int on = 1;
        ::setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::uint32_t xid = receiveCall(s);
        const std::string reply = rpc::encodeSuccess(xid, results);
        sendInPieces(s,
                     rpc::encodeRecord(rpc::encodeSuccess(xid - 1, "late")) +
                         fragment(std::string_view(reply).substr(0, 1000), false) +
                         fragment(std::string_view(reply).substr(1000), true),
                     {rpc::encodeRecord(rpc::encodeSuccess(xid - 1, "late")).size() + 2, 3, 9000});
        // The second call is answered with a record past the client's bound.
        receiveCall(s);
        sendInPieces(s, std::string("\x80\x01\x00\x00", 4) + std::string(64, 'x'), {});
        std::this_thread::sleep_for(200ms);
    });

    rpc::RpcClient client(kProgram, kVersion, 65536);
    ASSERT_EQ(client.connect("127.0.0.1", rpc::localPort(listener.fd()), soon(), error),
              rpc::IoResult::Ok)
        << error;
    std::string_view got;
    ASSERT_EQ(client.call(1, "args", soon(), got), rpc::CallResult::Ok);
    EXPECT_EQ(got, results);

    std::string owned;
    EXPECT_EQ(client.call(1, "args", soon(), owned), rpc::CallResult::Lost);
    EXPECT_FALSE(client.connected()) << "a stream past its bound is not read on";
    peer.join();
}

}  // namespace
