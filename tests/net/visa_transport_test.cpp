// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The VISA library's network transports against rx4160-sim, through the VISA C API: the same
// behaviour table over a raw socket and over VXI-11, then what each transport has of its own.
#include "sim_server.h"

#include <rxnet/rpc_client.h>
#include <rxnet/vxi11_protocol.h>

#include <visa.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using net_test::SimServer;
using namespace std::chrono_literals;

// Drives the VISA calls against a simulator started for each test and compares statuses and bytes
// with what the instrument should answer. The parameterised fixture opens one session per test, so
// the same body runs over a socket and over VXI-11 and branches only where the two differ. Tests
// outside the fixture build their own server and resource manager. Either way the server must run
// and RXVISA_PORTMAPPER_PORT must hold its port before a VXI-11 viOpen, because each server gets a
// free port. That variable belongs to the whole process, so it is removed at the end.
const std::string kIdentification = "RX Project,RX4160A,RX41600001,A.02.03\n";

// The parameter is true for the raw socket and false for VXI-11. As a member, server_ is started
// before SetUp and stopped after TearDown, so the sessions are closed while the server can still
// answer, unless a test killed it.
class VisaOverLan : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.running());
        ::setenv("RXVISA_PORTMAPPER_PORT", std::to_string(server_.portmapperPort()).c_str(), 1);
        ASSERT_EQ(viOpenDefaultRM(&rm_), VI_SUCCESS);
        ASSERT_EQ(viOpen(rm_, resource().c_str(), VI_NULL, 2000, &vi_), VI_SUCCESS) << resource();
        ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, 2000), VI_SUCCESS);
        if (socket()) {
            // A raw socket carries no END mark, so without the termination character, a newline by
            // default, a read could end only at its count or its time-out.
            ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
        }
    }
    void TearDown() override {
        // Closing the resource manager also closes the sessions opened through it, which is why
        // vi_ is not closed by itself. The check covers a SetUp that stopped before rm_ was
        // opened.
        if (rm_ != VI_NULL) viClose(rm_);
        ::unsetenv("RXVISA_PORTMAPPER_PORT");
    }
    bool socket() const { return GetParam(); }
    std::string resource() const {
        return socket() ? server_.socketResource() : server_.vxi11Resource();
    }
    // An ASSERT in this helper returns only from the helper; the test that called it goes on with
    // the failure recorded.
    void write(const std::string& text) {
        ViUInt32 n = 0;
        ASSERT_EQ(viWrite(vi_, reinterpret_cast<ViConstBuf>(text.data()),
                          static_cast<ViUInt32>(text.size()), &n),
                  VI_SUCCESS);
        EXPECT_EQ(n, text.size());
    }
    // Hands back the status unchecked, because many tests expect an error or a full count. out is
    // cut to the bytes received, so a read that times out with nothing received leaves it empty.
    ViStatus read(std::string& out, ViUInt32 count = 256) {
        std::string buffer(count, '\0');
        ViUInt32 n = 0;
        ViStatus s = viRead(vi_, reinterpret_cast<ViPBuf>(buffer.data()), count, &n);
        out.assign(buffer, 0, n);
        return s;
    }

    SimServer server_;
    ViSession rm_ = VI_NULL;
    ViSession vi_ = VI_NULL;
};

