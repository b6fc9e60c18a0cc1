/*
 * Splits each durative action by how long it runs, so that a variant keeps only the durative
 * conditions that are non-empty for every duration in its range. classify simplifies each
 * statement and sorts it. Timed effects and conditions that are non-empty whatever the duration go
 * to a common body. Conditions that are always empty are dropped, conditions over [start + c1, end
 * - c2] are grouped by c1 + c2, and statements that mention the duration become its constraints.
 * split then makes one variant per range of durations between consecutive thresholds, and
 * do_computation keeps the input actions when no split changed anything.
 */
#include "compilers/empty_conditions_compiler.hpp"

#include <map>
#include <optional>

#include "compilers/time_points.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"

namespace dravo::model {

namespace {

// A bound of a durative condition: an offset after the start or before the end.
struct AnchoredPoint {
  bool from_start;
  // Never negative: anchored refuses a negative constant.
  rational offset;
};

[[noreturn]] void refuse_form() {
  throw InternalError("Durative conditions must have the form: ")
      << "[start + c1, start + c2], [start + c1, end - c2] or "
      << "[end - c1, end - c2] with c1>=0 and c2>=0";
}

std::optional<rational> constant_of(ExpressionFactory& f, Node* e) {
  if (f.is_integer_constant(e)) return rational(f.get_integer_constant(e));
  if (f.is_rational_constant(e)) return f.get_rational_constant(e);
  return std::nullopt;
}

// start, start + c (also the one-operand sum the simplifier makes of
// start + 0), end, end - c with c >= 0; anything else is refused.
AnchoredPoint anchored(ExpressionFactory& f, Node* point) {
  if (f.is_start_anchor(point)) return {true, rational(0)};
  if (f.is_end_anchor(point)) return {false, rational(0)};
  bool from_start = f.is_plus(point);
  if (!from_start && !f.is_minus(point)) refuse_form();
  // A sum needs start as its first operand and a difference needs end, so end + 2 and start - 1
  // are both refused.
  Node* anchor = point->n > 0 ? point->children[0] : nullptr;
  if (!anchor || !(from_start ? f.is_start_anchor(anchor) : f.is_end_anchor(anchor))) {
    refuse_form();
  }
  // start + 0 after simplification, a one-operand sum.
  if (from_start && point->n == 1) return {true, rational(0)};
  // Exactly two operands with a constant second operand are accepted; a one-operand difference
  // such as end - 0 is refused.
  std::optional<rational> c = point->n == 2 ? constant_of(f, point->children[1]) : std::nullopt;
  if (!c || *c < rational(0)) refuse_form();
  return {from_start, *c};
}

}  // namespace

// The walkers shared by all actions of one computation.
struct EmptyConditionsCompiler::Run {
  explicit Run(Environment& env)
      : factory(env.expression_factory),
        simplify(env),
        mentions_or(env, OR),
        mentions_duration(env, DURATION_ANCHOR) {}

