#pragma once
// Text forms of stored values. Numbers are written in their shortest text that reads back to the
// same value ("0.3" for 0.3f, "1" for 1.0f); reading accepts exactly those forms, with nothing
// before or after them, so a value stored as another kind does not read as a number by accident.

#include <cstdint>
#include <string>
#include <string_view>

namespace carvex::value_text {

/// "true" or "false".
std::string FromBool(bool value);
/// Decimal digits with a leading '-' when negative.
std::string FromInt(std::int64_t value);
/// Shortest text that reads back as the same float; "nan", "inf" and "-inf" for the special values.
std::string FromFloat(float value);

/// Shortest text that reads back as the same double.
std::string FromDouble(double value);

/// Reads "true" or "false" only.
bool ToBool(std::string_view text, bool& out);
/// Reads a decimal integer that fits an int.
bool ToInt(std::string_view text, int& out);
/// Reads a decimal number (or "nan", "inf", "-inf") as the nearest float.
bool ToFloat(std::string_view text, float& out);
/// Reads a decimal number as the nearest double.
bool ToDouble(std::string_view text, double& out);

}  // namespace carvex::value_text