// The generator turns the parameter into the suffix Socket or Vxi11, so a failing test names its
// transport.
INSTANTIATE_TEST_SUITE_P(Transports, VisaOverLan, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Socket" : "Vxi11"; });

TEST_P(VisaOverLan, ReadsEndAtTheMessageEndTheCountOrTheTimeOut) {
    std::string reply;
    write("*IDN?\n");
    // A socket's read ends at the termination character, a VXI-11 read at END.
    EXPECT_EQ(read(reply), socket() ? VI_SUCCESS_TERM_CHAR : VI_SUCCESS);
    EXPECT_EQ(reply, kIdentification);

    write("*IDN?\n");
    // The reply has 38 bytes. A count of 10 takes "RX Project" and reports that the count was
    // reached; the other 28, from the comma on, must stay for the next read.
    EXPECT_EQ(read(reply, 10), VI_SUCCESS_MAX_CNT);
    EXPECT_EQ(reply, kIdentification.substr(0, 10));
    EXPECT_EQ(read(reply), socket() ? VI_SUCCESS_TERM_CHAR : VI_SUCCESS);
    EXPECT_EQ(reply, kIdentification.substr(10));

    // The read below is meant to time out, so the shorter limit saves waiting the full two
    // seconds.
    ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, 200), VI_SUCCESS);
    EXPECT_EQ(read(reply), VI_ERROR_TMO) << "nothing was asked";
    EXPECT_EQ(reply, "");
}

TEST_P(VisaOverLan, FormattedIoAndTheErrorQueue) {
    // Only the second command in the message answers, so a single number comes back. The start
    // value of -1 cannot be mistaken for the 20 that was set.
    long ese = -1;  // %ld stores a long
    EXPECT_EQ(
        viQueryf(vi_, const_cast<ViString>("*ESE 20;*ESE?\n"), const_cast<ViString>("%ld"), &ese),
        VI_SUCCESS);
    EXPECT_EQ(ese, 20);
    ViChar error[256] = "";
    // The scan set stops before the newline, and the width of 255 leaves room for the terminating
    // null in the 256-character array. An empty queue also shows that the instrument accepted the
    // commands above.
    ASSERT_EQ(viQueryf(vi_, const_cast<ViString>("SYST:ERR?\n"), const_cast<ViString>("%255[^\n]"),
                       error),
              VI_SUCCESS);
    EXPECT_STREQ(error, "+0,\"No error\"");
}

TEST_P(VisaOverLan, ClearDropsWhatWasNotReadAndTheStatusByteIsRead) {
    write("*IDN?\n");
    std::this_thread::sleep_for(100ms);  // let the reply arrive, so that there is one to drop
    EXPECT_EQ(viClear(vi_), VI_SUCCESS);
    ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, 300), VI_SUCCESS);
    std::string reply;
    // The identification had time to arrive, so a time-out here means that the clear discarded it.
    EXPECT_EQ(read(reply), VI_ERROR_TMO);

    ViUInt16 stb = 0xFFFF;
    if (socket()) {
        EXPECT_EQ(viReadSTB(vi_, &stb), VI_ERROR_NSUP_OPER) << "a socket has no serial poll";
        // With the 488.2 strings protocol the library can ask for the status byte by message,
        // which works on a socket too. VXI-11 has its own status call and refuses this setting.
        ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_IO_PROT, VI_PROT_4882_STRS), VI_SUCCESS);
    } else {
        EXPECT_EQ(viSetAttribute(vi_, VI_ATTR_IO_PROT, VI_PROT_4882_STRS),
                  VI_ERROR_NSUP_ATTR_STATE);
    }
    ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, 2000), VI_SUCCESS);
    // Both enable masks are needed: *ESE 32 lets the command error bit through to ESB, and *SRE 32
    // lets ESB, worth 32, through to the summary bit, worth 64. The two checks below test for 0x20
    // and 0x40 in turn.
    write("*CLS;*ESE 32;*SRE 32;BOGUS\n");  // a command error sets ESB and so MSS
    EXPECT_EQ(viReadSTB(vi_, &stb), VI_SUCCESS);
    EXPECT_EQ(stb & 0x20, 0x20) << stb;
    EXPECT_EQ(stb & 0x40, 0x40) << stb;
}

