// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// SCPI error numbers and their standard texts (SCPI-99, volume 2, chapter 21), and the error
// queue that SYST:ERR? empties. The class of a number decides the standard event status bit it
// sets (IEEE 488.2, 11.5.1): -1xx command, -2xx execution, -3xx device-dependent, -4xx query.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace sim::scpi {

#define RXSIM_SCPI_ERRORS(X)                                         \
    X(NoError, 0, "No error")                                        \
    X(CommandError, -100, "Command error")                           \
    X(InvalidCharacter, -101, "Invalid character")                   \
    X(SyntaxError, -102, "Syntax error")                             \
    X(InvalidSeparator, -103, "Invalid separator")                   \
    X(DataTypeError, -104, "Data type error")                        \
    X(GetNotAllowed, -105, "GET not allowed")                        \
    X(ParameterNotAllowed, -108, "Parameter not allowed")            \
    X(MissingParameter, -109, "Missing parameter")                   \
    X(CommandHeaderError, -110, "Command header error")              \
    X(HeaderSeparatorError, -111, "Header separator error")          \
    X(MnemonicTooLong, -112, "Program mnemonic too long")            \
    X(UndefinedHeader, -113, "Undefined header")                     \
    X(HeaderSuffixOutOfRange, -114, "Header suffix out of range")    \
    X(NumericDataError, -120, "Numeric data error")                  \
    X(InvalidCharacterInNumber, -121, "Invalid character in number") \
    X(ExponentTooLarge, -123, "Exponent too large")                  \
    X(TooManyDigits, -124, "Too many digits")                        \
    X(NumericDataNotAllowed, -128, "Numeric data not allowed")       \
    X(SuffixError, -130, "Suffix error")                             \
    X(InvalidSuffix, -131, "Invalid suffix")                         \
    X(SuffixTooLong, -134, "Suffix too long")                        \
    X(SuffixNotAllowed, -138, "Suffix not allowed")                  \
    X(CharacterDataError, -140, "Character data error")              \
    X(InvalidCharacterData, -141, "Invalid character data")          \
    X(CharacterDataTooLong, -144, "Character data too long")         \
    X(CharacterDataNotAllowed, -148, "Character data not allowed")   \
    X(StringDataError, -150, "String data error")                    \
    X(InvalidStringData, -151, "Invalid string data")                \
    X(StringDataNotAllowed, -158, "String data not allowed")         \
    X(BlockDataError, -160, "Block data error")                      \
    X(InvalidBlockData, -161, "Invalid block data")                  \
    X(BlockDataNotAllowed, -168, "Block data not allowed")           \
    X(ExpressionError, -170, "Expression error")                     \
    X(ExpressionDataNotAllowed, -178, "Expression data not allowed") \
    X(ExecutionError, -200, "Execution error")                       \
    X(CommandProtected, -203, "Command protected")                   \
    X(TriggerError, -210, "Trigger error")                           \
    X(TriggerIgnored, -211, "Trigger ignored")                       \
    X(InitIgnored, -213, "Init ignored")                             \
    X(TriggerDeadlock, -214, "Trigger deadlock")                     \
    X(ParameterError, -220, "Parameter error")                       \
    X(SettingsConflict, -221, "Settings conflict")                   \
    X(DataOutOfRange, -222, "Data out of range")                     \
    X(TooMuchData, -223, "Too much data")                            \
    X(IllegalParameterValue, -224, "Illegal parameter value")        \
    X(OutOfMemory, -225, "Out of memory")                            \
    X(DataCorruptOrStale, -230, "Data corrupt or stale")             \
    X(HardwareError, -240, "Hardware error")                         \
    X(DeviceSpecificError, -300, "Device-specific error")            \
    X(SystemError, -310, "System error")                             \
    X(SelfTestFailed, -330, "Self-test failed")                      \
    X(QueueOverflow, -350, "Queue overflow")                         \
    X(InputBufferOverrun, -363, "Input buffer overrun")              \
    X(QueryError, -400, "Query error")                               \
    X(QueryInterrupted, -410, "Query INTERRUPTED")                   \
    X(QueryUnterminated, -420, "Query UNTERMINATED")                 \
    X(QueryDeadlocked, -430, "Query DEADLOCKED")

enum class Error : int {
#define RXSIM_SCPI_ERROR_ENUM(name, code, text) name = code,
    RXSIM_SCPI_ERRORS(RXSIM_SCPI_ERROR_ENUM)
#undef RXSIM_SCPI_ERROR_ENUM
};

// The standard text of `error`.
std::string_view errorText(Error error);

// True for the -1xx class: the rest of the program message is not executed after one.
inline bool isCommandError(Error error) {
    return static_cast<int>(error) <= -100 && static_cast<int>(error) > -200;
}

// The fixed-length error queue (SCPI-99, 21.8): oldest first; when it is full, its last entry
// becomes "Queue overflow" and further errors are lost until it is read.
class ErrorQueue {
  public:
    static constexpr std::size_t kCapacity = 20;
    // Device-dependent information appended to the text after ';' is cut to this length.
    static constexpr std::size_t kMaxInfo = 80;

    void push(Error error, std::string_view info = {});
    // Removes the oldest entry and formats it as `<number>,"<text>"`; "+0,\"No error\"" when empty.
    std::string pop();
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

  private:
    struct Entry {
        Error error;
        std::string info;
    };
    std::deque<Entry> entries_;
};

}  // namespace sim::scpi
