// Array2D: a rectangular two-dimensional array, rows of equal length stored
// row by row. The grid the array and matrix helpers take. at() checks its
// indices (std::out_of_range); building from rows of unequal length throws
// std::invalid_argument.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRN::Systems::Utility {

template <class T>
class Array2D {
 public:
  Array2D() = default;
  Array2D(size_t rows, size_t columns, const T& fill = T{})
      : rows_(rows), columns_(columns), cells_(rows * columns, fill) {}
  Array2D(std::initializer_list<std::initializer_list<T>> rows) {
    rows_ = rows.size();
    columns_ = rows_ ? rows.begin()->size() : 0;
    cells_.reserve(rows_ * columns_);
    for (const auto& row : rows) {
      if (row.size() != columns_)
        throw std::invalid_argument("Array2D rows must all have " + std::to_string(columns_) +
                                    " columns, one has " + std::to_string(row.size()));
      cells_.insert(cells_.end(), row.begin(), row.end());
    }
  }

  size_t rows() const { return rows_; }
  size_t columns() const { return columns_; }
  bool empty() const { return cells_.empty(); }

  T& at(size_t row, size_t column) { return cells_[Index(row, column)]; }
  const T& at(size_t row, size_t column) const { return cells_[Index(row, column)]; }

 private:
  size_t Index(size_t row, size_t column) const {
    if (row >= rows_ || column >= columns_)
      throw std::out_of_range("Array2D index [" + std::to_string(row) + ", " +
                              std::to_string(column) + "] outside " + std::to_string(rows_) +
                              " x " + std::to_string(columns_));
    return row * columns_ + column;
  }

  size_t rows_ = 0;
  size_t columns_ = 0;
  std::vector<T> cells_;
};

}  // namespace MIRN::Systems::Utility
