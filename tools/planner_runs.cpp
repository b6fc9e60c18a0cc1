/*
 * Sets up and runs each planner the tool offers and picks one by its "-a" name. Each plan_with_
 * function forwards to set_up_and_search, which marks the stage as grounding while the planner is
 * built and as search while solve() runs, so an out-of-memory report names the work it stopped.
 * runnable_planners is the one table that planner_for searches and whose names its error lists.
 */
#include "planner_runs.hpp"

#include <utility>

#include "core/errors.hpp"
#include "kept_to_exit.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/iterated_width_planner.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "smt/smt_planner.hpp"

namespace dravo::tool {

namespace {

// Constructing a planner runs its compiler chain; solve() searches.
template <typename Planner, typename... Extra>
std::shared_ptr<Plan> set_up_and_search(Environment& env, const Problem& problem, Stage& stage,
                                        Extra&&... extra) {
  // Set before construction, since the constructor runs the compiler chain that grounds the
  // problem.
  stage = Stage::grounding;
  // Kept: the command ends soon after the search (see kept_to_exit.hpp).
  Planner& planner = made_to_exit<Planner>(env, problem, std::forward<Extra>(extra)...);
  stage = Stage::search;
  return planner.solve();
}

}  // namespace

std::shared_ptr<Plan> plan_with_forward_search(Environment& env, const Problem& problem,
                                               Stage& stage) {
  return set_up_and_search<tp::ftp::FtpPlanner>(env, problem, stage,
                                                tp::ftp::FtpPlanner::CustomHeuristic{});
}

std::shared_ptr<Plan> plan_with_best_first_search(Environment& env, const Problem& problem,
                                                  Stage& stage) {
  // The size and the empty heuristic are passed through to the planner's constructor.
  return set_up_and_search<didoror::DIdororPlanner>(env, problem, stage, std::size_t{0},
                                                    didoror::DIdororPlanner::CustomHeuristic{});
}

std::shared_ptr<Plan> plan_with_iterated_width(Environment& env, const Problem& problem,
                                               Stage& stage) {
  return set_up_and_search<iw::IWPlanner>(env, problem, stage);
}

std::shared_ptr<Plan> plan_with_smt(Environment& env, const Problem& problem, Stage& stage) {
  return set_up_and_search<SmtPlanner>(env, problem, stage);
}

const std::vector<PlannerEntry>& runnable_planners() {
  // Built once, on the first call, and shared by every later call.
  static const std::vector<PlannerEntry> planners = {
      {"ftp", plan_with_forward_search},
      {"didoror", plan_with_best_first_search},
      {"iw", plan_with_iterated_width},
      {"smt", plan_with_smt},
  };
  return planners;
}

PlannerRun planner_for(const std::string& algorithm) {
  std::string names;
  for (const PlannerEntry& entry : runnable_planners()) {
    if (algorithm == entry.algorithm) return entry.run;
    // The error lists "ftp, didoror, iw, smt": a separator goes before each name but the first.
    names += names.empty() ? "" : ", ";
    names += entry.algorithm;
  }
  throw InvalidParameterError("The algorithm ")
      << algorithm << " is not supported by this tool (it runs " << names << ")";
}

}  // namespace dravo::tool
