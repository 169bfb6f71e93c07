// Copyright the RX4160A project contributors; licensed under the MIT licence.
// rx4160-sim's raw SCPI sockets, spoken to byte by byte: framing, many clients at once,
// oversized and broken input, and a clean stop.
#include "line_client.h"
#include "sim_server.h"

#include <rxnet/socket_io.h>

#include <rx/secret_mask.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using net_test::LineClient;
using net_test::SimServer;
using namespace std::chrono_literals;

const char* const kIdentification = "RX Project,RX4160A,RX41600001,A.02.03";

TEST(ServerSocket, AnswersMessagesHoweverTheyAreCut) {
    SimServer server;
    ASSERT_TRUE(server.running());
    LineClient client(server.socketPort());
    // One byte at a time, then several messages in one segment.
    for (char c : std::string("*IDN?\n")) client.send(std::string_view(&c, 1));
    EXPECT_EQ(client.line(), kIdentification);
    client.send("*ESE 36\n*ESE?\nSYST:ERR?\n");
    EXPECT_EQ(client.line(), "36");
    EXPECT_EQ(client.line(), "+0,\"No error\"");
    // Two queries in one message give one response; a block may hold a line feed.
    EXPECT_EQ(client.query("*ESE?;*SRE?\n"), "36;0");
    // Only one message holds the *OPC? that answers: the line feed in the block did not cut it.
    EXPECT_EQ(client.query("CAL:SEC:CODE #15AB\nCD;*OPC?\n"), "1");
}

TEST(ServerSocket, TheSecondInstrumentHasThePortAfterTheFirst) {
    SimServer server;
    ASSERT_TRUE(server.running());
    LineClient controller(server.socketPort(1));
    EXPECT_NE(controller.query("*IDN?\n").find("Slot-0 Controller"), std::string::npos);
}

TEST(ServerSocket, MalformedAndOversizedInputGetInstrumentErrorsAndTheServerGoesOn) {
    SimServer server;
    ASSERT_TRUE(server.running());
    LineClient client(server.socketPort());
    client.send(std::string(100 * 1024, 'A') + "\n");
    client.send(std::string("\x01\xff\x7f garbage\n", 12));
    EXPECT_EQ(client.query("SYST:ERR?\n").substr(0, 5), "-363,") << "input buffer overrun";
    EXPECT_NE(client.query("SYST:ERR?\n").substr(0, 2), "+0") << "the garbage is an error";
    EXPECT_EQ(client.query("*IDN?\n"), kIdentification);
    LineClient other(server.socketPort());
    EXPECT_EQ(other.query("*IDN?\n"), kIdentification);
}

