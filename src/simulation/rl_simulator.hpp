#pragma once

// The forward temporal planner's search space as an environment for an outside
// learner, driven one step at a time.
//
// A state is a planner search state; an action is an index: i < A names the
// i-th action of the compiled problem in name order (opened, or advanced when
// it is running), i >= A the todo list i - A of the state. Every state reads
// as a flat float vector whose parts, chosen at construction, come in this
// order: fluents, actions (pending-event counts per todo list), is-applicable,
// was-applied, will-be-applicable, constants, goals, temporal network,
// makespan, heuristic. Numbers are normalised into their type's range,
// (v - min) / (max - min); a zero-width range yields the float quotient by
// zero. Successors are remembered per (state object, index) in an LRU cache
// that spans episodes.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/hash.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "simulation/lru_cache.hpp"
#include "simulation/training_memory.hpp"

namespace dravo {
class TimeTriggeredPlan;
}

namespace dravo::tp {
class HMax;
}

namespace dravo::tp::ftp {

class OpenLists;

using SimState = SearchState<double>;
using SimStatePtr = std::shared_ptr<SimState>;
using StepKey = std::pair<SimStatePtr, std::size_t>;

// The deleter of every state a simulator hands out. It names the simulator
// that made the state: a state holds pointers to its simulator's events, so
// one from another simulator (perhaps destroyed already) must not be read.
// It also keeps how many heuristic scores the state has room for, which is
// fixed when its episode starts while the heuristic list may grow later.
struct OwnedStateDeleter {
  std::uint64_t owner;
  std::size_t scores;
  void operator()(SimState* state) const { delete state; }
};

// Over the state's address and the index.
struct StepKeyHash {
  std::size_t operator()(const StepKey& key) const {
    return hash_combine(reinterpret_cast<std::uint64_t>(key.first.get()), key.second);
  }
};

class RLSimulator : public FtpPlanner {
 public:
  // The switches select the vector's parts; the heuristic switch comes before
  // the makespan switch although the makespan entry comes first.
  RLSimulator(Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem,
              std::size_t max_plan_size, bool fluents, bool actions, bool is_applicable,
              bool was_applied, bool will_be_applicable, bool constants, bool goals, bool tn,
              bool heuristic, bool makespan, std::size_t cache_capacity);
  ~RLSimulator() override;

  // ---- Sizes of the vector's parts; 0 for a part switched off ----
  std::size_t fluents_number() const;
  std::size_t actions_number() const { return use_actions ? action_list.size() + 1 : 0; }
  std::size_t is_applicable_number() const { return use_is_applicable ? action_list.size() : 0; }
  std::size_t was_applied_number() const { return use_was_applied ? action_list.size() : 0; }
  std::size_t will_be_applicable_number() const {
    return use_will_be_applicable ? action_list.size() : 0;
  }
  std::size_t constants_number() const { return constant_values.size(); }
  std::size_t goals_number() const { return use_goals ? fluents_number() : 0; }
  std::size_t tn_vec_size() const { return use_tn ? tn_size : 0; }
  // The sum of the parts. States with several problem-level todo lists have
  // longer vectors (see get_state_as_float_vec).
  std::size_t get_state_size() const;

  // InternalError "Found an unknown fluent: <name>" (also with goals off).
  std::size_t get_goal_index(const std::string& name) const;
  // InternalError "Found an unknown constant: <name>" (also with constants off).
  std::size_t get_constant_index(const std::string& name) const;
  // The rational constant of the instance's position among all instances.
  Node* instance(Node* reference) const;

  // A fresh first state of an episode; null when a condition at the plan's
  // start already fails.
  SimStatePtr initial_state();
  std::size_t max_plan_size() const { return plan_size_bound; }

  // The operations below that take a shared state accept only states this
  // simulator handed out (initial_state, step): InvalidParameterError for a
  // null state or one of another simulator.
  const SimState& owned(const SimStatePtr& state) const;

  // ---- Encoding (state_vector.cpp) ----
  std::vector<float> get_state_as_float_vec(const SimState* state);
  std::vector<float> get_state_as_float_vec(const SimStatePtr& state) {
    return get_state_as_float_vec(&owned(state));
  }
  std::vector<float> tn_representation(const SimState* state);
  double heuristic_value(const SimState* state) const { return state->f(0); }
  double heuristic_value(const SimStatePtr& state) const { return owned(state).f(0); }

  // ---- Episodes (stepping.cpp) ----
  // The successor for `index`, from the cache when (state, index) was seen;
  // null when the planner prunes it. std::out_of_range for a todo-list index
  // beyond the state's lists; InvalidParameterError when heuristics are to be
  // computed and the heuristic list has grown since the state's episode began.
  SimStatePtr step(const SimStatePtr& state, std::size_t index, bool compute_heuristics);
  bool done(const SimStatePtr& state) const;
  // 1.0 into a goal state; else at most 1e-5 by the "subgoals-reward" mode.
  double reward(const SimStatePtr& previous, const SimStatePtr& next);
  bool is_applicable(const SimStatePtr& state, std::size_t index);
  bool is_running(const SimStatePtr& state, std::size_t index) const;
  bool is_never_applicable(std::size_t index) const;
  // Forgets which goals were rewarded; the cache is kept.
  void reset() { rewarded_goals.clear(); }