  ExpressionFactory& factory;
  ExpressionSimplifier simplify;
  // Used to refuse a duration statement that contains a disjunction.
  CheckContainsWalker mentions_or;
  CheckContainsWalker mentions_duration;
};

// One action's statements, sorted for the split.
struct EmptyConditionsCompiler::Classified {
  std::vector<Node*> common;
  std::vector<Node*> duration_statements;   // as written
  std::vector<Node*> duration_constraints;  // assignments read as equalities
  // Conditions over [start + c1, end - c2] by c1 + c2: closed ones, then
  // half-open (or open) ones, each in statement order.
  std::map<rational, std::pair<std::vector<Node*>, std::vector<Node*>>> thresholds;
  // Set when a condition empty for every duration was removed; this alone makes the problem count
  // as changed.
  bool dropped_condition = false;
};

EmptyConditionsCompiler::EmptyConditionsCompiler(
    const std::shared_ptr<ProblemInstanceImpl>& problem)
    : DurationVariantsTransformer(problem) {}

EmptyConditionsCompiler::~EmptyConditionsCompiler() = default;

EmptyConditionsCompiler::Classified EmptyConditionsCompiler::classify(
    Run& run, const ActionPtr& action) const {
  ExpressionFactory& f = run.factory;
  Classified out;
  for (Node* statement : action->expressions) {
    Node* v = run.simplify(statement);
    if (f.is_temporal_expression(v)) {
      Node* interval = v->children[0];
      // Point intervals and timed assignments pass through unsplit.
      if (f.is_point_interval(interval) || f.is_assign(v->children[1])) {
        out.common.push_back(v);
        continue;
      }
      AnchoredPoint lo = anchored(f, interval->children[0]);
      AnchoredPoint hi = anchored(f, interval->children[1]);
      // An open interval is empty at meeting ends, like a half-open one.
      bool closed = f.is_closed_interval(interval);
      if (lo.from_start && !hi.from_start) {
        // [start + c1, end - c2] is empty while the duration is below c1 + c2 for a closed
        // interval, or at most c1 + c2 otherwise. Example: [start + 2, end - 3] needs d >= 5 when
        // closed and d > 5 when half-open.
        auto& groups = out.thresholds[lo.offset + hi.offset];
        (closed ? groups.first : groups.second).push_back(v);
        continue;
      }
      bool nonempty;
      if (lo.from_start && hi.from_start) {
        // Both bounds from start: [start + 1, start + 1] is non-empty only when closed.
        nonempty = closed ? hi.offset >= lo.offset : hi.offset > lo.offset;
      } else if (!lo.from_start && !hi.from_start) {
        // Both bounds from end, where offsets count backwards: [end - 3, end - 1] has lo 3 and hi
        // 1 and is non-empty.
        nonempty = closed ? lo.offset >= hi.offset : lo.offset > hi.offset;
      } else {
        // A range from an end offset to a start offset is refused.
        refuse_form();
      }
      if (nonempty) {
        out.common.push_back(v);
      } else {
        out.dropped_condition = true;
      }
    } else if (!run.mentions_duration(v)) {
      out.common.push_back(v);
    } else {
      if (run.mentions_or(v)) throw InternalError("Duration disjunctions not supported!");
      out.duration_statements.push_back(v);
      // Assignments become equalities so that update_duration_bound reads them like any other
      // constraint, while duration_statements keeps the written form for variants that keep the
      // constraints as written.
      out.duration_constraints.push_back(
          f.is_assign(v) ? f.make_equals(v->children[0], v->children[1]) : v);
    }
  }
  return out;
}

bool EmptyConditionsCompiler::split(Run& run, Output& output, const ActionPtr& action) {
  ExpressionFactory& f = run.factory;
  Classified classified = classify(run, action);
  bool changed = classified.dropped_condition;
  Node* always = f.make_boolean_constant(true);
  std::vector<Node*> statements = classified.common;

  if (classified.thresholds.empty()) {
    // Nothing depends on the duration: one variant keeping the constraints as written.
    statements.insert(statements.end(), classified.duration_statements.begin(),
                      classified.duration_statements.end());
    make_variant(output, action, statements, always);
    return changed;
  }

  Node* d = f.make_duration_anchor();
  Node* constraints = f.make_and(classified.duration_constraints);

  // Constraints that are no constant bounds (duration == time-to-drive(l1, l2))
  // cannot be split; with conditions over [start, end] only, none is needed.
  bool constant_bounds = true;
  // Probes with the range defaults (0, no upper bound); a constraint that update_duration_bound
  // cannot read throws InternalError.
  try {
    Bound<rational> lower{rational(0), false}, upper{rational(-1), false};
    update_duration_bound(f, constraints, lower, upper);
  } catch (const InternalError&) {
    constant_bounds = false;
  }
  if (!constant_bounds && classified.thresholds.size() == 1 &&
      classified.thresholds.begin()->first == rational(0)) {
    const auto& [closed, half_open] = classified.thresholds.begin()->second;
    statements.insert(statements.end(), closed.begin(), closed.end());
    statements.insert(statements.end(), half_open.begin(), half_open.end());
    statements.insert(statements.end(), classified.duration_statements.begin(),
                      classified.duration_statements.end());
    make_variant(output, action, statements, always);
    return changed;
  }

  // A variant from `body` confined to the durations that `range` admits.
  std::size_t made = 0;
  // Returns false and makes nothing when the range is empty; only the final range may lack an
  // upper bound. The body holds the normalised constraint instead of the written duration
  // statements, and the selection condition is the range as built.
  auto variant = [&](const std::vector<Node*>& body, Node* range, bool final) {
    Bound<rational> lower{rational(0), false}, upper{rational(-1), false};
    update_duration_bound(f, range, lower, upper);
    if (!is_nonempty_range(lower, upper, final)) return false;
    std::vector<Node*> with_range = body;
    with_range.push_back(update_duration_expression(f, lower, upper));
    make_variant(output, action, with_range, range);
    ++made;
    return true;
  };
  Node* previous = nullptr;
  auto below = [&](Node* comparison) {
    // Each range starts where the previous threshold left off, for example and(constraints, d >=
    // 2, d <= 5).
    return previous ? f.make_and({constraints, previous, comparison})
                    : f.make_and(constraints, comparison);
  };
  // Thresholds come in ascending order, and statements grows after the variant below each
  // threshold is made. Example: with constraints 1 <= d <= 10, closed A at 2 and half-open B at 5,
  // the variants are [1, 2) without A or B, [2, 5] with A, and (5, 10] with both.
  for (const auto& [threshold, groups] : classified.thresholds) {
    const auto& [closed, half_open] = groups;
    Node* t = f.make_rational_constant(threshold);
    // With both kinds at one threshold, only the closed conditions hold at d == t, so that exact
    // duration gets a variant of its own.
    if (!closed.empty() && !half_open.empty()) {
      changed |= variant(statements, below(f.make_lt(d, t)), false);
      std::vector<Node*> at_threshold = statements;
      at_threshold.insert(at_threshold.end(), closed.begin(), closed.end());
      changed |= variant(at_threshold, f.make_and(constraints, f.make_equals(d, t)), false);
      statements.insert(statements.end(), closed.begin(), closed.end());
      statements.insert(statements.end(), half_open.begin(), half_open.end());
      previous = f.make_gt(d, t);
    } else if (!closed.empty()) {
      changed |= variant(statements, below(f.make_lt(d, t)), false);
      statements.insert(statements.end(), closed.begin(), closed.end());
      previous = f.make_ge(d, t);
    } else {
      changed |= variant(statements, below(f.make_le(d, t)), false);
      statements.insert(statements.end(), half_open.begin(), half_open.end());
      previous = f.make_gt(d, t);
    }
  }
  // The remainder above the last threshold, unbounded when the constraints give no upper bound;
  // its result is counted only through made.
  variant(statements, f.make_and(constraints, previous), true);
  // A single variant that dropped nothing does not count as a change.
  return changed || made >= 2;
}

void EmptyConditionsCompiler::do_computation() {
  Output output;
  output.start(*input, "Multiple MINIMIZE_ACTION_COST metric");
  Run run(input->environment());
  bool changed = false;
  for (const auto& [name, action] : input->actions) {
    // Resets the action's entry and creates it, so an action whose ranges are all empty still has
    // one, with no variants, for variants_of.
    action_variants[action].clear();
    changed |= split(run, output, action);
  }
  // Falls back to the input actions themselves when no action needed a split, discarding every
  // variant made.
  if (!changed) {
    forget_variants(output);
    for (const auto& [name, action] : input->actions) carry_over(output, action);
  }
  result = output.finish(*input);
}

}  // namespace dravo::model
