#pragma once

// One assignment effect read off an effect expression: what the grounder uses
// to spot two assignments to one fluent at one time, and what the planners
// and the validator apply.
//
//   f(a) := 3              -> time start, fluent f, args [a], value 3
//   at end (f(a) := 3)     -> time end, ...
//   increase, decrease, :in, duration := d, anything else -> no effect

#include <memory>
#include <string>
#include <vector>

#include "expressions/node.hpp"

namespace dravo {

namespace model {
class ActionImpl;
class ExpressionFactory;
class FluentImpl;
}  // namespace model

struct Effect {
  Node* time;  // the point of a timed effect; the start anchor for an untimed one
  std::shared_ptr<model::FluentImpl> fluent;
  Node* value;                                // as written
  std::shared_ptr<model::ActionImpl> action;  // as given to get_effect; may be empty
  std::vector<Node*> args;                    // the arguments of the assigned application
  std::string text;                           // left empty
};

// The assignment effect of `expression`, or an empty pointer when it is not an
// assignment. InternalError "Found an effect over a non-punctual interval" for
// a timed assignment over a proper interval, "Found an unknown effect kind: "
// and the effect for an assignment whose target is not a fluent application.
std::shared_ptr<Effect> get_effect(model::ExpressionFactory& factory, Node* expression,
                                   std::shared_ptr<model::ActionImpl> action);

// Whether a top-level statement may be a condition (a goal): the first
// assignment met depth first in it assigns the duration, or there is none.
// Initial values and timed effects are not.
bool may_be_condition(model::ExpressionFactory& factory, Node* statement);

}  // namespace dravo
