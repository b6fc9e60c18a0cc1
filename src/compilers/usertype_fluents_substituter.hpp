#pragma once

// Rewrites expressions over object-valued fluents into expressions over their
// Boolean replacements f(x1, ..., xn, ut):
//
//   pos(r1) := l2    ->  and(pos(r1, l1) := false, pos(r1, l2) := true, pos(r1, l3) := false)
//   pos(r1) == l2    ->  and(pos(r1, l1) == false, pos(r1, l2) == true, pos(r1, l3) == false)
//   l2 == pos(r1)    ->  the same
//
// over the objects that are values of the fluent's type, in name order. A
// reference alone is rebuilt with the new fluent and its own arguments only;
// the two operations above add the object argument. Every fluent argument
// must be an object, a constant or a literal.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "expressions/expression_identity.hpp"

namespace dravo::model {

class InstanceImpl;

class UserTypeFluentsSubstituter : public ExpressionIdentity {
 public:
  using Instances = std::map<std::string, std::shared_ptr<InstanceImpl>>;

  // `substitutions`: the argument-free reference of each replaced fluent to
  // that of its new fluent. `objects` must outlive the substituter.
  UserTypeFluentsSubstituter(Environment& env, std::unordered_map<Node*, Node*> substitutions,
                             const Instances& objects)
      : ExpressionIdentity(env), substitutions(std::move(substitutions)), objects(objects) {}

  Node* walk_fluent_reference(Node* e) const override;
  Node* walk_assign(Node* e) const override;
  Node* walk_equals(Node* e) const override;

 private:
  bool is_replaced(Node* reference) const;
  // and(g(b, p) <op> (p is o), ...) over the values p of the fluent's type,
  // where g(b) is the walked reference and o the object of `object`.
  Node* enumerate(Node* original, Node* walked, Node* object, bool assignment) const;

  std::unordered_map<Node*, Node*> substitutions;
  const Instances& objects;
};

}  // namespace dravo::model
