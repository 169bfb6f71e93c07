// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "traffic_console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <rx/secret_mask.h>
#include <unistd.h>
#include <visa.h>

#include <Rxpanel.h>
#include <userint.h>

#include "panel_resources.h"

int trafficPanelHandle = 0;

namespace {

// Longest trace line taken whole; the rest of a longer one is skipped.
constexpr std::size_t kMaxTraceLine = 16384;

struct Console {
    std::string path;
    long offset = 0;
    std::deque<std::string> lines;
};

Console console;

// The calls of the trace that carry a message, and which of their quoted texts it is.
struct MessageCall {
    const char* operation;
    bool written;
    int quotedIndex;
};
constexpr MessageCall kMessageCalls[] = {
    {"viWrite(", true, 0}, {"viRead(", false, 0}, {"viScanf(", false, 1}};

// The trace in force: the file RXVISA_TRACE names, or a scratch one the console starts when it
// names none.
std::string traceInForce() {
    if (const char* env = std::getenv("RXVISA_TRACE"); env != nullptr && *env != '\0') return env;
    char scratch[] = "/tmp/rxpanel-traffic-XXXXXX";
    const int fd = mkstemp(scratch);
    if (fd < 0) return {};
    close(fd);
    setenv("RXVISA_TRACE", scratch, 1);
    // The library reads the variable again with every default resource manager it opens.
    ViSession rm = VI_NULL;
    if (viOpenDefaultRM(&rm) >= VI_SUCCESS) viClose(rm);
    return scratch;
}

long fileSize(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size < 0 ? 0 : size;
}

// Follows the trace the library writes now: a new one is read from its present end, so that the
// console shows what the panel exchanges from here on.
void followTrace(const std::string& path) {
    if (path == console.path) return;
    console.path = path;
    console.offset = fileSize(path);
}

void show() {
    std::string text;
    for (const std::string& line : console.lines) text += line + "\n";
    if (!text.empty()) text.pop_back();
    ResetTextBox(trafficPanelHandle, TRAFPANEL_TEXT, text.c_str());
}

}  // namespace

std::string trafficLine(const std::string& traceLine) {
    const std::size_t session = traceLine.find(' ');
    const std::size_t operation =
        session == std::string::npos ? std::string::npos : traceLine.find(' ', session + 1);
    if (operation == std::string::npos) return {};
    const MessageCall* call = nullptr;
    for (const MessageCall& c : kMessageCalls) {
        if (traceLine.compare(operation + 1, std::strlen(c.operation), c.operation) == 0) call = &c;
    }
    if (call == nullptr) return {};
    // The quoted texts of the call in order; the message is one of them.
    std::size_t open = operation;
    std::size_t close = operation;
    for (int quoted = 0; quoted <= call->quotedIndex; ++quoted) {
        open = traceLine.find('"', close + 1);
        if (open == std::string::npos) return {};
        // A quoted text ends at the first quote the trace did not escape.
        close = open + 1;
        while (close < traceLine.size() && traceLine[close] != '"')
            close += traceLine[close] == '\\' ? 2 : 1;
        if (close >= traceLine.size()) return {};
    }
    // The time without the date, the session, and the message as the trace escaped it.
    const std::string time =
        traceLine.substr(0, session).substr(std::min<std::size_t>(11, session));
    return time + " " + traceLine.substr(session + 1, operation - session - 1) +
           (call->written ? " -> " : " <- ") +
           rx::maskSecurityCodes(traceLine.substr(open + 1, close - open - 1));
}

void refreshTrafficConsole() {
    if (trafficPanelHandle <= 0 || console.path.empty()) return;
    if (const char* env = std::getenv("RXVISA_TRACE"); env != nullptr && *env != '\0')
        followTrace(env);
    std::FILE* file = std::fopen(console.path.c_str(), "rb");
    if (file == nullptr) return;
    // A trace made anew in the same place is read from its start.
    std::fseek(file, 0, SEEK_END);
    if (std::ftell(file) < console.offset) console.offset = 0;
    if (std::fseek(file, console.offset, SEEK_SET) != 0) std::rewind(file);
    std::string line;
    bool added = false;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c != '\n') {
            if (line.size() < kMaxTraceLine) line += static_cast<char>(c);
            continue;
        }
        console.offset = std::ftell(file);
        const std::string shown = trafficLine(line);
        line.clear();
        if (shown.empty()) continue;
        console.lines.push_back(shown);
        if (console.lines.size() > kTrafficLines) console.lines.pop_front();
        added = true;
    }
    std::fclose(file);
    if (added) show();
}

void showTrafficConsole(int, int, void*, int) {
    if (trafficPanelHandle <= 0 || DisplayPanel(trafficPanelHandle) < 0) {
        trafficPanelHandle = LoadPanel(0, kRxpanelResourceFile, TRAFPANEL);
        if (trafficPanelHandle <= 0) return;
        // A new console window starts empty, as it shows.
        console.lines.clear();
    }
    const std::string path = traceInForce();
    if (path.empty()) {
        MessagePopup("Traffic", "No trace file could be made: the traffic cannot be shown.");
        return;
    }
    followTrace(path);
    DisplayPanel(trafficPanelHandle);
    refreshTrafficConsole();
}

int trafficConsoleButtons(int, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    if (control == TRAFPANEL_REFRESH) refreshTrafficConsole();
    if (control == TRAFPANEL_CLEAR) {
        console.lines.clear();
        ResetTextBox(trafficPanelHandle, TRAFPANEL_TEXT, "");
    }
    if (control == TRAFPANEL_COPY) {
        std::string text;
        for (const std::string& line : console.lines) text += line + "\n";
        ClipboardPutText(text.c_str());
    }
    return 0;
}

void registerTrafficConsoleCallbacks() {
    RegisterCallback("showTrafficConsole", showTrafficConsole);
    RegisterCallback("trafficConsoleButtons", trafficConsoleButtons);
}
