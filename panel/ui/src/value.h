// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A control value as it passes between the API and a control: a whole number, a real or a text,
// and the conversions between them and the controls' declared data types.

#include <cstdint>
#include <string>
#include <variant>

namespace rxui {

enum class DataType { None, Int, Short, Double, Text };

using Value = std::variant<std::int64_t, double, std::string>;

const char* dataTypeName(DataType type);
int dataTypeCode(DataType type);  // the VAL_... constant

// Converts `in` to the control type `type` into `out`; UIETypeMismatch or UIEValueOutOfRange.
int toControlType(DataType type, const Value& in, Value& out);

// Stores a control value into a caller's variable of the given C++ type.
int storeValue(const Value& value, int* out);
int storeValue(const Value& value, short* out);
int storeValue(const Value& value, unsigned short* out);
int storeValue(const Value& value, double* out);
// Copies text into a bounded buffer, always terminated, cut at a UTF-8 character boundary.
int storeText(const std::string& text, char* buffer, std::size_t capacity);

}  // namespace rxui
