// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "connection_log.h"

#include <rx/c_escape.h>
#include <rx/secret_mask.h>

#include <ctime>

namespace sim::server {
namespace {

// Shown of the last message, after masking and escaping.
constexpr std::size_t kShownCharacters = 80;

// gmtime_r fills a local tm, so threads stamping lines at once share no buffer. The text is always
// UTC and takes 20 characters for a four-digit year, well within the 32.
std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

// The cast drops the fraction: 1500 ms reads "1 s", and anything under a second "0 s".
std::string idleEnding(std::chrono::milliseconds idleTimeout) {
    return "closed: idle for " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(idleTimeout).count()) +
           " s";
}

// substr clamps, so a short or empty message is kept whole. Each call replaces the text of the one
// before.
void ConnectionRecord::keepMessage(std::string_view message) {
    lastMessage.assign(message.substr(0, kKeptBytes));
}

std::string ConnectionLog::format(const ConnectionRecord& r) {
    std::string line = r.service + " " + r.peer;
    line += " " + (r.target.empty() ? std::string("-") : rx::cEscaped(r.target));
    line += " messages=" + std::to_string(r.messages);
    line += " in=" + std::to_string(r.bytesIn);
    line += " out=" + std::to_string(r.bytesOut);
    line += " " + r.ending;
    if (!r.lastMessage.empty()) {
        // Masked before it is shortened: a code cut in half would otherwise show its first half.
        std::string masked = rx::maskSecurityCodes(r.lastMessage);
        std::string shown;
        // A message that filled the buffer counts as cut, since its kept length alone can't tell
        // 96 bytes from more.
        bool cut = r.lastMessage.size() >= ConnectionRecord::kKeptBytes;
        for (char c : masked) {
            // Escaping one character at a time keeps an escape sequence from being split. With 79
            // characters shown, a newline needs two more, making 81, so the loop stops there.
            std::string escaped = rx::cEscaped(std::string_view(&c, 1));
            if (shown.size() + escaped.size() > kShownCharacters) {
                cut = true;
                break;
            }
            shown += escaped;
        }
        line += " last=\"" + shown + "\"" + (cut ? "..." : "");
    }
    return line;
}

void ConnectionLog::write(const ConnectionRecord& record) { emit(format(record)); }

void ConnectionLog::note(std::string_view text) { emit("rx4160-sim " + rx::cEscaped(text)); }

void ConnectionLog::noteRefusal(std::string_view text) {
    constexpr auto kInterval = std::chrono::seconds(1);
    std::string line;
    {
        std::lock_guard<std::mutex> guard(refusalMutex_);
        auto now = std::chrono::steady_clock::now();
        // A zero time point means nothing has been logged yet. Refusals at 0, 0.2, 0.5 and 1.1 s
        // write the first, count two, then write the fourth with "(and 2 more not logged)".
        if (lastRefusal_ != std::chrono::steady_clock::time_point{} &&
            now - lastRefusal_ < kInterval) {
            ++unlogged_;
            return;
        }
        lastRefusal_ = now;
        line = std::string(text);
        if (unlogged_ > 0) line += " (and " + std::to_string(unlogged_) + " more not logged)";
        unlogged_ = 0;
    }
    // Called after refusalMutex_ is released, so a slow write doesn't hold up threads that only
    // need to count.
    note(line);
}

void ConnectionLog::emit(const std::string& line) {
    if (!out_) return;
    std::string stamped = timestamp() + " " + line + "\n";
    // The line is already complete with its newline, so one locked write keeps lines from
    // different threads from mixing.
    std::lock_guard<std::mutex> guard(mutex_);
    std::fwrite(stamped.data(), 1, stamped.size(), out_);
    std::fflush(out_);
}

}  // namespace sim::server
