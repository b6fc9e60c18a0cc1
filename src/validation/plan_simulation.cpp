/*
 * Replays a plan's sorted events over a table of ground fluent values and stops at the first
 * violation. run sorts the events, moves time forward when an event's time differs, applies the
 * event, then looks at conditions that have just become active. When time moves on, advance writes
 * the assignments gathered in `pending` into `state` and rechecks the active conditions, so a
 * value assigned at one time is seen only from a later event time. Durative and contains
 * conditions wait in `active`, which sweep_active compacts in place, and `looked_at` marks those
 * already looked at since time last moved. Each failure goes through fail, which records the text
 * that run returns.
 */
#include "validation/plan_simulation.hpp"

#include <cstddef>
#include <initializer_list>

#include "compilers/simulated_effect_call.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "core/stable_sort_by_place.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_text.hpp"
#include "expressions/print_expression.hpp"
#include "model/false_atom_statements.hpp"
#include "model/simulated_effect.hpp"

namespace dravo {

namespace {

// Joins the parts in the order given; an empty list gives an empty string.
std::string texts(const std::initializer_list<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) text += part;
  return text;
}

// Always throws, with the unfolded expression and what it folded to printed after the message.
[[noreturn]] void not_constant(Node* expression, Node* value) {
  throw InvalidParameterError("Unable to simplify to a constant! ")
      << print_expression(expression) << " -> " << print_expression(value);
}

// True when each argument is a constant or an object reference; a fluent of arity 0 has no
// arguments, so it is always ground.
bool is_ground_reference(const model::ExpressionFactory& f, Node* fluent) {
  for (std::uint64_t i = 0; i < fluent->n; ++i) {
    Node* arg = fluent->children[i];
    if (!f.is_constant(arg) && !f.is_instance_reference(arg)) return false;
  }
  return true;
}

// The second line of a read of a fluent without a value: what reads it.
std::shared_ptr<const std::string> reader_of_undefined(Environment& env, const Event& event,
                                                       const PlanNaming& naming) {
  // An event with no step or no statement comes from the problem's own assignments or conditions,
  // so the second line names the problem rather than a step.
  if (!event.step || event.statement == nullptr) {
    return std::make_shared<const std::string>(
        event.is_effect ? texts({"The problem's assignment to ",
                                 naming.expression_text(event.fluent), " reads it"})
                        : texts({"The problem's condition ",
                                 naming.expression_text(event.expression), " reads it"}));
  }
  // An effect reads as "effect"; otherwise a statement that contains DURATION_ANCHOR reads as
  // "duration bound", and anything else as "condition".
  const char* role = event.is_effect ? "effect"
                     : model::CheckContainsWalker(env, DURATION_ANCHOR)(event.statement)
                         ? "duration bound"
                         : "condition";
  return std::make_shared<const std::string>(texts(
      {*event.step, " reads it in its ", role, " ", naming.expression_text(event.statement)}));
}

}  // namespace

// `evaluate` is given `this->unlisted`, the member and not the argument, because StateSimplifier
// keeps a reference to the pointer. When list_every_atom later sets it to null, the evaluator sees
// the change. The member is declared before `evaluate`, so it is set first.
PlanSimulation::PlanSimulation(Environment& env, FluentTable initial_state,
                               bool undefined_reads_invalidate, const PlanNaming& naming,
                               SameTimeEffects effects, const model::FalseAtomStatements* unlisted)
    : env(env),
      state(std::move(initial_state)),
      unlisted(unlisted),
      evaluate(env, state, this->unlisted),
      undefined_reads_invalidate(undefined_reads_invalidate),
      naming(naming),
      effects(effects) {}

ValidationResult PlanSimulation::run(std::vector<Event> events) {
  // The sort is stable, so events that compare equal keep the order step_events built them in.
  stable_sort_by_place(events, event_cmp);
  for (const Event& event : events) {
    // Events at the same time share one advance, so their assignments all stay pending together.
    if (event.start != time && !advance(event.start)) return {false, violation};
    DRAVO_LOG(LogLevel::DEBUG) << "Simulation Time: " << time;
    log_state();
    // scan_active looks only at conditions that apply added since the last look, because the state
    // does not change within one instant.
    if (!apply(event) || !scan_active()) return {false, violation};
  }
  // What the last assignments change must still satisfy the open conditions.
  if (!write_pending(time) || !refuse_open_contains()) return {false, violation};
  return {true, ""};
}

