#pragma once

// How the forward temporal planner lays out the happenings of one action,
// before any Event object exists. The event construction turns the layout
// into events; the relaxation for the heuristics turns it into one snap
// action per scheduled happening, so both always agree on how many stages an
// action has and in which order they come.
//
// Statements are grouped by interval: untimed ones count as [start]; a body
// that mentions the duration is a duration constraint; an assignment joins the
// effects of its interval, anything else the conditions. A statement on the
// duration at the end reads its fluents there: the action has conditions at its
// end, if only "true", and they read the statement's fluents too (see
// DurationStatement). Every point of the action is placed on one line of exact
// keys: start + c at c, end - c at R - c, R the representative duration.
// Conditions that hold at the start ([start], and intervals closed at the
// start) make up the start expression; every other group is one happening (an
// interval two: its opening and its closing). At one key conditions come before
// effects, and the opening of an interval open on the left, which reads nothing
// at its instant, after them. An effect group carries the last simulated effect
// timed at its interval; any other simulated effect is a happening of its own.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/numbers.hpp"
#include "expressions/node.hpp"
#include "planners/temporal/event.hpp"
#include "plans/bound.hpp"

namespace dravo {
class Environment;
}

namespace dravo::model {
class ActionImpl;
class ExpressionFactory;
struct SimulatedEffectImpl;
}  // namespace dravo::model

namespace dravo::tp {

// Statement bodies grouped by their interval, the groups in printed order of
// the interval (equal intervals are one node).
class IntervalGroups {
 public:
  IntervalGroups();
  ~IntervalGroups();
  void add(Node* interval, Node* body);
  bool has(Node* interval) const { return bodies.count(interval) != 0; }
  // (interval, temporal expression over the conjunction of its bodies).
  std::vector<std::pair<Node*, Node*>> expressions(model::ExpressionFactory& f) const;

 private:
  std::unordered_map<Node*, std::vector<Node*>> bodies;
  std::multimap<std::string, Node*> order;
};

// One happening of an action, in the order the action executes them.
struct PlannedEvent {
  PlannedEvent(EventKind kind, Node* expression,
               std::shared_ptr<model::SimulatedEffectImpl> simulated_effect, unsigned long pos,
               bool start_durative = false)
      : kind(kind),
        expression(expression),
        simulated_effect(std::move(simulated_effect)),
        pos(pos),
        start_durative(start_durative) {}

  EventKind kind;  // CONDITION, EFFECT or SIMULATED_EFFECT
  // Temporal expression (interval, body); null for SIMULATED_EFFECT.
  Node* expression = nullptr;
  std::shared_ptr<model::SimulatedEffectImpl> simulated_effect;
  unsigned long pos = 0;
  bool start_durative = false;
  // For the closing of an interval: the index of its opening in the layout.
  std::optional<std::size_t> opening;
  // The opening of an interval closed at the start: it is in force as soon as
  // the action opens and never waits in a todo list.
  bool held_from_start = false;
};

// A statement on the duration and where its fluents are read: at the end
// for one at the action's end, by the conditions there; where the action
// opens for any other. Both what the events touch and when the search
// evaluates the bound follow `at_end`.
struct DurationStatement {
  Node* statement;   // as written
  Node* constraint;  // its body, the bound on the duration
  bool at_end;
};

struct ActionEventLayout {
  // Set when the action has points after its start and before its end.
  std::optional<std::pair<Bound<rational>, Bound<rational>>> duration_bounds;
  // Every statement on the duration, in statement order; without static
  // bounds the search evaluates them in the states it reaches.
  std::vector<DurationStatement> duration_statements;
  // [start] over the conjunction of what must hold at the start, or null.
  Node* start_expression = nullptr;
  std::vector<PlannedEvent> events;
};

ActionEventLayout lay_out_action_events(Environment& env, const model::ActionImpl& action);

// Layouts already made, by action.
using ActionLayouts = std::unordered_map<const model::ActionImpl*, ActionEventLayout>;

}  // namespace dravo::tp
