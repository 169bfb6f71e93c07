// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "scpi/engine.h"

#include <algorithm>

namespace sim::scpi {

// Turns received bytes into executed commands and a queue of responses. receive collects a message
// up to its end and lexes it, accept makes each program message the running one or queues it, and
// run steps through its units. For each unit, execute has resolve pick a row, checks the
// parameters and calls the handler. A handler that holds leaves running_ in place, and run tries
// the same unit again on resume or on the next message. A held unit keeps a pointer into
// commands_, so rows must be added before messages are executed.
Engine::Engine(Instrument& instrument) : instrument_(instrument) {}

void Engine::add(Command command) {
    Pattern pattern = compilePattern(command.pattern);
    // Rows are split by kind: "*OPC?" is common and a query, so it goes to index 2 + 1 = 3.
    RowIndex& rows = rows_[kindOf(pattern.common, pattern.query)];
    for (std::string& keyword : leadingKeywords(pattern)) {
        std::vector<std::size_t>& list = rows[std::move(keyword)];
        // The new row's index is the current size of commands_. Comparing it with the last entry
        // keeps a row from being listed twice when two of its leading keywords are the same.
        if (list.empty() || list.back() != commands_.size()) list.push_back(commands_.size());
    }
    commands_.push_back(CompiledCommand{std::move(pattern), std::move(command)});
}

std::vector<std::string> Engine::patterns() const {
    std::vector<std::string> texts;
    texts.reserve(commands_.size());
    for (const CompiledCommand& command : commands_) texts.push_back(command.command.pattern);
    return texts;
}

void Engine::receive(std::string_view bytes, bool end) {
    if (discardingInput_) {
        // The rest of a message that overran the input buffer.
        if (end) discardingInput_ = false;
        return;
    }
    if (input_.size() + bytes.size() > kInputCapacity) {
        status_.pushError(Error::InputBufferOverrun);
        input_.clear();
        discardingInput_ = !end;
        return;
    }
    input_.append(bytes);
    if (!end) return;
    std::string text = std::move(input_);
    // A moved-from string has no guaranteed content, so it is cleared before the next message is
    // collected.
    input_.clear();
    if (observer_) observer_(text);
    // Each message is run before the next one is accepted, so a second message in the same text
    // interrupts the first if that one has left a response unread.
    lexInput(text, [this](ProgramMessage&& message) {
        accept(std::move(message));
        run();
    });
}

void Engine::accept(ProgramMessage message) {
    // A message still running here is one that was held. A held *OPC? counts as interrupted, while
    // a message held at *WAI that has not replied stays, and the new one queues behind it.
    const bool heldQuery = running_ && running_->next < running_->units.size() &&
                           running_->units[running_->next].header.query;
    if (hasOutput() || (running_ && running_->replied) || heldQuery) {
        // A new message before the response was read (IEEE 488.2, 6.3.2.3).
        status_.pushError(Error::QueryInterrupted);
        clearOutput();
        running_.reset();
        queued_.clear();
    }
    if (!running_) {
        running_ = Running{};
        running_->units = std::move(message);
        return;
    }
    if (queued_.size() >= kQueuedMessages) {
        status_.pushError(Error::InputBufferOverrun);
        return;
    }
    queued_.push_back(std::move(message));
}

// This matters even with nothing held: run begins by checking whether an armed *OPC can now set
// its bit.
void Engine::resume() { run(); }

void Engine::run() {
    checkOperationComplete();
    while (true) {
        if (!running_) {
            if (queued_.empty()) break;
            if (hasOutput()) {
                // The message waited behind a held one whose response is still unread.
                status_.pushError(Error::QueryInterrupted);
                clearOutput();
            }
            running_ = Running{};
            running_->units = std::move(queued_.front());
            queued_.pop_front();
        }
        Running& running = *running_;
        while (running.next < running.units.size()) {
            // On a hold, running_ is kept and no newline is added. Replies made so far can be
            // read, but takeOutput does not report their end.
            if (!execute(running)) {
                checkOperationComplete();
                status_.messageAvailable = hasOutput();
                return;
            }
        }
        if (running.replied) {
            output_ += '\n';
            outputComplete_ = true;
        }
        running_.reset();
        checkOperationComplete();
    }
    status_.messageAvailable = hasOutput();
}

const Engine::CompiledCommand* Engine::resolve(Running& running, const Unit& unit) {
    const Header& header = unit.header;
    // A header that does not continue the path is matched as it was read, without a copy.
    const bool continuesPath = !header.common && !header.absolute && running.hasPath;
    std::vector<Mnemonic> joined;
    if (continuesPath) {
        // After "STAT:OPER:ENAB 1" the path is STAT:OPER, so a following "COND?" is matched as
        // STAT:OPER:COND. A common command in between leaves the path alone.
        joined = running.path;
        joined.insert(joined.end(), header.nodes.begin(), header.nodes.end());
    }
    const std::vector<Mnemonic>& nodes = continuesPath ? joined : header.nodes;
    bool suffixOutOfRange = false;
    const RowIndex& rows = rows_[kindOf(header.common, header.query)];
    const auto candidates = nodes.empty() ? rows.end() : rows.find(nodes.front().keyword);
    const std::vector<std::size_t> none;
    for (std::size_t index : candidates == rows.end() ? none : candidates->second) {
        const CompiledCommand& command = commands_[index];
        switch (matchPattern(command.pattern, header, nodes, running.suffixes)) {
            case MatchResult::Match:
                if (!header.common) {
                    if (!continuesPath) joined = header.nodes;
                    joined.pop_back();
                    running.path = std::move(joined);
                    running.hasPath = true;
                }
                return &command;
            // The search goes on, since a later row may accept this suffix. The suffix error is
            // reported only if no row matches.
            case MatchResult::SuffixOutOfRange: suffixOutOfRange = true; break;
            case MatchResult::NoMatch: break;
        }
    }
    status_.pushError(suffixOutOfRange ? Error::HeaderSuffixOutOfRange : Error::UndefinedHeader);
    return nullptr;
}

bool Engine::execute(Running& running) {
    const Unit& unit = running.units[running.next];
    // Moving next to the end lets run finish normally, so replies already made still get their
    // newline.
    const auto dropRest = [&running] { running.next = running.units.size(); };
    if (!running.command) {
        // Without a complete header there is nothing to look up. With one, the lookup goes first,
        // so an unknown header is reported rather than an error in its parameters.
        if (unit.error != Error::NoError && !unit.headerComplete) {
            status_.pushError(unit.error);
            dropRest();
            return true;
        }
        running.command = resolve(running, unit);
        if (!running.command) {
            dropRest();
            return true;
        }
        if (unit.error != Error::NoError) {
            status_.pushError(unit.error);
            running.command = nullptr;
            dropRest();
            return true;
        }
        const Command& command = running.command->command;
        const int count = static_cast<int>(unit.params.size());
        Error error = Error::NoError;
        if (count < command.minParams) error = Error::MissingParameter;
        if (count > command.maxParams) error = Error::ParameterNotAllowed;
        // The last assignment wins: two parameters without a comma, given to a command that takes
        // one, yield InvalidSeparator rather than ParameterNotAllowed.
        if (!command.spaceSeparated) {
            for (std::size_t i = 1; i < unit.params.size(); ++i) {
                if (!unit.params[i].afterComma) error = Error::InvalidSeparator;
            }
        }
        if (error != Error::NoError) {
            status_.pushError(error);
            running.command = nullptr;
            dropRest();
            return true;
        }
        running.step = 0;
    }
    // Call is built anew each time, so its flags start false. Only the suffixes and step, kept in
    // running, carry over a hold.
    Call call(*this, unit, running.suffixes, running.step);
    running.command->command.handler(call);
    if (call.held()) return false;
    running.command = nullptr;
    if (call.commandErrorRaised()) {
        dropRest();
    } else {
        ++running.next;
    }
    return true;
}

void Engine::addReply(std::string_view text) {
    if (!running_) return;
    // Only unread bytes count towards the limit, and the 2 leaves room for a ';' and the final
    // newline.
    if (output_.size() - outputTaken_ + text.size() + 2 > kOutputCapacity) {
        status_.pushError(Error::OutOfMemory, "response too long");
        return;
    }
    if (running_->replied) output_ += ';';
    output_.append(text);
    running_->replied = true;
}

void Engine::readRequested() {
    if (!hasOutput() && !responseExpected()) status_.pushError(Error::QueryUnterminated);
}

bool Engine::responseExpected() const {
    // The search starts at next, so a held query counts, as does one waiting behind *WAI.
    const auto hasQuery = [](const ProgramMessage& units, std::size_t from) {
        return std::any_of(units.begin() + static_cast<std::ptrdiff_t>(from), units.end(),
                           [](const Unit& unit) { return unit.header.query; });
    };
    if (running_ && hasQuery(running_->units, running_->next)) return true;
    return std::any_of(queued_.begin(), queued_.end(),
                       [&](const ProgramMessage& units) { return hasQuery(units, 0); });
}

std::string Engine::takeOutput(std::size_t max, bool& end) {
    const std::size_t count = std::min(max, output_.size() - outputTaken_);
    std::string taken = output_.substr(outputTaken_, count);
    outputTaken_ += count;
    const bool drained = outputTaken_ == output_.size();
    if (drained) {
        output_.clear();
        outputTaken_ = 0;
    }
    // Must be worked out before the flag is reset below. A 10-byte response read 4 bytes at a time
    // comes as 4, 4 and 2, with end set on the third.
    end = drained && outputComplete_;
    if (drained) outputComplete_ = false;
    status_.messageAvailable = hasOutput();
    return taken;
}

void Engine::deviceClear() {
    input_.clear();
    // Otherwise the next message would be thrown away as the tail of the one that overran.
    discardingInput_ = false;
    running_.reset();
    queued_.clear();
    clearOutput();
    opcArmed_ = false;
}

void Engine::clearOutput() {
    output_.clear();
    outputTaken_ = 0;
    outputComplete_ = false;
    status_.messageAvailable = false;
}

void Engine::checkOperationComplete() {
    if (opcArmed_ && !instrument_.operationPending()) {
        status_.eventStatus |= esr::kOperationComplete;
        // Disarming makes each *OPC set the bit once, so it does not come back after *ESR? has
        // cleared it.
        opcArmed_ = false;
    }
}

}  // namespace sim::scpi
