/*
 * Compiles away uncertain durations in a flat problem that has no simulated effects. Each fluent
 * assigned at the end of a temporally uncertain action gets a sigma copy with the same type and
 * parameters. The action then sets the copy at its earliest end, sets the original at its end,
 * requires the copy to hold the assigned value in between, and takes the longest duration.
 * Statements that read a shadowed fluent get versions reading the sigma copies, and effects that
 * write one get a copy writing it. Fresh names avoid every declared name.
 */
#include "compilers/temporal_uncertainty_compiler.hpp"

#include "compilers/action_costs.hpp"
#include "compilers/problem_contents.hpp"
#include "compilers/problem_shape.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_substituter.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"

namespace dravo::model {

using NodeMap = std::unordered_map<Node*, Node*>;

// Each rename adds a renamed copy of every version made so far, giving every mix of original and
// sigma fluents: a statement reading shadowed a and b yields four versions. The seen set drops
// duplicates.
std::vector<Node*> expand_condition(Environment& env, Node* statement, const NodeMap& renames) {
  std::vector<Node*> result{statement};
  std::unordered_set<Node*> seen{statement};
  for (const auto& entry : renames) {
    ExpressionSubstituter rename(env, {}, {entry});
    const std::size_t known = result.size();
    for (std::size_t i = 0; i < known; ++i) {
      Node* renamed = rename(result[i]);
      if (seen.insert(renamed).second) result.push_back(renamed);
    }
  }
  return result;
}

struct TemporalUncertaintyCompiler::Run {
  explicit Run(Environment& env)
      : env(env),
        factory(env.expression_factory),
        ends(env, END_ANCHOR),
        assignments(env, ASSIGN),
        durations(env, IN_ASSIGN),
        fluents(env) {}

  // The statement under its qualifier, or the statement itself.
  Node* core(Node* statement) const {
    return factory.is_temporal_expression(statement) ? statement->children[1] : statement;
  }

  bool is_end_effect(Node* statement) const {
    return factory.is_temporal_expression(statement) && ends(statement->children[0]) &&
           assignments(statement->children[1]);
  }

