// The backward half of the reachability analysis: which actions can
// contribute to the goal.

#include <algorithm>
#include <unordered_map>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "model/action.hpp"
#include "model/simulated_effect.hpp"
#include "planners/classical/additive_heuristic.hpp"

namespace dravo {

std::vector<std::shared_ptr<model::FluentImpl>> HAdd::subgoals(
    model::ExpressionFreeVars& free_vars) {
  auto& f = env_.expression_factory;
  std::vector<std::shared_ptr<model::FluentImpl>> result;
  for (const auto& conjunct : goal_dnf) {
    for (Node* atom : conjunct) {
      for (Node* node : free_vars(atom)) {
        if (f.is_fluent_reference(node)) result.push_back(f.get_fluent_from_reference(node));
      }
    }
  }
  return result;
}

HAdd::ActionSet HAdd::useful_actions() {
  auto& f = env_.expression_factory;
  model::ExpressionFreeVars free_vars(env_);
  auto worklist = subgoals(free_vars);

  // Which actions write each fluent, in action order.
  std::unordered_map<const model::FluentImpl*, std::vector<std::size_t>> writers;
  std::vector<const model::FluentImpl*> written;  // an action's, each once
  auto write = [&](Node* reference) {
    const auto* fluent = f.get_fluent_from_reference(reference).get();
    if (std::find(written.begin(), written.end(), fluent) == written.end()) {
      written.push_back(fluent);
    }
  };
  for (std::size_t a = 0; a < actions.size(); ++a) {
    written.clear();
    for (const auto& [reference, effect] : actions[a].effects()) write(reference);
    for (const auto& simulated : actions[a].simulated_effects()) {
      for (Node* reference : simulated->fluents) write(reference);
    }
    for (const auto* fluent : written) writers[fluent].push_back(a);
  }

  std::unordered_set<const model::FluentImpl*> expanded;
  std::unordered_set<const model::FluentImpl*> queued;
  ActionSet result;
  for (std::size_t next = 0; next < worklist.size(); ++next) {
    const model::FluentImpl* fluent = worklist[next].get();
    if (!expanded.insert(fluent).second) continue;
    auto found = writers.find(fluent);
    if (found == writers.end()) continue;
    for (std::size_t a : found->second) {
      auto action = actions[a].action();
      if (result.count(action) != 0) continue;
      for (const auto& conjunct : actions[a].dnf_condition()) {
        for (Node* atom : conjunct) {
          for (Node* node : free_vars(atom)) {
            if (!f.is_fluent_reference(node)) continue;
            auto needed = f.get_fluent_from_reference(node);
            if (queued.insert(needed.get()).second) worklist.push_back(needed);
          }
        }
      }
      result.insert(std::move(action));
    }
  }
  return result;
}

}  // namespace dravo
