#pragma once

// How the best-first search packs the values of a state into 64-bit words.
//
// Each slot keeps the list of the distinct values it has held; a value is
// stored as its position in that list (its code), in as few bits as the list
// needs: none for a slot that only ever held one value, one for a Boolean
// fluent that takes both. A slot's bits never straddle two words.
//
// A slot that meets more values than its bits can number is widened (twice
// the bits, and at least enough) and every slot is placed anew; packed words
// kept from before must then be moved over with move_codes(), given the places
// from before. Codes never change, only where they sit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "expressions/node.hpp"

namespace dravo::didoror {

class PackedLayout {
 public:
  using Word = std::uint64_t;
  using Code = std::uint32_t;

  // Where a slot's code sits.
  struct Place {
    std::uint32_t word = 0;
    std::uint32_t shift = 0;
    Word mask = 0;  // of the code's width, 0 for a slot without bits
  };
  using Places = std::vector<Place>;

  explicit PackedLayout(std::size_t slots);

  std::size_t words() const { return words_; }
  const Places& places() const { return places_; }

  // The code of `value` in `slot`, if the slot has held it.
  std::optional<Code> find(std::size_t slot, Node* value) const;
  // Gives `value` (not held before) the next code of the slot; then fits()
  // tells whether the slot still has the bits for all its codes.
  Code add(std::size_t slot, Node* value);
  bool fits(std::size_t slot) const;
  // Widens the slot and places every slot anew.
  void widen(std::size_t slot);
  // Gives every slot the bits its values need and places the slots: once the
  // values known beforehand are added.
  void fit_all();

  Node* value(std::size_t slot, Code code) const { return values_[slot][code]; }
  // The slot whose code holds bit `bit` of word `word` (a bit no slot uses
  // gives any slot).
  std::size_t slot_at(std::size_t word, std::uint32_t bit) const {
    return slot_at_bit_[64 * word + bit];
  }

  static Code get(const Word* packed, const Place& place) {
    return static_cast<Code>((packed[place.word] >> place.shift) & place.mask);
  }
  static void set(Word* packed, const Place& place, Code code) {
    Word& w = packed[place.word];
    w = (w & ~(place.mask << place.shift)) | (static_cast<Word>(code) << place.shift);
  }
  Code get(const Word* packed, std::size_t slot) const { return get(packed, places_[slot]); }
  void set(Word* packed, std::size_t slot, Code code) const { set(packed, places_[slot], code); }

  // Writes into `to` (words() words, cleared here) the codes that `from`
  // holds at the places `before`.
  void move_codes(const Places& before, const Word* from, Word* to) const;

 private:
  void place_slots();

  std::vector<std::vector<Node*>> values_;  // per slot, by code
  // Per slot with many values: value -> code (a scan serves the others).
  std::vector<std::unordered_map<Node*, Code>> codes_;
  std::vector<std::uint32_t> widths_;
  Places places_;
  std::vector<std::uint32_t> slot_at_bit_;  // 64 per word
  std::size_t words_ = 1;
};

}  // namespace dravo::didoror
