// The grounder's instantiation of actions: every lifted action becomes one
// ground action per combination of its finite-domain parameters' values,
// unless the combination is pruned.

#include <unordered_map>

#include "compilers/action_costs.hpp"
#include "compilers/effect.hpp"
#include "compilers/grounder.hpp"
#include "compilers/grounding_run.hpp"
#include "compilers/simulated_effect_call.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "expressions/expression_substituter.hpp"

namespace dravo::model {

namespace {

// The line names the constant without the error's class-name prefix.
void log_pruning(const std::string& action, const UndefinedConstantError& error) {
  static const std::string prefix = "UndefinedConstantError: ";
  std::string text = error.message();
  if (text.starts_with(prefix)) text.erase(0, prefix.size());
  DRAVO_LOG(LogLevel::DEBUG) << "--> Pruning action " << action
                             << " because it contains a constant that "
                             << "is not initialized: " << text;
}

// New parameters with the names and types of the given ones.
Parameters copy_parameters(const Parameters& parameters) {
  Parameters copies;
  copies.reserve(parameters.size());
  for (const auto& parameter : parameters) {
    copies.push_back(std::make_shared<ParameterImpl>(parameter->name(), parameter->type()));
  }
  return copies;
}

}  // namespace

void Grounder::record_ground_action(Run& run, const std::shared_ptr<ActionImpl>& ground,
                                    Origin origin) {
  action_groundings[origin] = ground;
  ground_actions[ground] = std::move(origin);
  run.actions.push_back(ground);
}

void Grounder::ground_action(Run& run, const std::shared_ptr<ActionImpl>& action) {
  if (ground_fluents && !action->simulated_effects().empty()) {
    throw InternalError("Grounding on fluents cannot be applied to problem with simulated effects");
  }
  for (const auto& parameter : action->parameters()) {
    if (parameter->type()->is_finite_domain()) {
      ground_action_combinations(run, action);
      return;
    }
  }
  ground_action_without_finite_parameters(run, action);
}

// Nothing to enumerate: one ground action under the lifted name, with new
// parameter objects, never pruned.
void Grounder::ground_action_without_finite_parameters(Run& run,
                                                       const std::shared_ptr<ActionImpl>& action) {
  Parameters parameters = copy_parameters(action->parameters());
  ExpressionSubstituter::NodeMap renaming;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    renaming[run.factory.make_parameter_reference(action->parameters()[i])] =
        run.factory.make_parameter_reference(parameters[i]);
  }
  ExpressionSubstituter rename(run.env, renaming, {});
  auto instantiate = [&](Node* e) {
    return run.simplifier((*run.substituter)(renaming.empty() ? e : rename(e)));
  };
  std::vector<Node*> statements;
  for (Node* statement : action->expressions) statements.push_back(instantiate(statement));
  auto ground = run.models.make_action(action->name(), {}, action->is_process(), parameters,
                                       statements, action->simulated_effects());
  record_ground_action(run, ground, Origin(action, {}));
  if (run.lifted_costs)
    run.ground_costs->add_cost(ground, instantiate(cost_of(*run.lifted_costs, action)));
}

namespace {

// One combination of a lifted action: its statements instantiated and
// filtered, or the finding that the combination is pruned.
class CombinationBody {
 public:
  CombinationBody(bool prune_actions, TwoChanges changes, ExpressionFactory& factory)
      : prune_actions(prune_actions), changes(changes), factory(factory) {}

  // Adds the instantiated statement unless it is trivially true; false when
  // the statement prunes the combination.
  bool add(Node* statement) {
    Node* truth = statement;
    if (factory.is_temporal_expression(statement)) truth = statement->children[1];
    if (factory.is_boolean_constant(truth)) {
      if (factory.get_boolean_constant(truth)) return true;
      kept.push_back(statement);
      return !prune_actions;
    }
    kept.push_back(statement);
    auto effect = get_effect(factory, statement, nullptr);
    if (!effect) return true;
    Node* target = factory.make_fluent_reference(effect->fluent, effect->args);
    const Access access = access_of(factory, *effect);
    auto [earlier, first] = assigned[effect->time].emplace(target, access);
    return first || !prune_actions || !accesses_interfere(earlier->second, access, changes);
  }

