// The additive and FF heuristics over the relaxation's snap actions.

#include <unordered_set>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "planners/temporal/heuristic.hpp"

namespace dravo::tp {

HAdd::HAdd(Environment& env, const ChainingFluents& chains, const FluentIndex& fluent_index,
           const DnfCondition& goal_dnf, const std::vector<ClassicalAction>& actions)
    : dravo::HAdd(env, fluent_index, goal_dnf, actions), stages(chains) {
  auto& f = env.expression_factory;
  for (std::size_t a = 0; a < stages.size(); ++a) {
    auto& ids = chain_ids.emplace_back();
    for (Node* fluent : stages.chain(a)) {
      ids.emplace_back(find_atom(fluent), find_atom(f.make_not(fluent)));
    }
  }
}

HAdd::~HAdd() = default;

double HAdd::operator()(const dravo::SearchState& state) {
  if (past_plan_end(env_.expression_factory, state)) return 0.0;
  return dravo::HAdd::operator()(state, false);
}

template <typename Hold>
void HAdd::chaining_atoms(const dravo::SearchState& state, Hold hold) {
  stages.read(state, stage_of, running);
  for (std::size_t a = 0; a < stages.size(); ++a) {
    std::size_t k = stage_of[a];
    std::size_t n = stages.chain(a).size();
    for (std::size_t j = 1; j <= n; ++j) {
      if (j == k) hold(a, j, true);
      // A running action has left stage 1, even when its list is as long as
      // its chain.
      if (j != k || (running[a] && k == 1)) hold(a, j, false);
    }
  }
}

void HAdd::add_state_atoms(const dravo::SearchState& state, std::vector<AtomId>& held) {
  chaining_atoms(state, [&](std::size_t a, std::size_t k, bool positive) {
    const auto& [holds, fails] = chain_ids[a][k - 1];
    AtomId id = positive ? holds : fails;
    if (id != kNoAtom) held.push_back(id);
  });
}

HAdd::AtomCosts HAdd::initial_predicates_cost(const dravo::SearchState& state,
                                              ExpressionEvaluator& evaluator) {
  auto& f = env_.expression_factory;
  AtomCosts costs = dravo::HAdd::initial_predicates_cost(state, evaluator);
  chaining_atoms(state, [&](std::size_t a, std::size_t k, bool positive) {
    Node* fluent = stages.chain(a)[k - 1];
    costs[positive ? fluent : f.make_not(fluent)] = 0.0;
  });
  return costs;
}

std::vector<std::shared_ptr<model::FluentImpl>> HAdd::subgoals(
    model::ExpressionFreeVars& free_vars) {
  auto& f = env_.expression_factory;
  std::unordered_set<const model::FluentImpl*> chaining;
  for (std::size_t a = 0; a < stages.size(); ++a) {
    for (Node* fluent : stages.chain(a)) chaining.insert(f.get_fluent_from_reference(fluent).get());
  }
  std::vector<std::shared_ptr<model::FluentImpl>> result;
  for (auto& fluent : dravo::HAdd::subgoals(free_vars)) {
    if (chaining.count(fluent.get()) == 0) result.push_back(std::move(fluent));
  }
  return result;
}

HFF::~HFF() = default;

double HFF::operator()(const dravo::SearchState& state) {
  double h = HAdd::operator()(state);
  if (h == 0.0 || h == kDeadEnd) return h;
  return relaxed_plan_cost();
}

}  // namespace dravo::tp
