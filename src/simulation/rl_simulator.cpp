// Construction of the simulator: the tables every state vector reads.

#include "simulation/rl_simulator.hpp"

#include <algorithm>
#include <atomic>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_text.hpp"
#include "expressions/model_queries.hpp"
#include "expressions/print_expression.hpp"
#include "model/builtin_types.hpp"
#include "model/constant.hpp"
#include "model/finite_domain.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"

namespace dravo::tp::ftp {

namespace {

// Each call returns a value one higher than the last, starting at 1, so every simulator gets its
// own serial; the atomic keeps serials distinct even when simulators are built on several threads.
std::uint64_t next_serial() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

}  // namespace

// The tables are built in a fixed order: instance positions before anything that turns instances
// into floats, end goals and value ranges before build_goal_values reads them, and the optional
// tables last, each only when its part of the vector is switched on.
RLSimulator::RLSimulator(Environment& env,
                         const std::shared_ptr<model::ProblemInstanceImpl>& problem,
                         std::size_t max_plan_size, bool fluents, bool actions, bool is_applicable,
                         bool was_applied, bool will_be_applicable, bool constants, bool goals,
                         bool tn, bool heuristic, bool makespan, std::size_t cache_capacity)
    : FtpPlanner(env, problem, CustomHeuristic(), /*states_read_by_caller=*/true),
      serial(next_serial()),
      input_problem(problem),
      plan_size_bound(max_plan_size),
      use_fluents(fluents),
      use_actions(actions),
      use_is_applicable(is_applicable),
      use_was_applied(was_applied),
      use_will_be_applicable(will_be_applicable),
      use_constants(constants),
      use_goals(goals),
      use_tn(tn),
      use_heuristic(heuristic),
      use_makespan(makespan),
      successor_cache(cache_capacity) {
  model::ExpressionFactory& f = env.expression_factory;
  const auto& compiled = *this->problem();
  // A position in action_list is the index that step and the per-action vector parts use for that
  // action.
  for (const auto& [name, action] : compiled.actions) action_list.push_back(action);

  // Each instance maps to its position in instances_by_name as a rational constant. With range_of
  // giving user types [0, N], position p normalises to p / N; for example, with 4 instances the
  // last one, at position 3, becomes 0.75.
  std::size_t position = 0;
  for (const auto& [name, object] : compiled.instances_by_name) {
    instance_indices[f.make_instance_reference(object)] =
        f.make_rational_constant(rational(static_cast<long>(position++)));
  }

  // Only temporal statements whose qualifier is a single point at the end anchor and whose body is
  // an equality count as end goals; build_goal_values reads them.
  for (Node* statement : compiled.expressions) {
    if (!f.is_temporal_expression(statement)) continue;
    Node* qualifier = statement->children[0];
    Node* body = statement->children[1];
    if (f.is_point_interval(qualifier) && f.is_end_anchor(qualifier->children[0]) &&
        f.is_equals(body)) {
      end_goals.push_back(body);
    }
  }

  build_tn_layout();
  build_action_conditions();

  // value_ranges is keyed by fluent slot index and must be filled before build_goal_values, whose
  // value_ranges.at would otherwise throw std::out_of_range.
  for (const auto& [reference, index] : fluent_index) {
    value_ranges[index] = range_of(f.get_fluent_from_reference(reference)->type());
  }

  if (use_will_be_applicable) build_relaxed_hmax();
  if (use_goals) build_goal_values();
  if (use_constants) build_constant_values();
}

RLSimulator::~RLSimulator() = default;

// An action's block holds the positions the planner gave its start, effect
// and condition events; end and simulated-effect events never fill a slot.
void RLSimulator::build_tn_layout() {
  const auto& tables = events();
  // Offsets accumulate in action_list order. For example, an action whose effect and condition
  // events sit at positions 2 and 0 gets a block of 3 slots, and the next action starts 3 slots
  // later.
  for (const auto& action : action_list) {
    tn_offsets[action] = tn_size;
    // Every action gets at least one slot, even one with no events or only start events.
    std::size_t block = 1;
    const auto found = tables.action_events.find(action);
    if (found != tables.action_events.end()) {
      for (const Event* event : found->second) {
        if (event->kind() == EFFECT || event->kind() == CONDITION) {
          block = std::max<std::size_t>(block, event->pos() + 1);
        }
      }
    }
    tn_size += block;
  }
}

// The bodies of the action's timed conditions: statements that assign are
// effects, and those that mention the duration constrain it.
void RLSimulator::build_action_conditions() {
  model::ExpressionFactory& f = environment().expression_factory;
  model::CheckContainsWalker mentions_duration(environment(), DURATION_ANCHOR);
  // Each action maps to one conjunction; an action with no qualifying condition gets make_and of
  // an empty list.
  for (const auto& action : action_list) {
    std::vector<Node*> conditions;
    for (Node* statement : action->expressions) {
      if (!f.is_temporal_expression(statement)) continue;
      Node* body = statement->children[1];
      // A statement is dropped when its body mentions the duration anchor or assigns; all other
      // timed bodies are kept.
      if (!mentions_duration(body) && !f.is_assign(body)) conditions.push_back(body);
    }
    action_conditions[action] = f.make_and(conditions);
  }
}

// The range of a user type spans all instances of the problem, not only those of that type. Any
// other kind of type gets [0, 0], and normalise then divides by zero.
std::pair<float, float> RLSimulator::range_of(const std::shared_ptr<model::TypeBase>& type) const {
  if (type->is_boolean()) return {0.0f, 1.0f};
  if (type->is_integer()) {
    const auto& numeric = static_cast<const model::IntegerTypeBase&>(*type);
    const float upper = static_cast<float>(numeric.upper_bound());
    return {static_cast<float>(numeric.lower_bound()), upper};
  }
  if (type->is_rational()) {
    const auto& numeric = static_cast<const model::RationalTypeBase&>(*type);
    const float upper = static_cast<float>(numeric.upper_bound());
    return {static_cast<float>(numeric.lower_bound()), upper};
  }
  if (type->is_user_defined()) {
    return {0.0f, static_cast<float>(problem()->instances_by_name.size())};
  }
  return {0.0f, 0.0f};
}

// Booleans become 1 or 0, numbers are cast to float, and instances become their position; any
// other expression throws InternalError.
float RLSimulator::to_float(Node* value) const {
  model::ExpressionFactory& f = environment().expression_factory;
  if (f.is_boolean_constant(value)) return f.get_boolean_constant(value) ? 1.0f : 0.0f;
  if (f.is_integer_constant(value)) return static_cast<float>(f.get_integer_constant(value));
  if (f.is_rational_constant(value)) return static_cast<float>(f.get_rational_constant(value));
  if (f.is_instance_reference(value)) {
    return static_cast<float>(f.get_rational_constant(instance(value)));
  }
  throw InternalError("");
}

Node* RLSimulator::instance(Node* reference) const {
  const auto found = instance_indices.find(reference);
  if (found == instance_indices.end()) {
    throw InternalError("Found an instance '")
        << print_expression(reference) << "' that has not been translated";
  }
  return found->second;
}

void RLSimulator::build_goal_values() {
  // Slots of fluents without an end goal keep -1, which is not normalised.
  goal_values.assign(fluent_index.size(), -1.0f);
  for (const auto& [reference, index] : fluent_index)
    goal_indices[expression_text(reference)] = index;
  for (Node* goal : end_goals) {
    // The goal's left side must be a ground fluent reference of the state; anything else is
    // skipped.
    const auto found = fluent_index.find(goal->children[0]);
    if (found == fluent_index.end()) continue;  // not a ground fluent of the state
    goal_values[found->second] =
        normalise(to_float(goal->children[1]), value_ranges.at(found->second));
  }
}

std::size_t RLSimulator::domain_size(const std::shared_ptr<model::TypeBase>& type,
                                     bool for_fluents) const {
  if (!type->is_finite_domain()) {
    throw InternalError(for_fluents ? "Infinite domain parameters not supported" : "");
  }
  // A finite-domain rational counts as a single value.
  if (type->is_rational()) return 1;
  if (type->is_boolean()) return 2;
  if (type->is_integer()) {
    const auto& numeric = static_cast<const model::IntegerTypeBase&>(*type);
    // The count is computed in double so that wide bounds do not overflow; for example, bounds
    // 2..5 give 4.
    const double count =
        static_cast<double>(numeric.upper_bound()) - static_cast<double>(numeric.lower_bound()) + 1;
    // A range whose upper bound lies below its lower one holds no value (a
    // negative count must not reach the unsigned conversion).
    return count >= 1 ? static_cast<std::size_t>(count) : 0;
  }
  if (type->is_user_defined()) {
    std::size_t count = 0;
    for (const auto& [name, object] : problem()->instances_by_name) {
      // Only instances whose type is exactly this type object are counted.
      if (object->type().get() == type.get()) ++count;
    }
    return count;
  }
  throw InternalError("Found an undefined finite-domain type");
}

void RLSimulator::build_constant_values() {
  model::ExpressionFactory& f = environment().expression_factory;
  const auto& objects = problem()->instances_by_name;
  for (const auto& [name, constant] : problem()->constants) {
    const auto range = range_of(constant->type());
    const auto& parameters = constant->parameters();
    std::vector<std::size_t> sizes;
    // Tuples are enumerated in mixed radix with the first parameter as the least significant
    // digit. For example, with sizes {2, 3}, tuple 4 gives digit 0 = 0, then rest 2 gives digit 1
    // = 2. A parameter with an empty domain makes tuples 0, and that constant adds nothing.
    std::size_t tuples = 1;
    for (const auto& parameter : parameters) {
      sizes.push_back(domain_size(parameter->type(), false));
      tuples *= sizes.back();
    }
    for (std::size_t t = 0; t < tuples; ++t) {
      std::vector<Node*> args;
      std::size_t rest = t;
      for (std::size_t i = 0; i < parameters.size(); ++i) {
        const std::size_t digit = rest % sizes[i];
        rest /= sizes[i];
        args.push_back(model::domain_item(environment(), objects, parameters[i]->type(), digit));
      }
      // The stored index is t, which counts tuples within this constant only and restarts at 0 for
      // each constant.
      constant_indices[expression_text(f.make_constant_reference(constant, args))] = t;
      Node* value = model::constant_value(*constant, args);
      // Every grounding must have a value; a missing one throws.
      if (value == nullptr) throw InternalError("");
      constant_values.push_back(normalise(to_float(value), range));
    }
  }
}

std::size_t RLSimulator::fluents_number() const {
  if (!use_fluents) return 0;
  std::size_t total = 0;
  for (const auto& [name, fluent] : problem()->fluents) {
    // Each fluent declaration contributes the product of its parameters' domain sizes, and a
    // nullary fluent contributes 1. For example, parameters with 3 and 2 values give 6 entries.
    std::size_t count = 1;
    for (const auto& parameter : fluent->parameters())
      count *= domain_size(parameter->type(), true);
    total += count;
  }
  return total;
}

std::size_t RLSimulator::get_state_size() const {
  // The heuristic and makespan parts add one entry each when switched on.
  return fluents_number() + actions_number() + is_applicable_number() + was_applied_number() +
         will_be_applicable_number() + constants_number() + goals_number() + tn_vec_size() +
         (use_heuristic ? 1 : 0) + (use_makespan ? 1 : 0);
}

std::size_t RLSimulator::get_goal_index(const std::string& name) const {
  const auto found = goal_indices.find(name);
  if (found == goal_indices.end()) throw InternalError("Found an unknown fluent: ") << name;
  return found->second;
}

std::size_t RLSimulator::get_constant_index(const std::string& name) const {
  const auto found = constant_indices.find(name);
  if (found == constant_indices.end()) throw InternalError("Found an unknown constant: ") << name;
  return found->second;
}

SimStatePtr RLSimulator::initial_state() {
  // The heuristics are rebuilt at every episode start, so the learned model is reloaded here too.
  initialize_heuristic();
  // The planner gives a new state one score per heuristic, at least one.
  return adopt(FtpPlanner::initial_state<double>(), std::max<std::size_t>(heuristics.size(), 1));
}

const OwnedStateDeleter& RLSimulator::origin(const SimStatePtr& state) const {
  if (!state) throw InvalidParameterError("A null state is no state of the simulator");
  // std::get_deleter returns null for any shared pointer made without OwnedStateDeleter, so
  // foreign states are rejected here as well as states with another serial.
  const auto* deleter = std::get_deleter<OwnedStateDeleter>(state);
  if (deleter == nullptr || deleter->owner != serial) {
    throw InvalidParameterError("The state was made by another simulator");
  }
  return *deleter;
}

const SimState& RLSimulator::owned(const SimStatePtr& state) const {
  // Called only for its checks; the returned deleter is not needed here.
  origin(state);
  return *state;
}

}  // namespace dravo::tp::ftp
