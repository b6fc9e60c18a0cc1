#pragma once

// The declarations and statements of a problem being built by a transformer,
// collected list by list and turned into a problem through the model factory.

#include <memory>
#include <utility>
#include <vector>

#include "expressions/node.hpp"
#include "model/model_factory.hpp"

namespace dravo::model {

class ActionImpl;
class ConstantImpl;
class FluentImpl;
class InstanceImpl;
struct PlanQualityMetric;
class ProblemInstanceImpl;
class UserTypeImpl;

struct ProblemContents {
  std::vector<std::shared_ptr<ActionImpl>> actions;
  std::vector<std::shared_ptr<FluentImpl>> fluents;
  std::vector<std::shared_ptr<ConstantImpl>> constants;
  std::vector<std::shared_ptr<InstanceImpl>> instances;
  std::vector<std::shared_ptr<UserTypeImpl>> user_types;
  std::vector<Node*> statements;
  std::vector<std::pair<Node*, Node*>> label_orderings;
  std::vector<std::shared_ptr<PlanQualityMetric>> metrics;

  std::shared_ptr<ProblemInstanceImpl> make_problem(ModelFactory& models) const {
    return models.make_problem_instance(actions, fluents, constants, instances, user_types,
                                        statements, label_orderings, metrics);
  }
  // The same with the statements of `kept` (another problem's, passed on
  // unchanged) in place of `statements`.
  std::shared_ptr<ProblemInstanceImpl> make_problem(ModelFactory& models,
                                                    const StatementSet& kept) const {
    return models.make_problem_instance_keeping(actions, fluents, constants, instances, user_types,
                                                kept, label_orderings, metrics);
  }
};

}  // namespace dravo::model
