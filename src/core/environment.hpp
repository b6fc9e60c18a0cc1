#pragma once

// The root of one planning context. Everything built in the library refers to
// exactly one environment, which therefore never moves and is never copied,
// and is destroyed last. Members are public and used directly.

#include <memory>

#include "core/configuration.hpp"
#include "core/version.hpp"
#include "core/warning_manager.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/node_kinds.hpp"
#include "model/type_checker.hpp"

namespace dravo {

namespace model {
class ModelFactory;
}

class Environment {
 public:
  // Constructs the members in declaration order, then registers the library's
  // options with their defaults.
  Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // Members in construction order. The model factory is shared because it
  // hands out references to itself; model objects still held elsewhere may
  // outlive the environment.
  std::shared_ptr<model::ModelFactory> model_factory;
  model::ExpressionFactory expression_factory;  // owns every expression node
  // Types every expression built in this environment, each node once.
  model::ExpressionTypeChecker type_checker;
  // The node kinds below every expression asked about, each node once.
  model::NodeKinds node_kinds;
  WarningManager warning_manager;
  Configuration configuration;
};

}  // namespace dravo
