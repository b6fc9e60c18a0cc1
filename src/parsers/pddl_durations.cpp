/*
 * Checks each action's :duration once the whole text is read, and refuses through the reader's
 * raise_error_at the duration with the lowest line that has a fault. The division check first
 * collects every target that some action's effect assigns. It then walks each duration's tree,
 * looking for a (/ x d) whose d is the number 0, or a function without parameters that starts at 0
 * and is among none of those targets. It reads reader.initial_values(), so it must run after the
 * initial state has been read.
 */
#include "parsers/pddl_durations.hpp"

#include <unordered_set>

#include "core/environment.hpp"
#include "core/numbers.hpp"
#include "core/shown_text.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/node.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_argument_types.hpp"
#include "parsers/pddl_parser.hpp"

namespace dravo {

namespace {

// The targets that some action's effect assigns.
std::unordered_set<Node*> assigned_targets(PddlParser& reader) {
  auto& ef = reader.expressions();
  std::unordered_set<Node*> targets;
  for (const auto& [name, action] : reader.result()->actions) {
    for (Node* statement : action->expressions) {
      // A timed effect wraps its statement, with child 0 as the qualifier and child 1 as the
      // statement, so the assignment sits one level deeper.
      Node* body = ef.is_temporal_expression(statement) ? statement->children[1] : statement;
      // Only child 0 of the assignment, its target, is kept; targets are compared by node pointer,
      // as always_zero looks them up.
      if (ef.is_assign(body)) targets.insert(body->children[0]);
    }
  }
  return targets;
}

// Whether `divisor` is 0 whatever the steps do: the number 0, or a function
// without parameters that is 0 from the start and that no action assigns.
bool always_zero(PddlParser& reader, Node* divisor, const std::unordered_set<Node*>& assigned) {
  auto& ef = reader.expressions();
  if (ef.is_rational_constant(divisor)) return ef.get_rational_constant(divisor) == rational(0);
  // A symbol with children, such as (speed ?v), gives false, as does any expression that is
  // neither a number nor a symbol.
  if (!ef.is_unresolved_symbol(divisor) || divisor->n != 0) return false;
  if (assigned.count(divisor) != 0) return false;
  // Example: (= (speed) 0) in the initial state, with no effect on (speed), gives true; (= (speed)
  // 3), or no initial value at all, gives false.
  Node* start = reader.initial_values().value_of(divisor);
  return start != nullptr && ef.is_rational_constant(start) &&
         ef.get_rational_constant(start) == rational(0);
}

// The first (/ x d) in `duration` whose d is always 0.
Node* zero_divisor(PddlParser& reader, Node* duration, const std::unordered_set<Node*>& assigned) {
  auto& ef = reader.expressions();
  // Depth-first with an explicit stack; children are pushed in order and popped last first, so
  // "first" means first met in this walk.
  std::vector<Node*> open{duration};
  while (!open.empty()) {
    Node* e = open.back();
    open.pop_back();
    // When d is not zero, its subtree is still pushed with the other children, so a (/ y 0) nested
    // inside d is found too.
    if (ef.is_div(e) && always_zero(reader, e->children[1], assigned)) return e->children[1];
    open.insert(open.end(), e->children, e->children + e->n);
  }
  return nullptr;
}

// The parts of a :duration: a conjunction's children, or the duration.
std::vector<Node*> duration_parts(model::ExpressionFactory& ef, Node* duration) {
  // (and (>= ?duration 2) (<= ?duration 5)) gives two parts; a single constraint is its own one
  // part.
  if (!ef.is_and(duration)) return {duration};
  return {duration->children, duration->children + duration->n};
}

}  // namespace

void refuse_durations_without_duration(PddlParser& reader,
                                       const std::vector<PddlDuration>& durations) {
  auto& ef = reader.expressions();
  model::CheckContainsWalker reads_duration(reader.environment(), DURATION_ANCHOR);
  const PddlDuration* first = nullptr;
  for (const PddlDuration& duration : durations) {
    // Durations whose line is not earlier than the one already found are skipped, so the lowest
    // line wins; on equal lines the earlier entry in the vector stays.
    if (first != nullptr && first->line <= duration.line) continue;
    for (Node* part : duration_parts(ef, duration.duration)) {
      // One part without ?duration is enough to mark the duration; further such parts only set the
      // same pointer again.
      if (!reads_duration(part)) first = &duration;
    }
  }
  if (first == nullptr) return;
  reader.raise_error_at(first->line, "a part of the duration of " + shown_text(first->action) +
                                         " does not read ?duration");
}

void refuse_division_by_zero(PddlParser& reader, const std::vector<PddlDuration>& durations) {
  const auto assigned = assigned_targets(reader);
  const SpellingOf spelling = [&reader](const std::string& name) {
    return reader.spelling_of(name);
  };
  const PddlDuration* first = nullptr;
  Node* divisor = nullptr;
  for (const PddlDuration& duration : durations) {
    if (first != nullptr && first->line <= duration.line) continue;
    if (Node* zero = zero_divisor(reader, duration.duration, assigned)) {
      first = &duration;
      divisor = zero;
    }
  }
  if (first == nullptr) return;
  auto& ef = reader.expressions();
  // A literal 0 is shown as "0"; a function is written through the reader's spellings, as the file
  // writes it, with the reason it counts as 0.
  const std::string by = ef.is_rational_constant(divisor)
                             ? "0"
                             : written_application(ef, divisor, spelling) +
                                   ", which is 0 from the start and which no action changes";
  reader.raise_error_at(first->line,
                        "the duration of " + shown_text(first->action) + " divides by " + by);
}

}  // namespace dravo
