// The forward temporal search and the exact replay of its goal path.

#include "planners/temporal/ftp_planner.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <unordered_set>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/hash.hpp"
#include "core/log.hpp"
#include "core/plan_epsilon.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "model/problem_instance.hpp"
#include "planners/temporal/open_lists.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::tp::ftp {

namespace {

struct ValuesHash {
  std::size_t operator()(const std::vector<Node*>& values) const {
    std::uint64_t seed = 0;
    for (const Node* value : values) seed = hash_combine(seed, value ? value->id : 0);
    return seed;
  }
};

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

// Holds the options fixed while the search loop runs, and lets go on every
// way out.
template <typename Options>
class FixedDuringSearch {
 public:
  FixedDuringSearch(std::optional<Options>& held, Options options) : held(held) { held = options; }
  ~FixedDuringSearch() { held.reset(); }
  FixedDuringSearch(const FixedDuringSearch&) = delete;
  FixedDuringSearch& operator=(const FixedDuringSearch&) = delete;

 private:
  std::optional<Options>& held;
};

}  // namespace

FtpPlanner::FtpPlanner(Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem,
                       CustomHeuristic custom_heuristic)
    : TpPlanner(env, problem, std::move(custom_heuristic)),
      epsilon(plan_epsilon(env.configuration)) {
  tables =
      std::make_unique<EventTables>(env, *this->problem(), epsilon, fluent_index, sorted_actions);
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

std::shared_ptr<Plan> FtpPlanner::_solve(bool weak_equality) {
  Environment& env = environment();
  DRAVO_LOG(LogLevel::INFO) << "Start FTP";
  std::size_t n_lists = std::max<std::size_t>(heuristics.size(), 1);
  OpenLists open(n_lists);
  std::unordered_set<SearchState<double>*, SearchStateHasher, SearchStateEquality> closed;
  std::unordered_set<std::vector<Node*>, ValuesHash> waiting_for_end;
  model::ExpressionFreeVars free_vars(env);
  model::ExpressionFactory& f = env.expression_factory;

  // Every state still held anywhere is deleted on the way out.
  auto release_all = [&] {
    for (SearchState<double>* s : closed) delete s;
    closed.clear();
    open.clear();
  };
  auto push = [&](SearchState<double>* s) { open.push(s); };
  auto drop_empty_lists = [&] { open.drop_empty_lists(); };

  SearchState<double>* initial = initial_state<double>();
  if (!initial) return nullptr;
  try {
    if (!set_heuristics(initial)) return nullptr;
  } catch (...) {
    delete initial;
    throw;
  }
  push(initial);

  std::uint64_t expanded = 0;
  double depth_sum = 0;
  auto last_progress = std::chrono::steady_clock::now();
  // The state being expanded, owned here until it is deleted or kept.
  std::unique_ptr<SearchState<double>> expanding;
  SearchState<double>* goal = nullptr;
  try {
    // Every successor asks for these: looked up once, not by name each time.
    Configuration& options = env.configuration;
    FixedDuringSearch<SearchOptions> fixed(
        search_options, SearchOptions{options.get_boolean_value("simultaneity"),
                                      options.get_boolean_value("ftp-deordering")});
    const bool diamond = options.get_integer_value("ftp-diamond") >= 0;
    while (!open.empty()) {
      std::size_t k = expanded % open.size();
      SearchState<double>* s = open.pop(k);
      if (!s) continue;
      expanding.reset(s);

      if (s->todo.size() == 1 && !s->todo.front().empty()) {
        Event* head = s->todo.front().front().first;
        Node* interval = head->expression() ? head->expression()->children[0] : nullptr;
        if (!head->action() && interval && f.is_point_interval(interval) &&
            f.is_end_anchor(interval->children[0])) {
          if (!waiting_for_end.insert(s->assignments()).second) {
            expanding.reset();
            drop_empty_lists();
            continue;
          }
        }
      }
      if (closed.count(s)) {
        expanding.reset();
        drop_empty_lists();
        continue;
      }

      ++expanded;
      depth_sum += s->g();
      if (expanded % 1000 == 0) {
        auto now = std::chrono::steady_clock::now();
        if (Log::reporting_level_ >= static_cast<int>(LogLevel::INFO)) {
          double elapsed = static_cast<double>(
              std::chrono::duration_cast<std::chrono::milliseconds>(now - last_progress).count());
          DRAVO_LOG(LogLevel::INFO)
              << "Avg depth: " << depth_sum / 1000.0 << ", Open size: " << open.entries(k)
              << ", States expanded: " << expanded << ", Speed: " << 1000.0 / (elapsed / 1000.0)
              << " states/s";
        }
        last_progress = now;
        depth_sum = 0;
      }

      if (!s->todo.empty()) {
        for (std::size_t i = 0; i < s->todo.size(); ++i) {
          if (s->todo[i].empty()) continue;
          EventInstance head = s->todo[i].front();
          if (auto* next = get_new_state(s, head, free_vars, true)) push(next);
        }
      } else if (s->active_conditions.empty()) {
        DRAVO_LOG(LogLevel::INFO) << "Final depth: " << s->g() << ", Open size: " << open.entries(k)
                                  << ", States expanded: " << expanded;
        release_all();
        goal = s;
        break;
      }

      if (!diamond) {
        for (const auto& action : sorted_actions) {
          if (auto* next = get_new_state(s, action, free_vars, true)) push(next);
        }
      } else {
        for (const auto& actions : tables->openable_sets) {
          if (auto* next = get_new_state(s, actions, free_vars, true)) push(next);
        }
      }
      if (weak_equality) {
        closed.insert(expanding.release());
      } else {
        expanding.reset();
      }
      drop_empty_lists();
    }
  } catch (...) {
    release_all();
    throw;
  }
  // The replay reads the options by name again, with values of its own.
  if (goal) return build_plan(goal);
  release_all();
  return nullptr;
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

std::shared_ptr<TimeTriggeredPlan> FtpPlanner::get_plan_from_event_list(
    const std::vector<EventInstance>& path) {
  Replaying replay(replaying);
  model::ExpressionFreeVars free_vars(environment());
  auto lost = [] { return InternalError("Plan extraction could not replay the search path"); };
  std::unique_ptr<SearchState<rational>> state(initial_state<rational>());
  if (!state) throw lost();
  auto step = [&](SearchState<rational>* next) {
    if (!next) throw lost();
    state.reset(next);
  };
  for (const auto& [event, number] : path) {
    if (event->kind() == START_ACTION) {
      step(get_new_state(state.get(), event->action(), free_vars, false));
      continue;
    }
    // The pending instance of the very event the search applied.
    const EventInstance* head = nullptr;
    for (const auto& list : state->todo) {
      if (!list.empty() && list.front().first == event) {
        head = &list.front();
        break;
      }
    }
    if (!head) throw lost();
    EventInstance instance = *head;
    step(get_new_state(state.get(), instance, free_vars, false));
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
