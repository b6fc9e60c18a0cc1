// The reinforcement-learning simulator: thin calls into RLSimulator.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "core/errors.hpp"
#include "dravo/api/dravo.h"
#include "simulation/rl_simulator.hpp"

using dravo::api::guard;
using dravo::api::kFailure;
using dravo::api::to_simulator;
using dravo::api::to_state;
using dravo::tp::ftp::RLSimulator;

namespace {

// Counts are unsigned inside: a negative one would wrap to a huge bound.
std::size_t count_arg(int value, const char* name) {
  // For example, -1 would become the largest size_t under static_cast, and that bound would never
  // stop anything.
  if (value < 0) {
    throw dravo::InvalidParameterError("The ") << name << " must not be negative: " << value;
  }
  return static_cast<std::size_t>(value);
}

int as_int(std::size_t value) {
  // Narrows the simulator's size_t counts and indices to the C interface's int return.
  return static_cast<int>(value);
}

}  // namespace

extern "C" {

// Each feature flag counts as on only when it equals exactly 1; 2 or -1 leave the feature off.
dravo_simulator dravo_new_simulator(dravo_env env, dravo_problem problem, int max_plan_size,
                                    int fluents, int actions, int is_applicable, int was_applied,
                                    int will_be_applicable, int constants, int goals, int tn,
                                    int heuristic, int makespan, int cache_capacity) {
  return guard(dravo_simulator{}, [&] {
    // Arguments are read in this order: problem, environment, maximum plan size, cache capacity.
    // The first bad one is the one reported.
    auto target = dravo::api::to_problem(problem);
    dravo::Environment& environment = dravo::api::to_env(env);
    const std::size_t bound = count_arg(max_plan_size, "maximum plan size");
    const std::size_t capacity = count_arg(cache_capacity, "cache capacity");
    return dravo::api::make_simulator_handle(std::make_shared<RLSimulator>(
        environment, target, bound, fluents == 1, actions == 1, is_applicable == 1,
        was_applied == 1, will_be_applicable == 1, constants == 1, goals == 1, tn == 1,
        heuristic == 1, makespan == 1, capacity));
  });
}

dravo_state dravo_get_initial_state(dravo_simulator simulator) {
  return guard(dravo_state{}, [&] {
    return dravo::api::make_state_handle(to_simulator(simulator)->initial_state());
  });
}

dravo_state dravo_do_step(dravo_simulator simulator, dravo_state state, unsigned int action,
                          int compute_heuristics) {
  return guard(dravo_state{}, [&] {
    auto sim = to_simulator(simulator);
    // Heuristics are computed only when compute_heuristics is exactly 1.
    auto next = sim->step(to_state(state), action, compute_heuristics == 1);
    // A step that yields no state gives an empty state handle, without an error raised here.
    if (!next) return dravo_state{};
    return dravo::api::make_state_handle(std::move(next));
  });
}

int dravo_simulator_get_goal_index(dravo_simulator simulator, const char* name) {
  return guard(kFailure, [&] {
    auto sim = to_simulator(simulator);
    // The name is read through text_arg before the lookup. The simulator's index is returned as
    // int.
    return as_int(sim->get_goal_index(dravo::api::text_arg(name)));
  });
}

int dravo_simulator_get_constant_index(dravo_simulator simulator, const char* name) {
  return guard(kFailure, [&] {
    auto sim = to_simulator(simulator);
    return as_int(sim->get_constant_index(dravo::api::text_arg(name)));
  });
}

// Defines one C function per simulator size getter. Each returns the getter's value as int, or
// kFailure.
#define DRAVO_SIMULATOR_SIZE(function, member)                                         \
  int function(dravo_simulator simulator) {                                            \
    return guard(kFailure, [&] { return as_int(to_simulator(simulator)->member()); }); \
  }

// Nine getters are generated. dravo_get_state_size gives the length that dravo_get_state_values'
// array covers at least.
DRAVO_SIMULATOR_SIZE(dravo_get_fluent_number, fluents_number)
DRAVO_SIMULATOR_SIZE(dravo_get_action_number, actions_number)
DRAVO_SIMULATOR_SIZE(dravo_get_is_applicable_number, is_applicable_number)
DRAVO_SIMULATOR_SIZE(dravo_get_was_applied_number, was_applied_number)
DRAVO_SIMULATOR_SIZE(dravo_get_will_be_applicable_number, will_be_applicable_number)
DRAVO_SIMULATOR_SIZE(dravo_get_constant_number, constants_number)
DRAVO_SIMULATOR_SIZE(dravo_get_goal_number, goals_number)
DRAVO_SIMULATOR_SIZE(dravo_get_tn_vec_size, tn_vec_size)
DRAVO_SIMULATOR_SIZE(dravo_get_state_size, get_state_size)

#undef DRAVO_SIMULATOR_SIZE

float* dravo_get_state_values(dravo_simulator simulator, dravo_state state, size_t) {
  return guard(static_cast<float*>(nullptr), [&] {
    auto sim = to_simulator(simulator);
    const auto values = sim->get_state_as_float_vec(to_state(state));
    // Callers read up to the state size, which counts declared ground fluents:
    // a fluent without any value in the planner makes the vector shorter, so
    // the array is that long at least, the missing tail 0. One element more,
    // so that an empty vector is not mistaken for a failure.
    const std::size_t length = std::max(values.size(), sim->get_state_size());
    // calloc zero-fills the array, so the missing tail reads 0. For example, 3 values with a state
    // size of 5 give 6 floats: the 3 values followed by three zeros. The caller releases the array
    // with free.
    auto* array = static_cast<float*>(std::calloc(length + 1, sizeof(float)));
    // An allocation failure becomes std::bad_alloc, which goes through guard like any other error.
    if (array == nullptr) throw std::bad_alloc();
    // The copy is skipped for an empty vector, so data() is never used there.
    if (!values.empty()) std::memcpy(array, values.data(), sizeof(float) * values.size());
    return array;
  });
}

int dravo_simulation_done(dravo_simulator simulator, dravo_state state) {
  return guard(kFailure, [&] {
    auto sim = to_simulator(simulator);
    // Returns 1 when the simulator reports the state as done and 0 otherwise.
    return sim->done(to_state(state)) ? 1 : 0;
  });
}

// The goal is the last todo list of every state, so a state with none left
// and no running condition is a goal state: the state alone tells.
int dravo_state_goal_eval(dravo_state state) {
  // is_goal is static, so this check needs only the state and no simulator handle.
  return guard(kFailure, [&] { return RLSimulator::is_goal(*to_state(state)) ? 1 : 0; });
}

double dravo_simulation_reward(dravo_simulator simulator, dravo_state previous, dravo_state next) {
  // -1.0 is the failure value for both the reward and the heuristic. The previous state is
  // dereferenced before the next.
  return guard(-1.0, [&] {
    auto sim = to_simulator(simulator);
    auto before = to_state(previous);
    return sim->reward(before, to_state(next));
  });
}

double dravo_get_heuristic_value(dravo_simulator simulator, dravo_state state) {
  return guard(-1.0, [&] {
    auto sim = to_simulator(simulator);
    // Returns the simulator's heuristic value for the state.
    return sim->heuristic_value(to_state(state));
  });
}

int dravo_simulation_is_action_applicable(dravo_simulator simulator, dravo_state state,
                                          unsigned int index) {
  return guard(kFailure, [&] {
    auto sim = to_simulator(simulator);
    // The action index is passed to the simulator as given. This wrapper does no range check.
    return sim->is_applicable(to_state(state), index) ? 1 : 0;
  });
}

int dravo_simulation_is_action_never_applicable(dravo_simulator simulator, unsigned int index) {
  // Needs no state: the answer depends only on the simulator and the action index.
  return guard(kFailure,
               [&] { return to_simulator(simulator)->is_never_applicable(index) ? 1 : 0; });
}

int dravo_simulation_is_action_running(dravo_simulator simulator, dravo_state state,
                                       unsigned int index) {
  return guard(kFailure, [&] {
    auto sim = to_simulator(simulator);
    // Returns 1 when the action with this index is running in the state, and 0 otherwise.
    return sim->is_running(to_state(state), index) ? 1 : 0;
  });
}

int dravo_simulator_reset(dravo_simulator simulator) {
  return guard(kFailure, [&] {
    // Returns 0 once reset completes, and kFailure otherwise.
    to_simulator(simulator)->reset();
    return 0;
  });
}

char* dravo_simulator_get_memory_from_a_ftp_run(dravo_simulator simulator, size_t max_expansions,
                                                size_t max_goal_expansions) {
  return guard(static_cast<char*>(nullptr), [&] {
    auto sim = to_simulator(simulator);
    // The simulator's dump, with both expansion bounds passed as given, is returned as heap text
    // for the caller to free.
    return dravo::api::heap_text(
        sim->dump_memory_from_a_ftp_run(max_expansions, max_goal_expansions));
  });
}

}  // extern "C"
