#pragma once

// What one grounding computation works with (internal to the grounder's
// sources): the walkers that serve the whole run, the finite domains, and the
// lists from which the output problem is made at the end.

#include <memory>
#include <utility>
#include <vector>

#include "compilers/constant_checker.hpp"
#include "compilers/finite_domains.hpp"
#include "compilers/fun_apply_substituter.hpp"
#include "compilers/grounder.hpp"
#include "compilers/problem_contents.hpp"
#include "compilers/static_facts.hpp"
#include "core/environment.hpp"
#include "expressions/expression_simplifier.hpp"
#include "model/metrics.hpp"
#include "model/model_factory.hpp"

namespace dravo::model {

struct Grounder::Run : ProblemContents {
  explicit Run(const ProblemInstanceImpl& input)
      : env(input.environment()),
        factory(env.expression_factory),
        models(*env.model_factory),
        simplifier(env),
        checker(env),
        domains(factory, input.instances_by_name) {}

  Environment& env;
  ExpressionFactory& factory;
  ModelFactory& models;
  ExpressionSimplifier simplifier;
  ConstantChecker checker;
  FiniteDomains domains;
  // Made once the ground fluents and constants are known.
  std::unique_ptr<FunApplySubstituter> substituter;
  // What the initial state decides; made only when actions are pruned.
  std::unique_ptr<StaticFacts> static_facts;

  // The ground form of `bound`, the lifted statement `lifted` with values
  // put in for its parameters: constants (and fluents, when grounded)
  // replaced by their ground forms, simplified, and refused where a constant
  // has no value. Values hold no fluent, constant or forall, so the walks
  // that could change none of the lifted statement's kinds are passed by.
  Node* instantiated(Node* lifted, Node* bound) const {
    const NodeKinds::KindSet kinds = env.node_kinds.kinds(lifted);
    Node* ground = simplifier(substituter->may_change(kinds) ? (*substituter)(bound) : bound);
    return ConstantChecker::may_change(kinds) ? checker(ground) : ground;
  }

  // Each walker computes a function of the node alone, so forgetting what
  // one combination of an action's values needed changes no result; it keeps
  // the memos from growing with the number of ground actions.
  void forget_walks() {
    simplifier.clear_memoization();
    checker.clear_memoization();
    substituter->clear_memoization();
  }
  // The input's statements, when they pass on as they are (and then not in
  // `statements`): its closed world's statements stay unmade.
  const StatementSet* kept_statements = nullptr;
  // The input's action-cost metric, and the one being built for the output.
  std::shared_ptr<MinimizeActionCost> lifted_costs;
  std::shared_ptr<MinimizeActionCost> ground_costs;
};

}  // namespace dravo::model
