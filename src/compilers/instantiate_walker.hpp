#pragma once

// The rewriter with which the flattener removes structure from expressions.
// While rebuilding an expression bottom-up it:
//
// - turns dotted access x.m(a, b) into the flat member of m applied to
//   (x, a, b); chains compose, so a.b.c becomes _B_c(_A_b(a));
// - inside a member of a user type (an object reference is given), turns a
//   reference to a member fluent or constant m(a) into the flat member applied
//   to (object reference, a);
// - with a types map, gives every quantified parameter of a mapped user type a
//   new parameter of the flat type, so that a quantifier ranges over the
//   objects of the flat problem.
//
// The maps belong to the flattener and are read, never changed; entries added
// after the walker was built are seen. Everything else is rebuilt unchanged.

#include <map>
#include <memory>
#include <unordered_map>

#include "expressions/expression_identity.hpp"

namespace dravo::model {

class ConstantImpl;
class FluentImpl;
class UserTypeImpl;

class InstantiateWalker : public ExpressionIdentity {
 public:
  using FluentMap = std::unordered_map<std::shared_ptr<FluentImpl>, std::shared_ptr<FluentImpl>>;
  using ConstantMap =
      std::unordered_map<std::shared_ptr<ConstantImpl>, std::shared_ptr<ConstantImpl>>;
  using TypeMap = std::map<std::shared_ptr<UserTypeImpl>, std::shared_ptr<UserTypeImpl>>;

  // `object_reference` may be null (expressions outside any user type);
  // `types` may be null (quantifiers keep their parameters).
  InstantiateWalker(Environment& env, const FluentMap* fluents, const ConstantMap* constants,
                    Node* object_reference, const TypeMap* types = nullptr);
  ~InstantiateWalker() override;

  Node* walk_dot(Node* e) const override;
  Node* walk_fluent_reference(Node* e) const override;
  Node* walk_constant_reference(Node* e) const override;
  Node* walk_forall(Node* e) const override;

 private:
  const FluentMap* fluents_map;
  const ConstantMap* constants_map;
  Node* object_reference;
  const TypeMap* types_map;
};

}  // namespace dravo::model
