#pragma once

// The actions of the best-first search that may apply in a state, found
// without testing every action.
//
// Most actions' conditions are slot tests (slot_literals.hpp). Each such
// action is filed under one of its tests, its key: the (slot, value) pair
// that the fewest actions test, so that a key seldom holds. A state then
// visits only the actions filed under the values its slots hold, and checks
// their other tests. Actions without slot tests to file them under (their
// conditions need the evaluator, or they have none) are candidates in every
// state.
//
// The search breaks ties among equal scores by the order of generation, so
// candidates come out in ascending action number, as a loop over all actions
// would meet them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "planners/classical/slot_literals.hpp"

namespace dravo::didoror {

class SuccessorGenerator {
 public:
  // Per action, its conditions as slot tests, or nothing when they are not
  // all slot tests.
  using ActionTests = std::vector<std::optional<std::vector<SlotTest>>>;

  SuccessorGenerator() = default;
  explicit SuccessorGenerator(const ActionTests& actions);

  // Into `out`, ascending: the actions with slot tests that all hold in
  // `state`, and every action without slot tests (for the caller to check).
  void candidates(const dravo::SearchState& state, std::vector<std::uint32_t>& out);

 private:
  // The actions filed under `value` of the slot: action_list[first, last).
  struct Key {
    unsigned long slot;
    Node* value;
    std::uint32_t first, last;
  };
  // A slot with many keys, wide_keys[first, last) (by value), found by
  // bisection.
  struct WideSlot {
    unsigned long slot;
    std::uint32_t first, last;
  };

  bool all_hold(std::uint32_t action, const std::vector<Node*>& values) const;

  // The keys of slots with few keys, each compared in turn.
  std::vector<Key> scanned_keys;
  std::vector<WideSlot> wide_slots;
  std::vector<Key> wide_keys;
  std::vector<std::uint32_t> action_list;
  // Per action with slot tests, its tests: tests[test_begin[a], test_begin[a + 1]).
  std::vector<std::uint32_t> test_begin;
  std::vector<SlotTest> tests;
  // Ascending.
  std::vector<std::uint32_t> always;
  std::vector<std::uint32_t> found;  // scratch of candidates()
};

}  // namespace dravo::didoror
