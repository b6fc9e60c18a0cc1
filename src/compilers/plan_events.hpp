#pragma once

// The timed events of plan validation, before they are ordered and simulated:
//
// - step_events: each step of a plan (already expressed over the validator's
//   compiled problem) becomes the events of its action's statements and
//   simulated effects, instantiated with the step's start, duration, end and
//   parameter values. Start times and event times are rounded to `digits`
//   decimal places; durations are not. Returns the latest time reached: the
//   largest step end, effect time and durative-condition upper bound, or 0.
//   A step's condition that folds to false, and every duration bound (it may
//   read fluents), carry the text naming the step; with `as_written`, the
//   caller's plan that `plan` was carried forward from step for step, the
//   text names the caller's step and quotes its action's bound. Texts name
//   steps and expressions as `naming` does.
// - fill_initial_state: the problem's own statements. Assignments at time 0
//   become the initial values (a later statement for one fluent wins), save
//   the timed literals at 0 of a problem read from PDDL (`from_pddl`), which
//   are happenings at 0 (compilers/start_assignment.hpp); later assignments
//   become events; conditions become events, with the problem's
//   end placed one time unit after `latest` (so goals come after everything
//   else) and untimed conditions checked at 0.
// - fill_listed_initial_state: the same, with the closed world's unmade
//   statements (model/false_atom_statements.hpp) left out of the table: a
//   PDDL problem's tens of thousands of false atoms, of which a plan reads a
//   few. Their atoms are false wherever the table has no entry
//   (listed_value); an entry holds what the full table would hold.
//
// Times that do not fold to numbers are InvalidParameterErrors; a problem
// assignment at another time than a number (the end, or no time at all) is
// "Unsupported timing for expression: " with the statement.

#include <memory>
#include <unordered_map>
#include <vector>

#include "compilers/event.hpp"
#include "core/intern_table.hpp"
#include "core/numbers.hpp"
#include "plans/plan_naming.hpp"

namespace dravo {

class Environment;
class TimeTriggeredPlan;

namespace model {
class FalseAtomStatements;
class ProblemInstanceImpl;
}  // namespace model

using FluentValues = std::unordered_map<Node*, Node*>;
// The same in a flat table, in the order the fluents came: a problem's
// thousands of initial values are each one entry of an array, not a node of
// their own to allocate and free.
using FluentTable =
    InternTable<Node*, Node*, std::hash<Node*>, std::vector<std::pair<Node*, Node*>>>;

// Decimal places of event times, unless a caller has its own reason.
constexpr unsigned long kEventTimeDigits = 5;

rational step_events(Environment& env, const TimeTriggeredPlan& plan, unsigned long digits,
                     std::vector<Event>& events, const TimeTriggeredPlan* as_written = nullptr,
                     const PlanNaming& naming = library_naming());

void fill_initial_state(const std::shared_ptr<model::ProblemInstanceImpl>& problem, rational latest,
                        unsigned long digits, FluentValues& initial_values,
                        std::vector<Event>& events, bool from_pddl = false);
void fill_initial_state(const std::shared_ptr<model::ProblemInstanceImpl>& problem, rational latest,
                        unsigned long digits, FluentTable& initial_values,
                        std::vector<Event>& events, bool from_pddl = false);
// Returns the statements left out, null when the problem has none.
const model::FalseAtomStatements* fill_listed_initial_state(
    const std::shared_ptr<model::ProblemInstanceImpl>& problem, rational latest,
    unsigned long digits, FluentTable& listed_values, std::vector<Event>& events, bool from_pddl);

// The value of `fluent` in a table that leaves out the atoms of `unlisted`
// (null for none): its entry, else false for such an atom; null for neither.
Node* listed_value(const FluentTable& table, const model::FalseAtomStatements* unlisted,
                   Node* fluent);

}  // namespace dravo
