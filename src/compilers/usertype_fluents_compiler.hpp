#pragma once

// UserTypeFluentsCompiler: removes fluents whose values are objects.
//
// Removes: each fluent f(x1, ..., xn) of a user type T, replaced by the
//   Boolean fluent f(x1, ..., xn, ut) with ut of type T, true exactly for the
//   object f takes. Assignments of objects and comparisons with objects are
//   rewritten (usertype_fluents_substituter.hpp); conjunctions of rewritten
//   assignments become separate statements.
// Keeps: other fluents, constants, objects, user types and the makespan
//   metric unchanged; actions with their names (new objects); metrics and
//   label orderings rewritten.
// Refuses: actions with parameters or simulated effects, non-constant fluent
//   arguments, assignments of anything but an object to such a fluent.
// Plans map back: steps take the input actions; in post-conditions
//   f(a, o) == true becomes f(a) == o and f(a, o) == false disappears.

#include <unordered_map>

#include "compilers/basic_transformer.hpp"

namespace dravo::model {

class FluentImpl;
class UserTypeFluentsSubstituter;

class UserTypeFluentsCompiler : public BasicTransformer {
 public:
  explicit UserTypeFluentsCompiler(const std::shared_ptr<ProblemInstanceImpl>& problem);
  ~UserTypeFluentsCompiler() override;

  std::shared_ptr<Plan> map_back(const std::shared_ptr<Plan>& plan) const override;
  ActionInstance map_back(const std::shared_ptr<InstanceImpl>& instance,
                          const std::shared_ptr<ActionImpl>& action,
                          const std::vector<Node*>& parameters) const override;
  std::vector<ConditionalActionInstance> map_forward(
      const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
      const std::vector<Node*>& parameters) const override;
  std::shared_ptr<TimeTriggeredPlan> map_forward(
      const std::shared_ptr<TimeTriggeredPlan>& plan) const override;

 protected:
  void do_computation() override;

 private:
  // The walked expression; a conjunction of assignments becomes one
  // expression per assignment, under the same qualifier.
  std::vector<Node*> rewrite_statement(const UserTypeFluentsSubstituter& substitute,
                                       Node* statement) const;
  // The walked expression, which must not use a replaced fluent other than
  // in an assignment of or a comparison with an object.
  Node* rewrite(const UserTypeFluentsSubstituter& substitute, Node* expression) const;
  Node* post_condition_back(Node* post_condition) const;

  std::unordered_map<std::shared_ptr<ActionImpl>, std::shared_ptr<ActionImpl>> source_actions;
  std::unordered_map<std::shared_ptr<FluentImpl>, std::shared_ptr<FluentImpl>> source_fluents;
};

}  // namespace dravo::model
