// The best-first search's successor generator: in every state of a small
// space, exactly the actions whose slot tests all hold, plus those it cannot
// judge, in ascending order.

#include "classical_test_support.hpp"

#include <optional>

#include "planners/classical/best_first_state.hpp"
#include "planners/classical/successor_generator.hpp"

namespace dravo::testing {
namespace {

using didoror::SuccessorGenerator;

class SuccessorGeneratorTest : public ClassicalTest {};

TEST_F(SuccessorGeneratorTest, YieldsTheApplicableActionsInActionOrder) {
  auto t = mf.make_user_type("t");
  Node* a = ref(mf.make_instance("a", t));
  Node* b = ref(mf.make_instance("b", t));
  Node* c = ref(mf.make_instance("c", t));
  // Slots 0 and 1 Boolean, slot 2 an object. Keys shared by several actions,
  // tests of one slot for two values, no tests, and actions left to the
  // caller (nothing).
  const SuccessorGenerator::ActionTests actions = {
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
  SuccessorGenerator generator(actions);
  std::vector<std::uint32_t> found;
  const std::vector<std::vector<Node*>> values = {{yes(), no()}, {yes(), no()}, {a, b, c}};
  for (std::size_t i0 = 0; i0 < 2; ++i0) {
    for (std::size_t i1 = 0; i1 < 2; ++i1) {
      for (std::size_t i2 = 0; i2 < 3; ++i2) {
        didoror::SearchState s(3);
        s.set_slot(0, values[0][i0]);
        s.set_slot(1, values[1][i1]);
        s.set_slot(2, values[2][i2]);
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 0; i < actions.size(); ++i) {
          if (!actions[i] || all_hold(*actions[i], s)) expected.push_back(i);
        }
        generator.candidates(s, found);
        EXPECT_EQ(found, expected) << "state " << i0 << i1 << i2;
      }
    }
  }
}

}  // namespace
}  // namespace dravo::testing
