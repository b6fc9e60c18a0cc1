#pragma once

// ForallCompiler: expands universal quantifiers over finite domains.
//
//   forall(T x, U y) { s(x, y) }  ->  s(a, c), s(b, c), s(a, d), s(b, d)
//   [start] forall(bool b) { f(b) := true }
//                                 ->  [start] f(true) := true, [start] f(false) := true
//
// with a, b the objects of T and c, d those of U: one copy of the body per
// combination of values, the first parameter varying fastest, each copy
// complete before the next. A qualifier of the forall goes to every copied
// statement, which must then have none of its own. A forall nested in the
// body is copied with its body substituted and stays a forall. Domains are
// those of finite_domains.hpp; no combination (a type without objects)
// removes the forall.
//
// Removes: every forall statement of action bodies and of the problem.
// Keeps: every declaration, object, label ordering and metric; the action-cost
//   metric is rebuilt for the new actions and comes last.
// Plans map back and forward action for action; single action instances do
// not map ("Not implemented yet!").

#include <unordered_map>

#include "compilers/basic_transformer.hpp"
#include "compilers/plan_rebuilding.hpp"

namespace dravo::model {

class ForallCompiler : public BasicTransformer {
 public:
  explicit ForallCompiler(const std::shared_ptr<ProblemInstanceImpl>& problem)
      : BasicTransformer(problem) {}
  ~ForallCompiler() override;

  // Every step of the mapped time-triggered plan has a duration (0 where it
  // had none).
  std::shared_ptr<Plan> map_back(const std::shared_ptr<Plan>& plan) const override;
  ActionInstance map_back(const std::shared_ptr<InstanceImpl>& instance,
                          const std::shared_ptr<ActionImpl>& action,
                          const std::vector<Node*>& parameters) const override;
  std::vector<ConditionalActionInstance> map_forward(
      const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
      const std::vector<Node*>& parameters) const override;
  std::shared_ptr<TimeTriggeredPlan> map_forward(
      const std::shared_ptr<TimeTriggeredPlan>& plan) const override;

  // The statements that replace one statement: its copies when it is a
  // (qualified) forall, else the statement alone. One level only.
  std::vector<Node*> expand_forall(Node* statement) const;

 protected:
  void do_computation() override;

 private:
  ActionCorrespondence new_to_old;
  ActionCorrespondence old_to_new;
};

}  // namespace dravo::model
