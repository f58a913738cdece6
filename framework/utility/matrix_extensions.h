// CoordinatesOf: where a value first appears in a grid, scanning row by row
// (row 0 from column 0 to the last, then row 1, ...): (row, column), or
// (-1, -1) when it does not appear. Takes an Array2D or a sequence of rows
// (rows may differ in length).
#pragma once

#include <ranges>
#include <utility>

#include "framework/utility/array2d.h"

namespace MIRN::Systems::Utility::MatrixExtensions {

template <class T>
std::pair<int, int> CoordinatesOf(const Array2D<T>& matrix, const std::type_identity_t<T>& value) {
  for (size_t row = 0; row < matrix.rows(); ++row)
    for (size_t column = 0; column < matrix.columns(); ++column)
      if (matrix.at(row, column) == value) return {static_cast<int>(row), static_cast<int>(column)};
  return {-1, -1};
}

template <std::ranges::input_range Rows, class T>
requires std::ranges::input_range<std::ranges::range_reference_t<Rows>> std::pair<int, int>
CoordinatesOf(const Rows& matrix, const T& value) {
  int row = 0;
  for (const auto& cells : matrix) {
    int column = 0;
    for (const auto& cell : cells) {
      if (cell == value) return {row, column};
      ++column;
    }
    ++row;
  }
  return {-1, -1};
}

}  // namespace MIRN::Systems::Utility::MatrixExtensions
