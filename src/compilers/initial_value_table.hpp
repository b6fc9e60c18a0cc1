#pragma once

// The initial values of one fluent, by the arguments they are given for.
//
// A problem's closed world sets tens of thousands of atoms of a fluent whose
// parameters range over a few dozen objects each. Where every parameter's
// type lists its values, such an atom's value lies in a flat table at the
// place the positions of its arguments in those lists give (mixed radix, the
// first parameter fastest): no hashing, no entry of its own. Any other
// arguments (a number, an object of a subtype) go to a hash table. Whether a
// list of arguments has a flat place depends on the arguments alone, so a
// look-up always searches where an entry was put.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/hash.hpp"
#include "core/intern_table.hpp"
#include "expressions/node.hpp"

namespace dravo::model {

// The value, null when two initial values differ.
struct InitialValue {
  Node* value = nullptr;
  bool set = false;
};

class InitialValueTable {
 public:
  // `domains` lists, per parameter, the values it takes; a null entry, or a
  // table of more than `max_flat` places, leaves every entry to hashing.
  // The lists must outlive the table.
  InitialValueTable(const std::vector<const std::vector<Node*>*>& domains, std::uint64_t max_flat);

  std::size_t flat_size() const { return flat_.size(); }

  // The entry of the arguments of `reference` (a fluent application) in the
  // flat table, null when they have no place there.
  InitialValue* flat_entry(const Node* reference) {
    const std::uint64_t place = flat_place(reference->children, reference->n);
    return place != kNoPlace ? &flat_[place] : nullptr;
  }
  // The entry of arguments that flat_entry placed nowhere, a
  // value-initialised one added when there is none. The reference holds
  // until the next entry is added.
  InitialValue& hashed_entry(const Node* reference) {
    return hashed_[{reference->children, reference->n}];
  }
  // Calls flat(entry, reference) for each reference of [first, last) that
  // has a flat place, other(reference) for the others: flat_entry for many
  // references, the tables of places read once.
  template <class Flat, class Other>
  void for_each_flat_entry(Node* const* first, Node* const* last, Flat&& flat, Other&& other) {
    struct Column {
      std::uint64_t lowest;
      std::uint64_t size;
      const std::uint64_t* by_id;
    };
    std::vector<Column> columns;
    if (!flat_.empty()) {
      for (const Places& p : places_) columns.push_back({p.lowest, p.by_id.size(), p.by_id.data()});
    }
    for (; first != last; ++first) {
      Node* reference = *first;
      const std::uint64_t place = flat_place_in(columns, reference);
      if (place != kNoPlace) {
        flat(flat_[place], reference);
      } else {
        other(reference);
      }
    }
  }
  // The entry set for `args`, or null.
  const InitialValue* find(Node* const* args, std::size_t n) const {
    const std::uint64_t place = flat_place(args, n);
    if (place != kNoPlace) return flat_[place].set ? &flat_[place] : nullptr;
    return hashed_.find({args, n});
  }

  // The flat table: the values parameter p takes (null when there is no
  // flat table), how far apart its values' places lie, and the entry at a
  // place (value null where none is set).
  const std::vector<Node*>* domain(std::size_t p) const {
    return flat_.empty() ? nullptr : domains_[p];
  }
  std::uint64_t stride(std::size_t p) const { return strides_[p]; }
  const InitialValue& flat_at(std::uint64_t place) const { return flat_[place]; }

  // Calls visit(args, n, entry) for every entry set, flat places first.
  template <class Visit>
  void for_each(Visit&& visit) const {
    std::vector<Node*> args(domains_.size());
    std::vector<std::size_t> digits(domains_.size(), 0);
    for (std::size_t p = 0; p < args.size() && !flat_.empty(); ++p) args[p] = domains_[p]->front();
    for (const InitialValue& entry : flat_) {
      if (entry.set) visit(static_cast<Node* const*>(args.data()), args.size(), entry);
      next_arguments(digits, args);
    }
    for (const auto& [key, entry] : hashed_) visit(key.data, key.n, entry);
  }

 private:
  static constexpr std::uint64_t kNoPlace = ~std::uint64_t{0};

  struct Arguments {
    Node* const* data;
    std::size_t n;
    bool operator==(const Arguments& other) const {
      return std::equal(data, data + n, other.data, other.data + other.n);
    }
  };
  struct ArgumentsHash {
    std::size_t operator()(const Arguments& args) const {
      std::uint64_t h = 0;
      for (std::size_t i = 0; i < args.n; ++i) h = hash_combine(h, args.data[i]->id);
      return h;
    }
  };

  // Per parameter, by node id from the lowest of its values, what a value
  // adds to a flat place: its position times the parameter's stride.
  struct Places {
    std::uint64_t lowest = 0;
    std::vector<std::uint64_t> by_id;
  };

  bool fill_places(const std::vector<const std::vector<Node*>*>& domains, std::uint64_t max_flat);

  std::uint64_t flat_place(Node* const* args, std::size_t n) const {
    if (flat_.empty() || n != places_.size()) return kNoPlace;
    std::uint64_t place = 0;
    for (std::size_t p = 0; p < n; ++p) {
      const std::uint64_t at = args[p]->id - places_[p].lowest;  // wraps round below the lowest
      if (at >= places_[p].by_id.size() || places_[p].by_id[at] == kNoPlace) return kNoPlace;
      place += places_[p].by_id[at];
    }
    return place;
  }

  template <class Columns>
  static std::uint64_t flat_place_in(const Columns& columns, const Node* reference) {
    if (columns.empty() || reference->n != columns.size()) return kNoPlace;
    std::uint64_t place = 0;
    for (std::size_t p = 0; p < columns.size(); ++p) {
      const std::uint64_t at = reference->children[p]->id - columns[p].lowest;
      if (at >= columns[p].size || columns[p].by_id[at] == kNoPlace) return kNoPlace;
      place += columns[p].by_id[at];
    }
    return place;
  }

  // The arguments of the next flat place, as an odometer.
  void next_arguments(std::vector<std::size_t>& digits, std::vector<Node*>& args) const {
    for (std::size_t p = 0; p < digits.size(); ++p) {
      const std::vector<Node*>& values = *domains_[p];
      if (++digits[p] < values.size()) {
        args[p] = values[digits[p]];
        return;
      }
      digits[p] = 0;
      args[p] = values.front();
    }
  }

  std::vector<const std::vector<Node*>*> domains_;
  std::vector<Places> places_;
  std::vector<std::uint64_t> strides_;
  std::vector<InitialValue> flat_;
  InternTable<Arguments, InitialValue, ArgumentsHash> hashed_;
};

}  // namespace dravo::model
