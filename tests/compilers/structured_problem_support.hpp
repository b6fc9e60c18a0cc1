/*
 * Gives flattener and bounder tests a gtest fixture that owns an Environment and exposes its model
 * and expression factories through short helpers. The member helpers create a fluent or an action
 * and register it on its user type in one step. ProblemParts gathers the lists that make_problem
 * hands to the model factory positionally. The remaining helpers build reference, application,
 * scoping and start-anchored nodes, and printed renders a node as a string for failure messages.
 */
#pragma once

// Shared set-up of the flattener and bounder tests: an environment with both
// factories, short ways to declare members of user types, and a builder for
// problems.

#include <gtest/gtest.h>

#include "support/dravo_test_support.hpp"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/function_value.hpp"
#include "model/metrics.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"

namespace dravo::testing {

// The lists from which ModelFactory::make_problem_instance makes a problem.
struct ProblemParts {
  std::vector<std::shared_ptr<model::ActionImpl>> actions;
  std::vector<std::shared_ptr<model::FluentImpl>> fluents;
  std::vector<std::shared_ptr<model::ConstantImpl>> constants;
  std::vector<std::shared_ptr<model::InstanceImpl>> objects;
  std::vector<std::shared_ptr<model::UserTypeImpl>> types;
  std::vector<Node*> statements;
  std::vector<std::pair<Node*, Node*>> orderings;
  std::vector<std::shared_ptr<model::PlanQualityMetric>> metrics;
};

class StructuredProblemTest : public ::testing::Test {
 protected:
  using ParameterPtr = std::shared_ptr<model::ParameterImpl>;
  using TypePtr = std::shared_ptr<model::TypeBase>;

  ParameterPtr parameter(const std::string& name, const TypePtr& type) {
    return std::make_shared<model::ParameterImpl>(name, type);
  }
  TypePtr integer_type() { return mf.make_integer_type(); }
  TypePtr boolean_type() { return mf.make_boolean_type(); }

  // A fluent declared in `owner` (path: the owner's enclosing types and its name).
  std::shared_ptr<model::FluentImpl> member_fluent(
      const std::shared_ptr<model::UserTypeImpl>& owner, const model::Path& path,
      const std::string& name, const TypePtr& type, const model::Parameters& params = {}) {
    // The fluent is returned and also added to owner. The path is stored as given and is not
    // checked against owner.
    auto fluent = mf.make_fluent(name, type, path, params);
    owner->add_fluent(fluent);
    return fluent;
  }
  std::shared_ptr<model::ActionImpl> member_action(
      const std::shared_ptr<model::UserTypeImpl>& owner, const model::Path& path,
      const std::string& name, const model::Parameters& params, const std::vector<Node*>& body) {
    auto action = mf.make_action(name, path, false, params, body, {});
    owner->add_action(action);
    return action;
  }

  std::shared_ptr<model::ProblemInstanceImpl> make_problem(const ProblemParts& parts) {
    return mf.make_problem_instance(parts.actions, parts.fluents, parts.constants, parts.objects,
                                    parts.types, parts.statements, parts.orderings, parts.metrics);
  }

  // The long is wrapped in integer() before the constant node is made.
  Node* integer_constant(long value) { return ef.make_integer_constant(integer(value)); }
  Node* ref(const std::shared_ptr<model::InstanceImpl>& object) {
    return ef.make_instance_reference(object);
  }
  Node* ref(const ParameterPtr& parameter) { return ef.make_parameter_reference(parameter); }
  Node* apply(const std::shared_ptr<model::FluentImpl>& fluent, const std::vector<Node*>& args) {
    return ef.make_fluent_reference(fluent, args);
  }
  Node* apply(const std::shared_ptr<model::ConstantImpl>& constant,
              const std::vector<Node*>& args) {
    return ef.make_constant_reference(constant, args);
  }
  // The scope comes first and the member second, so dot(ref(r), apply(at, {...})) reads as
  // r.at(...).
  Node* dot(Node* scope, Node* member) { return ef.make_scoping(scope, member); }
  // Only a start-anchored helper is provided here. Tests that need an end anchor, such as the
  // structured problem test, define their own.
  Node* at_start(Node* expression) {
    return ef.make_temporal_expression(ef.make_point_interval(ef.make_start_anchor()), expression);
  }

  std::string printed(Node* e) {
    std::ostringstream out;
    out << print_expression(e);
    return out.str();
  }

  // env is declared before mf and ef, so it is constructed first and the two references bind to
  // its live factories. Moving these references above env would bind them to an environment not
  // yet constructed.
  Environment env;
  model::ModelFactory& mf = *env.model_factory;
  model::ExpressionFactory& ef = env.expression_factory;
};

}  // namespace dravo::testing
