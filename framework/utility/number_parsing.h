// Culture-aware reading of numbers from text, shared by the string helpers
// and the conversions.
//   Integers: optional leading and trailing white space (tab, line feed,
//   vertical tab, form feed, carriage return, blank), an optional sign (the
//   culture's "+" or "-", no blank after it), one or more decimal digits.
//   Floating point: the same white space and sign, digits with the culture's
//   group separators after the first digit and before the decimal point, an
//   optional decimal separator with more digits (".5" and "5." are numbers),
//   an optional exponent ("e" or "E", optional sign, digits). The culture's
//   infinity and not-a-number symbols are accepted in any letter case, alone
//   or signed ("-Infinity", "+NaN").
// A finite text whose value lies beyond the type's range is Overflow, not
// infinity; a value too small for the type reads as zero of its sign.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/culture.h"

namespace MIRN::Systems::Utility::NumberParsing {

enum class Status { Ok, Invalid, Overflow };

// The text as a sign and magnitude; Overflow above 2^64 - 1.
Status ParseInteger(std::string_view text, const engine::Culture& culture, bool& negative,
                    uint64_t& magnitude);

// Into a signed or unsigned range [min, max]; Overflow outside it.
Status ParseSigned(std::string_view text, const engine::Culture& culture, int64_t min, int64_t max,
                   int64_t& value);
Status ParseUnsigned(std::string_view text, const engine::Culture& culture, uint64_t max,
                     uint64_t& value);

Status ParseDouble(std::string_view text, const engine::Culture& culture, double& value);
Status ParseFloat(std::string_view text, const engine::Culture& culture, float& value);

}  // namespace MIRN::Systems::Utility::NumberParsing
