/*
 * Splits each durative action whose time points lie both after its start and before its end into
 * variants by duration, so that within each variant the order of those points is fixed. analyse
 * sorts an action's statements into start offsets, end-relative points, duration constraints and
 * kept statements. do_computation folds the constraints into duration bounds and hands the action
 * to sweep, which walks the durations upward from the lower bound. sweep emits an open-range
 * variant between consecutive meeting durations and a point_variant at each meeting. Actions that
 * sweep does not split are carried over, and one Run holds the simplifier and walkers for the
 * whole computation.
 */
#include "compilers/partial_order_compiler.hpp"

#include <set>
#include <unordered_set>

#include "compilers/time_points.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/expression_substituter.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"

namespace dravo::model {

// The walkers of one computation.
struct PartialOrderCompiler::Run {
  explicit Run(Environment& env)
      : env(env),
        factory(env.expression_factory),
        simplify(env),
        mentions_start(env, START_ANCHOR),
        mentions_end(env, END_ANCHOR),
        mentions_duration(env, DURATION_ANCHOR) {}

  // The number a time point comes to when the action starts at `start` and
  // ends at `end`.
  rational value_at(Node* point, const rational& start, const rational& end) {
    Node* simple = simplify(point);
    // The usual forms (start + c, end - c, c) without walking.
    try {
      auto [from_start, offset] = timing(factory, simple);
      return from_start ? start + offset : end - offset;
    } catch (const InternalError&) {
    }
    // Any other shape has both anchors replaced by the given numbers and is folded; a result that
    // is no rational constant is read as an integer constant.
    ExpressionSubstituter substitute(
        env,
        {{factory.make_start_anchor(), factory.make_rational_constant(start)},
         {factory.make_end_anchor(), factory.make_rational_constant(end)}},
        {});
    Node* value = simplify(substitute(simple));
    if (factory.is_rational_constant(value)) return factory.get_rational_constant(value);
    return rational(factory.get_integer_constant(value));
  }

