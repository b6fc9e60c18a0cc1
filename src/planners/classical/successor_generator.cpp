/*
 * Builds an index from (slot, value) keys to actions out of each action's slot tests, and uses it
 * to list the candidate actions of a state. The constructor flattens every action's tests into
 * tests and test_begin and counts how many actions test each pair. It files each action under its
 * least-tested pair, then lays out each slot's keys in scanned_keys or, if the slot has more than
 * kScannedKeys keys, in wide_keys sorted by value. candidates() visits the keys whose value the
 * state holds, checks all tests of each action filed there, sorts the hits and merges in the
 * actions that are always candidates.
 */
#include "planners/classical/successor_generator.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <utility>

namespace dravo::didoror {

namespace {

using Pair = std::pair<unsigned long, Node*>;

// Most slots are Boolean, with a key or two: comparing each key is quicker
// than finding the slot's value among them, up to this many keys.
constexpr std::size_t kScannedKeys = 8;

// By slot, then by value (std::less: a total order on pointers).
struct BySlotThenValue {
  bool operator()(const Pair& a, const Pair& b) const {
    if (a.first != b.first) return a.first < b.first;
    // std::less gives pointers a total order that the built-in < does not promise; lower_bound in
    // candidates() relies on the same order.
    return std::less<Node*>()(a.second, b.second);
  }
};

}  // namespace

SuccessorGenerator::SuccessorGenerator(const ActionTests& actions) {
  std::map<Pair, std::size_t, BySlotThenValue> testing;  // actions testing the pair
  // test_begin gets a leading 0 and one entry per action, so an action without tests has an empty
  // range.
  test_begin.push_back(0);
  for (const auto& action : actions) {
    if (action) {
      tests.insert(tests.end(), action->begin(), action->end());
      for (const SlotTest& t : *action) ++testing[{t.slot, t.value}];
    }
    test_begin.push_back(static_cast<std::uint32_t>(tests.size()));
  }
  // The actions filed under each key, ascending.
  std::map<Pair, std::vector<std::uint32_t>, BySlotThenValue> filed;
  for (std::uint32_t a = 0; a < actions.size(); ++a) {
    // Both a missing test list and an empty one make the action a candidate in every state; always
    // stays ascending because a ascends.
    if (!actions[a] || actions[a]->empty()) {
      always.push_back(a);
      continue;
    }
    const SlotTest* key = nullptr;
    for (const SlotTest& t : *actions[a]) {
      // The strict < keeps the earliest test among ties: with tests whose pairs 3, 1 and 1 actions
      // test, the second test becomes the key.
      if (key == nullptr || testing[{t.slot, t.value}] < testing[{key->slot, key->value}]) key = &t;
    }
    filed[{key->slot, key->value}].push_back(a);
  }
  // filed runs by slot, then by value, so one slot's keys are adjacent and each key's actions
  // ascend.
  for (auto at = filed.begin(); at != filed.end();) {
    // The keys of one slot.
    std::vector<Key> slot_keys;
    const unsigned long slot = at->first.first;
    for (; at != filed.end() && at->first.first == slot; ++at) {
      const auto first = static_cast<std::uint32_t>(action_list.size());
      action_list.insert(action_list.end(), at->second.begin(), at->second.end());
      slot_keys.push_back(
          {slot, at->first.second, first, static_cast<std::uint32_t>(action_list.size())});
    }
    if (slot_keys.size() <= kScannedKeys) {
      scanned_keys.insert(scanned_keys.end(), slot_keys.begin(), slot_keys.end());
      continue;
    }
    const auto first = static_cast<std::uint32_t>(wide_keys.size());
    wide_keys.insert(wide_keys.end(), slot_keys.begin(), slot_keys.end());
    wide_slots.push_back({slot, first, static_cast<std::uint32_t>(wide_keys.size())});
  }
}

bool SuccessorGenerator::all_hold(std::uint32_t action, const std::vector<Node*>& values) const {
  for (std::uint32_t t = test_begin[action]; t < test_begin[action + 1]; ++t) {
    if (values[tests[t].slot] != tests[t].value) return false;
  }
  return true;
}

void SuccessorGenerator::candidates(const dravo::SearchState& state,
                                    std::vector<std::uint32_t>& out) {
  const std::vector<Node*>& values = state.assignments();
  found.clear();
  auto visit = [&](const Key& key) {
    for (std::uint32_t i = key.first; i < key.last; ++i) {
      if (all_hold(action_list[i], values)) found.push_back(action_list[i]);
    }
  };
  for (const Key& key : scanned_keys) {
    if (values[key.slot] == key.value) visit(key);
  }
  for (const WideSlot& slot : wide_slots) {
    Node* value = values[slot.slot];
    const Key* first = wide_keys.data() + slot.first;
    const Key* last = wide_keys.data() + slot.last;
    const Key* key = std::lower_bound(
        first, last, value, [](const Key& k, Node* v) { return std::less<Node*>()(k.value, v); });
    if (key != last && key->value == value) visit(*key);
  }
  // Each action is filed under exactly one key, so found holds no duplicates. Sorting restores
  // ascending order across keys, and merging with the ascending always list keeps the whole output
  // ascending.
  std::sort(found.begin(), found.end());
  out.clear();
  std::merge(found.begin(), found.end(), always.begin(), always.end(), std::back_inserter(out));
}

}  // namespace dravo::didoror
