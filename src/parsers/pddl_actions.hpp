#pragma once

// The work of the PDDL grammar's actions that takes more than a factory call:
// types, objects, parameters, durative actions, the initial state and the
// goal. Each function takes the reader, whose problem under construction,
// factories and arena it uses. Lists come as the grammar holds them,
// last-written first.

#include <memory>
#include <string>
#include <vector>

#include "parsers/pddl_values.hpp"

namespace dravo {
class PddlParser;
class rational;
namespace model {
class TypeBase;
class UserTypeImpl;
}  // namespace model
}  // namespace dravo

namespace dravo::pddl {

// The list in written order.
std::vector<Node*> written_order(const NodeList& list);

// The value of a digit string, always read as decimal.
rational natural_value(const std::string& digits);

// (:types a b - T c): declares every name not declared yet, with the type
// after it as base; the types after '-' are declared too.
void declare_types(PddlParser& reader, const TypedNameList& names);
// (:objects o1 o2 - T o3): one object per name, of the type after it or of
// the root type "object".
void add_objects(PddlParser& reader, const TypedNameList& names);

// ?a ?b - type, followed by the parameters of the groups after it: the
// group's parameters in written order, then `rest`. `names` are spelled as
// the text writes them.
ParameterList* typed_parameters(PddlParser& reader, const NameList& names,
                                const std::shared_ptr<model::TypeBase>& type,
                                const ParameterList& rest);
// The user type standing for (either a b ...), named "either_b_a" after the
// alternatives last-written first, declared on first use.
std::shared_ptr<model::UserTypeImpl> either_type(PddlParser& reader,
                                                 const EitherList& alternatives);

// The body statements of a :duration: a conjunction's children, or the
// expression itself.
std::vector<Node*> controllable_duration(PddlParser& reader, Node* duration);
// As controllable_duration, except that a conjunction of bounds becomes one
// uncontrolled assignment of the duration over the closed interval of the
// bounds. A conjunction that lacks one of the bounds is a ParserError.
std::vector<Node*> uncontrollable_duration(PddlParser& reader, Node* duration);
// A condition and the line it starts on.
struct PlacedCondition {
  Node* condition;
  int line;
};

// Declares the action "action_<name>", spelled `spelling` on `line`, whose
// body is the duration statements, the conditions and the effects. A part
// of the condition that is no condition is refused at its line.
void add_durative_action(PddlParser& reader, const std::string& spelling, int line,
                         const ParameterList& parameters, const std::vector<Node*>& duration,
                         PlacedCondition condition, Node* effect);

// (:init ...), its keyword on `line`: every fact and timed literal as an
// assignment, facts at the start, checked as pddl_initial_values.hpp says.
void add_initial_state(PddlParser& reader, const NodeList& facts, int line);
// (:goal g), g starting on `line`: each part of a top-level conjunction, or
// g, holding at the end. A part that is no condition is refused at its line.
void add_goal(PddlParser& reader, Node* goal, int line);

}  // namespace dravo::pddl
