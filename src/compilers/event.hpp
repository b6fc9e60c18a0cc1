#pragma once

// A timed event of plan validation: something the simulation of a plan must
// do or check at a time. Five kinds, told apart by their fields:
//
//   kind                 start, end   expression  fluent     simulated_effect
//   point condition      t, t         condition   null       null
//   durative condition   l, u         condition   null       null
//   contains condition   l, u         condition   null       null   (is_contains)
//   assignment           t, t         value       reference  null   (is_effect)
//   simulated effect     t, t         null        null       effect (is_effect)
//
// start_included / end_included say whether an interval holds its bounds
// (both true for the point kinds). Copies share the simulated effect.
//
// A condition of a plan step that folds to false before anything is simulated
// (a duration constraint the step's duration breaks, say) prints only as
// "false", and a duration bound that reads fluents prints folded with the
// step's numbers; their `cause` tells which step and which of its statements.

#include <memory>
#include <string>
#include <utility>

#include "core/numbers.hpp"
#include "expressions/node.hpp"

namespace dravo {

namespace model {
struct SimulatedEffectImpl;
}

struct Event {
  Event(rational start, rational end, Node* expression, Node* fluent,
        std::shared_ptr<model::SimulatedEffectImpl> simulated_effect, bool start_included,
        bool end_included, bool is_effect, bool is_contains = false)
      : start(std::move(start)),
        end(std::move(end)),
        expression(expression),
        fluent(fluent),
        simulated_effect(std::move(simulated_effect)),
        start_included(start_included),
        end_included(end_included),
        is_effect(is_effect),
        is_contains(is_contains) {}

  rational start;
  rational end;
  Node* expression;
  Node* fluent;
  std::shared_ptr<model::SimulatedEffectImpl> simulated_effect;
  bool start_included;
  bool end_included;  // kept for the record; the simulation never reads it
  bool is_effect;
  bool is_contains;
  std::shared_ptr<const std::string> cause;  // null unless set as above
  // For an event of a plan step: "The step " and the step as the caller's
  // plan gives it (shared by the step's events), and the action's statement
  // the event comes from (null for a simulated effect). Violation texts name them.
  std::shared_ptr<const std::string> step;
  Node* statement = nullptr;
};

// The order in which the simulation handles events: by start time; at one
// time an interval that excludes its start first, then conditions, then
// effects. Events equal under it keep their relative order when sorted
// stably, which makes logs and the first violation reproducible.
bool event_cmp(const Event& a, const Event& b);

}  // namespace dravo