template <typename LookAt>
bool PlanSimulation::sweep_active(std::size_t first, LookAt look) {
  // `kept` is the next slot to fill; conditions before `first` are neither looked at nor moved.
  auto kept = active.begin() + static_cast<std::ptrdiff_t>(first);
  for (auto condition = kept; condition != active.end(); ++condition) {
    const Look found = look(*condition);
    if (found == Look::violated) {
      // For example, with first = 0 and active [A keep, B done, C violated], `kept` points at B's
      // slot when C is found. Erasing [kept, C) drops B and leaves [A, C], with no moved-from
      // slot.
      active.erase(kept, condition);  // the list stays whole for whoever reads it next
      return false;
    }
    if (found == Look::done) continue;
    // Moves each kept condition down over the slots of the dropped ones, so the order is preserved
    // in a single pass.
    if (kept != condition) *kept = std::move(*condition);
    ++kept;
  }
  active.erase(kept, active.end());
  return true;
}

// write_pending runs while `time` still holds the old instant, so its sweep tests `end > old
// time`, while a satisfied contains condition is logged at the new time. `looked_at` is reset
// because the state may have changed.
bool PlanSimulation::advance(const rational& next_time) {
  const bool ok = write_pending(next_time);
  time = next_time;
  looked_at = 0;
  return ok;
}

// Writes the assignments made at the current time into the state. The new
// state holds from just after the current time on, so every durative
// condition whose interval reaches past it is checked against it, and every
// contains condition may be satisfied by it (logged at `log_time`).
bool PlanSimulation::write_pending(const rational& log_time) {
  // With nothing pending the state is unchanged, so no active condition needs another look.
  if (pending.empty()) return true;
  for (const auto& [fluent, value] : pending) state[fluent] = value;
  pending.clear();
  // The evaluator's memoized results were computed from the old values.
  evaluate.clear_memoization();
  return sweep_active(0, [&](const Event& condition) {
    // For example, with a condition over [1, 3] and assignments made at 3, end 3 is not past 3, so
    // the condition is kept unchecked: the new state only holds after its interval ends.
    return condition.end > time ? check_active(condition, log_time) : Look::keep;
  });
}

bool PlanSimulation::apply(const Event& event) {
  // Simulated effects produce several values at once and go straight to assign, skipping the
  // one_per_fluent check below.
  if (event.is_effect && event.simulated_effect) return apply_simulated_effect(event);
  if (event.is_effect) {
    // The fluent's arguments are folded first, so the pending key is the ground reference.
    Node* fluent = evaluated_reference(event.fluent);
    // The library's rule refuses a second effect before evaluating it.
    if (effects == SameTimeEffects::one_per_fluent && pending.count(fluent) != 0)
      return double_effect(fluent);
    // The value is evaluated in the state as it stood before this time's pending assignments.
    Node* value = evaluate(event.expression);
    const model::ExpressionFactory& f = env.expression_factory;
    // Only a constant or an object can be stored; anything else is either an undefined read or an
    // error.
    if (!f.is_constant(value) && !f.is_instance_reference(value)) return unevaluated(event, value);
    return assign(fluent, value);
  }
  // Conditions over an interval, and every contains condition, wait in `active`; a non-contains
  // condition whose bounds are equal is an instant and is checked now.
  if (event.start != event.end || event.is_contains) {
    active.push_back(event);
    return true;
  }
  return check_point(event);
}

bool PlanSimulation::double_effect(Node* fluent) {
  return fail(texts({"Double effect on ", naming.expression_text(fluent), " at the same time!"}));
}

// Agreement exists only under agreeing_atoms and only for Boolean constants. For example, pending
// true followed by true agrees; true followed by false is a double effect.
bool PlanSimulation::agrees(Node* earlier, Node* value) const {
  const model::ExpressionFactory& f = env.expression_factory;
  return effects == SameTimeEffects::agreeing_atoms && f.is_boolean_constant(earlier) &&
         f.is_boolean_constant(value) &&
         f.get_boolean_constant(earlier) == f.get_boolean_constant(value);
}

