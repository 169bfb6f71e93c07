// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Service requests over VXI-11: the server's interrupt channel, seen by a client of the raw
// protocol (what goes on the wire, its errors, a client that never answers), and by sessions of
// the VISA library (every link that enabled them gets each request, by handler and by queue).
#include "sim_server.h"

#include <rxnet/record_marking.h>
#include <rxnet/rpc_client.h>
#include <rxnet/rpc_message.h>
#include <rxnet/socket_io.h>
#include <rxnet/vxi11_protocol.h>

#include <visa.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

using net_test::SimServer;
using namespace std::chrono_literals;
namespace vx = rpc::vxi11;

constexpr std::uint32_t kLoopback = 0x7F000001;

std::string xdr(auto put) {
    rpc::XdrWriter w;
    put(w);
    return w.take();
}

// A core connection with the calls the interrupt channel needs.
class Core {
  public:
    explicit Core(std::uint16_t port) : client_(vx::kCoreProgram, vx::kCoreVersion, 1 << 16) {
        std::string error;
        EXPECT_EQ(client_.connect("127.0.0.1", port, rpc::Clock::now() + 5s, error),
                  rpc::IoResult::Ok);
    }
    std::int32_t errorOf(std::uint32_t procedure, const std::string& args) {
        std::string results;
        EXPECT_EQ(client_.call(procedure, args, rpc::Clock::now() + 10s, results),
                  rpc::CallResult::Ok);
        rpc::XdrReader r(results);
        std::int32_t error = vx::getError(r);
        EXPECT_TRUE(r.ok());
        return error;
    }
    std::int32_t createLink() {
        std::string results;
        EXPECT_EQ(client_.call(vx::kCreateLink, xdr([](rpc::XdrWriter& w) {
                                   vx::put(w, vx::CreateLinkParms{1, false, 0, "inst0"});
                               }),
                               rpc::Clock::now() + 5s, results),
                  rpc::CallResult::Ok);
        rpc::XdrReader r(results);
        return vx::getCreateLinkResp(r).link;
    }
    std::int32_t createChannel(vx::RemoteFunc f) {
        return errorOf(vx::kCreateInterruptChannel, xdr([&](rpc::XdrWriter& w) { vx::put(w, f); }));
    }
    std::int32_t enableSrq(std::int32_t link, bool on, const std::string& handle) {
        return errorOf(vx::kDeviceEnableSrq, xdr([&](rpc::XdrWriter& w) {
                           vx::put(w, vx::EnableSrqParms{link, on, handle});
                       }));
    }
    std::int32_t destroyChannel() { return errorOf(vx::kDestroyInterruptChannel, {}); }
    // Writes a message to the link and takes its reply.
    std::string query(std::int32_t link, const std::string& message) {
        vx::WriteParms p;
        p.link = link;
        p.ioTimeout = 2000;
        p.flags = vx::kFlagEnd;
        p.data = message;
        EXPECT_EQ(errorOf(vx::kDeviceWrite, xdr([&](rpc::XdrWriter& w) { vx::put(w, p); })),
                  vx::kNoError);
        if (message.find('?') == std::string::npos) return {};
        vx::ReadParms r;
        r.link = link;
        r.requestSize = 4096;
        r.ioTimeout = 2000;
        std::string results;
        EXPECT_EQ(client_.call(vx::kDeviceRead, xdr([&](rpc::XdrWriter& w) { vx::put(w, r); }),
                               rpc::Clock::now() + 5s, results),
                  rpc::CallResult::Ok);
        rpc::XdrReader reader(results);
        return vx::getReadResp(reader, 4096).data;
    }

  private:
    rpc::RpcClient client_;
};

vx::RemoteFunc channelAt(std::uint16_t port) {
    vx::RemoteFunc f;
    f.hostAddress = kLoopback;
    f.hostPort = port;
    return f;
}