  std::vector<Node*> kept;

 private:
  bool prune_actions;
  TwoChanges changes;
  ExpressionFactory& factory;
  // Per time point, the fluent applications assigned there so far and how
  // the first assignment changed each.
  std::unordered_map<Node*, std::unordered_map<Node*, Access>> assigned;
};

}  // namespace

void Grounder::ground_action_combinations(Run& run, const std::shared_ptr<ActionImpl>& action) {
  const std::string& name = action->name();
  const Parameters& lifted = action->parameters();
  ParameterCombinations combinations(run.domains, lifted, name);
  std::vector<Node*> references;
  for (const auto& parameter : lifted) {
    references.push_back(run.factory.make_parameter_reference(parameter));
  }

  // A combination that contradicts the initial state is left out before
  // anything of it is made.
  std::unique_ptr<StaticConditions> statics;
  std::vector<bool> ruled_out;
  if (run.static_facts) {
    std::vector<bool> finite;
    for (std::size_t i = 0; i < lifted.size(); ++i) finite.push_back(combinations.is_finite(i));
    statics = std::make_unique<StaticConditions>(run.factory, *run.static_facts, *action, finite);
    ruled_out = statics->ruled_out(combinations);
  }

  action_counter = 0;
  std::vector<Node*> values;
  for (std::uint64_t k = 0; k < combinations.count(); ++k) {
    if (!ruled_out.empty() && ruled_out[k]) continue;
    combinations.decode(k, values);
    if (statics && !statics->may_hold(values)) continue;
    Parameters parameters;
    ExpressionSubstituter::NodeMap binding;
    for (std::size_t i = 0, v = 0; i < lifted.size(); ++i) {
      if (combinations.is_finite(i)) {
        binding[references[i]] = values[v++];
        continue;
      }
      parameters.push_back(std::make_shared<ParameterImpl>(lifted[i]->name(), lifted[i]->type()));
      binding[references[i]] = run.factory.make_parameter_reference(parameters.back());
    }
    ExpressionSubstituter bind(run.env, binding, {});
    auto instantiate = [&](Node* e) { return run.instantiated(e, bind(e)); };

    // A constant without value for this combination prunes it, whatever
    // `prune_actions` says; so does one in the cost, checked before the
    // action is named so that no ground action is left without a cost.
    CombinationBody body(prune_actions, changes, run.factory);
    Node* cost = nullptr;
    bool kept = true;
    try {
      for (Node* statement : action->expressions) {
        if (!(kept = body.add(instantiate(statement)))) break;
      }
      if (kept && run.lifted_costs) cost = instantiate(cost_of(*run.lifted_costs, action));
    } catch (const UndefinedConstantError& error) {
      log_pruning(name, error);
      kept = false;
    }
    run.forget_walks();
    if (!kept) continue;

    std::vector<std::shared_ptr<SimulatedEffectImpl>> effects;
    for (const auto& effect : action->simulated_effects()) {
      auto ground_effect = std::make_shared<SimulatedEffectImpl>();
      ground_effect->timing = effect->timing;
      for (Node* fluent : effect->fluents) ground_effect->fluents.push_back(bind(fluent));
      ground_effect->callback = GroundSimulatedEffect(effect, values);
      effects.push_back(std::move(ground_effect));
    }
    auto ground = run.models.make_action(next_free_name(name, action_counter), {},
                                         action->is_process(), parameters, body.kept, effects);
    record_ground_action(run, ground, Origin(action, values));
    if (cost != nullptr) run.ground_costs->add_cost(ground, cost);
  }
}

}  // namespace dravo::model
