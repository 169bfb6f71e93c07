// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "scpi/errors.h"

namespace sim::scpi {

std::string_view errorText(Error error) {
    switch (error) {
#define RXSIM_SCPI_ERROR_TEXT(name, code, text) \
    case Error::name: return text;
        RXSIM_SCPI_ERRORS(RXSIM_SCPI_ERROR_TEXT)
#undef RXSIM_SCPI_ERROR_TEXT
    }
    return "Unknown error";
}

void ErrorQueue::push(Error error, std::string_view info) {
    if (entries_.size() >= kCapacity) {
        entries_.back() = Entry{Error::QueueOverflow, {}};
        return;
    }
    entries_.push_back(Entry{error, std::string(info.substr(0, kMaxInfo))});
}

std::string ErrorQueue::pop() {
    if (entries_.empty()) return "+0,\"No error\"";
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    std::string text = std::to_string(static_cast<int>(entry.error));
    text += ",\"";
    text += errorText(entry.error);
    if (!entry.info.empty()) {
        text += ';';
        // A double quote inside the string is written twice (IEEE 488.2, 8.7.8).
        for (char c : entry.info) {
            text += c;
            if (c == '"') text += '"';
        }
    }
    text += '"';
    return text;
}

}  // namespace sim::scpi
