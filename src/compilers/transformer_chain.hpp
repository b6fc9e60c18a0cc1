#pragma once

// A chain of transformers applied one after the other to a problem, each to
// the output of the previous one, and the mapping of plans through the whole
// chain: back from the last transformer to the first, forward from the first
// to the last. Planners and the validator keep their chain so that they can
// map plans; translators keep only the final problem. Which steps each
// consumer applies is in consumer_chains.hpp.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compilers/basic_transformer.hpp"

namespace dravo::model {

using TransformerPtr = std::shared_ptr<BasicTransformer>;

// One step of a chain: the transformer that `make` builds is applied when
// `applies` holds on the problem compiled so far.
struct ChainStep {
  std::string name;
  std::function<bool(const ProblemInstanceImpl&)> applies;
  std::function<TransformerPtr(const std::shared_ptr<ProblemInstanceImpl>&)> make;
};

class TransformerChain {
 public:
  explicit TransformerChain(std::shared_ptr<ProblemInstanceImpl> problem)
      : current(std::move(problem)) {}

  // Applies the step when its condition holds: builds the transformer on the
  // current problem and makes its output the current problem. True when applied.
  bool apply(const ChainStep& step);

  // The caller's problem as compiled so far.
  const std::shared_ptr<ProblemInstanceImpl>& problem() const { return current; }
  // The applied transformers, first applied first.
  const std::vector<TransformerPtr>& transformers() const { return applied; }

  // A plan over the final problem as a plan over the caller's problem; an
  // empty chain returns the plan itself.
  std::shared_ptr<Plan> map_back(std::shared_ptr<Plan> plan) const;
  // A time-triggered plan over the caller's problem as one over the final problem.
  std::shared_ptr<TimeTriggeredPlan> map_forward(std::shared_ptr<TimeTriggeredPlan> plan) const;

 private:
  std::shared_ptr<ProblemInstanceImpl> current;
  std::vector<TransformerPtr> applied;
};

}  // namespace dravo::model
