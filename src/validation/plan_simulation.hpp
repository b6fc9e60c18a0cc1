#pragma once

// The replay of a plan's timed events over the values of the ground fluents.
//
// Events are handled in event_cmp order (stably, so equal events keep the
// order in which they were built). Assignments made at a time are pending
// until time moves on; they become visible from the next, later event time.
// A point condition is checked when its event comes. A durative condition is
// checked at every event time inside its interval (its start only when
// included) and, because the state may change between two event times,
// again whenever pending assignments are written while its interval reaches
// past the time they were made at. A contains condition must hold at one of
// those checks; one that never does is refused once its interval is over or
// the events have run out. Two assignments to one fluent at one time make the
// plan invalid, unless the rule for effects at one time takes them
// (tt_validator.hpp).
//
// The first violation ends the replay; its text is logged at DEBUG level and
// returned (for a condition that a step's values alone made false, and for
// a step's duration bound, with a second line naming the step and the
// statement it breaks). Each event time is logged at DEBUG level, the state
// at TRACE level.
//
// A condition or an assigned value that reads a fluent without a value
// cannot be judged. Unless such reads are violations, that is the
// InvalidParameterError below; as a violation, the text names the fluent
// and, on a second line, the step (or the problem's statement) that reads it.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "compilers/event.hpp"
#include "compilers/plan_events.hpp"
#include "plans/plan_naming.hpp"
#include "plans/search_state.hpp"
#include "validation/state_simplifier.hpp"
#include "validation/tt_validator.hpp"

namespace dravo {

class PlanSimulation {
 public:
  // Violation texts name steps, expressions and times as `naming` does. The
  // initial state may leave out the closed world's atoms `unlisted`
  // (fill_listed_initial_state), which then start false.
  PlanSimulation(Environment& env, FluentTable initial_state, bool undefined_reads_invalidate,
                 const PlanNaming& naming = library_naming(),
                 SameTimeEffects effects = SameTimeEffects::one_per_fluent,
                 const model::FalseAtomStatements* unlisted = nullptr);

  // InvalidParameterError "Unable to simplify to a constant! " for a condition
  // that does not fold to true or false, or an assigned value that is no
  // constant or object (save undefined reads that invalidate); the errors of
  // simulated effects.
  ValidationResult run(std::vector<Event> events);

 private:
  // Each returns false when the plan is found invalid (the violation is set).
  bool advance(const rational& next_time);
  bool write_pending(const rational& log_time);
  bool apply(const Event& event);
  bool assign(Node* fluent, Node* value);
  bool double_effect(Node* fluent);
  // Whether `value` may join the pending assignment `earlier` of its fluent.
  bool agrees(Node* earlier, Node* value) const;
  bool apply_simulated_effect(const Event& event);
  bool check_point(const Event& event);
  bool scan_active();

  // What a look at an active condition finds.
  enum class Look { keep, done, violated };
  Look check_active(const Event& condition, const rational& log_time);
  // Looks at the active conditions from place `first` on, in order, with
  // `look`; drops those done, the rest keeping their order, in one pass.
  // Returns false at the first violation.
  template <typename LookAt>
  bool sweep_active(std::size_t first, LookAt look);
  bool refuse_open_contains();

  // Folds the event's condition in the current state into `satisfied`.
  bool evaluate_condition(const Event& event, bool& satisfied);
  // An evaluation of the event's expression that did not fold to `value`.
  bool unevaluated(const Event& event, Node* value);
  // A ground fluent reference in `value` that has no value in the state.
  Node* undefined_fluent(Node* value) const;
  // The reference with its arguments evaluated in the current state.
  Node* evaluated_reference(Node* fluent) const;
  // The number of each fluent of the state, for simulated effects: its place
  // in the table, which keeps the fluents in the order they came. Made at the
  // first simulated effect, which most problems never have.
  const FluentIndex& fluent_index();
  // Puts the atoms left out in the state, as the full table lists them, for
  // a walk over every entry (which most runs never make).
  void list_every_atom();
  void log_state();
  // The violation is the logged text, and on a line of its own the cause of
  // a step's condition that folded to false.
  bool fail(const std::string& violation,
            const std::shared_ptr<const std::string>& cause = nullptr);

  Environment& env;
  FluentTable state;
  // The closed world's atoms the state leaves out, false where it has no
  // entry; null once it lists them all.
  const model::FalseAtomStatements* unlisted;
  FluentIndex index;  // the numbers of the first fluents of the state
  FluentValues pending;
  std::vector<Event> active;
  // How many of the first active conditions have been looked at since the
  // time last moved. The state stays as it is until then, so another look
  // at them would find what the first found: only later arrivals need one.
  std::size_t looked_at = 0;
  rational time = 0;
  StateSimplifier evaluate;
  std::string violation;
  bool undefined_reads_invalidate;
  const PlanNaming& naming;
  SameTimeEffects effects;
};

}  // namespace dravo