TEST_P(VisaOverLan, ClearDropsRepliesStillOnTheirWay) {
    // Written and cleared at once: the replies are still being made or sent when the clear comes.
    for (int i = 0; i < 20; ++i) write("*IDN?\n");
    EXPECT_EQ(viClear(vi_), VI_SUCCESS);
    ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, 500), VI_SUCCESS);
    std::string reply;
    // Any one of the twenty replies that slipped past the clear would be read here, and the
    // message prints it.
    EXPECT_EQ(read(reply), VI_ERROR_TMO) << reply;
    // The session goes on with the next exchange, which gets its own reply.
    ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, 2000), VI_SUCCESS);
    // This question has a different answer from the earlier ones, so a late identification could
    // not pass for its reply.
    write("*OPC?\n");
    EXPECT_GE(read(reply), VI_SUCCESS);
    EXPECT_EQ(reply, "1\n");
}

TEST_P(VisaOverLan, QueriesOfSeveralThreadsOnOneSessionEachGetTheirOwnReply) {
    // The threads only count; the totals are checked after the join. They are atomic because all
    // eight threads may add to them at once.
    std::atomic<int> failed{0}, wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, identify = t % 2 == 0] {
            for (int i = 0; i < 25; ++i) {
                ViChar reply[128] = "";
                ViStatus s = viQueryf(vi_, const_cast<ViString>(identify ? "*IDN?\n" : "*OPC?\n"),
                                      const_cast<ViString>("%127t"), reply);
                if (s < 0)
                    ++failed;
                else if (reply != (identify ? kIdentification : std::string("1\n")))
                    ++wrong;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrong, 0);
}

TEST_P(VisaOverLan, AttributesDescribeTheConnection) {
    ViChar text[VI_FIND_BUFLEN] = "";
    ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_TCPIP_ADDR, text), VI_SUCCESS);
    EXPECT_STREQ(text, "127.0.0.1");
    ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_RSRC_CLASS, text), VI_SUCCESS);
    EXPECT_STREQ(text, socket() ? "SOCKET" : "INSTR");
    if (socket()) {
        ViUInt16 port = 0;
        ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_TCPIP_PORT, &port), VI_SUCCESS);
        // The port is chosen when the server starts, so it is compared with what the server
        // reported and not with a constant.
        EXPECT_EQ(port, server_.socketPort());
        ViBoolean noDelay = VI_FALSE;
        ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_TCPIP_NODELAY, &noDelay), VI_SUCCESS);
        EXPECT_EQ(noDelay, VI_TRUE);
        EXPECT_EQ(viSetAttribute(vi_, VI_ATTR_TCPIP_NODELAY, VI_FALSE), VI_SUCCESS);
        EXPECT_EQ(viSetAttribute(vi_, VI_ATTR_TCPIP_KEEPALIVE, VI_TRUE), VI_SUCCESS);
        // 7 is neither VI_TRUE nor VI_FALSE, so the value itself is refused although the attribute
        // is supported.
        EXPECT_EQ(viSetAttribute(vi_, VI_ATTR_TCPIP_KEEPALIVE, 7), VI_ERROR_NSUP_ATTR_STATE);
        std::string reply;
        write("*IDN?\n");
        EXPECT_EQ(read(reply), VI_SUCCESS_TERM_CHAR) << "the connection works on";
    } else {
        ASSERT_EQ(viGetAttribute(vi_, VI_ATTR_TCPIP_DEVICE_NAME, text), VI_SUCCESS);
        EXPECT_STREQ(text, "inst0");
    }
}

