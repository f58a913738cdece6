// Short texts of variable values, for the trace, the console and the
// command line (`runner --set Coins=120`): bool as True or False, ints in
// decimal, floats in the shortest form that reads back to the same float,
// text as it is, vectors as "(x, y)" and "(x, y, z)". Parsing accepts those
// forms (blanks around the value are ignored; bools in any letter case;
// vectors with or without parentheses, parts separated by commas or blanks)
// and returns false, leaving the value alone, for anything else.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace MIRN::Systems::Core::ReactiveVariables {

std::string ToValueText(bool value);
std::string ToValueText(int value);
std::string ToValueText(float value);
std::string ToValueText(const std::string& value);
std::string ToValueText(const engine::Vec2& value);
std::string ToValueText(const engine::Vec3& value);

bool ParseValueText(std::string_view text, bool& value);
bool ParseValueText(std::string_view text, int& value);
bool ParseValueText(std::string_view text, float& value);
bool ParseValueText(std::string_view text, std::string& value);
bool ParseValueText(std::string_view text, engine::Vec2& value);
bool ParseValueText(std::string_view text, engine::Vec3& value);

// A decimal int with optional surrounding blanks and a leading + or -;
// false when the text is not such a number or does not fit an int.
bool ParseDecimalInt(std::string_view text, int& value);

}  // namespace MIRN::Systems::Core::ReactiveVariables
