#pragma once

// A table of lists kept in two flat arrays (compressed rows): the values of
// row i are values[offsets[i], offsets[i + 1]). One allocation per table
// instead of one per list, and every row reads as one contiguous span. Rows
// are built in order (push_back ... end_row, or add_row), or gathered from
// entries given in any row order.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

namespace dravo {

template <typename T>
class FlatLists {
 public:
  // Two raw pointers for the hot loops: a copy in a local stays in
  // registers where stores through other pointers would make the compiler
  // reload the vectors' own.
  class View {
   public:
    std::span<const T> operator[](std::size_t row) const {
      return {values_ + offsets_[row], values_ + offsets_[row + 1]};
    }

   private:
    friend class FlatLists;
    View(const std::uint32_t* offsets, const T* values) : offsets_(offsets), values_(values) {}
    const std::uint32_t* offsets_;
    const T* values_;
  };

  // Appends a value to the row being built, which end_row closes.
  void push_back(const T& value) { values_.push_back(value); }
  void end_row() { offsets_.push_back(static_cast<std::uint32_t>(values_.size())); }
  template <typename Range>
  void add_row(const Range& row) {
    values_.insert(values_.end(), std::begin(row), std::end(row));
    end_row();
  }
  void clear() {
    offsets_.assign(1, 0);
    values_.clear();
  }

  // `rows` rows from entries in any row order: visit(put) calls put(row,
  // value) for every entry, and must make the same calls each of the two
  // times it is called (once to count, once to fill). A row keeps its
  // entries in the order of the calls.
  template <typename Visit>
  static FlatLists gather(std::size_t rows, Visit visit) {
    FlatLists lists;
    lists.offsets_.assign(rows + 1, 0);
    visit([&](std::size_t row, const T&) { ++lists.offsets_[row + 1]; });
    for (std::size_t row = 0; row < rows; ++row) lists.offsets_[row + 1] += lists.offsets_[row];
    lists.values_.resize(lists.offsets_[rows]);
    std::vector<std::uint32_t> next(lists.offsets_.begin(), lists.offsets_.end() - 1);
    visit([&](std::size_t row, const T& value) { lists.values_[next[row]++] = value; });
    return lists;
  }

  // The number of rows.
  std::size_t size() const { return offsets_.size() - 1; }
  std::span<const T> operator[](std::size_t row) const { return view()[row]; }
  // The values of rows first .. last - 1, one after another.
  std::span<const T> joined(std::size_t first, std::size_t last) const {
    return {values_.data() + offsets_[first], values_.data() + offsets_[last]};
  }
  // The values of every row.
  std::span<const T> values() const { return values_; }
  View view() const { return {offsets_.data(), values_.data()}; }

 private:
  std::vector<std::uint32_t> offsets_{0};
  std::vector<T> values_;
};

}  // namespace dravo