TEST(ServerSocket, ManyClientsAtOnceEachGetTheirOwnAnswers) {
    SimServer server;
    ASSERT_TRUE(server.running());
    constexpr int kClients = 12;
    constexpr int kRounds = 25;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            LineClient client(server.socketPort());
            for (int i = 0; i < kRounds; ++i) {
                // Each client sets and reads back its own value in one message: an answer
                // that belongs to another client shows as a wrong number.
                int value = (c * kRounds + i) % 256;
                std::string reply = client.query("*ESE " + std::to_string(value) + ";*ESE?\n");
                if (reply != std::to_string(value)) ++wrong;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
}

TEST(ServerSocket, AClientThatLeavesMidQueryDoesNotDisturbTheNext) {
    SimServer server;
    ASSERT_TRUE(server.running());
    {
        LineClient leaving(server.socketPort());
        leaving.send("*IDN?\nSYST:ERR");  // leaves a response and half a message behind
    }
    LineClient next(server.socketPort());
    EXPECT_EQ(next.query("*IDN?\n"), kIdentification);
    EXPECT_EQ(next.query("SYST:ERR?\n"), "+0,\"No error\"");
}

TEST(ServerSocket, StopsCleanlyOnSigtermAndLogsOneLinePerConnection) {
    SimServer server;
    ASSERT_TRUE(server.running());
    LineClient a(server.socketPort());
    EXPECT_EQ(a.query("*IDN?\n"), kIdentification);
    a.send("CAL:SEC:CODE #16SECRET\n");
    EXPECT_EQ(a.query("*OPC?\n"), "1");
    a.send("CAL:SEC:CODE #16SECRET\n");
    a.close();
    LineClient b(server.socketPort());
    EXPECT_EQ(b.query("*IDN?\n"), kIdentification);
    EXPECT_EQ(server.stop(), 0);
    EXPECT_EQ(b.line(), "<closed>");
    std::string log = server.log();
    EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
    std::size_t lines = 0;
    for (std::size_t at = log.find(" socket "); at != std::string::npos;
         at = log.find(" socket ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << log;
    EXPECT_NE(log.find("server stopped"), std::string::npos) << log;
}

// A security code in each spelling a client may send it.
struct CodeSpelling {
    const char* name;
    const char* message;
    const char* code;
};

void PrintTo(const CodeSpelling& row, std::ostream* out) { *out << row.name; }

class ServerLogMasking : public ::testing::TestWithParam<CodeSpelling> {};

TEST_P(ServerLogMasking, NeverShowsASecurityCode) {
    const CodeSpelling& row = GetParam();
    SimServer server;
    ASSERT_TRUE(server.running());
    {
        LineClient client(server.socketPort());
        EXPECT_EQ(client.query("*IDN?\n"), kIdentification);
        // The last message of a connection is the one its log line shows.
        client.send(std::string(row.message) + "\n");
    }
    EXPECT_EQ(server.stop(), 0);
    const std::string log = server.log();
    EXPECT_NE(log.find(" socket "), std::string::npos) << log;
    // Not even the start of it: the log keeps only the start of a long message.
    EXPECT_EQ(log.find(std::string(row.code).substr(0, 4)), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, ServerLogMasking,
    ::testing::Values(
        CodeSpelling{"Block", "CAL:SEC:CODE #18SECRET01", "SECRET01"},
        CodeSpelling{"LongForm", "CALIBRATION:SECURE:CODE #18SECRET02", "SECRET02"},
        CodeSpelling{"LowerCase", ":cal:sec:code #18SECRET03", "SECRET03"},
        CodeSpelling{"AfterSemicolon", "*CLS;CAL:SEC:CODE #18SECRET04", "SECRET04"},
        CodeSpelling{"StateWithCode", "CAL:SEC:STAT OFF,#18SECRET05", "SECRET05"},
        CodeSpelling{"PathContinued", "CAL:SEC:STAT OFF,#18SECRET06;CODE #18SECRET07", "SECRET07"},
        CodeSpelling{"CutByTheLog",
                     "*CLS;*CLS;*CLS;*CLS;*CLS;*CLS;*CLS;*CLS;*CLS;*CLS;*CLS;*CLS;*CLS;*CLS;*CLS;"
                     "CAL:SEC:CODE #18SECRET12",
                     "SECRET12"},
        CodeSpelling{"DoubleQuoted", "CAL:SEC:CODE \"SECRET08\"", "SECRET08"},
        CodeSpelling{"SingleQuoted", "CAL:SEC:CODE 'SECRET09'", "SECRET09"},
        CodeSpelling{"StateWithString", "CALIBRATION:SECURE:STATE OFF,\"SECRET10\"", "SECRET10"},
        CodeSpelling{"StringAfterSemicolon", "*CLS;cal:sec:code 'SECRET11'", "SECRET11"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerSocket, AFaultDropsTheConnectionAfterItsMessagesAndTheNextOneIsServed) {
    const std::string system = "server_socket_fault_drop.system";
    std::ofstream(system) << "VXI0::24::INSTR rx4160 fault_drop=after=2 fault_no_reply=after=4\n";
    SimServer server({"--system", system});
    ASSERT_TRUE(server.running());
    LineClient first(server.socketPort());
    EXPECT_EQ(first.query("*IDN?\n"), kIdentification);
    EXPECT_EQ(first.query("*IDN?\n"), kIdentification);
    first.send("*IDN?\n");
    EXPECT_EQ(first.line(), "<closed>");
    // The fault struck once; the dropped message never reached the instrument.
    LineClient second(server.socketPort());
    EXPECT_EQ(second.query("*IDN?\n"), kIdentification);
    EXPECT_EQ(second.query("*IDN?\n"), kIdentification);
    second.send("*IDN?\n");
    EXPECT_EQ(second.line(std::chrono::milliseconds(300)), "<timeout>") << "the lost reply";
    EXPECT_EQ(second.query("SYST:ERR?\n"), "+0,\"No error\"");
    EXPECT_EQ(server.stop(), 0);
    EXPECT_NE(server.log().find("dropped by the instrument's fault_drop"), std::string::npos)
        << server.log();
    std::remove(system.c_str());
}

}  // namespace
