// Copyright the RX4160A project contributors; licensed under the MIT licence.
// list, idn, scpi, status, errors and --trace against the in-process simulated system.
#include <gtest/gtest.h>

#include "tool_run.h"

namespace tools_test {
namespace {

// Runs the tool with one command at a time and checks its exit code, standard output and standard
// error apart. A SystemFile describes the simulated devices and reaches the tool through the
// environment entry from env(); runs without one find a default system with a multimeter at
// VXI0::24::INSTR. Exit code 3 stands for an error or refusal after the device was reached, 4 for
// a device that could not be opened.
const char kTwoBehindGpibVxi[] =
    "GPIB-VXI0::0::INSTR  controller\n"
    "GPIB-VXI0::8::INSTR  rx4160 slot=1 serial=RXA\n"
    "GPIB-VXI0::16::INSTR rx4160 slot=2 serial=RXB\n";

TEST(ToolList, ListsEachMultimeterOnceAndNotTheController) {
    SystemFile system(kTwoBehindGpibVxi);
    ToolResult table = runTool({"list"}, {system.env()});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    // Columns are padded to their longest cell plus two spaces: the longest resource has 20
    // characters, so the slot column starts at 22.
    EXPECT_EQ(table.out,
              "resource              slot  model    serial\n"
              "GPIB-VXI0::8::INSTR   1     RX4160A  RXA\n"
              "GPIB-VXI0::16::INSTR  2     RX4160A  RXB\n");
    ToolResult csv = runTool({"list", "--csv"}, {system.env()});
    EXPECT_EQ(csv.out,
              "resource,slot,model,serial\nGPIB-VXI0::8::INSTR,1,RX4160A,RXA\n"
              "GPIB-VXI0::16::INSTR,2,RX4160A,RXB\n");
    // No system file is passed here, so this lists the default system and its single multimeter in
    // slot 2.
    ToolResult json = runTool({"list", "--json"});
    EXPECT_EQ(json.out,
              "[\n  {\n    \"resource\": \"VXI0::24::INSTR\",\n    \"slot\": 2,\n"
              "    \"model\": \"RX4160A\",\n    \"serial\": \"RX41600001\"\n  }\n]\n");
}

TEST(ToolList, NoMultimeterGivesAnEmptyList) {
    SystemFile system("VXI0::0::INSTR controller\n");
    // Finding nothing is a success, and the CSV header is still printed, so a reader of the output
    // needs no special case.
    ToolResult r = runTool({"list", "--csv"}, {system.env()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "resource,slot,model,serial\n");
}

TEST(ToolIdn, PrintsTheIdentificationAndRefusesOtherDevices) {
    ToolResult plain = runTool({"idn", "VXI0::24::INSTR"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, "RX Project,RX4160A,RX41600001,A.02.03\n");
    ToolResult csv = runTool({"idn", "VXI0::24::INSTR", "--csv"});
    EXPECT_EQ(csv.out,
              "manufacturer,model,serial,firmware\nRX Project,RX4160A,RX41600001,A.02.03\n");

    // The controller can be opened but is not a multimeter, hence 3; nothing answers at address
    // 99, hence 4.
    ToolResult controller = runTool({"idn", "VXI0::0::INSTR"});
    EXPECT_EQ(controller.exitCode, 3);
    EXPECT_NE(controller.err.find("Invalid Model Code"), std::string::npos) << controller.err;
    ToolResult absent = runTool({"idn", "VXI0::99::INSTR"});
    EXPECT_EQ(absent.exitCode, 4);
    EXPECT_NE(absent.err.find("cannot open VXI0::99::INSTR"), std::string::npos) << absent.err;
    // The address is listed, but its option value is not a number, so the description is rejected
    // and the open fails.
    SystemFile broken("VXI0::24::INSTR rx4160 volt_dc=five\n");
    EXPECT_EQ(runTool({"idn", "VXI0::24::INSTR"}, {broken.env()}).exitCode, 4);
}

TEST(ToolScpi, PrintsTheReplyOfAQueryOnly) {
    ToolResult query = runTool({"scpi", "VXI0::24::INSTR", "VOLT:RANG:AUTO?"});
    EXPECT_EQ(query.exitCode, 0) << query.err;
    EXPECT_EQ(query.out, "1\n");
    // Several units in one message: the command runs before the query's answer.
    ToolResult both = runTool({"scpi", "VXI0::24::INSTR", "TRIG:COUN 7;COUN?"});
    EXPECT_EQ(both.out, "7\n") << both.err;
    ToolResult command = runTool({"scpi", "VXI0::24::INSTR", "*CLS"});
    EXPECT_EQ(command.exitCode, 0) << command.err;
    EXPECT_EQ(command.out, "");
}

TEST(ToolScpi, AnInstrumentErrorGivesExitCodeThreeWithTheInstrumentsText) {
    // One unknown header and one known header with a value out of range; SCPI numbers such errors
    // below zero, hence the minus sign in the expected text.
    for (const char* bad : {"BOGUS", "VOLT:RANG 1000"}) {
        SCOPED_TRACE(bad);
        ToolResult r = runTool({"scpi", "VXI0::24::INSTR", bad});
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_NE(r.err.find("instrument error -"), std::string::npos) << r.err;
    }
}

TEST(ToolScpi, AQuestionMarkInsideAStringDoesNotMakeAQuery) {
    // Needs the driver's direct I/O to read a reply only for a header that ends in '?'.
    ToolResult r = runTool({"--timeout", "1000", "scpi", "VXI0::24::INSTR", "FUNC \"VOLT?\""});
    EXPECT_EQ(r.exitCode, 3) << r.err;  // "VOLT?" is no function name
    EXPECT_EQ(r.out, "");
    // A read for a reply that never comes would use up the whole 1000 ms timeout, so a shorter run
    // shows that no read was tried.
    EXPECT_LT(r.seconds, 1.0);
}

TEST(ToolStatus, DecodesEveryRegister) {
    // 128 is bit 7 of the event status register, power on. The status byte stays 0 all the same,
    // because the event enable register is 0 and keeps the event out of the summary.
    ToolResult r = runTool({"status", "VXI0::24::INSTR", "--csv"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "register,value,bits\n"
              "event_status,128,power on\n"
              "status_byte,0,\n"
              "service_request_enable,0,\n"
              "event_status_enable,0,\n"
              "operation_enable,0,\n"
              "operation_condition,0,\n"
              "questionable_condition,0,\n");
}

TEST(ToolErrors, AFreshInstrumentHasAnEmptyQueue) {
    ToolResult r = runTool({"errors", "VXI0::24::INSTR"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // An empty queue prints nothing as plain text, but JSON output must stay parseable and so
    // gives an empty array.
    EXPECT_EQ(runTool({"errors", "VXI0::24::INSTR", "--json"}).out, "[]\n");
}

TEST(ToolTrace, WritesTheVisaTraceToTheGivenFile) {
    std::string trace = tempPath("trace.log");
    ToolResult r = runTool({"--trace", trace, "idn", "VXI0::24::INSTR"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string text = readText(trace);
    // The two searches cover both a VISA call by name and the message text sent to the instrument.
    EXPECT_NE(text.find("viOpenDefaultRM"), std::string::npos) << text;
    EXPECT_NE(text.find("*IDN?"), std::string::npos) << text;
    std::remove(trace.c_str());
}

}  // namespace
}  // namespace tools_test
