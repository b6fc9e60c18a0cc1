/*
 * Keeps, per slot, the distinct values in code order, adding a value-to-code map once a slot
 * passes kScannedValues. It also gives each slot a bit width and a place, so that codes pack into
 * 64-bit words without straddling. add grows a slot's list, and fits and widen decide when its
 * width must grow. Each widen or fit_all reruns place_slots, after which old packed words must go
 * through move_codes with the old places.
 */
#include "planners/classical/packed_layout.hpp"

#include <algorithm>

namespace dravo::didoror {

namespace {

// A slot with up to this many values finds a code by scanning its list.
constexpr std::size_t kScannedValues = 16;
constexpr std::uint32_t kMaxWidth = 32;

// The bits that number n codes.
std::uint32_t bits_for(std::size_t n) {
  std::uint32_t bits = 0;
  while (bits < kMaxWidth && (std::size_t{1} << bits) < n) ++bits;
  return bits;
}

}  // namespace

PackedLayout::PackedLayout(std::size_t slots)
    : values_(slots), codes_(slots), widths_(slots, 0), places_(slots) {}

std::optional<PackedLayout::Code> PackedLayout::find(std::size_t slot, Node* value) const {
  const auto& known = values_[slot];
  // Small slots are scanned, which matches add, since the map exists only past this size.
  if (known.size() <= kScannedValues) {
    for (std::size_t code = 0; code < known.size(); ++code) {
      if (known[code] == value) return static_cast<Code>(code);
    }
    return std::nullopt;
  }
  auto found = codes_[slot].find(value);
  if (found == codes_[slot].end()) return std::nullopt;
  return found->second;
}

PackedLayout::Code PackedLayout::add(std::size_t slot, Node* value) {
  auto& known = values_[slot];
  const auto code = static_cast<Code>(known.size());
  known.push_back(value);
  // On reaching 17 values the map is filled from the whole list at once. After that each new value
  // is entered singly.
  if (known.size() == kScannedValues + 1) {
    for (std::size_t c = 0; c < known.size(); ++c) codes_[slot].emplace(known[c], c);
  } else if (known.size() > kScannedValues + 1) {
    codes_[slot].emplace(value, code);
  }
  return code;
}

bool PackedLayout::fits(std::size_t slot) const {
  return bits_for(values_[slot].size()) <= widths_[slot];
}

void PackedLayout::widen(std::size_t slot) {
  // The new width is the larger of what the values need and twice the old width (at least 1, at
  // most 32). For example, width 2 with 5 values gives max(3, 4) = 4.
  widths_[slot] = std::max(bits_for(values_[slot].size()),
                           std::min(kMaxWidth, std::max(1u, 2 * widths_[slot])));
  place_slots();
}

void PackedLayout::fit_all() {
  for (std::size_t slot = 0; slot < widths_.size(); ++slot) {
    widths_[slot] = bits_for(values_[slot].size());
  }
  place_slots();
}

void PackedLayout::place_slots() {
  std::uint32_t word = 0, used = 0;
  for (std::size_t slot = 0; slot < places_.size(); ++slot) {
    const std::uint32_t width = widths_[slot];
    // A slot that would run past bit 64 starts a new word.
    if (used + width > 64) {
      ++word;
      used = 0;
    }
    // Width 0 gets mask 0 explicitly, because shifting a 64-bit word by 64 is undefined.
    places_[slot] = {word, used, width == 0 ? 0 : (~Word{0} >> (64 - width))};
    used += width;
  }
  words_ = word + 1;
  // Bits that no slot uses map to slot 0.
  slot_at_bit_.assign(64 * words_, 0);
  for (std::size_t slot = 0; slot < places_.size(); ++slot) {
    const Place& p = places_[slot];
    for (std::uint32_t bit = 0; bit < widths_[slot]; ++bit) {
      slot_at_bit_[64 * p.word + p.shift + bit] = static_cast<std::uint32_t>(slot);
    }
  }
}

void PackedLayout::move_codes(const Places& before, const Word* from, Word* to) const {
  // `to` is cleared first so that bits no slot uses end up zero.
  std::fill(to, to + words_, Word{0});
  for (std::size_t slot = 0; slot < places_.size(); ++slot) {
    set(to, places_[slot], get(from, before[slot]));
  }
}

}  // namespace dravo::didoror