TEST_P(VisaOverLan, FilesTravelButRegisterOperationsAreRefused) {
    const std::string path =
        ::testing::TempDir() + "/" + std::to_string(::getpid()) + "-lan-transfer.txt";
    { std::ofstream(path, std::ios::binary) << "*IDN?\n"; }
    ViUInt32 n = 0;
    // The count of 100 is only an upper limit: the file ends after 6 bytes, and those are what is
    // sent.
    ASSERT_EQ(viWriteFromFile(vi_, path.c_str(), 100, &n), VI_SUCCESS);
    EXPECT_EQ(n, 6u);
    // The reply goes to the same path and replaces the command, so the comparison below expects
    // the identification alone.
    ASSERT_EQ(viReadToFile(vi_, path.c_str(), 256, &n),
              socket() ? VI_SUCCESS_TERM_CHAR : VI_SUCCESS);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kIdentification);
    std::remove(path.c_str());

    // A LAN instrument or socket has no register space and takes no word-serial commands.
    ViUInt16 words[2] = {};
    // The variable starts with its own address, a value that is surely not null, so the null check
    // after viMapAddress proves that the failed call cleared it.
    ViAddr address = &address;
    ViUInt32 response = 0;
    EXPECT_EQ(viMoveIn16(vi_, VI_A16_SPACE, 0, 2, words), VI_ERROR_NSUP_OPER);
    EXPECT_EQ(viMoveOut16(vi_, VI_A16_SPACE, 0, 2, words), VI_ERROR_NSUP_OPER);
    EXPECT_EQ(viMove(vi_, VI_A16_SPACE, 0, 2, VI_A16_SPACE, 2, 2, 1), VI_ERROR_NSUP_OPER);
    EXPECT_EQ(viMapAddress(vi_, VI_A16_SPACE, 0, 2, VI_FALSE, VI_NULL, &address),
              VI_ERROR_NSUP_OPER);
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(viUnmapAddress(vi_), VI_ERROR_NSUP_OPER);
    EXPECT_EQ(viVxiCommandQuery(vi_, VI_VXI_CMD16_RESP16, 0xCFFF, &response), VI_ERROR_NSUP_OPER);
}

TEST_P(VisaOverLan, ALostConnectionIsReportedAndNeverHangs) {
    // kill() returns only after the process has been reaped, so its end of the connection is gone
    // before the read starts.
    server_.kill();
    // With no time limit, only the lost connection can end the read; a library that missed it
    // would hang here.
    ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, VI_TMO_INFINITE), VI_SUCCESS);
    std::string reply;
    EXPECT_EQ(read(reply), VI_ERROR_CONN_LOST);
    ViUInt32 n = 0;
    EXPECT_EQ(viWrite(vi_, reinterpret_cast<ViConstBuf>("*IDN?\n"), 6, &n), VI_ERROR_CONN_LOST);
    ViSession again = VI_NULL;
    // The resource manager outlives the lost session and can still be used, but nothing listens at
    // the old address any more.
    EXPECT_EQ(viOpen(rm_, resource().c_str(), VI_NULL, 500, &again), VI_ERROR_RSRC_NFOUND);
}

