// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "transcript.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "sim/device.h"
#include "sim/rx4160.h"

namespace simtest {
namespace {

using namespace std::chrono_literals;

// Long enough for any reply of a device on a manual or fast clock; a reply that does not come is
// waited for only this long.
constexpr auto kReplyWait = 2s;
// How long a "<!" line listens before silence counts as proof. A passing line waits this out in
// full, so a larger value slows each of them.
constexpr auto kNoReplyWait = 50ms;

// Also strips a carriage return, so transcripts with CRLF line ends work. Text of blanks only
// becomes empty.
std::string trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Runs of white space count as one separator, so no word is empty and an option in a device line
// cannot contain a blank.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// Accepts text only when the whole of it is one number, apart from blanks around it: "5 V" and ""
// fail. std::from_chars takes no leading plus, which device replies do have, so one is removed
// first.
bool parseNumber(const std::string& text, double& value) {
    const std::string trimmed = trim(text);
    std::string_view view = trimmed;
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    return ec == std::errc() && end == view.data() + view.size();
}

// Splits at commas and semicolons: the readings of one query and the units of one response.
std::vector<std::string> splitNumbers(const std::string& text) {
    // Starts with one empty item and keeps empty ones, so "1,2;3" gives three items and "1,,3"
    // does too. The empty item then fails in parseNumber instead of shifting the others.
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == ',' || c == ';') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// Converts an amount with its unit attached, such as "0.5ms": the unit starts at index 3 and 0.5 *
// 1e6 gives 500000 ns. A missing number or unit returns -1 ns, which step() rejects; a minus sign
// also ends up there, since it is not taken as part of the number.
std::chrono::nanoseconds parseDuration(const std::string& text) {
    double amount = 0;
    std::size_t unitAt = text.find_first_not_of("0123456789.");
    if (unitAt == std::string::npos || !parseNumber(text.substr(0, unitAt), amount))
        return std::chrono::nanoseconds(-1);
    const std::string unit = text.substr(unitAt);
    const double scale = unit == "ns"   ? 1
                         : unit == "us" ? 1e3
                         : unit == "ms" ? 1e6
                         : unit == "s"  ? 1e9
                                        : -1;
    // The cast drops a fraction of a nanosecond, so "1.5ns" becomes 1 ns.
    return std::chrono::nanoseconds(static_cast<long long>(amount * scale));
}

// Plays a transcript line by line against a simulated device. Mismatches are collected in
// failures_ and the run goes on, so one run can report several lines. The line number and the
// failures are never reset, so an object serves for one run.
class Runner {
  public:
    explicit Runner(std::string path) : path_(std::move(path)) {}

    std::vector<std::string> run() {
        std::ifstream in(path_);
        if (!in) return {path_ + ": cannot open"};
        std::string line;
        while (std::getline(in, line)) {
            // Counted before blank and comment lines are skipped, so a failure names the line as
            // an editor shows it.
            ++lineNumber_;
            line = trim(line);
            if (line.empty() || line[0] == '#') continue;
            step(line);
        }
        return failures_;
    }

  private:
    // Returns nothing so that a caller can write "return fail(...)" to record a failure and leave
    // the step at once.
    void fail(const std::string& what) {
        failures_.push_back(path_ + ":" + std::to_string(lineNumber_) + ": " + what);
    }

    // Also catches steps after a device line that failed, because device_ is then null.
    bool needDevice() {
        if (device_) return true;
        fail("no device line before the first step");
        return false;
    }

    // Reads one response message, up to its END.
    bool readResponse(std::string& response, std::chrono::milliseconds wait) {
        // One deadline covers the whole message, however many pieces it arrives in.
        const auto deadline = sim::Clock::now() + wait;
        response.clear();
        while (true) {
            const sim::ReadResult result = device_->read(4096, deadline);
            // On a timeout response may already hold the first pieces; callers must go by the
            // result.
            if (result.status == sim::ReadResult::Status::Timeout) return false;
            response += result.data;
            if (result.end) break;
        }
        // Drops one line feed, the message terminator; any before it remain part of the text
        // compared.
        if (!response.empty() && response.back() == '\n') response.pop_back();
        return true;
    }