  static bool is_goal(const SimState& state) {
    return state.todo.empty() && state.active_conditions.empty();
  }

  // ---- Heuristics (rl_heuristic.cpp) ----
  // The planner's heuristics from "ftp-heuristic", then the learned one when
  // "rlftp-model" names a file and "rlvalue" or "rldistance" is listed; the
  // model is loaded again on every call.
  void initialize_heuristic() override;

  // ---- Training memory from a plan (plan_memory.cpp) ----
  // A state whose path holds the events of `plan` (a plan of the caller's
  // problem) in time order, owned by the caller; null when a condition at the
  // plan's start fails in the initial values.
  SimState* goal_state(const std::shared_ptr<TimeTriggeredPlan>& plan);
  // Replays each state's path from the initial state, recording every state
  // met with all its successors; takes and deletes the states. A null state,
  // or an empty path, adds nothing; a path entry that no successor matches
  // ends that state's replay. Leaves "simultaneity" true.
  TrainingMemory get_memory(const std::vector<SimState*>& states);
  // The memory of the SMT planner's plan within `horizon` steps, empty when it
  // finds none. Leaves "smt-max-horizon" at `horizon` and the log level at 0.
  TrainingMemory get_memory_from_a_smt_run(long horizon);
  std::string dump_memory_from_a_smt_run(long horizon);

  // ---- Training memory from a search (search_memory.cpp) ----
  // A best-first search with the planner's heuristics and no closed list,
  // stopped after `max_expansions` pops (0: no bound) or once `max_goals`
  // expanded states had a goal successor. Such states and their expanded
  // ancestors go to `goal_memory` (each once), the other expanded states to
  // `other_memory` in expansion order.
  void get_memory_from_a_ftp_run(std::uint64_t max_expansions, std::uint64_t max_goals,
                                 TrainingMemory& goal_memory, TrainingMemory& other_memory);
  // The goal memory's text, "|", the other memory's text.
  std::string dump_memory_from_a_ftp_run(std::uint64_t max_expansions, std::uint64_t max_goals);

  // The memory's text (training_memory.hpp).
  static void dump_memory(std::ostream& out, const TrainingMemory& memory);

 private:
  float to_float(Node* value) const;
  float normalise(float value, const std::pair<float, float>& range) const {
    return (value - range.first) / (range.second - range.first);
  }
  std::pair<float, float> range_of(const std::shared_ptr<model::TypeBase>& type) const;
  // The number of values of a parameter's type and the value at a position.
  std::size_t domain_size(const std::shared_ptr<model::TypeBase>& type, bool for_fluents) const;
  void build_tn_layout();
  void build_action_conditions();
  // (relaxed_reachability.cpp)
  void build_relaxed_hmax();
  void append_will_be_applicable(const SimState* state, std::vector<float>& vec);
  void build_goal_values();
  void build_constant_values();
  // The first todo list belonging to `action`, or -1.
  long todo_of(const SimState& state, const ActionPtr& action) const;
  // Appends the entries of one path's replay to `memory`.
  void replay_path(const SimState& state, TrainingMemory& memory);
  // Records every successor of `state` in `entry` and pushes those that are
  // no goal to `open`; whether one was a goal (search_memory.cpp).
  bool expand_into(SimState* state, model::ExpressionFreeVars& free_vars, OpenLists& open,
                   MemoryEntry& entry);
  // `state` (possibly null) as a state of this simulator with room for
  // `scores` heuristic scores.
  SimStatePtr adopt(SimState* state, std::size_t scores) const {
    return SimStatePtr(state, OwnedStateDeleter{serial, scores});
  }
  // The deleter of one of this simulator's states; the errors of owned().
  const OwnedStateDeleter& origin(const SimStatePtr& state) const;

  // Tells this simulator's states from any other's, also from those of a
  // simulator that lived at the same address before.
  const std::uint64_t serial;

 public:
  std::shared_ptr<model::ProblemInstanceImpl> input_problem;
  std::vector<ActionPtr> action_list;
  std::vector<Node*> end_goals;
  std::vector<float> goal_values;
  std::vector<float> constant_values;
  std::unordered_map<std::size_t, std::pair<float, float>> value_ranges;
  std::unordered_map<Node*, Node*> instance_indices;
  std::unordered_set<Node*> rewarded_goals;
  std::size_t plan_size_bound;
  bool use_fluents, use_actions, use_is_applicable, use_was_applied, use_will_be_applicable,
      use_constants, use_goals, use_tn, use_heuristic, use_makespan;
  std::unordered_map<ActionPtr, std::size_t> tn_offsets;
  std::size_t tn_size = 0;
  std::unordered_map<ActionPtr, Node*> action_conditions;
  // Max heuristic over the temporally aware relaxation; only with the
  // will-be-applicable part.
  std::shared_ptr<HMax> relaxed_hmax;
  std::unordered_map<std::string, std::size_t> constant_indices;
  std::unordered_map<std::string, std::size_t> goal_indices;
  LRUCache<StepKey, SimStatePtr, StepKeyHash> successor_cache;
};

}  // namespace dravo::tp::ftp
