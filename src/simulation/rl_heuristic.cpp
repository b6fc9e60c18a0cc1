// The learned heuristic, and the simulator's heuristic set-up that adds it.

#include "simulation/rl_heuristic.hpp"

#include <algorithm>
#include <cmath>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "simulation/rl_simulator.hpp"

namespace dravo::tp {

RLHeuristic::RLHeuristic(Environment& env, ftp::RLSimulator& simulator,
                         const std::string& model_path, bool value_mode)
    : Heuristic(env),
      simulator(simulator),
      gamma(env.configuration.get_float_value("rlftp-gamma")),
      model(neural::Model::load(model_path)),
      value_mode(value_mode) {}

RLHeuristic::~RLHeuristic() = default;

double RLHeuristic::operator()(const dravo::SearchState& state) {
  // The temporal planners score only their own states.
  const auto* search_state =
      dynamic_cast<const ftp::SimState*>(&static_cast<const SearchState&>(state));
  if (search_state == nullptr) {
    throw InternalError("The learned heuristic scores only states of the temporal search");
  }
  const float v = model.predict_single(simulator.get_state_as_float_vec(search_state));
  return map_output(v, value_mode, static_cast<double>(simulator.max_plan_size()), gamma);
}

double RLHeuristic::weight() const {
  return value_mode ? 1.0 : Heuristic::weight();
}

double RLHeuristic::map_output(float v, bool value_mode, double max_plan_size, double gamma) {
  const double value = v;
  if (value_mode) return 2.0 - value;
  const double m = max_plan_size;
  // The quotient when below M, else M (also when it is not a number).
  auto steps = [&](double x) {
    const double quotient = std::log(x) / std::log(gamma);
    return quotient < m ? quotient : m;
  };
  if (value == 0.0) return m;
  if (value < 0.0) return 2.0 * m - steps(value > -1.0 ? -value : 1.0);
  // Positive, or not ordered with 0 at all.
  return steps(value < 1.0 ? value : 1.0);
}

}  // namespace dravo::tp

namespace dravo::tp::ftp {

// The planner's own heuristics, then at most one learned heuristic, loaded
// anew on every call; "rlvalue" wins over "rldistance".
void RLSimulator::initialize_heuristic() {
  FtpPlanner::initialize_heuristic();
  const Configuration& configuration = environment().configuration;
  const std::string path = configuration.get_string_value("rlftp-model");
  const auto& names = configuration.get_vector_string_value("ftp-heuristic");
  auto named = [&](const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (path.empty()) return;
  if (named("rlvalue")) {
    heuristics.push_back(std::make_shared<RLHeuristic>(environment(), *this, path, true));
  } else if (named("rldistance")) {
    heuristics.push_back(std::make_shared<RLHeuristic>(environment(), *this, path, false));
  }
}

}  // namespace dravo::tp::ftp