TEST(VisaOverLanOpen, UnknownDeviceNamesAndClosedPortsAreNotFound) {
    SimServer server;
    ASSERT_TRUE(server.running());
    ::setenv("RXVISA_PORTMAPPER_PORT", std::to_string(server.portmapperPort()).c_str(), 1);
    ViSession rm = VI_NULL, vi = VI_NULL;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    // The server and its portmapper answer here; it is the device name inst7 that is unknown. The
    // next case fails earlier, when the connection to port 1 is tried.
    EXPECT_EQ(viOpen(rm, server.vxi11Resource("inst7").c_str(), VI_NULL, 2000, &vi),
              VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(viOpen(rm, "TCPIP0::127.0.0.1::1::SOCKET", VI_NULL, 2000, &vi), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(viOpen(rm, "TCPIP0::127.0.0.1::hislip0::INSTR", VI_NULL, 2000, &vi),
              VI_ERROR_NIMPL_OPER);
    ::setenv("RXVISA_PORTMAPPER_PORT", "seven", 1);
    // The variable is changed after the resource manager was opened and still decides the outcome,
    // so it is read when a session is opened. A value that is not a number is reported as a bad
    // setup, not as a missing device.
    EXPECT_EQ(viOpen(rm, server.vxi11Resource().c_str(), VI_NULL, 2000, &vi), VI_ERROR_INV_SETUP);
    ::unsetenv("RXVISA_PORTMAPPER_PORT");
    viClose(rm);
}

TEST(VisaOverVxi11, AnExclusiveLockIsTheDevicesLockForOtherHosts) {
    SimServer server;
    ASSERT_TRUE(server.running());
    ::setenv("RXVISA_PORTMAPPER_PORT", std::to_string(server.portmapperPort()).c_str(), 1);
    ViSession rm = VI_NULL, vi = VI_NULL;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, server.vxi11Resource().c_str(), VI_NULL, 2000, &vi), VI_SUCCESS);
    ViChar key[VI_FIND_BUFLEN];
    ASSERT_EQ(viLock(vi, VI_EXCLUSIVE_LOCK, 0, VI_NULL, key), VI_SUCCESS);
    // The second lock nests in the first, so it takes two unlocks before the device is free.
    ASSERT_EQ(viLock(vi, VI_EXCLUSIVE_LOCK, 0, VI_NULL, key), VI_SUCCESS_NESTED_EXCLUSIVE);

    // Another client of the server: a link of its own.
    namespace vx = rpc::vxi11;
    // This client speaks to the core port directly, without the VISA library, so the library's own
    // bookkeeping of locks cannot influence what it sees.
    rpc::RpcClient other(vx::kCoreProgram, vx::kCoreVersion, 65536);
    std::string error, results;
    ASSERT_EQ(other.connect("127.0.0.1", server.corePort(), rpc::Clock::now() + 5s, error),
              rpc::IoResult::Ok);
    auto otherLock = [&] {
        rpc::XdrWriter w;
        // Asks for a link together with the device lock and a lock time-out of zero, so a locked
        // device is reported at once.
        vx::put(w, vx::CreateLinkParms{2, true, 0, "inst0"});
        EXPECT_EQ(other.call(vx::kCreateLink, w.bytes(), rpc::Clock::now() + 5s, results),
                  rpc::CallResult::Ok);
        rpc::XdrReader r(results);
        vx::CreateLinkResp resp = vx::getCreateLinkResp(r);
        // A link that was granted holds the lock, so it is destroyed again; otherwise the probe
        // would itself keep the device locked.
        if (resp.error == vx::kNoError) {
            rpc::XdrWriter d;
            vx::putLink(d, resp.link);
            other.call(vx::kDestroyLink, d.bytes(), rpc::Clock::now() + 5s, results);
        }
        return resp.error;
    };
    EXPECT_EQ(otherLock(), vx::kDeviceLocked);
    // The first unlock only undoes the nested lock, and its status says that an exclusive lock
    // remains.
    EXPECT_EQ(viUnlock(vi), VI_SUCCESS_NESTED_EXCLUSIVE);
    EXPECT_EQ(otherLock(), vx::kDeviceLocked) << "still locked once";
    EXPECT_EQ(viUnlock(vi), VI_SUCCESS);
    EXPECT_EQ(otherLock(), vx::kNoError);
    viClose(rm);
    ::unsetenv("RXVISA_PORTMAPPER_PORT");
}

// pyvisa-py reads a long reply in chunks, the later ones with the shortest time-outs: each chunk
// that is there must come.
TEST_P(VisaOverLan, TimeOutsOfZeroAndOneMillisecondTakeAReplyThatIsThere) {
    // Zero asks for what is there without waiting, and 1 is the shortest real wait. Each pass
    // first restores the long time-out, because the first chunk does have to wait.
    for (ViUInt32 timeout : {0u, 1u}) {
        ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, 2000), VI_SUCCESS);
        write("*IDN?\n");
        std::string whole, chunk;
        ASSERT_EQ(read(whole, 8), VI_SUCCESS_MAX_CNT);  // waits for the reply to be made
        ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, timeout), VI_SUCCESS);
        ViStatus s = VI_SUCCESS_MAX_CNT;
        // After the first 8 of 38 bytes, 30 remain: three chunks of 8 report a full count, and the
        // last one, of 6 bytes, ends the loop with the status of a complete message.
        while (s == VI_SUCCESS_MAX_CNT) {
            s = read(chunk, 8);
            whole += chunk;
        }
        EXPECT_GE(s, VI_SUCCESS) << "time-out " << timeout;
        EXPECT_EQ(whole, kIdentification) << "time-out " << timeout;
        EXPECT_EQ(read(chunk), VI_ERROR_TMO) << "nothing more is there";
    }
}

