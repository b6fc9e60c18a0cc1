#include "compilers/instantiate_walker.hpp"

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_substituter.hpp"
#include "expressions/print_expression.hpp"
#include "model/parameter.hpp"
#include "model/user_type.hpp"

namespace dravo::model {

namespace {

// The flat member of `member`, or null when it is no member of a user type.
template <typename Map>
typename Map::mapped_type flat_member(const Map* map, const typename Map::key_type& member) {
  if (map == nullptr) return nullptr;
  auto found = map->find(member);
  return found == map->end() ? nullptr : found->second;
}

}  // namespace

InstantiateWalker::InstantiateWalker(Environment& env, const FluentMap* fluents,
                                     const ConstantMap* constants, Node* object_reference,
                                     const TypeMap* types)
    : ExpressionIdentity(env),
      fluents_map(fluents),
      constants_map(constants),
      object_reference(object_reference),
      types_map(types) {}

InstantiateWalker::~InstantiateWalker() = default;

Node* InstantiateWalker::walk_fluent_reference(Node* e) const {
  ExpressionFactory& f = factory();
  auto fluent = f.get_fluent_from_reference(e);
  std::vector<Node*> arguments = children_values(e);
  if (object_reference != nullptr) {
    if (auto flat = flat_member(fluents_map, fluent)) {
      arguments.insert(arguments.begin(), object_reference);
      return f.make_fluent_reference(flat, arguments);
    }
  }
  return f.make_fluent_reference(fluent, arguments);
}

Node* InstantiateWalker::walk_constant_reference(Node* e) const {
  ExpressionFactory& f = factory();
  auto constant = f.get_constant_from_reference(e);
  std::vector<Node*> arguments = children_values(e);
  if (object_reference != nullptr) {
    if (auto flat = flat_member(constants_map, constant)) {
      arguments.insert(arguments.begin(), object_reference);
      return f.make_constant_reference(flat, arguments);
    }
  }
  return f.make_constant_reference(constant, arguments);
}

// x.m(b1, ..., bj) becomes the flat member of m applied to (x', b1', ..., bj').
// The member is read off the original child; only its arguments are taken
// rewritten. A member that no user type declares has no flat form.
Node* InstantiateWalker::walk_dot(Node* e) const {
  ExpressionFactory& f = factory();
  Node* member = e->children[1];
  std::vector<Node*> arguments{child_value(e, 0)};
  for (std::uint64_t i = 0; i < member->n; ++i) {
    arguments.push_back(memoized_value(member->children[i]));
  }
  if (f.is_fluent_reference(member)) {
    if (auto flat = flat_member(fluents_map, f.get_fluent_from_reference(member))) {
      return f.make_fluent_reference(flat, arguments);
    }
  } else if (f.is_constant_reference(member)) {
    if (auto flat = flat_member(constants_map, f.get_constant_from_reference(member))) {
      return f.make_constant_reference(flat, arguments);
    }
  }
  throw InternalError("Invalid right-hand side in scoping: ") << print_expression(e);
}

// A quantified parameter of a user type that the flat problem replaces would
// range over objects that the flat problem no longer has: it is re-created
// with the flat type, and the body refers to the new parameter.
Node* InstantiateWalker::walk_forall(Node* e) const {
  ExpressionFactory& f = factory();
  const auto& parameters = f.get_parameters_from_forall(e);
  std::vector<Node*> body = children_values(e);
  if (types_map == nullptr) return f.make_forall(parameters, body);

  Parameters retyped;
  ExpressionSubstituter::NodeMap renaming;
  for (const auto& parameter : parameters) {
    auto type = std::dynamic_pointer_cast<UserTypeImpl>(parameter->type());
    auto flat = type ? types_map->find(type) : types_map->end();
    if (flat == types_map->end()) {
      retyped.push_back(parameter);
      continue;
    }
    retyped.push_back(std::make_shared<ParameterImpl>(parameter->name(), flat->second));
    renaming[f.make_parameter_reference(parameter)] = f.make_parameter_reference(retyped.back());
  }
  if (renaming.empty()) return f.make_forall(parameters, body);
  ExpressionSubstituter rename(env_, renaming, {});
  for (Node*& statement : body) statement = rename(statement);
  return f.make_forall(retyped, body);
}

}  // namespace dravo::model