bool PlanSimulation::assign(Node* fluent, Node* value) {
  const auto earlier = pending.find(fluent);
  // Under one_per_fluent `agrees` is always false, so any second assignment fails here, including
  // those made by simulated effects.
  if (earlier != pending.end() && !agrees(earlier->second, value)) return double_effect(fluent);
  DRAVO_LOG(LogLevel::DEBUG) << "Assigning " << print_expression(fluent)
                             << " := " << print_expression(value);
  // emplace does not overwrite, so when an agreeing value is already pending, that value stays.
  pending.emplace(fluent, value);  // an agreeing value may be there already
  return true;
}

bool PlanSimulation::apply_simulated_effect(const Event& event) {
  // Copies the whole state into a SearchState numbered by fluent_index, since that is what
  // call_simulated_effect reads.
  const model::SimulatedEffectImpl& effect = *event.simulated_effect;
  const FluentIndex& numbers = fluent_index();
  SearchState current(numbers.size(), 0);
  for (const auto& [fluent, value] : state) current.set_value(numbers, fluent, value);
  // values[i] is the value for effect.fluents[i].
  const std::vector<Node*> values = model::call_simulated_effect(effect, &current, numbers, {});
  for (std::size_t i = 0; i < effect.fluents.size(); ++i) {
    // Each value goes through assign, so the same-time effect rule applies to it as well.
    if (!assign(evaluated_reference(effect.fluents[i]), values[i])) return false;
  }
  return true;
}

bool PlanSimulation::check_point(const Event& event) {
  bool satisfied = false;
  // If evaluate_condition returns false, the violation is already set, or it has thrown.
  if (!evaluate_condition(event, satisfied)) return false;
  if (satisfied) return true;
  return fail(texts({"Condition ", naming.expression_text(event.expression), " is violated!"}),
              event.cause);
}

// Only the conditions that arrived since the last look at this time need
// one (see `looked_at`), so the events of one instant cost what they add.
bool PlanSimulation::scan_active() {
  // Starts at `looked_at`, so conditions already looked at in this instant are skipped.
  const bool ok = sweep_active(looked_at, [this](const Event& condition) {
    // Once time is past its end, a durative condition is finished and is dropped; a contains
    // condition still here never held, so it fails.
    if (time > condition.end) {
      if (!condition.is_contains) return Look::done;
      fail(texts(
          {"Contains condition ", naming.expression_text(condition.expression), " is violated!"}));
      return Look::violated;
    }
    // At an excluded start the condition does not yet apply, so it is kept without being checked.
    if (!condition.start_included && !(condition.start < time))
      return Look::keep;  // the excluded start itself
    return check_active(condition, time);
  });
  // Every condition now in the list counts as looked at until time moves. After a violation this
  // value no longer matters.
  looked_at = active.size();
  return ok;
}

// A contains condition that holds is done (logged at `log_time`); a durative
// condition that does not hold fails the plan.
PlanSimulation::Look PlanSimulation::check_active(const Event& condition,
                                                  const rational& log_time) {
  bool satisfied = false;
  // If evaluation fails, the violation is already set, or it has thrown.
  if (!evaluate_condition(condition, satisfied)) return Look::violated;
  if (condition.is_contains && satisfied) {
    DRAVO_LOG(LogLevel::DEBUG) << "Contains condition " << print_expression(condition.expression)
                               << " satisfied at time " << log_time;
    return Look::done;
  }
  if (!condition.is_contains && !satisfied) {
    fail(texts({"Durative Condition ", naming.expression_text(condition.expression),
                " is violated at time ", naming.time_text(condition.end)}),
         condition.cause);
    return Look::violated;
  }
  // Kept: a durative condition that holds, or a contains condition that has not held yet.
  return Look::keep;
}

// Called after the last write. Any contains condition still active never held, while a durative
// one left here has passed every check.
bool PlanSimulation::refuse_open_contains() {
  for (const Event& condition : active) {
    if (condition.is_contains) {
      return fail(texts(
          {"Contains condition ", naming.expression_text(condition.expression), " is violated!"}));
    }
  }
  return true;
}