// Makes the interrupt channel of `core` to a listener of the test's own and accepts the server's
// connection to it.
::testing::AssertionResult openChannel(Core& core, rpc::Socket& channel) {
    rpc::Socket listener;
    std::string error;
    if (rpc::listenTcp("127.0.0.1", listener, error) != rpc::IoResult::Ok)
        return ::testing::AssertionFailure() << "listen: " << error;
    if (std::int32_t e = core.createChannel(channelAt(rpc::localPort(listener.fd())));
        e != vx::kNoError)
        return ::testing::AssertionFailure() << "create_intr_chan: error " << e;
    if (rpc::acceptConnection(listener.fd(), rpc::Clock::now() + 5s, channel) != rpc::IoResult::Ok)
        return ::testing::AssertionFailure() << "the server did not connect the channel";
    return ::testing::AssertionSuccess();
}

// The next call on an accepted interrupt connection, answered as a client answers it.
bool takeCall(rpc::Socket& s, rpc::CallHeader& call, std::string& arguments) {
    rpc::RecordReader records(4096);
    std::string record;
    char buffer[512];
    auto deadline = rpc::Clock::now() + 5s;
    while (records.next(record) != rpc::RecordReader::Result::Record) {
        std::size_t got = 0;
        if (rpc::receiveSome(s.fd(), buffer, sizeof buffer, deadline, got) != rpc::IoResult::Ok)
            return false;
        records.feed({buffer, got});
    }
    rpc::XdrReader r(record);
    if (rpc::decodeCallHeader(r, call) != rpc::CallDecode::Ok) return false;
    arguments.assign(r.rest());
    std::size_t sent = 0;
    return rpc::sendAll(s.fd(), rpc::encodeRecord(rpc::encodeSuccess(call.xid, {})), deadline,
                        sent) == rpc::IoResult::Ok;
}

TEST(Vxi11Interrupts, AServiceRequestIsADeviceIntrSrqWithTheHandleOfTheLink) {
    SimServer server;
    ASSERT_TRUE(server.running());
    Core core(server.corePort());
    std::int32_t link = core.createLink();
    const std::string handle(40, '\x5A');  // the longest the protocol allows
    EXPECT_EQ(core.enableSrq(link, true, handle), vx::kNoError);
    rpc::Socket channel;
    ASSERT_TRUE(openChannel(core, channel));

    core.query(link, "*CLS;*SRE 16\n");
    EXPECT_FALSE(core.query(link, "*IDN?\n").empty());
    rpc::CallHeader call;
    std::string arguments;
    ASSERT_TRUE(takeCall(channel, call, arguments));
    EXPECT_EQ(call.program, vx::kInterruptProgram);
    EXPECT_EQ(call.version, vx::kInterruptVersion);
    EXPECT_EQ(call.procedure, vx::kDeviceIntrSrq);
    rpc::XdrReader r(arguments);
    EXPECT_EQ(vx::getSrqParms(r).handle, handle);
    EXPECT_TRUE(r.done());

    // Disabled, the next rise of the summary sends nothing; the channel stays until destroyed.
    EXPECT_EQ(core.enableSrq(link, false, {}), vx::kNoError);
    EXPECT_FALSE(core.query(link, "*IDN?\n").empty());
    char byte = 0;
    std::size_t got = 0;
    EXPECT_EQ(rpc::receiveSome(channel.fd(), &byte, 1, rpc::Clock::now() + 300ms, got),
              rpc::IoResult::Timeout);
    EXPECT_EQ(core.destroyChannel(), vx::kNoError);
    EXPECT_EQ(rpc::receiveSome(channel.fd(), &byte, 1, rpc::Clock::now() + 2s, got),
              rpc::IoResult::Closed);
}

