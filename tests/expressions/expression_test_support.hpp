#pragma once

// Shared set-up of the expression tests: an environment with its factory, and
// stand-ins for model objects.

#include <gtest/gtest.h>

#include "support/dravo_test_support.hpp"

#include <memory>
#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"

namespace dravo::model {
class FluentImpl;
class ConstantImpl;
class ParameterImpl;
class InstanceImpl;
class ActionImpl;
}  // namespace dravo::model

namespace dravo::testing {

// A live reference to a model object that is never dereferenced: the
// expression graph only keeps and compares references, so it can be tested
// without the model classes. It dies when the last copy is released.
template <typename T>
std::shared_ptr<T> stand_in() {
  return std::shared_ptr<T>(std::make_shared<int>(0), nullptr);
}

inline std::string printed(Node* e) {
  std::ostringstream out;
  out << print_expression(e);
  return out.str();
}

class ExpressionTest : public ::testing::Test {
 protected:
  Node* integer_constant(long value) { return f.make_integer_constant(integer(value)); }
  Node* symbol(const std::string& name) { return f.make_unresolved_symbol(name, {}); }

  Environment env;
  model::ExpressionFactory& f = env.expression_factory;
};

}  // namespace dravo::testing
