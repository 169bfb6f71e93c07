// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "scpi/settings.h"

#include <memory>

#include "scpi/format.h"

namespace sim::scpi {

// Turns one description of a setting into two engine rows, the pattern for setting and the pattern
// with '?' for asking. The handlers own what they need through their captures, as they run long
// after these functions have returned. Numeric specs and choice lists are held by shared pointer,
// so both rows work from one copy. A setter runs only when the call yielded a value.
void addNumericSetting(Engine& engine, NumericSetting setting) {
    auto shared = std::make_shared<NumericSetting>(std::move(setting));
    const auto format = [shared](double value) {
        // The cast drops any fraction. A value of 3 is answered as "3" for an integer setting,
        // otherwise as "+3.000000000E+00".
        return shared->spec.integer ? formatInteger(static_cast<long long>(value))
                                    : formatReal(value);
    };
    engine.add(Command{shared->pattern,
                       [shared](Call& call) {
                           if (const std::optional<double> value = call.number(0, shared->spec)) {
                               shared->set(call, *value);
                           }
                       },
                       1, 1});
    engine.add(Command{shared->pattern + "?",
                       [shared, format](Call& call) {
                           if (!call.has(0)) {
                               call.reply(format(shared->get(call)));
                               return;
                           }
                           // With a parameter the answer comes from the spec, and the current
                           // value is not read.
                           if (const std::optional<double> value =
                                   call.limitKeyword(0, shared->spec)) {
                               call.reply(format(*value));
                           } else {
                               call.fail(Error::IllegalParameterValue);
                           }
                       },
                       0, 1});
}

void addBooleanSetting(Engine& engine, std::string pattern, std::function<bool(Call&)> get,
                       std::function<void(Call&, bool)> set) {
    engine.add(Command{pattern,
                       [set](Call& call) {
                           // The test asks whether a value was read, not whether it is true, so
                           // OFF still reaches `set` as false.
                           if (const std::optional<bool> value = call.boolean(0)) set(call, *value);
                       },
                       1, 1});
    engine.add(
        Command{pattern + "?", [get](Call& call) { call.reply(formatBoolean(get(call))); }, 0, 0});
}

void addChoiceSetting(Engine& engine, std::string pattern, std::vector<Choice> choices,
                      std::function<int(Call&)> get, std::function<void(Call&, int)> set) {
    // The list is moved into shared storage once; both handlers keep it alive.
    auto shared = std::make_shared<std::vector<Choice>>(std::move(choices));
    engine.add(Command{pattern,
                       [shared, set](Call& call) {
                           if (const std::optional<int> value = call.choice(0, *shared))
                               set(call, *value);
                       },
                       1, 1});
    engine.add(Command{pattern + "?",
                       [shared, get](Call& call) {
                           const int value = get(call);
                           // If several keywords share a value, the first in the list is answered.
                           for (const Choice& choice : *shared) {
                               if (choice.value == value) {
                                   call.reply(shortForm(choice.keyword));
                                   return;
                               }
                           }
                           // Reached when `get` returns a number that no choice has.
                           call.fail(Error::SystemError, "setting without a keyword");
                       },
                       0, 0});
}

}  // namespace sim::scpi
