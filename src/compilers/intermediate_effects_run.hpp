#pragma once

// The factories and output lists of one computation of the intermediate
// effects compiler.

#include <vector>

#include "compilers/intermediate_effects_compiler.hpp"
#include "compilers/problem_contents.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"

namespace dravo::model {

struct IntermediateEffectsCompiler::Run {
  explicit Run(ProblemInstanceImpl& input)
      : env(input.environment()), factory(env.expression_factory), models(*env.model_factory) {}

  Environment& env;
  ExpressionFactory& factory;
  ModelFactory& models;
  ProblemContents out;
  // [start] f := false for the hand-over fluents of actions without parameters.
  std::vector<Node*> initial_values;
};

}  // namespace dravo::model
