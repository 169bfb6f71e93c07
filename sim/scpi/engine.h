// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The IEEE 488.2 message exchange of one device: the input buffer, the command table that
// program units are matched against, the output queue, and the rules that tie them together
// (query interrupted, query unterminated, device clear, operation complete). It knows nothing of
// any instrument: the device supplies its command rows and the few facts of Instrument.
//
// Execution never blocks. A unit that must wait for the instrument (FETC?, *OPC?, *WAI) holds
// the rest of its program message; the device calls resume() whenever its state may have
// changed, and the held unit is executed again.

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scpi/call.h"
#include "scpi/lexer.h"
#include "scpi/status.h"

namespace sim::scpi {

// What the common commands need of the device behind the engine.
class Instrument {
  public:
    virtual ~Instrument() = default;
    // The *IDN? response: maker, model, serial number, firmware revision.
    virtual std::string identification() = 0;
    // *RST: the device's settings to their reset state.
    virtual void reset() = 0;
    // *TST?: the result, 0 when the self-test passes. `begin` is set on the query's first call;
    // while the test still runs the answer is empty and the query waits to be asked again.
    virtual std::optional<int> selfTest(bool begin) = 0;
    // An operation is pending (IEEE 488.2, 12.5): *OPC, *OPC? and *WAI wait for it.
    virtual bool operationPending() { return false; }
    // *TRG, the bus trigger command in a program message.
    virtual void busTrigger(Call& call) { call.fail(Error::TriggerIgnored); }
};

class Engine {
  public:
    // Bytes of one program message (up to END) the input buffer holds.
    static constexpr std::size_t kInputCapacity = 64 * 1024;
    // Program messages that wait behind one held at *WAI.
    static constexpr std::size_t kQueuedMessages = 32;
    // Bytes of response the output queue holds.
    static constexpr std::size_t kOutputCapacity = 4 * 1024 * 1024;

    explicit Engine(Instrument& instrument);

    void add(Command command);
    // The header patterns of the command table, in the order units are matched against them.
    std::vector<std::string> patterns() const;
    StatusModel& status() { return status_; }
    Instrument& instrument() { return instrument_; }

    // Bytes from the controller; with `end` the message is complete and is executed.
    void receive(std::string_view bytes, bool end);
    // Executes what was held, as far as the instrument's state now allows.
    void resume();
    // The controller reads: when there is nothing to answer and nothing will be, the query is
    // unterminated (IEEE 488.2, 6.3.2.2).
    void readRequested();
    // A response is waiting, or a query received is still to be answered: a read now would
    // not be unterminated.
    bool responsePending() const { return hasOutput() || responseExpected(); }

    bool hasOutput() const { return output_.size() > outputTaken_; }
    // Takes at most `max` bytes of the response; `end` is set with its last byte.
    std::string takeOutput(std::size_t max, bool& end);

    // Device clear (IEEE 488.2, 5.8): input buffer, held units and output queue emptied, the
    // operation complete machinery idle. Status registers and settings stay.
    void deviceClear();

    // Propagates the status model; true when the device starts requesting service.
    bool takeServiceRequest() { return status_.propagate(); }

    // Called with every complete program message text as received (before execution).
    void setMessageObserver(std::function<void(std::string_view)> observer) {
        observer_ = std::move(observer);
    }

    // Used by the common commands.
    void addReply(std::string_view text);
    void armOperationComplete() { opcArmed_ = true; }
    void cancelOperationComplete() { opcArmed_ = false; }

  private:
    struct CompiledCommand {
        Pattern pattern;
        Command command;
    };
    struct Running {
        ProgramMessage units;
        std::size_t next = 0;
        std::vector<Mnemonic> path;  // the header path for units that follow (IEEE 488.2, A.1.1)
        bool hasPath = false;
        bool replied = false;
        // The unit at `next` once it has been matched (so that a held unit is not resolved twice).
        const CompiledCommand* command = nullptr;
        std::vector<int> suffixes;
        int step = 0;
    };

    void accept(ProgramMessage message);
    void run();
    // Executes the unit at running.next; false when it holds.
    bool execute(Running& running);
    const CompiledCommand* resolve(Running& running, const Unit& unit);
    bool responseExpected() const;
    void checkOperationComplete();
    void clearOutput();

    // The rows of commands_ by kind (common or not, query or not) and by the keyword a header's
    // first node must have to match them, in the table's order: a header is matched against
    // only the rows it can match, and the first of those that matches is the row the whole
    // table would give.
    using RowIndex = std::unordered_map<std::string, std::vector<std::size_t>>;
    static std::size_t kindOf(bool common, bool query) {
        return (common ? 2 : 0) + (query ? 1 : 0);
    }

    Instrument& instrument_;
    StatusModel status_;
    std::vector<CompiledCommand> commands_;
    std::array<RowIndex, 4> rows_;
    std::string input_;
    bool discardingInput_ = false;
    std::optional<Running> running_;
    std::deque<ProgramMessage> queued_;
    std::string output_;
    // Bytes of output_ already taken: a long response is read in many pieces, and moving the
    // rest to the front after each would cost the square of its length.
    std::size_t outputTaken_ = 0;
    bool outputComplete_ = false;
    bool opcArmed_ = false;
    std::function<void(std::string_view)> observer_;
};

}  // namespace sim::scpi
