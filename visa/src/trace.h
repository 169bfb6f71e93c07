// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The I/O trace: with RXVISA_TRACE=<path>, one line per VISA call is appended to that file:
//     <UTC time> <session> <operation>(<arguments>) -> <status in hex> <duration>us
// Bytes written or read appear C-escaped inside double quotes. A calibration security code never
// appears: written text goes through rx::maskSecurityCodes, and a reply to a query that asks for
// the code is masked as a whole. A trace that cannot be written is dropped; I/O goes on.
// When the variable is not set, a call costs one relaxed atomic load.

#include <visa.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace visa {

class Trace {
  public:
    // Reads RXVISA_TRACE again (each viOpenDefaultRM does) and opens or closes the trace.
    static void configureFromEnvironment();
    static bool enabled() { return enabled_.load(std::memory_order_relaxed); }
    static void write(const std::string& line);

  private:
    static std::atomic<bool> enabled_;
};

// One traced call. While the trace is off it holds one null pointer: its members test it inline
// and build nothing (every I/O call makes several of these calls), and no clock is read.
class TraceCall {
  public:
    // How a number is written: handles, attribute ids, masks and status bytes read best in hex.
    enum class Base { Decimal, Hex };

    TraceCall(const char* operation, ViObject object) {
        if (Trace::enabled()) [[unlikely]]
            begin(operation, object);
    }
    bool active() const { return line_ != nullptr; }

    TraceCall& number(const char* name, unsigned long long value, Base base = Base::Decimal) {
        if (line_) [[unlikely]]
            appendNumber(name, value, base);
        return *this;
    }
    // Bytes that went to the device: security codes masked.
    TraceCall& written(std::string_view bytes) {
        if (line_) [[unlikely]]
            appendWritten(bytes);
        return *this;
    }
    // Bytes that came from the device; `secret` masks every one of them.
    TraceCall& read(std::string_view bytes, bool secret) {
        if (line_) [[unlikely]]
            appendRead(bytes, secret);
        return *this;
    }
    // A string argument, C-escaped and quoted.
    TraceCall& text(const char* name, std::string_view value) {
        if (line_) [[unlikely]]
            appendText(name, value);
        return *this;
    }
    // A format string of the formatted I/O (null traced as empty): security codes masked.
    TraceCall& format(const char* name, const char* format) {
        if (line_) [[unlikely]]
            appendFormat(name, format);
        return *this;
    }

    // Where an operation gathers the bytes it reads, for the trace: null while the trace is off,
    // so that an untraced call gathers nothing. readTapped adds them to the line.
    std::string* tap() { return line_ ? &line_->tap : nullptr; }
    TraceCall& readTapped(bool secret) {
        if (line_) [[unlikely]]
            appendRead(line_->tap, secret);
        return *this;
    }

    ViStatus finish(ViStatus status) { return line_ ? end(status) : status; }

  private:
    struct Line {
        std::string text;
        std::string tap;
        std::chrono::steady_clock::time_point start;
        bool firstArgument = true;
    };

    void begin(const char* operation, ViObject object);
    void appendNumber(const char* name, unsigned long long value, Base base);
    void appendWritten(std::string_view bytes);
    void appendRead(std::string_view bytes, bool secret);
    void appendText(const char* name, std::string_view value);
    void appendFormat(const char* name, const char* format);
    ViStatus end(ViStatus status);
    void separator();
    void quoted(std::string_view bytes);

    std::unique_ptr<Line> line_;
};

}  // namespace visa
