#pragma once

// Shared set-up of the validator tests: problems read from ANML text, plans
// read from plan text for them, and the validator's verdict with the log
// lines it wrote.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "model/problem_instance.hpp"
#include "parsers/anml_parser.hpp"
#include "plans/time_triggered_plan.hpp"
#include "plans/ttp_parser.hpp"
#include "support/dravo_test_support.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {

// A problem's text, a plan's text for it, the verdict and, for an invalid
// plan, the violation.
struct VerdictCase {
  const char* problem;
  const char* plan;
  bool valid;
  const char* violation;
};

class ValidationTest : public ::testing::Test {
 protected:
  using Problem = std::shared_ptr<model::ProblemInstanceImpl>;
  using PlanPtr = std::shared_ptr<TimeTriggeredPlan>;

  Problem anml(const std::string& text) {
    std::istringstream in(text);
    return AnmlParser(env).parse(in);
  }

  PlanPtr plan(const Problem& problem, const std::string& text) {
    std::istringstream in(text);
    in >> std::noskipws;
    return TTPParser(env, problem).parse(in);
  }

  ValidationResult validate(const Problem& problem, const std::string& plan_text) {
    return TTValidator(env, problem).validate(plan(problem, plan_text));
  }

  Environment env;
};

}  // namespace dravo::testing