// 5,000 readings, 85,000 bytes: more than the session's 64 KiB read buffer takes at once, so
// over VXI-11 more than one device_read, each reply a record longer than one receive takes.
// The readings have noise, so a piece lost, doubled or out of place shows against the same
// reply read in small pieces, and against the other transport's.
TEST(VisaOverLanLong, AReplyLongerThanOneReadArrivesWholeAndTheNextOneAfterIt) {
    const std::string system = "visa_transport_long_reply.system";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the server starts.
    std::ofstream(system) << "VXI0::24::INSTR rx4160 time_scale=1000 noise=50 seed=7\n";
    SimServer server({"--system", system});
    ASSERT_TRUE(server.running());
    ::setenv("RXVISA_PORTMAPPER_PORT", std::to_string(server.portmapperPort()).c_str(), 1);
    ViSession rm = VI_NULL;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    std::vector<std::string> fetched;
    // The socket must come first: its pass takes the readings, and the VXI-11 pass fetches the
    // same ones from the same server.
    for (const std::string& resource : {server.socketResource(), server.vxi11Resource()}) {
        SCOPED_TRACE(resource);
        const bool socket = resource.find("SOCKET") != std::string::npos;
        ViSession vi = VI_NULL;
        ASSERT_EQ(viOpen(rm, resource.c_str(), VI_NULL, 2000, &vi), VI_SUCCESS);
        ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 10000), VI_SUCCESS);
        ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, socket ? VI_TRUE : VI_FALSE), VI_SUCCESS);
        // The reply to `message`, read `piece` bytes at a time; the status of the last read.
        auto query = [vi](const std::string& message, std::string& reply, ViUInt32 piece) {
            ViUInt32 n = 0;
            ViStatus s = viWrite(vi, reinterpret_cast<ViConstBuf>(message.data()),
                                 static_cast<ViUInt32>(message.size()), &n);
            reply.clear();
            std::string buffer(piece, '\0');
            // A failed write skips the loop, and its error is returned. A full count means that
            // more may follow; any other status ends the reply.
            while (s >= VI_SUCCESS) {
                s = viRead(vi, reinterpret_cast<ViPBuf>(buffer.data()), piece, &n);
                reply.append(buffer, 0, n);
                if (s != VI_SUCCESS_MAX_CNT) break;
            }
            return s;
        };
        std::string reply;
        if (socket) {
            // *OPC? answers only when the measurement is complete, so both fetches find all 5000
            // readings in memory.
            ASSERT_GE(query("*RST;:VOLT:NPLC 0.03;:SAMP:COUN 5000;:INIT;*OPC?\n", reply, 64),
                      VI_SUCCESS);
            ASSERT_EQ(reply, "1\n");
        }
        const ViStatus whole = socket ? VI_SUCCESS_TERM_CHAR : VI_SUCCESS;
        // A count of 100000 is larger than the reply, so a single viRead has to deliver all of it
        // and report the message end.
        EXPECT_EQ(query("FETC?\n", reply, 100000), whole);
        ASSERT_EQ(reply.size(), 5000u * 17u);
        // Each reading takes 16 characters and a separator: the first comma is at index 16, the
        // second at 33, and the closing newline at 84999. A byte lost or added would shift the
        // separators after it.
        for (std::size_t i = 0; i < 5000; ++i)
            ASSERT_EQ(reply[i * 17 + 16], i + 1 < 5000 ? ',' : '\n') << "reading " << i;
        std::string inPieces;
        // 997 is not a multiple of 17, so the pieces cut through readings. It takes 85 full pieces
        // and one of 255 bytes to reach 85000.
        EXPECT_EQ(query("FETC?\n", inPieces, 997), whole);
        EXPECT_EQ(inPieces, reply);
        fetched.push_back(reply);
        // A leftover from the long reply would show up in front of this short one.
        EXPECT_GE(query("*IDN?\n", reply, 256), VI_SUCCESS);
        EXPECT_EQ(reply, kIdentification);
        viClose(vi);
    }
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_EQ(fetched[0], fetched[1]);
    // Were all readings alike, a piece that was swapped or repeated would go unnoticed in the
    // comparisons above.
    EXPECT_NE(fetched[0].substr(0, 17), fetched[0].substr(17, 17)) << "the readings differ";
    viClose(rm);
    ::unsetenv("RXVISA_PORTMAPPER_PORT");
    std::remove(system.c_str());
}

