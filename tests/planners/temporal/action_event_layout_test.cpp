// The groups of an action's statements come in the order of their
// intervals' printed text, which the test prints whole.

#include "planners/temporal/action_event_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_text.hpp"

namespace dravo::testing {
namespace {

// Every bracket on bare anchors (in both orders), the whole action, points
// and bounds with offsets, and one interval added twice.
TEST(IntervalGroupsTest, OrdersGroupsByTheIntervalsText) {
  Environment env;
  model::ExpressionFactory& f = env.expression_factory;
  Node* start = f.make_start_anchor();
  Node* end = f.make_end_anchor();
  Node* later = f.make_plus(start, f.make_integer_constant(integer(2)));
  Node* earlier = f.make_minus(end, f.make_integer_constant(integer(1)));
  const std::vector<Node*> intervals = {
      f.make_point_interval(end),
      f.make_open_interval(start, end),
      f.make_point_interval(later),
      f.make_closed_interval(start, end),
      f.make_left_open_interval(start, end),
      f.make_right_open_interval(start, end),
      f.make_point_interval(start),
      f.make_closed_interval(end, start),
      f.make_open_interval(end, start),
      f.make_closed_interval(start, earlier),
      f.make_right_open_interval(later, end),
      f.make_point_interval(earlier),
      f.make_point_interval(end),
  };
  tp::IntervalGroups groups;
  for (Node* interval : intervals) groups.add(interval, f.make_boolean_constant(true));

  std::vector<std::pair<std::string, Node*>> printed;
  for (Node* interval : intervals) printed.emplace_back(expression_text(interval), interval);
  std::sort(printed.begin(), printed.end());
  printed.erase(std::unique(printed.begin(), printed.end()), printed.end());
  std::vector<Node*> expected;
  for (const auto& [text, interval] : printed) expected.push_back(interval);
  std::vector<Node*> ordered;
  for (const auto& [interval, expression] : groups.expressions(f)) ordered.push_back(interval);
  EXPECT_EQ(ordered, expected);
  EXPECT_EQ(expected.size(), intervals.size() - 1);
}

}  // namespace
}  // namespace dravo::testing
