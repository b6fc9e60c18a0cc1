/*
 * Lifts fluent applications that sit inside other applications, or in the value assigned to a
 * Boolean fluent, into fresh action parameters tied to them by equalities, and maps plans between
 * the input and the compiled problem. do_computation copies every declaration and passes each
 * action through compile_action. That method first collects the applications to lift into Groups
 * keyed by weight, then rewrites the body once per application, heaviest first. It also records,
 * under the input action, the lifted applications in the order their parameters were appended.
 * fresh_values reads that list to recover parameter values from the state at a step's start, and
 * map_back drops them by cutting each step to the input action's parameter count.
 */
#include "compilers/free_var_params_compiler.hpp"

#include <map>
#include <set>

#include "compilers/dur_simplifier.hpp"
#include "compilers/expression_fun_apply.hpp"
#include "compilers/plan_rebuilding.hpp"
#include "compilers/problem_contents.hpp"
#include "compilers/problem_shape.hpp"
#include "compilers/step_start_states.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "expressions/expression_substituter.hpp"
#include "expressions/print_expression.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "model/type_checker.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::model {

namespace {

struct ById {
  bool operator()(const Node* a, const Node* b) const { return a->id < b->id; }
};

// Timed applications ([I] a) by weight, the number of fluent references in
// a; within one weight in node order, so the fresh parameters are numbered
// the same on every run.
using Groups = std::map<std::size_t, std::set<Node*, ById>>;

}  // namespace

// Per-computation state: the factory and walkers that every action shares, and the contents from
// which the output problem is made once all actions are compiled.
struct FreeVarParamsCompiler::Run {
  explicit Run(Environment& env)
      : factory(env.expression_factory), free_vars(env), applications(env), types(env) {}

  // The interval of a statement (the start point for an untimed one) and
  // the statement under it.
  std::pair<Node*, Node*> split(Node* statement) const {
    if (factory.is_temporal_expression(statement)) {
      return {statement->children[0], statement->children[1]};
    }
    // Ties made for an untimed statement carry this point interval, while the statement itself
    // stays untimed.
    return {factory.make_point_interval(factory.make_start_anchor()), statement};
  }

  bool is_free_var(Node* application, Node* expression) const {
    // Membership test on the free variables of the expression; it decides both whether an
    // application is lifted from an assigned value and whether a statement is rewritten for it.
    return free_vars(expression).count(application) != 0;
  }

  void add(Groups& groups, Node* interval, Node* application) const {
    // Keyed by the size of the application's free-variable set; the application is stored wrapped
    // in its interval, so one application at two intervals gives two entries and two parameters.
    groups[free_vars(application).size()].insert(
        factory.make_temporal_expression(interval, application));
  }

  // The reference may be to a fluent or to a constant; its value type decides whether the
  // statement can lift anything.
  bool has_finite_value(Node* application) const {
    const auto type = factory.is_fluent_reference(application)
                          ? factory.get_fluent_from_reference(application)->type()
                          : factory.get_constant_from_reference(application)->type();
    return type->is_finite_domain();
  }

  ExpressionFactory& factory;
  ExpressionFreeVars free_vars;
  ExpressionFunApply applications;
  ExpressionTypeChecker types;
  ProblemContents output;
};

FreeVarParamsCompiler::~FreeVarParamsCompiler() = default;

void FreeVarParamsCompiler::do_computation() {
  if (!is_flat(*input)) throw InternalError("This phase can be only applied to flattened models!");
  if (!input->metrics.empty()) {
    throw InternalError("The free var params compiler does not support metrics");
  }

  Run run(input->environment());
  for (const auto& [name, fluent] : input->fluents) run.output.fluents.push_back(fluent);
  for (const auto& [name, constant] : input->constants) run.output.constants.push_back(constant);
  for (const auto& [name, object] : input->instances_by_name)
    run.output.instances.push_back(object);
  for (const auto& [name, type] : input->user_types) run.output.user_types.push_back(type);

  for (const auto& [name, action] : input->actions) {
    auto compiled = compile_action(run, action);
    new_to_old[compiled] = action;
    old_to_new[action] = compiled;
    run.output.actions.push_back(compiled);
  }

  run.output.label_orderings.assign(input->labels_ordering.begin(), input->labels_ordering.end());
  result = run.output.make_problem(*input->environment().model_factory, input->expressions);
}

