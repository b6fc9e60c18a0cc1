// The intermediate effects compiler's names and its computation of the output
// problem, except the chains (intermediate_effects_chain.cpp).

#include "compilers/intermediate_effects_compiler.hpp"

#include "compilers/intermediate_effects_run.hpp"
#include "compilers/problem_shape.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/user_type.hpp"

namespace dravo::model {

// epsilon sets the length of the connectors, each lasting 2 * epsilon.
IntermediateEffectsCompiler::IntermediateEffectsCompiler(
    const std::shared_ptr<ProblemInstanceImpl>& problem, rational epsilon)
    : BasicTransformer(problem), epsilon(std::move(epsilon)) {}

IntermediateEffectsCompiler::~IntermediateEffectsCompiler() = default;

// A name counts as taken in either set: fluents and actions share the
// problem's name space, so a segment of an action "f" must not take the
// hand-over fluent name "f_s".
const std::string& IntermediateEffectsCompiler::fresh_name(
    const std::string& base, std::unordered_set<std::string>& used,
    const std::unordered_set<std::string>& other, int& counter) {
  auto taken = [&](const std::string& name) { return used.count(name) || other.count(name); };
  if (!taken(base)) return *used.insert(base).first;
  // The counter is shared by all names of its kind and grows only on a clash: with A_c and A_c1
  // taken, A_c gives A_c2 and leaves the counter at 2, so a later clash starts from there.
  std::string candidate = base + std::to_string(counter);
  while (taken(candidate)) candidate = base + std::to_string(++counter);
  // The returned reference points at the set's element, which later insertions do not move.
  return *used.insert(std::move(candidate)).first;
}

const std::string& IntermediateEffectsCompiler::get_fluent_fresh_name(
    const std::shared_ptr<FluentImpl>& fluent, const char* suffix) {
  // fluent is read only when suffix is null, so a caller passing a suffix may pass a null fluent.
  std::string base = suffix == nullptr ? fluent->name() : std::string("f_") + suffix;
  return fresh_name(base, used_fluent_names, used_action_names, fluent_counter);
}

const std::string& IntermediateEffectsCompiler::get_action_fresh_name(
    const std::shared_ptr<ActionImpl>& action, const char* suffix) {
  std::string base = action->name();
  if (suffix != nullptr) base += std::string("_") + suffix;
  // Action names are checked against fluent names as well, and those also hold the constants,
  // objects, types and labels.
  return fresh_name(base, used_action_names, used_fluent_names, action_counter);
}

// Fluents, then actions, in name order; then every other name of the problem's
// name space, so that no new fluent or action clashes with a constant, an
// object, a type or a label either.
void IntermediateEffectsCompiler::reserve_input_names() {
  // Input fluents and actions reserve their own names before any chain is built, so hand-over
  // fluents, segments and connectors only get names left free.
  for (const auto& [name, fluent] : input->fluents) get_fluent_fresh_name(fluent, nullptr);
  for (const auto& [name, action] : input->actions) get_action_fresh_name(action, nullptr);
  for (const auto& [name, constant] : input->constants) used_fluent_names.insert(name);
  for (const auto& [name, instance] : input->instances_by_name) used_fluent_names.insert(name);
  for (const auto& [name, type] : input->user_types) used_fluent_names.insert(name);
  for (const auto& [name, statement] : input->labels) used_fluent_names.insert(name);
}

void IntermediateEffectsCompiler::do_computation() {
  // The chains assume a flat problem; structured input and any metric are refused before anything
  // is built.
  if (!is_flat(*input)) {
    throw InternalError(
        "The compile away intermediate effects phase can be only applied to flattened models!");
  }
  if (!input->metrics.empty()) {
    throw InternalError("The intermediate effects compiler does not support metrics");
  }
  DRAVO_LOG(LogLevel::DEBUG) << "Intermediate effects compiler started!";
  reserve_input_names();
  Run run(*input);

  DRAVO_LOG(LogLevel::DEBUG)
      << "--> Re-introduce the top-level types, instances, fluents and constants";
  // Input fluents, constants, objects and types are passed on as they are.
  for (const auto& [name, fluent] : input->fluents) run.out.fluents.push_back(fluent);
  for (const auto& [name, constant] : input->constants) run.out.constants.push_back(constant);
  for (const auto& [name, instance] : input->instances_by_name) {
    run.out.instances.push_back(instance);
  }
  for (const auto& [name, type] : input->user_types) run.out.user_types.push_back(type);

  DRAVO_LOG(LogLevel::DEBUG)
      << "--> Re-introduce the actions compiling away the intermediate effects";
  // Each action is compiled into run, which collects the new actions, hand-over fluents and their
  // initial values.
  for (const auto& [name, action] : input->actions) compile_action(run, action);

  DRAVO_LOG(LogLevel::DEBUG) << "--> Re-introduce all the expressions";
  // The initial values are complete only after every action is compiled; they come first, followed
  // by the input's own statements.
  run.out.statements = run.initial_values;
  run.out.statements.insert(run.out.statements.end(), input->expressions.begin(),
                            input->expressions.end());
  run.out.label_orderings.assign(input->labels_ordering.begin(), input->labels_ordering.end());

  result = run.out.make_problem(run.models);
  DRAVO_LOG(LogLevel::DEBUG) << "Intermediate effects compiling completed!";
}

// Mapping single actions back or forward, and mapping time-triggered plans forward, is refused
// with an error.
ActionInstance IntermediateEffectsCompiler::map_back(const std::shared_ptr<InstanceImpl>&,
                                                     const std::shared_ptr<ActionImpl>&,
                                                     const std::vector<Node*>&) const {
  throw InternalError("Not supported!");
}

std::vector<ConditionalActionInstance> IntermediateEffectsCompiler::map_forward(
    const std::shared_ptr<InstanceImpl>&, const std::shared_ptr<ActionImpl>&,
    const std::vector<Node*>&) const {
  throw InternalError("Not supported!");
}

std::shared_ptr<TimeTriggeredPlan> IntermediateEffectsCompiler::map_forward(
    const std::shared_ptr<TimeTriggeredPlan>&) const {
  throw InternalError("Not supported!");
}

}  // namespace dravo::model
