/*
 * Base fixture for the model tests. It owns one Environment, exposes its model and expression
 * factories, and adds short helpers for parameters, boolean fluents, integer constants and printed
 * text.
 */
#pragma once

// Shared set-up of the problem model tests: an environment with both
// factories, and short ways to make typed parameters, objects and text.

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
#include "model/model_factory.hpp"
#include "model/parameter.hpp"

namespace dravo::testing {

class ModelTest : public ::testing::Test {
 protected:
  using ParameterPtr = std::shared_ptr<model::ParameterImpl>;

  // Made directly rather than through a factory, so two calls with equal arguments give distinct
  // parameter objects.
  ParameterPtr parameter(const std::string& name, const std::shared_ptr<model::TypeBase>& type) {
    return std::make_shared<model::ParameterImpl>(name, type);
  }

  std::shared_ptr<model::FluentImpl> boolean_fluent(const std::string& name,
                                                    const model::Parameters& params = {}) {
    return mf.make_fluent(name, mf.make_boolean_type(), {}, params);
  }

  Node* integer_constant(long value) { return ef.make_integer_constant(integer(value)); }

  std::string printed(Node* e) { return text_of(print_expression(e)); }

  // Declared before mf and ef, which bind to its members and so must be initialised after it.
  Environment env;
  model::ModelFactory& mf = *env.model_factory;
  model::ExpressionFactory& ef = env.expression_factory;
};

}  // namespace dravo::testing
