#include "planners/classical/successor_generator.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <utility>

namespace dravo::didoror {

namespace {

using Pair = std::pair<unsigned long, Node*>;

// By slot, then by value (std::less: a total order on pointers).
struct BySlotThenValue {
  bool operator()(const Pair& a, const Pair& b) const {
    if (a.first != b.first) return a.first < b.first;
    return std::less<Node*>()(a.second, b.second);
  }
};

}  // namespace

SuccessorGenerator::SuccessorGenerator(const ActionTests& actions) {
  std::map<Pair, std::size_t, BySlotThenValue> testing;  // actions testing the pair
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
    if (!actions[a] || actions[a]->empty()) {
      always.push_back(a);
      continue;
    }
    const SlotTest* key = nullptr;
    for (const SlotTest& t : *actions[a]) {
      if (key == nullptr || testing[{t.slot, t.value}] < testing[{key->slot, key->value}]) key = &t;
    }
    filed[{key->slot, key->value}].push_back(a);
  }
  for (const auto& [pair, filed_actions] : filed) {
    if (keyed_slots.empty() || keyed_slots.back().slot != pair.first) {
      const auto at = static_cast<std::uint32_t>(keys.size());
      keyed_slots.push_back({pair.first, at, at});
    }
    const auto first = static_cast<std::uint32_t>(action_list.size());
    action_list.insert(action_list.end(), filed_actions.begin(), filed_actions.end());
    keys.push_back({pair.second, first, static_cast<std::uint32_t>(action_list.size())});
    keyed_slots.back().last = static_cast<std::uint32_t>(keys.size());
  }
}

bool SuccessorGenerator::all_hold(std::uint32_t action, const dravo::SearchState& state) const {
  for (std::uint32_t t = test_begin[action]; t < test_begin[action + 1]; ++t) {
    if (state.value(tests[t].slot) != tests[t].value) return false;
  }
  return true;
}

void SuccessorGenerator::candidates(const dravo::SearchState& state,
                                    std::vector<std::uint32_t>& out) {
  found.clear();
  for (const KeyedSlot& slot : keyed_slots) {
    Node* value = state.value(slot.slot);
    const Key* first = keys.data() + slot.first;
    const Key* last = keys.data() + slot.last;
    const Key* key = std::lower_bound(
        first, last, value, [](const Key& k, Node* v) { return std::less<Node*>()(k.value, v); });
    if (key == last || key->value != value) continue;
    for (std::uint32_t i = key->first; i < key->last; ++i) {
      if (all_hold(action_list[i], state)) found.push_back(action_list[i]);
    }
  }
  std::sort(found.begin(), found.end());
  out.clear();
  std::merge(found.begin(), found.end(), always.begin(), always.end(), std::back_inserter(out));
}

}  // namespace dravo::didoror