TEST(Vxi11Interrupts, ARequestTheInstrumentRaisesWhileNobodyAsksIsCalledToo) {
    SimServer server;
    ASSERT_TRUE(server.running());
    Core core(server.corePort());
    std::int32_t link = core.createLink();
    // A measurement under way, with its end to raise the request; the link enables requests only
    // afterwards, so the server starts watching the instrument while it measures.
    core.query(link, "*RST;*CLS;*ESE 1;*SRE 32;:VOLT:NPLC 1;:SAMP:COUN 40;:INIT;*OPC\n");
    EXPECT_EQ(core.enableSrq(link, true, "end"), vx::kNoError);
    rpc::Socket channel;
    ASSERT_TRUE(openChannel(core, channel));
    rpc::CallHeader call;
    std::string arguments;
    ASSERT_TRUE(takeCall(channel, call, arguments)) << "no call when the measurement ended";
    rpc::XdrReader r(arguments);
    EXPECT_EQ(vx::getSrqParms(r).handle, "end");
}

TEST(Vxi11Interrupts, TheChannelCallsOnlyTheClientsHostAndOnlyOnce) {
    SimServer server;
    ASSERT_TRUE(server.running());
    rpc::Socket listener;
    std::string error;
    ASSERT_EQ(rpc::listenTcp("127.0.0.1", listener, error), rpc::IoResult::Ok) << error;
    const std::uint16_t port = rpc::localPort(listener.fd());
    Core core(server.corePort());
    EXPECT_EQ(core.destroyChannel(), vx::kChannelNotEstablished);

    struct Case {
        const char* what;
        vx::RemoteFunc channel;
        std::int32_t error;
    };
    vx::RemoteFunc otherHost = channelAt(port), otherProgram = channelAt(port),
                   udp = channelAt(port);
    otherHost.hostAddress = 0x0A000001;  // a host other than the client's
    otherProgram.program = vx::kCoreProgram;
    udp.family = vx::kFamilyUdp;
    for (const Case& c : {Case{"another host", otherHost, vx::kParameterError},
                          Case{"another program", otherProgram, vx::kParameterError},
                          Case{"UDP", udp, vx::kOperationNotSupported}})
        EXPECT_EQ(core.createChannel(c.channel), c.error) << c.what;

    EXPECT_EQ(core.createChannel(channelAt(port)), vx::kNoError);
    EXPECT_EQ(core.createChannel(channelAt(port)), vx::kChannelAlreadyEstablished);
    // A handle longer than the protocol's 40 bytes is not a call at all.
    std::string results;
    rpc::RpcClient raw(vx::kCoreProgram, vx::kCoreVersion, 4096);
    ASSERT_EQ(raw.connect("127.0.0.1", server.corePort(), rpc::Clock::now() + 5s, error),
              rpc::IoResult::Ok);
    EXPECT_EQ(raw.call(vx::kDeviceEnableSrq, xdr([](rpc::XdrWriter& w) {
                           vx::put(w, vx::EnableSrqParms{1, true, std::string(41, 'x')});
                       }),
                       rpc::Clock::now() + 5s, results),
              rpc::CallResult::Refused);
    EXPECT_EQ(raw.lastReply().acceptStatus, rpc::AcceptStatus::GarbageArguments);
}

TEST(Vxi11Interrupts, AClientThatNeverAnswersStallsNobody) {
    SimServer server;
    ASSERT_TRUE(server.running());
    // Connections to this listener are never accepted, so no call on it is ever answered.
    rpc::Socket listener;
    std::string error;
    ASSERT_EQ(rpc::listenTcp("127.0.0.1", listener, error), rpc::IoResult::Ok) << error;
    Core silent(server.corePort());
    std::int32_t silentLink = silent.createLink();
    ASSERT_EQ(silent.createChannel(channelAt(rpc::localPort(listener.fd()))), vx::kNoError);
    EXPECT_EQ(silent.enableSrq(silentLink, true, "h"), vx::kNoError);

    Core other(server.corePort());
    std::int32_t link = other.createLink();
    other.query(link, "*CLS;*SRE 16\n");
    // Each reply raises a request; the server keeps serving while nobody takes its calls.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(other.query(link, "*IDN?\n").empty());
        other.query(link, "*CLS\n");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(silent.query(silentLink, "*IDN?\n").empty());
}

// Two sessions of the library to the same instrument, each on its own link: one takes service
// requests by handler, the other by queue, and a third session's reply raises them.
struct Handled {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    ViEventType type = 0;
};

