#pragma once

// The initial values of a problem, read off its statements without the work
// a statement in general needs.
//
// A problem's start is usually most of its statements ("at start: f(a, b) :=
// true" for every fact of a PDDL initial state), and its readers (the
// planner's events, the validator's initial state) put 0 for the start and
// simplify each statement before reading its assignment with get_effect.
// For a statement made of nothing but the point interval at the start and an
// assignment of a constant value to a fluent applied to objects and
// constants, neither step changes a thing, nor does evaluating the value in
// a state: its assignment can be read as it stands.

#include "expressions/node.hpp"

namespace dravo {

class Environment;

namespace model {
class ExpressionFactory;
}

// The assignment of such a statement, or null for any other statement.
Node* plain_start_assignment(Environment& env, Node* statement);

// plain_start_assignment over the statements of a problem, one after the
// other. Its initial values share one interval node, which is checked once.
class PlainStartAssignments {
 public:
  explicit PlainStartAssignments(Environment& env) : env_(env) {}
  Node* operator()(Node* statement);

 private:
  Environment& env_;
  // The interval at the start, once a statement has shown it.
  Node* start_ = nullptr;
};

// The same at a time given as a number, as a timed initial literal is: there
// neither step changes the statement at all. Both null for any other
// statement.
struct TimedAssignment {
  Node* time = nullptr;        // the number
  Node* assignment = nullptr;  // the assignment
};
TimedAssignment plain_timed_assignment(Environment& env, Node* statement);

// Whether an assignment of `value` at `time` (a simplified time) sets a value
// the problem starts with: one at the start does, and so does one at time 0,
// save a truth value at 0 in a problem read from PDDL (`from_pddl`). There a
// timed literal at 0 is a happening at 0, as PDDL's validators run it: the
// reader gives its atom a value at the start of its own (false, the closed
// world), and a step that reads or changes the atom keeps plan-epsilon from
// it, as from any timed literal. A number set at 0 is an initial value
// everywhere.
bool sets_initial_value(const model::ExpressionFactory& f, Node* time, Node* value, bool from_pddl);

}  // namespace dravo