std::shared_ptr<ActionImpl> FreeVarParamsCompiler::compile_action(
    Run& run, const std::shared_ptr<ActionImpl>& action) {
  ExpressionFactory& f = run.factory;

  // Which applications to lift, at which interval.
  Groups groups;
  for (Node* statement : action->expressions) {
    auto [interval, core] = run.split(statement);
    const auto& applications = run.applications(core);
    bool all_finite = true;
    for (Node* application : applications)
      all_finite = all_finite && run.has_finite_value(application);
    // A single application without a finite value type makes the whole statement lift nothing.
    if (!all_finite) continue;

    // Only a plain assignment to a Boolean target lifts applications out of its value; increases
    // and decreases do not.
    const bool boolean_assignment = f.is_assign(core) && run.types(core->children[0])->is_boolean();
    for (Node* application : applications) {
      if (boolean_assignment && run.is_free_var(application, core->children[1])) {
        run.add(groups, interval, application);
      }
      // Each argument that is itself a fluent reference is lifted, whatever kind of statement
      // holds it; constant arguments and parameters stay where they are.
      for (std::uint64_t i = 0; i < application->n; ++i) {
        Node* argument = application->children[i];
        if (f.is_fluent_reference(argument)) run.add(groups, interval, argument);
      }
    }
  }
  // The input action itself is returned, so the correspondence maps it to itself and lifted gets
  // no entry for it.
  if (groups.empty()) return action;

  // Heaviest first: an outer application before those nested in it, whose
  // own lifting then rewrites the equality made for the outer one.
  Parameters parameters = action->parameters();
  std::vector<Node*> statements(action->expressions.begin(), action->expressions.end());
  // Parameter numbering starts again from _p0 in every action.
  std::size_t next = 0;
  // For f(g(h(x))), g(h(x)) has weight 2 and h(x) weight 1, so g(h(x)) becomes _p0 first, giving
  // f(_p0) and the tie g(h(x)) == _p0; lifting h(x) as _p1 then rewrites that tie into g(_p1) ==
  // _p0 and adds h(x) == _p1.
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    for (Node* timed : group->second) {
      Node* lifted_interval = timed->children[0];
      Node* application = timed->children[1];
      auto parameter = std::make_shared<ParameterImpl>(
          "_p" + std::to_string(next++), f.get_fluent_from_reference(application)->type());
      parameters.push_back(parameter);
      // Pushed in the same order as the parameters, which fresh_values and its error message rely
      // on.
      lifted[action].push_back(application);
      Node* value = f.make_parameter_reference(parameter);
      ExpressionSubstituter substitute(input->environment(), {{application, value}}, {});

      std::vector<Node*> rewritten;
      rewritten.reserve(statements.size() + 1);
      for (Node* statement : statements) {
        auto [interval, core] = run.split(statement);
        // Statements at another interval, or not mentioning the application, pass unchanged;
        // intervals are compared as node pointers.
        if (interval != lifted_interval || !run.is_free_var(application, core)) {
          rewritten.push_back(statement);
          continue;
        }
        // The tie keeps the statement's own interval, so the parameter is constrained to the
        // application's value exactly where the statement applies.
        Node* tie = f.make_temporal_expression(interval, f.make_equals(application, value));
        // An effect on the lifted application keeps its target; increases and
        // decreases are treated like assignments, since their target can be
        // nothing but a fluent either.
        const bool effect = f.is_assign(core) || f.is_increase(core) || f.is_decrease(core);
        if (effect && core->children[0] == application) {
          // An effect on the application whose amount does not mention it needs no parameter: the
          // statement stays and no tie is added.
          if (!run.is_free_var(application, core->children[1])) {
            rewritten.push_back(statement);
            continue;
          }
          // Only the amount is substituted, so the effect still targets the application itself.
          Node* amount = substitute(core->children[1]);
          Node* kept_target = f.is_assign(core)     ? f.make_assign(application, amount)
                              : f.is_increase(core) ? f.make_increase(application, amount)
                                                    : f.make_decrease(application, amount);
          rewritten.push_back(f.make_temporal_expression(interval, kept_target));
        } else {
          // Every occurrence of the application in the statement is replaced by the parameter.
          rewritten.push_back(substitute(statement));
        }
        rewritten.push_back(tie);
      }
      // Later applications see the statements as rewritten so far, which is how inner liftings
      // reach the ties made for outer ones.
      statements = std::move(rewritten);
    }
  }
  // Name, process flag and simulated effects are the input's; only the parameters and the body
  // differ.
  return input->environment().model_factory->make_action(action->name(), {}, action->is_process(),
                                                         parameters, statements,
                                                         action->simulated_effects());
}

