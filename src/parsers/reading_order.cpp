#include "parsers/reading_order.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "expressions/expression_factory.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"

namespace dravo {

namespace {

// Numbers 0, 1, 2, ... for the distinct keys of many look-ups, by address,
// in an open-addressing table: the keys are few (fluents and objects), the
// look-ups one per argument of every ground atom.
class DenseNumbers {
 public:
  DenseNumbers() : slots_(64, {nullptr, 0}) {}

  // The number of `key` (not null); `added` tells whether it is new.
  std::uint32_t operator()(const void* key, bool& added) {
    Slot& slot = slot_of(key);
    added = slot.first == nullptr;
    if (added) {
      slot = {key, count_++};
      if (2 * count_ > slots_.size()) grow();
    }
    return added ? count_ - 1 : slot.second;
  }

 private:
  using Slot = std::pair<const void*, std::uint32_t>;

  Slot& slot_of(const void* key) {
    const std::size_t mask = slots_.size() - 1;
    // The highest bits of the product, the best mixed: middle ones leave the
    // probing at the mercy of the strides at which the allocator placed the keys.
    const int bits = __builtin_ctzll(slots_.size());
    std::size_t at = static_cast<std::size_t>(
        (reinterpret_cast<std::uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ULL >> (64 - bits));
    while (slots_[at & mask].first != nullptr && slots_[at & mask].first != key) ++at;
    return slots_[at & mask];
  }

  void grow() {
    std::vector<Slot> old(2 * slots_.size(), {nullptr, 0});
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.first != nullptr) slot_of(slot.first) = slot;
    }
  }

  std::vector<Slot> slots_;
  std::uint32_t count_ = 0;
};

// The keys of the atoms as numbers of their texts: keys[offsets[i] ..
// offsets[i + 1]) is the key of atom i. A fluent or object is known by its
// payload, which is one per fluent and one per object.
struct NumberedKeys {
  std::vector<std::uint32_t> keys;
  std::vector<std::size_t> offsets{0};
  std::vector<std::string> texts;  // by number
};

NumberedKeys numbered_keys(model::ExpressionFactory& ef, const std::vector<Node*>& ground) {
  NumberedKeys numbered;
  DenseNumbers numbers;
  auto number_of = [&](const void* key, auto&& make_text) {
    bool added = false;
    const std::uint32_t number = numbers(key, added);
    if (added) numbered.texts.push_back(make_text());
    return number;
  };
  auto argument_number = [&](Node* argument) {
    if (ef.is_instance_reference(argument)) {
      return number_of(argument->payload,
                       [&] { return ef.get_instance_from_reference(argument)->name(); });
    }
    return number_of(argument, [&] { return std::to_string(argument->id); });
  };
  // Atoms come in runs that share most of their arguments: the number of
  // the argument at a place is looked up only where it differs from the
  // atom before's.
  std::vector<std::pair<Node*, std::uint32_t>> before;
  numbered.offsets.reserve(ground.size() + 1);
  for (Node* g : ground) {
    numbered.keys.push_back(
        number_of(g->payload, [&] { return ef.get_fluent_from_reference(g)->name(); }));
    if (before.size() < g->n) before.resize(g->n, {nullptr, 0});
    for (std::uint64_t i = 0; i < g->n; ++i) {
      Node* argument = g->children[i];
      if (before[i].first != argument) before[i] = {argument, argument_number(argument)};
      numbered.keys.push_back(before[i].second);
    }
    numbered.offsets.push_back(numbered.keys.size());
  }
  return numbered;
}

// The rank of each text among all of them, 1 and up; equal texts share one.
std::vector<std::uint32_t> text_ranks(const std::vector<std::string>& texts) {
  std::vector<std::uint32_t> by_text(texts.size());
  for (std::uint32_t i = 0; i < by_text.size(); ++i) by_text[i] = i;
  std::sort(by_text.begin(), by_text.end(),
            [&](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
  std::vector<std::uint32_t> rank(texts.size());
  for (std::size_t i = 0; i < by_text.size(); ++i) {
    rank[by_text[i]] = i > 0 && texts[by_text[i]] == texts[by_text[i - 1]]
                           ? rank[by_text[i - 1]]
                           : static_cast<std::uint32_t>(i + 1);
  }
  return rank;
}

}  // namespace

std::vector<Node*> in_reading_order(model::ExpressionFactory& factory,
                                    const std::vector<Node*>& ground) {
  const NumberedKeys numbered = numbered_keys(factory, ground);
  const std::vector<std::uint32_t> rank = text_ranks(numbered.texts);
  std::size_t width = 0;
  for (std::size_t i = 0; i < ground.size(); ++i)
    width = std::max(width, numbered.offsets[i + 1] - numbered.offsets[i]);

  // digits[i * width + position]: the rank at `position` of the key of atom
  // i, 0 past its end, so that a prefix comes first.
  std::vector<std::uint32_t> digits(ground.size() * width, 0);
  for (std::size_t i = 0; i < ground.size(); ++i) {
    for (std::size_t at = numbered.offsets[i]; at < numbered.offsets[i + 1]; ++at)
      digits[i * width + at - numbered.offsets[i]] = rank[numbered.keys[at]];
  }
  std::vector<std::uint32_t> order(ground.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<std::uint32_t> sorted(ground.size());
  std::vector<std::size_t> starts(numbered.texts.size() + 2);
  for (std::size_t position = width; position-- > 0;) {
    std::fill(starts.begin(), starts.end(), 0);
    for (std::size_t i = 0; i < ground.size(); ++i) ++starts[digits[i * width + position] + 1];
    for (std::size_t d = 1; d < starts.size(); ++d) starts[d] += starts[d - 1];
    for (std::uint32_t i : order) sorted[starts[digits[i * width + position]]++] = i;
    order.swap(sorted);
  }

  std::vector<Node*> ordered;
  ordered.reserve(ground.size());
  for (std::uint32_t i : order) ordered.push_back(ground[i]);
  return ordered;
}

}  // namespace dravo