  Environment& env;
  ExpressionFactory& factory;
  CheckContainsWalker ends;
  CheckContainsWalker assignments;
  CheckContainsWalker durations;
  ExpressionFreeVars fluents;
  NodeMap all_renames;  // every shadowed fluent to its sigma fluent
  ProblemContents output;
};

TemporalUncertaintyCompiler::~TemporalUncertaintyCompiler() = default;

const std::string& TemporalUncertaintyCompiler::get_fluent_fresh_name(
    const std::shared_ptr<FluentImpl>& fluent, bool sigma) {
  const std::string base = fluent->name() + (sigma ? "_sigma" : "");
  std::string candidate = base;
  // Example: with p_sigma and p_sigma0 taken and name_counter 0, p_sigma0 is tried, the counter
  // becomes 1, and p_sigma1 is returned. The returned reference points into used_names, whose
  // elements keep their address.
  while (used_names.count(candidate) != 0) {
    candidate = base + std::to_string(name_counter);
    if (used_names.count(candidate) != 0) ++name_counter;
  }
  return *used_names.insert(candidate).first;
}

// Constants, actions, types, objects and labels share the fluents' name space.
void TemporalUncertaintyCompiler::reserve_declared_names() {
  // With sigma false each fluent's own name is inserted, unchanged unless it is already taken.
  for (const auto& [name, fluent] : input->fluents) get_fluent_fresh_name(fluent, false);
  for (const auto& [name, constant] : input->constants) used_names.insert(name);
  for (const auto& [name, action] : input->actions) used_names.insert(name);
  for (const auto& [name, type] : input->user_types) used_names.insert(name);
  for (const auto& [name, object] : input->instances_by_name) used_names.insert(name);
  for (const auto& [name, label] : input->labels) used_names.insert(name);
}

void TemporalUncertaintyCompiler::create_sigma_fluents(Run& run) {
  ExpressionFactory& f = run.factory;
  ModelFactory& models = *input->environment().model_factory;
  for (const auto& [name, action] : input->actions) {
    if (!action->is_temporally_uncertain(true)) continue;
    for (Node* statement : action->expressions) {
      if (!run.is_end_effect(statement)) continue;
      Node* target = statement->children[1]->children[0];
      if (!f.is_fluent_reference(target)) {
        throw InternalError("Found an an assignemnt with no fluent on the LHS");
      }
      auto fluent = f.get_fluent_from_reference(target);
      // There is one sigma fluent per fluent, however many uncertain actions write that fluent at
      // their end.
      if (sigma_of.count(fluent) != 0) continue;
      Parameters parameters;
      for (const auto& p : fluent->parameters()) {
        parameters.push_back(std::make_shared<ParameterImpl>(p->name(), p->type()));
      }
      auto sigma =
          models.make_fluent(get_fluent_fresh_name(fluent, true), fluent->type(), {}, parameters);
      run.output.fluents.push_back(sigma);
      sigma_fluents.insert(sigma);
      sigma_of[fluent] = sigma;
      // Renames are keyed by argument-less references, and the substituter applies them to every
      // application of the fluent.
      run.all_renames[f.make_fluent_reference(fluent, {})] = f.make_fluent_reference(sigma, {});
    }
  }
}

void TemporalUncertaintyCompiler::do_computation() {
  DRAVO_LOG(LogLevel::DEBUG) << "Temporal uncertainty compiler started!";
  Run run(input->environment());
  // Names are reserved before any sigma fluent is named, so no sigma name clashes with a declared
  // one.
  reserve_declared_names();

  DRAVO_LOG(LogLevel::DEBUG) << "--> Create the sigma fluents";
  create_sigma_fluents(run);

  DRAVO_LOG(LogLevel::DEBUG) << "--> Re-introduce the top-level instances, fluents and constants";
  for (const auto& [name, fluent] : input->fluents) run.output.fluents.push_back(fluent);
  for (const auto& [name, constant] : input->constants) run.output.constants.push_back(constant);
  for (const auto& [name, object] : input->instances_by_name) {
    run.output.instances.push_back(object);
  }

  if (!is_flat(*input)) {
    throw InternalError(
        "The compile away uncertainty phase can be only applied to flattened models!");
  }
  DRAVO_LOG(LogLevel::DEBUG) << "--> Re-introduce the user types";
  for (const auto& [name, type] : input->user_types) run.output.user_types.push_back(type);

  // Action costs are taken out and rebuilt for the compiled actions, which are new objects; the
  // other metrics pass through unchanged.
  SplitMetrics metrics = split_action_cost(input->metrics);
  run.output.metrics = metrics.others;
  auto costs = metrics.action_cost ? std::make_shared<MinimizeActionCost>() : nullptr;

  DRAVO_LOG(LogLevel::DEBUG)
      << "--> Re-introduce the actions compiling away the temporal uncertainty";
  for (const auto& [name, action] : input->actions) {
    auto compiled = compile_action(run, action);
    run.output.actions.push_back(compiled);
    old_to_new[action] = compiled;
    new_to_old[compiled] = {action, action->is_temporally_uncertain(true)};
    if (costs) costs->add_cost(compiled, cost_of(*metrics.action_cost, action));
  }
  if (costs) run.output.metrics.push_back(costs);

  DRAVO_LOG(LogLevel::DEBUG) << "--> Re-introduce all the expressions";
  for (Node* statement : input->expressions) {
    // Example: an initial p := 3 with p shadowed also yields p_sigma := 3, and a goal reading p
    // gets versions over p_sigma.
    for (Node* version : with_shadows(run, statement)) run.output.statements.push_back(version);
  }
  run.output.label_orderings.assign(input->labels_ordering.begin(), input->labels_ordering.end());
  result = run.output.make_problem(*input->environment().model_factory);
  DRAVO_LOG(LogLevel::DEBUG) << "Temporal uncertainty compiling completed!";
}

std::vector<Node*> TemporalUncertaintyCompiler::with_shadows(Run& run, Node* statement) const {
  ExpressionFactory& f = run.factory;
  Node* core = run.core(statement);
  NodeMap renames;
  for (Node* reference : run.fluents(statement)) {
    auto found = sigma_of.find(f.get_fluent_from_reference(reference));
    if (found == sigma_of.end()) continue;
    renames[f.make_fluent_reference(found->first, {})] = f.make_fluent_reference(found->second, {});
  }
  if (renames.empty()) return {statement};

  const bool effect = f.is_assign(core) || f.is_increase(core) || f.is_decrease(core);
  if (!effect) return expand_condition(run.env, statement, renames);

  // An effect is shadowed as a whole, and only when it writes a shadowed fluent.
  Node* target = core->children[0];
  // An effect that reads a shadowed fluent but does not write one is kept as it is.
  if (!f.is_fluent_reference(target) || sigma_of.count(f.get_fluent_from_reference(target)) == 0) {
    return {statement};
  }
  ExpressionSubstituter rename(run.env, {}, renames);
  return {statement, rename(statement)};
}

std::shared_ptr<ActionImpl> TemporalUncertaintyCompiler::compile_action(
    Run& run, const std::shared_ptr<ActionImpl>& action) {
  ExpressionFactory& f = run.factory;
  if (!action->simulated_effects().empty()) {
    throw InternalError(
        "Temporal uncertainty compiler cannot be applied to problem with simulated effects");
  }

  Parameters parameters;
  NodeMap parameter_map;
  for (const auto& p : action->parameters()) {
    auto renewed = std::make_shared<ParameterImpl>(p->name(), p->type());
    parameters.push_back(renewed);
    // Every kept statement goes through this map, so it refers to the compiled action's fresh
    // parameters.
    parameter_map[f.make_parameter_reference(p)] = f.make_parameter_reference(renewed);
  }
  ExpressionSubstituter new_parameters(run.env, parameter_map, {});

  // The interval of a duration statement with the new parameters, or null
  // when the duration assignment is not the statement nor directly under
  // its qualifier.
  auto duration_interval = [&](Node* statement) -> Node* {
    Node* core = new_parameters(run.core(statement));
    return f.is_in_assign(core) ? core->children[1] : nullptr;
  };

  const bool uncertain = action->is_temporally_uncertain(true);
  Node* end = f.make_end_anchor();
  Node* earliest_end = end;
  Node* longest = nullptr;
  if (uncertain) {
    Node* interval = nullptr;
    for (Node* statement : action->expressions) {
      // The last statement holding a duration assignment gives the interval.
      if (run.durations(statement)) interval = duration_interval(statement);
    }
    if (!interval)
      throw InternalError("Found an unsupported duration constraint in action ") << action->name();
    // Example: a duration in [5, 8] gives an earliest end of start + 5 and a fixed duration of 8.
    earliest_end = f.make_plus(f.make_start_anchor(), interval->children[0]);
    longest = interval->children[1];
  }
  ExpressionSubstituter shadows(run.env, {}, run.all_renames);
  ExpressionSubstituter move_end(run.env, {{end, earliest_end}}, {});

  std::vector<Node*> body;
  for (Node* statement : action->expressions) {
    if (run.durations(statement)) {
      Node* duration = f.make_duration_anchor();
      if (uncertain) {
        body.push_back(f.make_assign(duration, longest));
        continue;
      }
      Node* interval = duration_interval(statement);
      if (!interval) {
        throw InternalError("Found an unsupported duration constraint in action ")
            << action->name();
      }
      // A fixed interval [d, d] becomes duration := d.
      if (interval->children[0] == interval->children[1]) {
        body.push_back(f.make_assign(duration, interval->children[0]));
      }
    } else if (uncertain && run.is_end_effect(statement)) {
      Node* assignment = statement->children[1];
      // Example: at end p := v with a duration in [5, 8] becomes p_sigma := v at start + 5, p := v
      // at end, and p_sigma = v over (start + 5, end]. The end is moved before shadowing, and the
      // new parameters are applied last.
      body.push_back(new_parameters(shadows(move_end(statement))));
      body.push_back(new_parameters(statement));
      body.push_back(
          f.make_temporal_expression(f.make_left_open_interval(new_parameters(earliest_end), end),
                                     new_parameters(f.make_equals(shadows(assignment->children[0]),
                                                                  assignment->children[1]))));
    } else {
      // Other statements get the new parameters and then the versions from with_shadows:
      // conditions in every mix of fluents, and effects that write a shadowed fluent twice.
      for (Node* version : with_shadows(run, new_parameters(statement))) body.push_back(version);
    }
  }
  return input->environment().model_factory->make_action(action->name(), {}, action->is_process(),
                                                         parameters, body, {});
}

}  // namespace dravo::model