const std::shared_ptr<ActionImpl>& FreeVarParamsCompiler::input_action(
    const std::shared_ptr<ActionImpl>& action) const {
  auto found = new_to_old.find(action);
  if (found == new_to_old.end()) {
    throw InternalError("Found an action that is unknown to the transformer!");
  }
  return found->second;
}

std::shared_ptr<Plan> FreeVarParamsCompiler::map_back(const std::shared_ptr<Plan>& plan) const {
  auto map_step = [&](const StepMapping& step) {
    const auto& action = input_action(step.action);
    // Fresh parameters come after the action's own, so the leading values are kept: an input
    // action with 2 parameters whose compiled form has 4 keeps values 0 and 1. std::min covers a
    // step carrying fewer values.
    const std::size_t own = std::min(action->parameters().size(), step.parameters.size());
    std::vector<Node*> values(step.parameters.begin(), step.parameters.begin() + own);
    return StepMapping{step.instance, action, std::move(values), step.post_condition};
  };
  return rebuild_plan(plan, map_step, "the transformer");
}

ActionInstance FreeVarParamsCompiler::map_back(const std::shared_ptr<InstanceImpl>& instance,
                                               const std::shared_ptr<ActionImpl>& action,
                                               const std::vector<Node*>& parameters) const {
  return ActionInstance(instance, input_action(action), parameters);
}

std::vector<ConditionalActionInstance> FreeVarParamsCompiler::map_forward(
    const std::shared_ptr<InstanceImpl>&, const std::shared_ptr<ActionImpl>&,
    const std::vector<Node*>&) const {
  throw InternalError("Not supported!");
}

std::shared_ptr<TimeTriggeredPlan> FreeVarParamsCompiler::map_forward(
    const std::shared_ptr<TimeTriggeredPlan>& plan) const {
  // A null plan is refused before any state is replayed.
  if (!plan) throw InternalError("Unknown plan kind to be converted by the transformer");
  // Fresh values of every step, in the order rebuild_plan visits the steps.
  std::vector<std::vector<Node*>> fresh;
  // States are computed on the input problem, whose actions the plan's steps use; one entry is
  // pushed per step, so next below walks the same list.
  replay_step_starts(input, *plan, kEventTimeDigits,
                     [&](const TimeTriggeredStep& step, const FluentValues& state) {
                       fresh.push_back(fresh_values(step, state));
                     });
  std::size_t next = 0;
  auto map_step = [&](const StepMapping& step) {
    auto found = old_to_new.find(step.action);
    if (found == old_to_new.end()) {
      throw InternalError("Found an action that is unknown to the transformer!");
    }
    std::vector<Node*> values = step.parameters;
    // Each step takes the next entry; a step whose action has nothing lifted gets an empty list
    // and keeps only its own values.
    const auto& added = fresh[next++];
    values.insert(values.end(), added.begin(), added.end());
    return StepMapping{nullptr, found->second, std::move(values), nullptr};
  };
  return rebuild_plan(*plan, map_step);
}

std::vector<Node*> FreeVarParamsCompiler::fresh_values(const TimeTriggeredStep& step,
                                                       const FluentValues& state) const {
  auto found = lifted.find(step.action);
  // Steps of actions without lifted applications add no values.
  if (found == lifted.end()) return {};
  Environment& env = input->environment();
  ExpressionFactory& f = env.expression_factory;
  const auto& own = step.action->parameters();
  ExpressionSubstituter::NodeMap bound;
  // Both bounds are checked, so a step with fewer values than the action has parameters leaves the
  // rest unbound.
  for (std::size_t i = 0; i < own.size() && i < step.parameters.size(); ++i) {
    bound[f.make_parameter_reference(own[i])] = step.parameters[i];
  }
  const ExpressionSubstituter bind(env, bound, {});
  const DurSimplifier evaluate(env, state);
  std::vector<Node*> values;
  for (Node* application : found->second) {
    // The step's values replace the action's parameters first, then the simplifier evaluates the
    // result in the state at the step's start.
    Node* value = evaluate(bind(application));
    // Anything other than a constant or an object reference means the state did not fix the value;
    // values.size() is then the k of the failing _p<k>.
    if (!f.is_constant(value) && !f.is_instance_reference(value)) {
      throw InternalError("No value for _p")
          << values.size() << " (" << print_expression(application) << ") of the step of "
          << step.action->name() << " at time " << step.start_time;
    }
    values.push_back(value);
  }
  return values;
}

}  // namespace dravo::model