    void step(const std::string& line) {
        // Handled before the device check, since this is the line that creates the device.
        if (line.rfind("device ", 0) == 0) return makeDevice(line);
        if (!needDevice()) return;
        if (line.rfind("> ", 0) == 0) {
            // Each "> " line is one complete message: the rest of the line, a line feed and END.
            device_->write(line.substr(2) + "\n", true);
            return;
        }
        // Must come before the general '<' case, which would take "<!" for an expected response.
        if (line.rfind("<!", 0) == 0) {
            std::string response;
            if (readResponse(response,
                             std::chrono::duration_cast<std::chrono::milliseconds>(kNoReplyWait))) {
                fail("expected no response, got \"" + response + "\"");
            }
            return;
        }
        if (line[0] == '<') return expectResponse(line);
        const std::vector<std::string> w = words(line);
        if (w[0] == "advance" && w.size() == 2) {
            // Zero is a valid step; only a negative result marks text that could not be read.
            const auto step = parseDuration(w[1]);
            if (step.count() < 0 || !controls_) return fail("bad advance: " + line);
            controls_->advanceClock(step);
        } else if (w[0] == "input" && w.size() == 3 && controls_) {
            setInput(w[1], w[2]);
        } else if (w[0] == "trigger") {
            device_->trigger();
        } else if (w[0] == "clear") {
            device_->deviceClear();
        } else if (w[0] == "external" && w.size() == 2 && controls_) {
            controls_->externalTriggerEdge(w[1] == "rising");
        } else if (w[0] == "ttl" && w.size() == 2 && controls_) {
            controls_->pulseTtlTrigger(std::stoi(w[1]));
        } else if (w[0] == "poll" && w.size() == 2) {
            // A poll can change the request state, so it is made once and the result kept for both
            // the check and the message.
            const int polled = device_->serialPoll();
            if (polled != std::stoi(w[1]))
                fail("serial poll gave " + std::to_string(polled) + ", expected " + w[1]);
        } else if (w[0] == "pulses" && w.size() == 3 && controls_) {
            const auto count = controls_->ttlPulsesDriven(std::stoi(w[1]));
            if (count != std::stoull(w[2]))
                fail("TTL line " + w[1] + " saw " + std::to_string(count) + " pulses");
        } else if (w[0] == "register" && w.size() == 3) {
            std::uint16_t value = 0;
            // Base 0 takes the notation from the text: 0x24 and 36 are the same address, and a
            // leading 0 means octal.
            if (!device_->readRegister16(static_cast<std::uint32_t>(std::stoul(w[1], nullptr, 0)),
                                         value)) {
                fail("register " + w[1] + " does not exist");
            } else if (value != std::stoul(w[2], nullptr, 0)) {
                fail("register " + w[1] + " reads " + std::to_string(value) + ", expected " + w[2]);
            }
        } else {
            fail("unknown step: " + line);
        }
    }

    // "input volt_dc 0.05": the signal at an input, named as the device options name it.
    void setInput(const std::string& name, const std::string& text) {
        using Function = sim::Rx4160Controls::Function;
        static const std::pair<const char*, Function> kNames[] = {
            {"volt_dc", Function::VoltageDc}, {"volt_ac", Function::VoltageAc},
            {"curr_dc", Function::CurrentDc}, {"curr_ac", Function::CurrentAc},
            {"res", Function::Resistance},    {"fres", Function::FourWireResistance}};
        double value = 0;
        // Only plain numbers are accepted here; signal descriptions such as "sine:freq=1" belong
        // in the options of the device line.
        if (!parseNumber(text, value)) return fail("bad input value " + text);
        for (const auto& [prefix, function] : kNames) {
            for (const auto channel :
                 {sim::Rx4160Controls::Channel::A, sim::Rx4160Controls::Channel::B}) {
                // Channel A uses the bare name and channel B adds "_b", so "res_b" sets the
                // resistance at channel B.
                const std::string key =
                    std::string(prefix) + (channel == sim::Rx4160Controls::Channel::B ? "_b" : "");
                if (key == name) return controls_->setInput(channel, function, value);
            }
        }
        fail("unknown input " + name);
    }

