#pragma once

// Short rows of atom numbers, each padded to four with an atom that always
// costs 0, so that the price of a row is four additions without a branch.
// The additions run in row order and the padding's 0 comes last, which
// changes no sum. A row longer than four, or one left out, is not wide and
// is priced some other way.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dravo {

class FourWide {
 public:
  using AtomId = std::uint32_t;

  // Two raw pointers for the hot loops (see FlatLists::View).
  class View {
   public:
    bool wide(std::size_t row) const { return wide_[row] != 0; }
    // The sum of the row's costs; the row must be wide.
    double sum(const double* cost, std::size_t row) const {
      const AtomId* read = atoms_ + 4 * row;
      return ((cost[read[0]] + cost[read[1]]) + cost[read[2]]) + cost[read[3]];
    }

   private:
    friend class FourWide;
    View(const char* wide, const AtomId* atoms) : wide_(wide), atoms_(atoms) {}
    const char* wide_;
    const AtomId* atoms_;
  };

  // `rows` rows; row_of(i) gives row i's atoms, or nothing for a row left
  // out. `pad` is the atom of cost 0.
  template <typename RowOf>
  void build(std::size_t rows, AtomId pad, RowOf row_of) {
    atoms_.assign(4 * rows, pad);
    wide_.assign(rows, 0);
    for (std::size_t i = 0; i < rows; ++i) {
      std::optional<std::span<const AtomId>> row = row_of(i);
      if (!row || row->size() > 4) continue;
      for (std::size_t k = 0; k < row->size(); ++k) atoms_[4 * i + k] = (*row)[k];
      wide_[i] = 1;
    }
  }

  View view() const { return {wide_.data(), atoms_.data()}; }

 private:
  std::vector<AtomId> atoms_;
  std::vector<char> wide_;
};

}  // namespace dravo
