// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Reads the key=value settings of one resource of the system description. Every read takes its
// key away, so that what is left at the end is a key the kind does not know. The first problem
// found is kept as a one-line reason.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "sim/device.h"

namespace sim {

class OptionReader {
  public:
    OptionReader(std::string kind, std::map<std::string, std::string> options);

    // Each reader leaves `value` unchanged when the key is absent and returns false (with a
    // reason in error()) when the value is malformed or out of its range.
    // Integers are written in decimal or in hexadecimal with 0x.
    bool integer(const std::string& key, long long min, long long max, long long& value);
    bool real(const std::string& key, double min, double max, double& value);
    // Printable ASCII without blanks, commas, semicolons or quotes, 1 to maxLength characters.
    bool word(const std::string& key, std::size_t maxLength, std::string& value);
    bool keyword(const std::string& key, std::initializer_list<std::string_view> allowed,
                 std::string& value);
    // The value as written; false when the key is absent. peek() leaves the key to be read.
    bool text(const std::string& key, std::string& value);
    bool peek(const std::string& key, std::string& value) const;

    // Records a problem of the settings as a whole; returns false.
    bool reject(const std::string& reason);

    // False when keys are left that nothing asked for.
    bool finish();
    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }

  private:
    bool take(const std::string& key, std::string& text);
    bool fail(const std::string& key, const std::string& text, const std::string& expected);

    std::string kind_;
    std::map<std::string, std::string> options_;
    std::string error_;
};

// Splits a value made of parameters, `name=value` separated by commas (`freq=50,amp=0.1`), into
// `parameters`. False for an empty name, a part without `=` or a name given twice.
bool splitParameters(std::string_view text, std::map<std::string, std::string>& parameters);

// The keys every kind takes: slot, la, manf, model. A manufacturer id or model code up to 0xFFF
// gets the given upper four bits; a larger value is taken as the whole register word.
struct CommonDefaults {
    std::int16_t slot;
    std::int16_t logicalAddress;
    std::uint16_t manufacturerId;  // whole register words
    std::uint16_t modelCode;
};
bool readCommonOptions(OptionReader& reader, const DeviceConfig& config,
                       const CommonDefaults& defaults, VxiIdentity& identity);

}  // namespace sim