  Environment& env;
  ExpressionFactory& factory;
  ExpressionSimplifier simplify;
  CheckContainsWalker mentions_start;
  CheckContainsWalker mentions_end;
  CheckContainsWalker mentions_duration;
};

// Where the time points of one action lie.
struct PartialOrderCompiler::TimePoints {
  std::set<rational> start_offsets;
  std::vector<Node*> end_points;
  std::vector<Node*> duration_constraints;
  // Every statement but the duration constraints, as written.
  std::vector<Node*> kept;
  // Set when some point lies strictly after the start or strictly before the end; only an action
  // with both flags set is split.
  bool inner_start = false;
  bool inner_end = false;
  Bound<rational> lower{rational(0), false};
  // An upper value of -1 means no upper bound: sweep's loop then never runs and the action is
  // carried over.
  Bound<rational> upper{rational(-1), false};
};

PartialOrderCompiler::PartialOrderCompiler(const std::shared_ptr<ProblemInstanceImpl>& problem)
    : DurationVariantsTransformer(problem) {}

PartialOrderCompiler::~PartialOrderCompiler() = default;

PartialOrderCompiler::TimePoints PartialOrderCompiler::analyse(Run& run,
                                                               const ActionPtr& action) const {
  ExpressionFactory& f = run.factory;
  TimePoints points;
  // A time point after the start or before the end; false for anything else.
  auto place = [&](Node* t) {
    // Start is tested first, so a point that names both anchors counts as start-relative.
    if (run.mentions_start(t)) {
      // With start 0 the value is the offset itself: start + 3 comes to 3.
      rational offset = run.value_at(t, rational(0), rational(0));
      if (offset != rational(0)) points.inner_start = true;
      // Offset 0 is stored too, so an end point can meet the start itself.
      points.start_offsets.insert(offset);
      return true;
    }
    if (run.mentions_end(t)) {
      points.end_points.push_back(t);
      // With end 0, end - 2 comes to -2; only a nonzero value marks an inner end point.
      if (run.value_at(t, rational(0), rational(0)) != rational(0)) points.inner_end = true;
      return true;
    }
    return false;
  };
  for (Node* statement : action->expressions) {
    Node* x = run.simplify(statement);
    Node* constraint = nullptr;
    if (!f.is_temporal_expression(x)) {
      if (run.mentions_duration(x)) constraint = x;
    } else if (Node* interval = x->children[0]; f.is_point_interval(interval)) {
      // A point condition that names neither anchor and reads the duration is a duration
      // constraint; one at the start or end stays a kept statement.
      if (!place(interval->children[0]) && run.mentions_duration(x->children[1])) {
        constraint = x->children[1];
      }
    } else {
      place(interval->children[0]);
      place(interval->children[1]);
    }
    // Constraints are stored simplified, while kept statements keep their written form.
    if (constraint) {
      points.duration_constraints.push_back(constraint);
    } else {
      points.kept.push_back(statement);
    }
  }
  for (const auto& effect : action->simulated_effects()) {
    Node* point = effect->timing->children[0];
    auto [from_start, offset] = timing(f, point);
    // Effects at offsets of zero or less add no inner point.
    if (offset <= rational(0)) continue;
    if (from_start) {
      points.start_offsets.insert(offset);
      points.inner_start = true;
    } else {
      points.end_points.push_back(point);
      points.inner_end = true;
    }
  }
  return points;
}

void PartialOrderCompiler::point_variant(Run& run, Output& output, const ActionPtr& action,
                                         const TimePoints& points, const rational& duration) {
  ExpressionFactory& f = run.factory;
  Node* selection = f.make_equals(f.make_duration_anchor(), f.make_rational_constant(duration));
  Bound<rational> lower = points.lower, upper = points.upper;
  update_duration_bound(f, selection, lower, upper);
  if (!is_nonempty_range(lower, upper, true)) return;
  // No two writes of one fluent at one time.
  std::set<std::pair<rational, Node*>> writes;
  auto unique_write = [&](const rational& time, Node* fluent) {
    return writes.emplace(time, fluent).second;
  };
  for (Node* statement : points.kept) {
    if (!f.is_temporal_expression(statement) || !f.is_assign(statement->children[1])) continue;
    rational time = run.value_at(statement->children[0]->children[0], rational(0), duration);
    // A clash drops the variant for this whole duration.
    if (!unique_write(time, statement->children[1]->children[0])) return;
  }
  for (const auto& effect : action->simulated_effects()) {
    rational time = run.value_at(effect->timing->children[0], rational(0), duration);
    for (Node* fluent : effect->fluents) {
      if (!unique_write(time, fluent)) return;
    }
  }
  std::vector<Node*> body = points.kept;
  body.push_back(update_duration_expression(f, lower, upper));
  make_variant(output, action, body, selection);
}

// Example: start offsets {0, 2}, one end point end - 1, durations 0 to 5. At 0 the end lies at -1
// and offset 0 is 1 away, giving variant d < 1 and a point variant at 1. At 1 the end is 0 and
// offset 2 is next, giving 1 < d < 3 and a point at 3. At 3 no offset lies beyond 2, so gap stays
// 5: range 3 < d < 8 is cut by the bounds, the point at 8 is rejected, and the loop stops.
bool PartialOrderCompiler::sweep(Run& run, Output& output, const ActionPtr& action,
                                 const TimePoints& points) {
  ExpressionFactory& f = run.factory;
  Node* d = f.make_duration_anchor();
  const rational& top = points.upper.value;
  bool first = true;
  for (rational at = points.lower.value; top != rational(-1) && at <= top; first = false) {
    std::vector<rational> ends;
    for (Node* e : points.end_points) ends.push_back(run.value_at(e, rational(0), at));
    // The distance to the next duration at which an end point meets a start offset.
    rational gap = top;
    // Each end point moves as far as the duration grows, so its distance to the next larger start
    // offset is the extra duration until they meet; top doubles as the no-meeting value.
    for (const rational& t : ends) {
      auto next = points.start_offsets.upper_bound(t);
      if (next != points.start_offsets.end() && *next - t < gap) gap = *next - t;
    }
    bool meets_here = false;
    // Only at the lower bound can a meeting fall at `at` itself; every later `at` is a meeting
    // that already has its point variant.
    if (first) {
      for (const rational& t : ends) meets_here |= points.start_offsets.count(t) != 0;
      if (meets_here) {
        point_variant(run, output, action, points, at);
      } else if (gap == top) {
        // No meeting was found from the lower bound, so sweep reports the action as one to carry
        // over.
        return false;
      }
    }
    Node* next_meeting = f.make_rational_constant(at + gap);
    // The first range keeps the lower bound from the action's own constraints; later ranges open
    // just above the previous meeting.
    Node* range = first && !meets_here ? f.make_lt(d, next_meeting)
                                       : f.make_and(f.make_gt(d, f.make_rational_constant(at)),
                                                    f.make_lt(d, next_meeting));
    Bound<rational> lower = points.lower, upper = points.upper;
    update_duration_bound(f, range, lower, upper);
    if (is_nonempty_range(lower, upper, true)) {
      std::vector<Node*> body = points.kept;
      body.push_back(update_duration_expression(f, lower, upper));
      make_variant(output, action, body, range);
    }
    // point_variant itself drops this meeting when it lies outside the bounds or has clashing
    // writes.
    point_variant(run, output, action, points, at + gap);
    at += gap;
  }
  // first stays true only when the loop never ran.
  return !first;
}

void PartialOrderCompiler::do_computation() {
  Output output;
  output.start(*input, "Multiple MINIMIZE_ACTION_COST metrics");
  Run run(input->environment());
  for (const auto& [name, action] : input->actions) {
    // Any variants listed earlier for this action are dropped first.
    action_variants[action].clear();
    TimePoints points = analyse(run, action);
    if (points.inner_start && points.inner_end) {
      for (Node* constraint : points.duration_constraints) {
        update_duration_bound(run.factory, constraint, points.lower, points.upper);
      }
      if (points.upper.value == rational(0)) {
        throw InternalError("Zero-duration action not allowed!");
      }
      if (sweep(run, output, action, points)) continue;
    }
    // Reached for actions without both kinds of inner points and for those that sweep declined.
    carry_over(output, action);
  }
  result = output.finish(*input);
}

}  // namespace dravo::model
