#include "planners/temporal/tp_planner.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "compilers/consumer_chains.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "model/problem_instance.hpp"
#include "plans/plan.hpp"

namespace dravo::tp {

namespace {

// Reads the weight of each heuristic once before the search: a value the
// option cannot take ends the call there, also when the first state is a
// dead end and no state is scored. 0 where no heuristic is.
std::vector<double> read_weights(const std::vector<std::shared_ptr<Heuristic>>& heuristics) {
  std::vector<double> weights;
  for (const auto& heuristic : heuristics) weights.push_back(heuristic ? heuristic->weight() : 0);
  return weights;
}

// Keeps the weights read for one call to solve(), and forgets them after it.
class WeightsDuringSolve {
 public:
  WeightsDuringSolve(std::vector<double>& kept, std::vector<double> weights) : kept(kept) {
    kept = std::move(weights);
  }
  ~WeightsDuringSolve() { kept.clear(); }
  WeightsDuringSolve(const WeightsDuringSolve&) = delete;
  WeightsDuringSolve& operator=(const WeightsDuringSolve&) = delete;

 private:
  std::vector<double>& kept;
};

}  // namespace

TpPlanner::TpPlanner(Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem,
                     CustomHeuristic custom_heuristic, bool states_read_by_caller)
    : Planner(env, problem), custom_heuristic(std::move(custom_heuristic)) {
  compile(model::temporal_planner_chain(problem, static_cast<bool>(this->custom_heuristic),
                                        states_read_by_caller));
  for (const auto& [name, action] : this->problem()->actions) sorted_actions.insert(action);
}

TpPlanner::~TpPlanner() = default;

std::shared_ptr<Plan> TpPlanner::solve() {
  initialize_heuristic();
  WeightsDuringSolve weights(solve_weights, read_weights(heuristics));
  bool weak = environment().configuration.get_boolean_value("weak-equality");
  std::shared_ptr<Plan> plan = _solve(weak);
  if (weak && !plan) {
    DRAVO_LOG(LogLevel::INFO) << "Weak Equality detected unsolvability. Resorting to tree-search!";
    plan = _solve(false);
  }
  return plan;
}

bool TpPlanner::set_heuristics(SearchState* state) {
  double g = state->g();
  if (heuristics.empty()) {
    state->set_f(g, 0);
    return true;
  }
  for (std::size_t i = 0; i < heuristics.size(); ++i) {
    if (!heuristics[i]) {
      state->set_f(g, i);
      continue;
    }
    double h = (*heuristics[i])(*state);
    if (h == Heuristic::kDeadEnd) return false;
    // The option's value, read once per call to solve() (it is looked up
    // and checked by name).
    double w = i < solve_weights.size() ? solve_weights[i] : heuristics[i]->weight();
    state->set_f((1 - w) * g + w * h, i);
  }
  return true;
}

bool TpPlanner::scores_only_after_steps() const {
  return std::all_of(heuristics.begin(), heuristics.end(), [](const auto& heuristic) {
    return !heuristic || heuristic->scores_only_after_steps();
  });
}

void TpPlanner::expanding(const SearchState* parent) {
  for (const auto& heuristic : heuristics) {
    if (heuristic) heuristic->expanding(parent);
  }
}

double TpPlanner::heuristic_value(const SearchState& state) const {
  if (heuristics.empty() || !heuristics[0]) return 0;
  const double w = !solve_weights.empty() ? solve_weights[0] : heuristics[0]->weight();
  if (w <= 0) return 0;
  return (state.f(0) - (1 - w) * state.g()) / w;
}

}  // namespace dravo::tp