ViStatus _VI_FUNCH countRequest(ViSession, ViEventType type, ViEvent, ViAddr user) {
    auto* h = static_cast<Handled*>(user);
    std::lock_guard<std::mutex> guard(h->mutex);
    ++h->calls;
    h->type = type;
    h->changed.notify_all();
    return VI_SUCCESS;
}

TEST(VisaOverVxi11, ServiceRequestsReachEverySessionThatEnabledThem) {
    SimServer server;
    ASSERT_TRUE(server.running());
    ::setenv("RXVISA_PORTMAPPER_PORT", std::to_string(server.portmapperPort()).c_str(), 1);
    ViSession rm = VI_NULL, byHandler = VI_NULL, byQueue = VI_NULL, talker = VI_NULL;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    const std::string resource = server.vxi11Resource();
    ASSERT_EQ(viOpen(rm, resource.c_str(), VI_NULL, 2000, &byHandler), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, resource.c_str(), VI_NULL, 2000, &byQueue), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, resource.c_str(), VI_NULL, 2000, &talker), VI_SUCCESS);
    Handled handled;
    ASSERT_EQ(viInstallHandler(byHandler, VI_EVENT_SERVICE_REQ, countRequest, &handled),
              VI_SUCCESS);
    ASSERT_EQ(viEnableEvent(byHandler, VI_EVENT_SERVICE_REQ, VI_HNDLR, VI_NULL), VI_SUCCESS);
    ASSERT_EQ(viEnableEvent(byQueue, VI_EVENT_SERVICE_REQ, VI_QUEUE, VI_NULL), VI_SUCCESS);
    EXPECT_EQ(viEnableEvent(byQueue, VI_EVENT_SERVICE_REQ, VI_QUEUE, VI_NULL), VI_SUCCESS_EVENT_EN);

    ViUInt32 n = 0;
    ASSERT_EQ(viWrite(talker, reinterpret_cast<ViConstBuf>("*CLS;*SRE 16\n"), 13, &n), VI_SUCCESS);
    EXPECT_EQ(viWaitOnEvent(byQueue, VI_EVENT_SERVICE_REQ, 100, nullptr, nullptr), VI_ERROR_TMO);
    ASSERT_EQ(viWrite(talker, reinterpret_cast<ViConstBuf>("*IDN?\n"), 6, &n), VI_SUCCESS);

    ViEventType type = 0;
    ViEvent context = VI_NULL;
    ASSERT_EQ(viWaitOnEvent(byQueue, VI_EVENT_SERVICE_REQ, 5000, &type, &context), VI_SUCCESS);
    EXPECT_EQ(type, static_cast<ViEventType>(VI_EVENT_SERVICE_REQ));
    viClose(context);
    {
        std::unique_lock<std::mutex> guard(handled.mutex);
        ASSERT_TRUE(handled.changed.wait_for(guard, 5s, [&] { return handled.calls > 0; }));
        EXPECT_EQ(handled.calls, 1);
        EXPECT_EQ(handled.type, static_cast<ViEventType>(VI_EVENT_SERVICE_REQ));
    }
    ViUInt16 stb = 0;
    ASSERT_EQ(viReadSTB(talker, &stb), VI_SUCCESS);
    EXPECT_EQ(stb & 0x50, 0x50);

    // A closed session's channel goes with it; the others still get the next request.
    ASSERT_EQ(viClose(byHandler), VI_SUCCESS);
    char reply[128];
    ASSERT_EQ(viRead(talker, reinterpret_cast<ViPBuf>(reply), sizeof reply, &n), VI_SUCCESS);
    ASSERT_EQ(viWrite(talker, reinterpret_cast<ViConstBuf>("*IDN?\n"), 6, &n), VI_SUCCESS);
    EXPECT_EQ(viWaitOnEvent(byQueue, VI_EVENT_SERVICE_REQ, 5000, nullptr, nullptr), VI_SUCCESS);
    viClose(rm);
    ::unsetenv("RXVISA_PORTMAPPER_PORT");
}

}  // namespace
