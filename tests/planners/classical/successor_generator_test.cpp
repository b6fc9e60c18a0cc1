// The best-first search's successor generator: in every state of a small
// space, exactly the actions whose slot tests all hold, plus those it cannot
// judge, in ascending order.

#include "classical_test_support.hpp"

#include <optional>
#include <string>

#include "planners/classical/best_first_state.hpp"
#include "planners/classical/successor_generator.hpp"

namespace dravo::testing {
namespace {

using didoror::SuccessorGenerator;

class SuccessorGeneratorTest : public ClassicalTest {};

TEST_F(SuccessorGeneratorTest, YieldsTheApplicableActionsInActionOrder) {
  auto t = mf.make_user_type("t");
  std::vector<Node*> objects;
  for (int i = 0; i < 12; ++i)
    objects.push_back(ref(mf.make_instance(std::string("o").append(std::to_string(i)), t)));
  Node* a = objects[0];
  Node* b = objects[1];
  Node* c = objects[2];
  // Slots 0 and 1 Boolean, slot 2 an object of three values, slot 3 one of
  // twelve (more keys than are scanned). Keys shared by several actions,
  // tests of one slot for two values, no tests, and actions left to the
  // caller (nothing).
  SuccessorGenerator::ActionTests actions = {
      std::vector<SlotTest>{{0, yes()}, {1, yes()}},
      std::nullopt,
      std::vector<SlotTest>{{2, a}},
      std::vector<SlotTest>{},
      std::vector<SlotTest>{{0, yes()}, {2, b}},
      std::vector<SlotTest>{{1, no()}},
      std::vector<SlotTest>{{0, yes()}},
      std::vector<SlotTest>{{2, a}, {2, b}},
      std::nullopt,
      std::vector<SlotTest>{{2, c}, {1, no()}, {0, no()}},
  };
  for (std::size_t i = 0; i < objects.size(); ++i) {
    actions.emplace_back(std::vector<SlotTest>{{3, objects[i]}});
    if (i % 3 == 0) actions.emplace_back(std::vector<SlotTest>{{1, no()}, {3, objects[i]}});
    if (i % 4 == 0) actions.emplace_back(std::vector<SlotTest>{{2, c}});
  }
  SuccessorGenerator generator(actions);
  const std::vector<std::vector<Node*>> values = {{yes(), no()}, {yes(), no()}, {a, b, c}, objects};
  // Every state, as the value number of each slot.
  std::vector<std::size_t> at(values.size(), 0);
  std::vector<std::uint32_t> found;
  std::size_t states = 0;
  do {
    didoror::SearchState s(values.size());
    for (std::size_t slot = 0; slot < values.size(); ++slot)
      s.set_slot(slot, values[slot][at[slot]]);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < actions.size(); ++i) {
      if (!actions[i] || all_hold(*actions[i], s)) expected.push_back(i);
    }
    generator.candidates(s, found);
    EXPECT_EQ(found, expected) << "state " << at[0] << at[1] << at[2] << " " << at[3];
    ++states;
    std::size_t slot = 0;
    while (slot < at.size() && ++at[slot] == values[slot].size()) at[slot++] = 0;
    if (slot == at.size()) break;
  } while (true);
  EXPECT_EQ(states, 2u * 2 * 3 * 12);
}

}  // namespace
}  // namespace dravo::testing
