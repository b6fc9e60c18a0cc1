// The turns of the forward search's two loops: runs after a new best value,
// the leader's share on a plateau, and what running out ends.

#include "planners/temporal/search_turns.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dravo::tp::ftp {
namespace {

using Loop = SearchTurns::Loop;

// The loop of every turn, C or O, for `n` turns, each expansion valued by
// `value(loop, its own expansions so far)`.
std::string turns_taken(SearchTurns& turns, int n, const std::function<double(Loop, int)>& value) {
  std::string taken;
  int own = 0, cautious = 0;
  for (int i = 0; i < n; ++i) {
    const Loop loop = turns.next();
    taken += loop == Loop::cautious ? 'C' : 'O';
    turns.expanded(loop, value(loop, loop == Loop::cautious ? cautious++ : own++));
  }
  return taken;
}

std::string times(int n, const std::string& run) {
  std::string all;
  for (int i = 0; i < n; ++i) all += run;
  return all;
}

constexpr int kRun = static_cast<int>(SearchTurns::kBoost);
const std::string kCautiousRun(kRun, 'C');
const std::string kOwnRun(kRun, 'O');
constexpr int kLead = static_cast<int>(SearchTurns::kLeadTurns);
// The leader's turns and then the other loop's one, led by `lead`.
std::string lead_cycle(char lead, char other) {
  return std::string(kLead, lead) + other;
}
// The rest of the cautious loop's first cycle, whose first turn came before a run.
const std::string kFirstCycleRest = std::string(kLead - 1, 'C') + "O";

TEST(SearchTurnsTest, TurnsFollowTheBestValues) {
  struct Case {
    const char* what;
    std::function<double(Loop, int)> value;
    std::string expected;
  };
  const Case cases[] = {
      // The first value is a new best: the cautious loop runs, then leads the plateau.
      {"plateau", [](Loop, int) { return 10.0; },
       "C" + kCautiousRun + kFirstCycleRest + lead_cycle('C', 'O') + "CC"},
      // Each new best of the cautious loop starts a run again.
      {"cautious descends",
       [](Loop loop, int k) { return loop == Loop::cautious && k >= kRun + kLead ? 5.0 : 10.0; },
       "C" + kCautiousRun + kFirstCycleRest + "C" + kCautiousRun + kFirstCycleRest + "C"},
      // The other loop reaching the best value only (a tie) is no progress.
      {"tie", [](Loop loop, int k) { return loop == Loop::cautious && k == 0 ? 10.0 : 5.0; },
       "CC" + kCautiousRun + kFirstCycleRest + lead_cycle('C', 'O')},
      // The loop by the problem's own rules below the best: its run, then its lead.
      {"own below", [](Loop loop, int) { return loop == Loop::problems_own ? 4.0 : 10.0; },
       "C" + kCautiousRun + kFirstCycleRest + kOwnRun + lead_cycle('O', 'C') +
           lead_cycle('O', 'C')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchTurns turns(true);
    EXPECT_EQ(turns_taken(turns, static_cast<int>(c.expected.size()), c.value), c.expected);
  }
}

// The leader of a plateau takes the share given, a longer one too.
TEST(SearchTurnsTest, TheLeaderOfAPlateauTakesTheShareGiven) {
  const int lead = static_cast<int>(SearchTurns::kLongLeadTurns);
  SearchTurns turns(true, SearchTurns::kLongLeadTurns);
  const std::string cycle = std::string(lead, 'C') + "O";
  EXPECT_EQ(turns_taken(turns, 1 + kRun + 3 * (lead + 1), [](Loop, int) { return 10.0; }),
            "C" + kCautiousRun + std::string(lead - 1, 'C') + "O" + cycle + cycle + "C");
}

TEST(SearchTurnsTest, RunningOutHandsTheTurnsOverOrEndsTheSearch) {
  auto value = [](Loop loop, int) { return loop == Loop::problems_own ? 4.0 : 10.0; };

  SearchTurns cautious_out(true);
  turns_taken(cautious_out, 3, value);
  cautious_out.ran_out(Loop::cautious);
  EXPECT_FALSE(cautious_out.over());
  EXPECT_EQ(turns_taken(cautious_out, 10, value), times(10, "O"));
  cautious_out.ran_out(Loop::problems_own);
  EXPECT_TRUE(cautious_out.over());

  // In a run of the loop by the problem's own rules: its running out rules
  // out a plan by the cautious rules too.
  SearchTurns own_out(true);
  turns_taken(own_out, 1 + kRun + kLead + 3, value);
  own_out.ran_out(Loop::problems_own);
  EXPECT_TRUE(own_out.over());

  // Without the cautious loop every turn is the other one's.
  SearchTurns alone(false);
  EXPECT_EQ(turns_taken(alone, 70, [](Loop, int k) { return 100.0 - k; }), times(70, "O"));
  alone.ran_out(Loop::problems_own);
  EXPECT_TRUE(alone.over());
}

}  // namespace
}  // namespace dravo::tp::ftp
