#pragma once

// The common base of the compilers that replace each action by variants over
// ranges of its duration (empty conditions, partial order).
//
// Each variant is a copy of its input action with parameters of its own, a
// duration constraint confining it to its range and a selection condition
// over the duration anchor that tells which input steps it stands for. An
// action that needs no split is carried over as itself, selected by true.
//
// Plans map back by replacing each variant with its input action (a
// time-triggered step of an unknown action is left out, a partial-order one
// fails); a time-triggered plan maps forward by giving each step the first
// variant whose selection condition holds for the step's duration (no
// variant: the step is left out).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "compilers/basic_transformer.hpp"
#include "compilers/problem_contents.hpp"
#include "core/numbers.hpp"
#include "plans/bound.hpp"

namespace dravo::model {

class ExpressionFactory;
struct MinimizeActionCost;

using ActionPtr = std::shared_ptr<ActionImpl>;

// The normalised constraint of a duration range: d == l for two equal
// non-strict bounds, otherwise and(d >(=) l) followed by d <(=) u when u > 0.
Node* update_duration_expression(ExpressionFactory& factory, const Bound<rational>& lower,
                                 const Bound<rational>& upper);

// Equal values count as a range only when both bounds are non-strict; an
// upper value of -1 is absent and counts only when `unbounded_ok`.
bool is_nonempty_range(const Bound<rational>& lower, const Bound<rational>& upper,
                       bool unbounded_ok);

class DurationVariantsTransformer : public BasicTransformer {
 public:
  ~DurationVariantsTransformer() override;

  std::shared_ptr<Plan> map_back(const std::shared_ptr<Plan>& plan) const override;
  ActionInstance map_back(const std::shared_ptr<InstanceImpl>& instance,
                          const std::shared_ptr<ActionImpl>& action,
                          const std::vector<Node*>& parameters) const override;
  std::vector<ConditionalActionInstance> map_forward(
      const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
      const std::vector<Node*>& parameters) const override;
  std::shared_ptr<TimeTriggeredPlan> map_forward(
      const std::shared_ptr<TimeTriggeredPlan>& plan) const override;

  // The action's name followed by the shared counter, which grows only while
  // the candidate was already generated.
  const std::string& get_action_fresh_name(const ActionPtr& action);

  // Each input action's variants with their selection conditions, in order.
  const std::vector<std::pair<ActionPtr, Node*>>& variants_of(const ActionPtr& action) const;

 protected:
  using BasicTransformer::BasicTransformer;

  // What one computation collects besides the variants: the output lists
  // (actions excepted) and the action-cost metric with the new costs.
  struct Output : ProblemContents {
    std::shared_ptr<MinimizeActionCost> cost_metric;
    std::unordered_map<ActionPtr, Node*> costs;

    // Shares the input's declarations, refusing a problem that is not flat,
    // and splits the metrics; `multiple_costs` is the refusal of a second
    // cost metric.
    void start(const ProblemInstanceImpl& input, const char* multiple_costs);
    // The cost of `action` in the input's cost metric (InternalError when it
    // has none), null without a cost metric.
    Node* cost_of(const ActionPtr& action) const;
    // Adds the new cost metric and makes the problem.
    std::shared_ptr<ProblemInstanceImpl> finish(const ProblemInstanceImpl& input);
  };

  // A copy of `origin` named get_action_fresh_name(origin), with parameters
  // of its own and the given body; the body, the selection condition and the
  // cost are written over the origin's parameters and moved onto the new
  // ones. Recorded as a variant of `origin` and appended to the output.
  ActionPtr make_variant(Output& output, const ActionPtr& origin, const std::vector<Node*>& body,
                         Node* selection);
  // `action` unchanged, standing for itself under the condition true.
  void carry_over(Output& output, const ActionPtr& action);
  // Forgets every variant (the names stay taken).
  void forget_variants(Output& output);

  std::int32_t name_counter = 0;
  std::unordered_set<std::string> used_names;
  std::unordered_map<ActionPtr, ActionPtr> variant_origin;
  std::unordered_map<ActionPtr, std::vector<std::pair<ActionPtr, Node*>>> action_variants;
};

}  // namespace dravo::model