// The first read after a message waits before it receives; a reply that is there already is
// still taken at once, even by a read that may not wait at all.
TEST_P(VisaOverLan, AReadWithATimeOutOfZeroTakesAReplyThatCameAfterItsMessage) {
    write("*IDN?\n");
    // The reply needs time to arrive, since the read below may not wait for it.
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(viSetAttribute(vi_, VI_ATTR_TMO_VALUE, VI_TMO_IMMEDIATE), VI_SUCCESS);
    std::string reply;
    EXPECT_EQ(read(reply), socket() ? VI_SUCCESS_TERM_CHAR : VI_SUCCESS);
    EXPECT_EQ(reply, kIdentification);
    // The reply has been taken whole, so the same immediate read now finds nothing.
    EXPECT_EQ(read(reply), VI_ERROR_TMO);
}

TEST(VisaOverVxi11, ClearAbortsAReadThatWaitsInAnotherThread) {
    SimServer server;
    ASSERT_TRUE(server.running());
    ::setenv("RXVISA_PORTMAPPER_PORT", std::to_string(server.portmapperPort()).c_str(), 1);
    ViSession rm = VI_NULL, vi = VI_NULL;
    ASSERT_EQ(viOpenDefaultRM(&rm), VI_SUCCESS);
    ASSERT_EQ(viOpen(rm, server.vxi11Resource().c_str(), VI_NULL, 2000, &vi), VI_SUCCESS);
    ASSERT_EQ(viSetAttribute(vi, VI_ATTR_TMO_VALUE, 60000), VI_SUCCESS);
    ViUInt32 n = 0;
    // The trigger source is the bus and no trigger is sent, so the measurement does not finish and
    // FETC? has nothing to answer. The message is 27 bytes long, newline included.
    const char* wait = "TRIG:SOUR BUS;:INIT;:FETC?\n";
    ASSERT_EQ(viWrite(vi, reinterpret_cast<ViConstBuf>(wait), 27, &n), VI_SUCCESS);
    ViStatus readStatus = VI_SUCCESS;
    std::thread reader([&] {
        char buffer[64];
        ViUInt32 got = 0;
        readStatus = viRead(vi, reinterpret_cast<ViPBuf>(buffer), sizeof buffer, &got);
    });
    // Gives the reader time to be waiting inside viRead, so that the clear meets a read in
    // progress.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(viClear(vi), VI_SUCCESS);
    // readStatus is written by the other thread, so it may be looked at only after the join.
    reader.join();
    EXPECT_LT(readStatus, VI_SUCCESS) << "the waiting read ended with an error";
    viClose(rm);
    ::unsetenv("RXVISA_PORTMAPPER_PORT");
}

}  // namespace
