#pragma once

// The base of every planner: a planner is built on one problem, compiles it
// in its constructor by a chain of transformers into the form it searches,
// and returns at most one plan per solve(), mapped back to the caller's
// problem (null when none was found).
//
// Subclasses compile with compile(chain) (see compilers/consumer_chains.hpp)
// and end solve() with map_back(plan), which maps a found plan through the
// transformers from the last applied to the first and leaves null alone.

#include <memory>
#include <string>
#include <vector>

#include "compilers/transformer_chain.hpp"
#include "core/env_object.hpp"

namespace dravo {

class Plan;

class Planner : public EnvObject {
 public:
  Planner(Environment& env, std::shared_ptr<model::ProblemInstanceImpl> problem)
      : EnvObject(env), chain(std::move(problem)) {}
  ~Planner() override;

  virtual std::string name() const = 0;
  virtual std::shared_ptr<Plan> solve() = 0;

  // The problem as compiled so far: the caller's problem before compile().
  const std::shared_ptr<model::ProblemInstanceImpl>& problem() const { return chain.problem(); }
  const std::vector<model::TransformerPtr>& transformers() const { return chain.transformers(); }
  // The problem the caller gave, before compile().
  const model::ProblemInstanceImpl& caller_problem() const;

 protected:
  // Takes the chain built on the caller's problem as this planner's own.
  void compile(model::TransformerChain compiled) { chain = std::move(compiled); }
  // The plan over the caller's problem; null stays null.
  std::shared_ptr<Plan> map_back(std::shared_ptr<Plan> plan) const;

 private:
  model::TransformerChain chain;
};

}  // namespace dravo
