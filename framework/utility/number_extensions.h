// Number helpers: rounding to a step of five, absolute values, conversion
// to int with halves to even, rounding to decimal places. Stateless; a value
// the result cannot hold throws std::overflow_error rather than wrapping.
#pragma once

namespace MIRN::Systems::Utility {

namespace IntExtensions {
// n rounded up to a multiple of 5 as (n + 4) / 5 * 5 with the division
// truncating toward zero: 1 gives 5, 6 gives 10, -5 and -6 give 0, -10 gives -5.
// Throws std::overflow_error above 2147483645 (the result would not fit).
int roundUp5(int n);
// Throws std::overflow_error for the smallest int, whose negation does not fit.
int Abs(int val);
}  // namespace IntExtensions

namespace FloatExtensions {
// To the nearest int, a half to the even neighbour (2.5 gives 2, 3.5 gives 4,
// -2.5 gives -2). Throws std::overflow_error for NaN or a value outside the
// int range.
int ToInt(float obj);
float Abs(float val);
// The value taken as a double, rounded to `digit` decimal places by its exact
// decimal value with a true half going to the even neighbour, then stored
// back as a float. The double nearest 2.675f is 2.67499995..., so 2.675f
// rounds to 2.67. NaN and the infinities come back as they are. Throws
// std::out_of_range unless 0 <= digit <= 15.
float RoundToDigit(float val, int digit);
}  // namespace FloatExtensions

namespace DoubleExtensions {
// As FloatExtensions::ToInt.
int ToInt(double obj);
}  // namespace DoubleExtensions

}  // namespace MIRN::Systems::Utility
