#pragma once

// Bounder: pads a flat problem (the input) to the objects of a second problem
// (the bounding problem), for learning over a fixed universe of objects.
//
// Adds: every object of the bounding problem; those whose name the input does
//   not use (the added objects) are inactive. Each user type T gets a Boolean
//   constant _is_active_T(T p), true for the objects of exactly that type
//   that the input knows and false for the added ones; every action guards
//   each user-typed parameter with it at start; every fluent application on
//   an added object gets a fixed initial value (false, 0, or the first object
//   of its type by name).
// Keeps: fluents, constants, user types, statements, label orderings and
//   metrics of the input (the same objects); objects only the input has go.
// Plans map back: each step to the input action it was made from, with the
//   same parameters; post-condition conjuncts on added objects are dropped.
//   Nothing else maps.

#include <set>
#include <unordered_map>

#include "compilers/basic_transformer.hpp"

namespace dravo::model {

class Bounder : public BasicTransformer {
 public:
  Bounder(const std::shared_ptr<ProblemInstanceImpl>& problem,
          std::shared_ptr<ProblemInstanceImpl> bounding_problem);
  ~Bounder() override;

  std::shared_ptr<Plan> map_back(const std::shared_ptr<Plan>& plan) const override;
  // The three below throw InternalError "Not supported!".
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
  // The lists of one computation.
  struct Run;

  void collect_objects(Run& run);
  void make_activity_constants(Run& run);
  void bound_actions(Run& run);
  // [start] f(..., o, ...) := default for every ground fluent application on
  // an added object o.
  void initialise_added_objects(Run& run, const ProblemInstanceImpl& intermediate);
  // The post-condition without the conjuncts on added objects.
  Node* filter_post_condition(Node* post_condition) const;

  std::shared_ptr<ProblemInstanceImpl> bounding_problem;
  // Each action of the output to the input action it was made from.
  std::unordered_map<std::shared_ptr<ActionImpl>, std::shared_ptr<ActionImpl>> source_actions;
  // The objects of the bounding problem whose name the input does not use.
  std::set<std::shared_ptr<InstanceImpl>> added_instances;
};

}  // namespace dravo::model
