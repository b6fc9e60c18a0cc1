#pragma once

// SetCompiler: compiles finite set types away (after the grounder).
//
//   fluent set(T) s;            ->  fluent boolean s(T _st);
//   constant set(integer[1, 3]) c := {1, 3};
//                               ->  constant boolean c(integer[1, 3] st), default false,
//                                   c(1) and c(3) true
//   [start] s := {o1}           ->  [start] (s(o1) := true), [start] (s(o2) := false), ...
//
// Every statement, label ordering, action cost and metric expression goes
// through the set expression compiler (set_expression_compiler.hpp) and the
// simplifier; a set assignment becomes one statement per element whose
// membership changes (none: the true constant). Actions get new parameter
// objects, and their statements and costs refer to these.
//
// Keeps: objects, user types, declarations without sets, the makespan metric.
// Refuses: sets over an element type that is not a finite domain, simulated
//   effects, a set constant without a value ("map::at").
// Plans map back to the input actions, every step with a duration and no
// context object; post-conditions state set values again ((s == {o1})), a
// set with no member left out.

#include <unordered_map>

#include "compilers/basic_transformer.hpp"
#include "compilers/plan_rebuilding.hpp"

namespace dravo::model {

class FluentImpl;

class SetCompiler : public BasicTransformer {
 public:
  explicit SetCompiler(const std::shared_ptr<ProblemInstanceImpl>& problem)
      : BasicTransformer(problem) {}
  ~SetCompiler() override;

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
  struct Run;

  void replace_constants(Run& run);
  void replace_fluents(Run& run);
  void compile_actions(Run& run);
  // The post-condition with the members on replacement fluents turned back
  // into set values.
  Node* set_form(Node* post_condition) const;

  ActionCorrespondence new_to_old;
  ActionCorrespondence old_to_new;
  std::unordered_map<std::shared_ptr<FluentImpl>, std::shared_ptr<FluentImpl>> new_to_old_fluents;
};

}  // namespace dravo::model
