/*
 * Builds each consumer's transformer chain from named steps, each pairing a condition on the
 * problem compiled so far with a factory that wraps that problem in a transformer. Each chain
 * function starts a TransformerChain on the input, applies steps in a fixed order, interleaves
 * refusals that throw InternalError, and ends through finish, which refuses continuous change and
 * processes on the final problem. Grounder settings are fixed per chain; pruning and epsilon come
 * from the environment's configuration.
 */
#include "compilers/consumer_chains.hpp"

#include "compilers/contains_compiler.hpp"
#include "compilers/empty_conditions_compiler.hpp"
#include "compilers/flattener.hpp"
#include "compilers/forall_compiler.hpp"
#include "compilers/free_var_params_compiler.hpp"
#include "compilers/grounder.hpp"
#include "compilers/intermediate_effects_compiler.hpp"
#include "compilers/partial_order_compiler.hpp"
#include "compilers/problem_shape.hpp"
#include "compilers/set_compiler.hpp"
#include "compilers/temporal_uncertainty_compiler.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/plan_epsilon.hpp"
#include "expressions/node.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"

namespace dravo::model {

namespace {

using ProblemPtr = std::shared_ptr<ProblemInstanceImpl>;

// ---- Compilers --------------------------------------------------------------

using Applies = std::function<bool(const ProblemInstanceImpl&)>;

// Condition of the steps that apply whenever the chain reaches them; the problem is ignored.
bool always(const ProblemInstanceImpl&) {
  return true;
}

// A step that builds `Compiler` on the problem compiled so far when `applies` holds.
template <class Compiler>
ChainStep compiler_step(std::string name, Applies applies) {
  // The factory captures nothing, so one step can be applied to whichever problem the chain has
  // reached; Compiler must be constructible from the problem pointer alone.
  return {std::move(name), std::move(applies), [](const ProblemPtr& problem) -> TransformerPtr {
            return std::make_shared<Compiler>(problem);
          }};
}

ChainStep flattener() {
  // Runs only on problems that is_flat rejects, so an already flat input passes through.
  return compiler_step<Flattener>("Flattener",
                                  [](const ProblemInstanceImpl& p) { return !is_flat(p); });
}

ChainStep forall_compiler() {
  return compiler_step<ForallCompiler>("ForallCompiler",
                                       [](const ProblemInstanceImpl& p) { return p.has_forall(); });
}

ChainStep free_var_params_compiler() {
  return compiler_step<FreeVarParamsCompiler>("FreeVarParamsCompiler", always);
}

ChainStep temporal_uncertainty_compiler() {
  return compiler_step<TemporalUncertaintyCompiler>(
      "TemporalUncertaintyCompiler",
      [](const ProblemInstanceImpl& p) { return p.has_temporal_uncertainty(); });
}

ChainStep set_compiler() {
  return compiler_step<SetCompiler>("SetCompiler",
                                    [](const ProblemInstanceImpl& p) { return p.has_sets(); });
}

ChainStep contains_compiler() {
  return compiler_step<ContainsCompiler>(
      "ContainsCompiler", [](const ProblemInstanceImpl& p) { return p.has_contains(); });
}

ChainStep empty_conditions_compiler() {
  return compiler_step<EmptyConditionsCompiler>("EmptyConditionsCompiler", always);
}

ChainStep partial_order_compiler() {
  return compiler_step<PartialOrderCompiler>("PartialOrderCompiler", always);
}

// Epsilon is the option "plan-epsilon" of the problem's environment.
ChainStep intermediate_effects_compiler() {
  // Built by hand rather than with compiler_step because this compiler also takes an epsilon, read
  // from the configuration of the problem the step is applied to.
  return {"IntermediateEffectsCompiler",
          [](const ProblemInstanceImpl& p) { return p.has_intermediate_effects(); },
          [](const ProblemPtr& problem) -> TransformerPtr {
            return std::make_shared<IntermediateEffectsCompiler>(
                problem, plan_epsilon(problem->environment().configuration));
          }};
}

// ---- Grounding --------------------------------------------------------------

// `only_actions`: ground when an action has parameters; otherwise also when a
// fluent or constant has some. A consumer that prunes also leaves out the
// actions that the initial state rules out. `caller` is the problem the chain
// starts from: for one read from PDDL, agreeing effects prune nothing. A
// planner that no caller's heuristic looks into leaves out the atoms nothing
// reads.
ChainStep grounder(bool ground_fluents, bool prune_actions, bool only_actions,
                   const ProblemInstanceImpl& caller, bool leave_out_unread_atoms = false) {
  // Taken from the caller's problem when the step is built, not from the problem the chain has
  // reached, and captured by value in the factory.
  const TwoChanges changes = two_changes_for(caller.from_pddl);
  return {"Grounder",
          [only_actions](const ProblemInstanceImpl& p) { return !p.is_ground(only_actions); },
          [ground_fluents, prune_actions, changes,
           leave_out_unread_atoms](const ProblemPtr& problem) -> TransformerPtr {
            // prune_actions is passed twice, so the same flag drives both pruning arguments of the
            // Grounder.
            return std::make_shared<Grounder>(problem, ground_fluents, prune_actions, prune_actions,
                                              changes, leave_out_unread_atoms);
          }};
}

// The SMT, validator and PDDL chains ground only for the set compiler's sake.
ChainStep only_with_sets(ChainStep step) {
  // The old condition is moved out so the new one can capture it; the step then applies only when
  // the problem has sets and the grounder would have applied anyway, so a lifted problem without
  // sets stays lifted.
  auto applies = std::move(step.applies);
  step.applies = [applies](const ProblemInstanceImpl& p) { return p.has_sets() && applies(p); };
  return step;
}

void refuse_custom_heuristic_if_not_flat(const ProblemInstanceImpl& problem, bool custom) {
  // Called on the input before the flattener runs, because after flattening is_flat would hold.
  if (custom && !is_flat(problem)) {
    throw InternalError("Custom heuristic is not supported in non-flat problems!");
  }
}

void refuse_custom_heuristic_if_sets(const ProblemInstanceImpl& problem, bool custom) {
  // Called after grounding, on the chain's current problem, just before the set compiler may
  // apply.
  if (custom && problem.has_sets()) {
    throw InternalError("Custom heuristic is not supported in problems with sets!");
  }
}

// The forward temporal planner applies assignments only.
void refuse_increase_and_decrease(const ProblemInstanceImpl& problem) {
  // Checks one scope and throws on the first increase or decrease; used on the problem's own
  // statements, then on each action.
  auto refuse = [](const ExpressionScope& scope) {
    if (scope.has_statement_with(INCREASE) || scope.has_statement_with(DECREASE)) {
      throw InternalError("Increase and decrease effects are not supported!");
    }
  };
  refuse(problem);
  for (const auto& [name, action] : problem.actions) refuse(*action);
}

TransformerChain finish(TransformerChain chain) {
  // Checked on the last problem of the chain, so features compiled away by earlier steps are not
  // refused.
  refuse_unsupported(*chain.problem());
  return chain;
}

}  // namespace

void refuse_unsupported(const ProblemInstanceImpl& problem) {
  // Continuous change is checked first, so a problem with both gets the continuous-change message.
  if (problem.has_continuous_change()) throw InternalError("Continuous change is not supported!");
  if (problem.has_processes()) throw InternalError("Processes are not supported!");
}

TransformerChain temporal_planner_chain(const ProblemPtr& problem, bool custom_heuristic,
                                        bool states_read_by_caller) {
  TransformerChain chain(problem);
  // Must precede the flattener, which would make the flatness test pass.
  refuse_custom_heuristic_if_not_flat(*problem, custom_heuristic);
  chain.apply(flattener());
  chain.apply(forall_compiler());
  chain.apply(free_var_params_compiler());
  chain.apply(temporal_uncertainty_compiler());
  // Pruning is on unless the configuration sets "disable-prune-actions".
  bool prune = !problem->environment().configuration.get_boolean_value("disable-prune-actions");
  // Unread atoms are left out only when neither a custom heuristic nor the caller reads states.
  const bool leave_out = !custom_heuristic && !states_read_by_caller;
  // apply returns whether the grounder ran; if it ran yet actions still have parameters, grounding
  // failed. If it did not run, actions were already ground.
  if (chain.apply(grounder(false, prune, true, *problem, leave_out)) &&
      !chain.problem()->is_ground(true)) {
    throw InternalError("Not able to ground the problem!");
  }
  refuse_custom_heuristic_if_sets(*chain.problem(), custom_heuristic);
  chain.apply(set_compiler());
  chain.apply(contains_compiler());
  chain.apply(empty_conditions_compiler());
  chain.apply(partial_order_compiler());
  chain = finish(std::move(chain));
  // Runs after finish, on the fully compiled problem, so effects produced by the compiling steps
  // are checked too.
  refuse_increase_and_decrease(*chain.problem());
  return chain;
}

TransformerChain best_first_planner_chain(const ProblemPtr& problem, bool custom_heuristic) {
  TransformerChain chain(problem);
  refuse_custom_heuristic_if_not_flat(*problem, custom_heuristic);
  chain.apply(flattener());
  chain.apply(forall_compiler());
  chain.apply(free_var_params_compiler());
  chain.apply(temporal_uncertainty_compiler());
  // Always prunes, whatever the configuration; unread atoms are left out unless a custom heuristic
  // is set.
  chain.apply(grounder(false, true, true, *problem, !custom_heuristic));
  refuse_custom_heuristic_if_sets(*chain.problem(), custom_heuristic);
  chain.apply(set_compiler());
  return finish(std::move(chain));
}

TransformerChain iterated_width_planner_chain(const ProblemPtr& problem) {
  TransformerChain chain(problem);
  chain.apply(flattener());
  chain.apply(forall_compiler());
  chain.apply(temporal_uncertainty_compiler());
  // No free-parameter or set compiler here, and the grounder keeps every atom by its default.
  chain.apply(grounder(false, true, true, *problem));
  return finish(std::move(chain));
}

TransformerChain smt_planner_chain(const ProblemPtr& problem) {
  TransformerChain chain(problem);
  chain.apply(flattener());
  chain.apply(forall_compiler());
  chain.apply(temporal_uncertainty_compiler());
  // Grounds only when sets are present, so that the set compiler below works on a ground problem.
  chain.apply(only_with_sets(grounder(false, true, true, *problem)));
  chain.apply(set_compiler());
  return finish(std::move(chain));
}

TransformerChain validator_chain(const ProblemPtr& problem) {
  // The validator reuses the SMT chain unchanged.
  return smt_planner_chain(problem);
}

TransformerChain pddl_printer_chain(const ProblemPtr& problem) {
  TransformerChain chain(problem);
  chain.apply(flattener());
  // Unlike the other chains, no forall or temporal uncertainty compilation; intermediate effects
  // are compiled instead.
  chain.apply(intermediate_effects_compiler());
  chain.apply(only_with_sets(grounder(false, true, true, *problem)));
  chain.apply(set_compiler());
  return finish(std::move(chain));
}

TransformerChain ltl_encoder_chain(const ProblemPtr& problem) {
  TransformerChain chain(problem);
  chain.apply(flattener());
  chain.apply(forall_compiler());
  chain.apply(temporal_uncertainty_compiler());
  // ground_fluents true and only_actions false: grounds whenever a fluent or constant has
  // parameters, not only actions.
  chain.apply(grounder(true, true, false, *problem));
  chain.apply(set_compiler());
  return finish(std::move(chain));
}

}  // namespace dravo::model
