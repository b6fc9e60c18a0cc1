#pragma once

// What one flattening computation works with (internal to the flattener's
// sources): the rewriting maps, the walkers shared by every expression outside
// the members of user types, and the lists from which the flat problem is
// made at the end.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compilers/flattener.hpp"
#include "compilers/instantiate_walker.hpp"
#include "compilers/problem_contents.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_substituter.hpp"
#include "model/metrics.hpp"
#include "model/model_factory.hpp"

namespace dravo::model {

struct Flattener::Run : ProblemContents {
  explicit Run(const ProblemInstanceImpl& input)
      : env(input.environment()), factory(env.expression_factory), models(*env.model_factory) {}

  // "_", each path element followed by "_", then the name: the name of a flat
  // type or of a flat member.
  static std::string scoped_name(const std::vector<std::string>& path, const std::string& name) {
    std::string scoped = "_";
    for (const auto& element : path) scoped += element + "_";
    return scoped + name;
  }

  // Builds the walkers shared from the members' constants on; the node and
  // symbol maps must hold every object, fluent and constant by then.
  void start_rewriting(const InstantiateWalker::FluentMap& fluents,
                       const InstantiateWalker::ConstantMap& constants,
                       const InstantiateWalker::TypeMap& types) {
    instantiate = std::make_unique<InstantiateWalker>(env, &fluents, &constants, nullptr, &types);
    substitute = std::make_unique<ExpressionSubstituter>(env, node_map, symbol_map);
  }

  // An expression outside any member: dotted access removed, then objects and
  // top-level declarations replaced by their flat forms.
  Node* rewrite(Node* expression) const { return (*substitute)((*instantiate)(expression)); }

  // The cost of `action` in the input's action-cost metric.
  Node* cost_of(const std::shared_ptr<ActionImpl>& action) const;

  Environment& env;
  ExpressionFactory& factory;
  ModelFactory& models;

  // Reference of each re-created object to the reference of its flat object.
  ExpressionSubstituter::NodeMap node_map;
  // Argument-less reference of each top-level fluent and constant to that of
  // its flat form.
  ExpressionSubstituter::NodeMap symbol_map;
  std::unique_ptr<InstantiateWalker> instantiate;
  std::unique_ptr<ExpressionSubstituter> substitute;

  // The input's action-cost metric, and the flat action costs being built.
  std::shared_ptr<MinimizeActionCost> cost_metric;
  std::unordered_map<std::shared_ptr<ActionImpl>, Node*> costs;
};

}  // namespace dravo::model
