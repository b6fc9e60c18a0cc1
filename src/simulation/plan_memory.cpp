// Training memory from a plan: the plan replayed into a search path, and the
// path walked again from the initial state with every successor recorded.

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "model/action.hpp"
#include "plans/time_triggered_plan.hpp"
#include "simulation/rl_simulator.hpp"
#include "smt/smt_planner.hpp"

namespace dravo::tp::ftp {

namespace {

// "simultaneity" off while a path is replayed, so that each successor applies
// exactly one event; true afterwards, whatever it was before.
class OneEventPerStep {
 public:
  explicit OneEventPerStep(Configuration& configuration) : configuration(configuration) {
    configuration.set_value("simultaneity", false);
  }
  OneEventPerStep(const OneEventPerStep&) = delete;
  OneEventPerStep& operator=(const OneEventPerStep&) = delete;
  ~OneEventPerStep() { configuration.set_value("simultaneity", true); }

 private:
  Configuration& configuration;
};

// The SMT run logs errors only, to standard error; the level is 0 afterwards.
class SmtRunLogging {
 public:
  SmtRunLogging() {
    Log::stream_ = &std::cerr;
    Log::reporting_level_ = static_cast<int>(LogLevel::ERROR);
  }
  SmtRunLogging(const SmtRunLogging&) = delete;
  SmtRunLogging& operator=(const SmtRunLogging&) = delete;
  ~SmtRunLogging() { Log::reporting_level_ = static_cast<int>(LogLevel::NONE); }
};

}  // namespace

SimState* RLSimulator::goal_state(const std::shared_ptr<TimeTriggeredPlan>& plan) {
  Environment& env = environment();
  model::ExpressionFactory& f = env.expression_factory;
  std::shared_ptr<TimeTriggeredPlan> mapped = plan;
  for (const auto& transformer : transformers()) mapped = transformer->map_forward(mapped);
  if (!mapped) throw InternalError("No plan to replay");

  std::unique_ptr<SimState> first(FtpPlanner::initial_state<double>());
  if (!first) return nullptr;
  auto state = std::make_unique<SimState>(*first);
  first.reset();

  // Every step opens an instance pinned to its start time; parameters and
  // durations are left to the compiled actions and the network.
  const EventInstance plan_start{events().start_plan_event, 0};
  for (const auto& [time, steps] : mapped->get_steps()) {
    const double at = static_cast<double>(time);
    for (const auto& step : steps) {
      if (events().action_start_end.count(step->action) == 0) {
        throw InternalError("The plan step of ")
            << step->action->name() << " names no action of the simulator's problem";
      }
      const EventInstance start = add_action<double>(state.get(), step->action);
      state->tn.add_le(tn_interpreter, plan_start, start, -at);
      state->tn.add_le(tn_interpreter, start, plan_start, at);
    }
  }

  // Event instances grouped by their earliest time, each group in the order
  // of instance numbers, which follow the order of opening.
  std::map<rational, std::vector<EventInstance>> groups;
  for (const auto& [instance, time] : state->tn.get_min_makespan_solution(tn_interpreter)) {
    groups[rational(time)].push_back(instance);
  }
  for (auto& [time, group] : groups) {
    std::sort(group.begin(), group.end(), [](const EventInstance& a, const EventInstance& b) {
      return a.second != b.second ? a.second < b.second : a.first->pos() < b.first->pos();
    });
    // Starts, conditions, effects; then the openings of intervals open at
    // their left end, which hold only just after their time (the planner
    // orders them after the effects of that time too).
    auto opens_after = [&](const Event& event) {
      return event.is_start_durative() && event.is_left_open_condition(f);
    };
    for (const EventInstance& instance : group) {
      if (instance.first->kind() == START_ACTION) state->add_to_path(instance);
    }
    for (const EventInstance& instance : group) {
      Event* event = instance.first;
      if (event->kind() != CONDITION || opens_after(*event)) continue;
      auto opening = state->active_conditions.find(event->start_time_point());
      if (event->start_time_point() && opening != state->active_conditions.end()) {
        state->active_conditions.erase(opening);  // the closing event
      } else if (event->is_durative_condition(f)) {
        state->active_conditions.insert(event);
      }
      // Conditions checked when the action opens have no instance at all:
      // every one here is pending in a todo list, so the replay applies it.
      state->add_to_path(instance);
    }
    for (const EventInstance& instance : group) {
      if (instance.first->kind() != EFFECT) continue;
      apply(env, *state, instance.first->expression()->children[1], fluent_index);
      state->add_to_path(instance);
    }
    for (const EventInstance& instance : group) {
      if (instance.first->kind() != CONDITION || !opens_after(*instance.first)) continue;
      state->active_conditions.insert(instance.first);
      state->add_to_path(instance);
    }
  }
  return state.release();
}

TrainingMemory RLSimulator::get_memory(const std::vector<SimState*>& states) {
  std::vector<std::unique_ptr<SimState>> taken(states.begin(), states.end());
  TrainingMemory memory;
  for (auto& state : taken) {
    if (!state) continue;
    OneEventPerStep single(environment().configuration);
    replay_path(*state, memory);
    state.reset();
  }
  return memory;
}

void RLSimulator::replay_path(const SimState& state, TrainingMemory& memory) {
  std::vector<EventInstance> path;
  for (auto node = state.path; node; node = node->parent()) path.push_back(node->event_instance());
  if (path.empty()) return;
  std::reverse(path.begin(), path.end());

  std::unique_ptr<SimState> current(FtpPlanner::initial_state<double>());
  if (!current) return;
  model::ExpressionFreeVars free_vars(environment());
  for (const EventInstance& applied : path) {
    const Event* event = applied.first;
    std::unique_ptr<SimState> next;
    std::vector<MemorySuccessor> successors;
    auto record = [&](std::unique_ptr<SimState> kept, bool matches) {
      if (!kept) {
        successors.emplace_back(-1.0, std::vector<float>());
        return;
      }
      successors.emplace_back(is_goal(*kept) ? 1.0 : 0.0, get_state_as_float_vec(kept.get()));
      if (matches) next = std::move(kept);  // the last match wins
    };
    const bool timed = event->kind() == CONDITION || event->kind() == EFFECT;
    for (const auto& list : current->todo) {
      if (list.empty()) continue;
      const Event* head = list.front().first;
      record(
          get_new_state<double>(current.get(), list.front(), free_vars, true),
          timed && head->expression() == event->expression() && head->action() == event->action());
    }
    for (const auto& action : action_list) {
      record(get_new_state<double>(current.get(), action, free_vars, true),
             event->kind() == START_ACTION && event->action() == action);
    }
    memory.emplace_back(get_state_as_float_vec(current.get()), std::move(successors));
    // No successor stands for the path's next event: the replay cannot go on.
    if (!next) return;
    current = std::move(next);
  }
}

TrainingMemory RLSimulator::get_memory_from_a_smt_run(long horizon) {
  Environment& env = environment();
  env.configuration.set_value("smt-max-horizon", horizon);
  SmtPlanner planner(env, input_problem);
  std::shared_ptr<Plan> plan;
  {
    SmtRunLogging logging;
    plan = planner.solve();
  }
  if (!plan) return {};
  auto timed = std::dynamic_pointer_cast<TimeTriggeredPlan>(plan);
  if (!timed) throw InternalError("The SMT planner gave a plan that is not time-triggered");
  return get_memory({goal_state(timed)});
}

std::string RLSimulator::dump_memory_from_a_smt_run(long horizon) {
  std::ostringstream text;
  dump_memory(text, get_memory_from_a_smt_run(horizon));
  return text.str();
}

}  // namespace dravo::tp::ftp