bool PlanSimulation::evaluate_condition(const Event& event, bool& satisfied) {
  Node* value = evaluate(event.expression);
  // A result that is not true or false is handed to unevaluated, which either reports it or
  // throws.
  if (!env.expression_factory.is_boolean_constant(value)) return unevaluated(event, value);
  satisfied = env.expression_factory.get_boolean_constant(value);
  return true;
}

bool PlanSimulation::unevaluated(const Event& event, Node* value) {
  // When undefined reads do not invalidate the plan, or no undefined ground fluent is found, the
  // read is an evaluation error and throws.
  Node* fluent = undefined_reads_invalidate ? undefined_fluent(value) : nullptr;
  if (fluent == nullptr) not_constant(event.expression, value);
  return fail(texts({"Fluent ", naming.expression_text(fluent), " has no value at time ",
                     naming.time_text(time)}),
              reader_of_undefined(env, event, naming));
}

// Of several, the first by its text, so that the verdict does not depend on
// the order of a hash set.
Node* PlanSimulation::undefined_fluent(Node* value) const {
  // Candidates are free fluent references that have no listed value and ground arguments; a
  // reference with unfolded arguments is skipped.
  const model::ExpressionFactory& f = env.expression_factory;
  Node* first = nullptr;
  std::string first_text;
  const model::ExpressionFreeVars free_vars(env);
  for (Node* e : free_vars(value)) {
    if (!f.is_fluent_reference(e) || listed_value(state, unlisted, e) != nullptr ||
        !is_ground_reference(f, e))
      continue;
    std::string text = expression_text(e);
    // The smallest text wins, so the verdict does not depend on the iteration order.
    if (first == nullptr || text < first_text) {
      first = e;
      first_text = std::move(text);
    }
  }
  return first;
}

Node* PlanSimulation::evaluated_reference(Node* fluent) const {
  // A fluent without arguments is already its own ground reference.
  if (fluent->n == 0) return fluent;
  model::ExpressionFactory& f = env.expression_factory;
  std::vector<Node*> args;
  for (std::uint64_t i = 0; i < fluent->n; ++i) args.push_back(evaluate(fluent->children[i]));
  return f.make_fluent_reference(f.get_fluent_from_reference(fluent), args);
}

const FluentIndex& PlanSimulation::fluent_index() {
  // The atoms are listed first, so every fluent gets a number. Entries are numbered by place and
  // the table keeps insertion order, so only entries past index.size() are new. For example, with
  // 5 numbered and 7 entries, entries 5 and 6 get numbers 5 and 6.
  list_every_atom();
  for (auto entry = state.begin() + static_cast<std::ptrdiff_t>(index.size()); entry != state.end();
       ++entry)
    index.emplace(entry->first, index.size());
  return index;
}

void PlanSimulation::list_every_atom() {
  // Null means the state already lists every atom, or there was nothing to add.
  if (unlisted == nullptr) return;
  for (std::size_t k = 0; k < unlisted->size(); ++k) {
    Node* atom = unlisted->atom(k);
    // Only atoms missing from the state are added, as false; entries that are present keep their
    // values.
    if (state.find(atom) == nullptr) state[atom] = unlisted->false_value();
  }
  // Setting the pointer to null makes this a one-time step and tells the evaluator the state is
  // now complete.
  unlisted = nullptr;
}

void PlanSimulation::log_state() {
  // The walk, and the listing of atoms it needs, happens only at TRACE level.
  if (Log::reporting_level_ < static_cast<int>(LogLevel::TRACE)) return;
  list_every_atom();
  for (const auto& [fluent, value] : state) {
    DRAVO_LOG(LogLevel::TRACE) << "Current State:";
    DRAVO_LOG(LogLevel::TRACE) << print_expression(fluent) << " := " << print_expression(value);
  }
}

bool PlanSimulation::fail(const std::string& text,
                          const std::shared_ptr<const std::string>& cause) {
  DRAVO_LOG(LogLevel::DEBUG) << text;
  // With a cause, the violation has two lines: the text, then the cause.
  violation = cause ? text + "\n" + *cause : text;
  return false;
}

}  // namespace dravo