    // "device rx4160 volt_dc=5 seed=11" gives the kind rx4160 and two options. A second device
    // line replaces the device, so one transcript can test several setups.
    void makeDevice(const std::string& line) {
        const std::vector<std::string> w = words(line);
        sim::DeviceConfig config;
        config.kind = w.size() > 1 ? w[1] : "";
        for (std::size_t i = 2; i < w.size(); ++i) {
            // Splits at the first '=', so "volt_dc=sine:freq=1" keeps "sine:freq=1" as its value.
            const auto equals = w[i].find('=');
            if (equals == std::string::npos) return fail("bad option " + w[i]);
            config.options[w[i].substr(0, equals)] = w[i].substr(equals + 1);
        }
        std::string error;
        device_ = sim::createDevice(config, error);
        // device_ is null from here on, so needDevice() stops later steps before they reach
        // controls_.
        if (!device_) return fail("createDevice: " + error);
        controls_ = sim::rx4160Controls(device_);
    }

    void expectResponse(const std::string& line) {
        std::string response;
        if (!readResponse(response,
                          std::chrono::duration_cast<std::chrono::milliseconds>(kReplyWait))) {
            return fail("no response for " + line);
        }
        if (line.rfind("</", 0) == 0) {
            const std::string pattern = trim(line.substr(2));
            // The pattern may match anywhere in the response; use ^ and $ to compare all of it.
            if (!std::regex_search(response, std::regex(pattern)))
                fail("\"" + response + "\" does not match " + pattern);
        } else if (line.rfind("<~", 0) == 0) {
            expectNumbers(trim(line.substr(2)), response);
        } else {
            // Skips "< ". A bare "<" expects an empty response, since trimming has already removed
            // any blank after it.
            const std::string expected = line.size() > 2 ? line.substr(2) : "";
            if (response != expected)
                fail("got \"" + response + "\", expected \"" + expected + "\"");
        }
    }

    // Checks a line such as "<~ 0.01 1.5,2.5": an absolute tolerance, then the numbers without
    // blanks between them. A reply of 1.505,2.49 would pass.
    void expectNumbers(const std::string& spec, const std::string& response) {
        const std::vector<std::string> w = words(spec);
        double tolerance = 0;
        if (w.size() != 2 || !parseNumber(w[0], tolerance)) return fail("bad <~ line");
        const std::vector<std::string> expected = splitNumbers(w[1]);
        const std::vector<std::string> got = splitNumbers(response);
        // Checked first because the loop below uses one index for both lists.
        if (expected.size() != got.size()) {
            return fail("got " + std::to_string(got.size()) + " numbers (\"" + response +
                        "\"), expected " + std::to_string(expected.size()));
        }
        for (std::size_t i = 0; i < got.size(); ++i) {
            double want = 0;
            double have = 0;
            if (!parseNumber(expected[i], want) || !parseNumber(got[i], have))
                return fail("not a number in \"" + response + "\"");
            // Does not return, so each number out of tolerance gets its own failure, whereas text
            // that is no number ends the check.
            if (std::fabs(have - want) > tolerance)
                fail("number " + std::to_string(i) + " of \"" + response + "\" is not " +
                     expected[i]);
        }
    }

    std::string path_;
    int lineNumber_ = 0;
    std::shared_ptr<sim::Device> device_;
    // May be null for a device without these controls, so the steps that use it test it first.
    std::shared_ptr<sim::Rx4160Controls> controls_;
    std::vector<std::string> failures_;
};

}  // namespace

// An empty result means that every step passed.
std::vector<std::string> runTranscript(const std::string& path) { return Runner(path).run(); }

}  // namespace simtest
