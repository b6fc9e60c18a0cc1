#pragma once

// The work of the ANML grammar's actions that takes more than a factory call:
// statements added to the problem, annotations, blocks, labels, actions and
// user types. Each function takes the reader, whose problem under
// construction, factories and arena it uses, and reports grammar-level errors
// through the reader's handle_error.

#include <string>
#include <vector>

#include "parsers/anml_values.hpp"

namespace dravo {
class AnmlParser;
class Environment;
}  // namespace dravo

namespace dravo::anml {

// A front-grown list in source order, as the factories take it.
template <typename List>
std::vector<typename List::value_type> in_order(const List* list) {
  return std::vector<typename List::value_type>(list->begin(), list->end());
}

// integer[lower, upper] and float[lower, upper]; the bounds are read lower
// first, so a bound of the wrong kind is reported in source order.
TypePtr bounded_integer_type(AnmlParser& reader, Node* lower, Node* upper);
TypePtr bounded_rational_type(AnmlParser& reader, Node* lower, Node* upper);

std::shared_ptr<model::ParameterImpl> new_parameter(const std::string& name, const TypePtr& type);

// fluent T f := e;  declares f and adds [start] f := e.
void add_initial_fluent_value(AnmlParser& reader, const FluentPtr& fluent, Node* value);
// constant T c := e;  declares c and adds the untimed c := e.
void add_constant_initialisation(AnmlParser& reader, const ConstantPtr& constant, Node* value);
void add_statements(AnmlParser& reader, const NodeList& statements);

// Puts the statements of a block, already qualified, ahead of `body`.
void prepend_expressions(StatementList& body, const NodeList& block);
// The statements of `interval { e1; ...; en; }`, made and listed from en to e1.
NodeList* qualify_block(AnmlParser& reader, Node* interval, const NodeList& body);
// `interval name:`: names the contains qualifier `interval`; any other
// interval has no qualifier to name and is an error.
Node* label_qualifier(AnmlParser& reader, Node* interval, const std::string& name);
// a xor b, written as (a or b) and not (a and b).
Node* make_xor(AnmlParser& reader, Node* a, Node* b);
Node* make_forall(AnmlParser& reader, const ParameterList& parameters, const StatementList& body);

// One object per name; the type must be a user type (or a name).
InstanceList* make_instances(AnmlParser& reader, const TypePtr& type, const NameList& names);
ActionPtr make_action(AnmlParser& reader, const std::string& name, bool is_process,
                      const ParameterList& parameters, const StatementList& body);

// :: ("metric", ...) and the like at top level.
void apply_problem_annotation(AnmlParser& reader, const AnnotationList& annotation);
// :: ("cost", e) on an action.
void apply_action_annotation(AnmlParser& reader, const ActionPtr& action,
                             const AnnotationList& annotation);

// A user type that came back from an earlier parse keeps its own actions
// (see dravo_anml_parser_user_type): their costs move from the parsed ones.
void adopt_kept_action_costs(AnmlParser& reader, const UserTypePtr& type,
                             const StatementList& statements);

}  // namespace dravo::anml

// The user type `name` with its direct bases and the members of its class
// body, each added to the type's own scope in source order. User types are
// one object per name in an environment, so the type may come back from an
// earlier parse already holding resolved members: a declaration that says the
// same takes that type unchanged, any other is a RedefinitionError (see
// anml_user_type.cpp).
dravo::anml::UserTypePtr dravo_anml_parser_user_type(dravo::Environment& env,
                                                     const std::string& name,
                                                     const dravo::anml::BaseTypeList& bases,
                                                     const dravo::anml::StatementList& statements);
