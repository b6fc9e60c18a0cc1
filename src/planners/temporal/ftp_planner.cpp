// The forward temporal planner's set-up and the exact replay of its goal path.

#include "planners/temporal/ftp_planner.hpp"

#include <algorithm>
#include <map>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "core/plan_epsilon.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::tp::ftp {

namespace {

// Sets two options for the replay and restores them on every way out.
class OptionsDuringReplay {
 public:
  explicit OptionsDuringReplay(Configuration& configuration)
      : configuration(configuration),
        simultaneity(configuration.get_boolean_value("simultaneity")),
        deordering(configuration.get_boolean_value("ftp-deordering")) {
    if (configuration.get_boolean_value("ftp-deordering-plan")) {
      configuration.set_value("ftp-deordering", true);
    }
  }
  OptionsDuringReplay(const OptionsDuringReplay&) = delete;
  OptionsDuringReplay& operator=(const OptionsDuringReplay&) = delete;
  ~OptionsDuringReplay() {
    configuration.set_value("simultaneity", simultaneity);
    configuration.set_value("ftp-deordering", deordering);
  }

 private:
  Configuration& configuration;
  bool simultaneity;
  bool deordering;
};

// Marks the replay; simultaneity recursion is off while it lasts.
class Replaying {
 public:
  explicit Replaying(bool& flag) : flag(flag) { flag = true; }
  ~Replaying() { flag = false; }
  Replaying(const Replaying&) = delete;
  Replaying& operator=(const Replaying&) = delete;

 private:
  bool& flag;
};

}  // namespace

FtpPlanner::FtpPlanner(Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem,
                       CustomHeuristic custom_heuristic, bool states_read_by_caller)
    : TpPlanner(env, problem, std::move(custom_heuristic), states_read_by_caller),
      epsilon(plan_epsilon(env.configuration)),
      from_pddl(problem->from_pddl) {
  tables = std::make_unique<EventTables>(env, *this->problem(), epsilon, fluent_index,
                                         sorted_actions, two_changes_for(from_pddl), from_pddl);
  anchoring_fixed_events = !states_read_by_caller;
}

FtpPlanner::~FtpPlanner() = default;

bool FtpPlanner::simultaneity() const {
  if (search_options) return search_options->simultaneity;
  return environment().configuration.get_boolean_value("simultaneity");
}

bool FtpPlanner::deordering() const {
  if (search_options) return search_options->deordering;
  return environment().configuration.get_boolean_value("ftp-deordering");
}

std::shared_ptr<Plan> FtpPlanner::build_plan(SearchState<double>* goal) {
  std::vector<EventInstance> path;
  for (auto node = goal->path; node; node = node->parent()) path.push_back(node->event_instance());
  std::reverse(path.begin(), path.end());
  std::shared_ptr<TimeTriggeredPlan> plan;
  {
    OptionsDuringReplay options(environment().configuration);
    plan = get_plan_from_event_list(path);
  }
  return map_back(plan);
}

FtpPlanner::OwnedState<rational> FtpPlanner::replay_step(SearchState<rational>* state,
                                                         const EventInstance& taken,
                                                         model::ExpressionFreeVars& free_vars) {
  Event* event = taken.first;
  if (event->kind() == START_ACTION) {
    return get_new_state(state, event->action(), free_vars, false);
  }
  // The pending instance of the very event the search applied.
  for (const auto& list : state->todo) {
    if (!list.empty() && list.front().first == event) {
      EventInstance head = list.front();
      return get_new_state(state, head, free_vars, false);
    }
  }
  return nullptr;
}

std::shared_ptr<TimeTriggeredPlan> FtpPlanner::get_plan_from_event_list(
    const std::vector<EventInstance>& path) {
  Replaying replay(replaying);
  model::ExpressionFreeVars free_vars(environment());
  auto lost = [] { return InternalError("Plan extraction could not replay the search path"); };
  std::unique_ptr<SearchState<rational>> state(initial_state<rational>());
  if (!state) throw lost();
  auto step = [&](OwnedState<rational> next) {
    if (!next) throw lost();
    state = std::move(next);
  };
  // The search's network keeps a slack for rounding, within which it may
  // take an order that exact numbers refuse: of two ends 1e-8 apart, the
  // later one first. There the replay takes first the pending event of the
  // path, among those still to come, that the exact times allow now, and
  // tries the refused step again after it; the openings keep their order. A
  // path the search took in exact numbers replays in its own order.
  std::vector<EventInstance> to_come(path.begin(), path.end());
  for (std::size_t next = 0; next < to_come.size(); ++next) {
    OwnedState<rational> after = replay_step(state.get(), to_come[next], free_vars);
    std::size_t taken = next;
    while (!after && ++taken < to_come.size()) {
      if (to_come[taken].first->kind() == START_ACTION) continue;
      after = replay_step(state.get(), to_come[taken], free_vars);
    }
    step(std::move(after));
    auto at = [&](std::size_t i) { return to_come.begin() + static_cast<std::ptrdiff_t>(i); };
    std::rotate(at(next), at(taken), at(taken + 1));
  }
  if (!state->todo.empty()) {
    std::vector<EventInstance> remaining = state->todo.front().to_vector();
    for (const auto& instance : remaining) {
      step(get_new_state(state.get(), instance, free_vars, false));
    }
  }
  auto solution = state->tn.get_min_makespan_solution(tn_interpreter);
  // Steps of one start time in the order of their openings.
  std::map<unsigned long, std::pair<Event*, rational>> openings;
  for (const auto& [instance, time] : solution) {
    if (instance.first->kind() == START_ACTION)
      openings.emplace(instance.second, std::make_pair(instance.first, time));
  }
  auto plan = std::make_shared<TimeTriggeredPlan>(environment());
  for (const auto& [number, opening] : openings) {
    const auto& [start_event, start_time] = opening;
    auto action = start_event->action();
    Event* end_event = tables->action_start_end.at(action).second;
    const rational& end_time = solution.at(EventInstance{end_event, number + 1});
    plan->add_step(std::make_shared<TimeTriggeredStep>(start_time, action, std::vector<Node*>{},
                                                       end_time - start_time, nullptr, nullptr));
  }
  return plan;
}

}  // namespace dravo::tp::ftp
