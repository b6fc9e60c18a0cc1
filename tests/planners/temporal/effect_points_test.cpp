// The table of which network points are effect instances.

#include "planners/temporal/effect_points.hpp"

#include "core/errors.hpp"
#include "planners/temporal/ftp_events.hpp"
#include "planners/temporal/timed_actions_test.hpp"

namespace dravo::testing {
namespace {

using tp::ftp::EffectPoints;
using tp::ftp::EventInstance;
using tp::ftp::EventTables;

// One action `a` writes x at start + 1, reads x at start + 2 and has a simulated effect writing x
// at start + 3. The fixture builds its event tables and keeps its opening event and those three
// events for the test.
class EffectPointsTest : public TimedActionsTest {
 protected:
  EffectPointsTest() {
    auto a = action("a", {at(start_plus(1), set(ref(x), true)), at(start_plus(2), ref(x))},
                    {simulated(ef.make_point_interval(start_plus(3)), {ref(x)})});
    input = problem({a}, fluents, {}, {});
    tp::ftp::ActionSet sorted;
    for (const auto& [name, compiled] : input->actions) sorted.insert(compiled);
    tables = std::make_unique<EventTables>(env, *input, rational(1, 100), index, sorted,
                                           TwoChanges::always_interfere);
    // Only one action was added, so `begin()` is `a`.
    const auto& compiled = input->actions.begin()->second;
    opening = tables->action_start_end.at(compiled).first;
    const auto& events = tables->action_events.at(compiled);
    // The indices follow the time order of the three statements, which is why 0, 1 and 2 pick the
    // write, the read and the simulated write.
    write = events.at(0);
    read = events.at(1);
    simulated_write = events.at(2);
  }

  ProblemPtr input;
  FluentIndex index;
  std::unique_ptr<EventTables> tables;
  tp::Event* opening = nullptr;
  tp::Event* write = nullptr;
  tp::Event* read = nullptr;
  tp::Event* simulated_write = nullptr;
};

// Ids given out after the first question are learned when asked; the kinds
// of the older ones stay as they were.
TEST_F(EffectPointsTest, TellsEffectsByIdAsTheInterpreterGivesIdsOut) {
  TNInterpreter<EventInstance> interpreter;
  EffectPoints effect_points(interpreter);
  // Ids are given out in call order. These two exist before EffectPoints is first asked.
  const std::uint32_t written = interpreter.get_id({write, 2});
  const std::uint32_t opened = interpreter.get_id({opening, 1});
  EXPECT_TRUE(effect_points(written));
  EXPECT_FALSE(effect_points(opened));
  // These ids come after the first question, so EffectPoints has to learn their kinds when it is
  // asked about them.
  const std::uint32_t read_later = interpreter.get_id({read, 3});
  const std::uint32_t simulated_later = interpreter.get_id({simulated_write, 4});
  const std::uint32_t written_again = interpreter.get_id({write, 5});
  EXPECT_FALSE(effect_points(read_later));
  EXPECT_TRUE(effect_points(simulated_later));
  EXPECT_TRUE(effect_points(written_again));
  EXPECT_TRUE(effect_points(written));
  EXPECT_FALSE(effect_points(opened));
  EXPECT_EQ(&effect_points.interpreter(), &interpreter);
  // Asking about an id the interpreter has not given out throws InternalError instead of
  // answering.
  EXPECT_THROW(effect_points(interpreter.size()), InternalError);
}

}  // namespace
}  // namespace dravo::testing
