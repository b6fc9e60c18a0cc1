// The user types that the ANML grammar declares.
//
// A user type is one object per name in an environment, so the type of a
// declaration can come back from an earlier parse still held by a living
// problem, with its members already resolved. Adding the members again would
// fail (each name is declared already) and, worse, would change that other
// problem. A declaration that says the same as the living type therefore
// takes the type as it is; one that says something else is a redefinition.

#include <set>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/model_factory.hpp"
#include "model/set.hpp"
#include "model/user_type.hpp"
#include "parsers/anml_actions.hpp"
#include "parsers/anml_parser.hpp"

namespace dravo::anml {

namespace {

bool holds_declarations(const model::UserTypeImpl& type) {
  return !type.user_types.empty() || !type.fluents.empty() || !type.constants.empty() ||
         !type.actions.empty() || !type.base_types().empty();
}

// Whether the type written in a declaration (`parsed`, possibly a
// placeholder) is the type a resolved declaration holds.
bool declares_type(const TypePtr& parsed, const TypePtr& held) {
  if (parsed == held) return true;
  if (parsed->is_unresolved() && held->is_user_defined()) {
    return static_cast<const model::UserTypeImpl&>(*parsed).name == held->reference_name();
  }
  if (parsed->is_set() && held->is_set()) {
    return declares_type(static_cast<const model::SetTypeBase&>(*parsed).type(),
                         static_cast<const model::SetTypeBase&>(*held).type());
  }
  return false;
}

bool same_parameters(const model::Parameters& parsed, const model::Parameters& held) {
  if (parsed.size() != held.size()) return false;
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    if (parsed[i]->name() != held[i]->name() ||
        !declares_type(parsed[i]->type(), held[i]->type())) {
      return false;
    }
  }
  return true;
}

template <typename Function>
bool same_function(const Function& parsed, const Function& held) {
  return declares_type(parsed.type(), held.type()) &&
         same_parameters(parsed.parameters(), held.parameters());
}

// Actions are compared by signature and statement count: their bodies are
// resolved only later.
bool same_action(const model::ActionImpl& parsed, const model::ActionImpl& held) {
  return parsed.is_process() == held.is_process() &&
         same_parameters(parsed.parameters(), held.parameters()) &&
         parsed.expressions.size() == held.expressions.size();
}

template <typename Map, typename Declaration, typename Same>
bool holds_same(const Map& members, const Declaration& parsed, Same same) {
  auto held = members.find(parsed->name());
  return held != members.end() && (held->second == parsed || same(*parsed, *held->second));
}

bool holds_statement(const model::UserTypeImpl& type, const DravoStatementSupport& statement) {
  if (statement.action) return holds_same(type.actions, statement.action, same_action);
  if (statement.fluent) {
    return holds_same(type.fluents, statement.fluent, same_function<model::FluentImpl>);
  }
  if (statement.constant) {
    return holds_same(type.constants, statement.constant, same_function<model::ConstantImpl>);
  }
  auto held = type.user_types.find(statement.user_type->name);
  return held != type.user_types.end() && held->second == statement.user_type;
}

bool declares_same_type(const model::UserTypeImpl& type, const BaseTypeList& bases,
                        const StatementList& statements) {
  std::size_t members =
      type.user_types.size() + type.fluents.size() + type.constants.size() + type.actions.size();
  if (members != statements.size()) return false;
  for (const auto& statement : statements) {
    if (!holds_statement(type, statement)) return false;
  }
  std::set<std::string> held_bases, parsed_bases;
  for (const auto& base : type.base_types()) held_bases.insert(base->reference_name());
  for (const auto& base : bases) parsed_bases.insert(base->name);
  return held_bases == parsed_bases;
}

}  // namespace

void adopt_kept_action_costs(AnmlParser& reader, const UserTypePtr& type,
                             const StatementList& statements) {
  for (const auto& statement : statements) {
    if (!statement.action) continue;
    const auto& held = type->actions.at(statement.action->name());
    auto cost = reader.costs().find(statement.action);
    if (held == statement.action || cost == reader.costs().end()) continue;
    Node* expression = cost->second;
    reader.costs().erase(cost);
    reader.costs()[held] = expression;
  }
}

}  // namespace dravo::anml

dravo::anml::UserTypePtr dravo_anml_parser_user_type(dravo::Environment& env,
                                                     const std::string& name,
                                                     const dravo::anml::BaseTypeList& bases,
                                                     const dravo::anml::StatementList& statements) {
  auto type = env.model_factory->make_user_type(name);
  if (dravo::anml::holds_declarations(*type)) {
    if (!dravo::anml::declares_same_type(*type, bases, statements)) {
      throw dravo::RedefinitionError("Type '" + name + "' already defined with other members");
    }
    return type;
  }
  for (const auto& statement : statements) {
    if (statement.action) {
      type->add_action(statement.action);
    } else if (statement.user_type) {
      type->add_user_type(statement.user_type);
    } else if (statement.fluent) {
      type->add_fluent(statement.fluent);
    } else {
      type->add_constant(statement.constant);
    }
  }
  for (const auto& base : bases) type->add_base_type(base);
  return type;
}
