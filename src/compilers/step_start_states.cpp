/*
 * Produces the fluent values in force when each step of a plan starts. replay_step_starts gathers
 * the plan's and the problem's events, keeps only the effects and sorts them by time.
 * AssignmentReplay then applies them, time by time, over the initial values as the steps' start
 * times are reached.
 */
#include "compilers/step_start_states.hpp"

#include <algorithm>

#include "compilers/dur_simplifier.hpp"
#include "compilers/simulated_effect_call.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "plans/search_state.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo {

namespace {

class AssignmentReplay {
 public:
  // state is declared before evaluate, so it is built first and the DurSimplifier is constructed
  // from it.
  AssignmentReplay(Environment& env, FluentValues initial)
      : f(env.expression_factory), state(std::move(initial)), evaluate(env, state) {}

  // Writes every assignment made before `time`; those made at one time all
  // read the state before that time.
  void run_until(const std::vector<Event>& events, std::size_t& next, const rational& time) {
    // Strictly earlier: with effects at 1 and 2 and a step at 2, only the effects at 1 are
    // applied.
    while (next < events.size() && events[next].start < time) {
      const rational at = events[next].start;
      FluentValues made;
      for (; next < events.size() && events[next].start == at; ++next) add(events[next], made);
      // Every effect at one time is computed against the old state and only then written; of two
      // writes to one fluent at one time, the later one in event order wins.
      for (const auto& [fluent, value] : made) state[fluent] = value;
      // Memoized results were computed from the old state and would be stale.
      evaluate.clear_memoization();
    }
  }

  const FluentValues& values() const { return state; }

 private:
  void add(const Event& event, FluentValues& made) const {
    if (event.simulated_effect) {
      const model::SimulatedEffectImpl& effect = *event.simulated_effect;
      FluentIndex index;
      // Each fluent in the state gets the next index in iteration order, and the simulated effect
      // sees a full copy of the state.
      for (const auto& entry : state) index.emplace(entry.first, index.size());
      SearchState current(index.size(), 0);
      for (const auto& [fluent, value] : state) current.set_value(index, fluent, value);
      const auto values = model::call_simulated_effect(effect, &current, index, {});
      for (std::size_t i = 0; i < effect.fluents.size(); ++i) {
        made[folded_reference(effect.fluents[i])] = values[i];
      }
      return;
    }
    Node* value = evaluate(event.expression);
    if (!f.is_constant(value) && !f.is_instance_reference(value)) unknown(event.fluent);
    made[folded_reference(event.fluent)] = value;
  }

  Node* folded_reference(Node* fluent) const {
    std::vector<Node*> args;
    for (std::uint64_t i = 0; i < fluent->n; ++i) {
      // Target arguments are evaluated in the current state, so the key in made and in state is a
      // ground reference.
      Node* arg = evaluate(fluent->children[i]);
      if (!f.is_constant(arg) && !f.is_instance_reference(arg)) unknown(fluent);
      args.push_back(arg);
    }
    return f.make_fluent_reference(f.get_fluent_from_reference(fluent), args);
  }

  [[noreturn]] static void unknown(Node* fluent) {
    throw InternalError("Unable to replay the assignment to ") << print_expression(fluent);
  }

  model::ExpressionFactory& f;
  FluentValues state;
  DurSimplifier evaluate;
};

}  // namespace

void replay_step_starts(const std::shared_ptr<model::ProblemInstanceImpl>& problem,
                        const TimeTriggeredPlan& plan, unsigned long digits,
                        const StepStartVisitor& visit) {
  Environment& env = problem->environment();
  std::vector<Event> events;
  const rational latest = step_events(env, plan, digits, events);
  FluentValues initial;
  fill_initial_state(problem, latest, digits, initial, events);
  events.erase(std::remove_if(events.begin(), events.end(),
                              [](const Event& event) { return !event.is_effect; }),
               events.end());
  // stable_sort keeps equal-time events in the order they were gathered, which decides which write
  // wins within a time.
  std::stable_sort(events.begin(), events.end(), event_cmp);

  AssignmentReplay replay(env, std::move(initial));
  std::size_t next = 0;
  for (const auto& [key, steps] : plan.get_steps()) {
    // next only moves forward, so each effect is applied once, before the first step that starts
    // after it; steps sharing a key see the same state.
    replay.run_until(events, next, round(key, digits));
    for (const auto& step : steps) visit(*step, replay.values());
  }
}

}  // namespace dravo
