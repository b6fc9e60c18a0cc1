#pragma once

// The part of the reader test fixtures that does not depend on the language:
// an environment with its factories, a reader of type Reader, and short ways to
// read text with it.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "support/dravo_test_support.hpp"

namespace dravo::testing {

template <typename Reader>
class ReaderTest : public ::testing::Test {
 protected:
  using Problem = std::shared_ptr<model::ProblemInstanceImpl>;

  Problem parse(const std::string& text) {
    std::istringstream in(text);
    return reader.parse(in);
  }
  Problem parse_unresolved(const std::string& text) {
    std::istringstream in(text);
    return reader.parse_unresolved(in);
  }
  std::string parse_error(const std::string& text) {
    return error_text([&] { parse(text); });
  }

  Environment env;
  model::ExpressionFactory& ef = env.expression_factory;
  model::ModelFactory& mf = *env.model_factory;
  Reader reader{env};
};

}  // namespace dravo::testing
