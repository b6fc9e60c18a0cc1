#pragma once

// Shared set-up of the SMT planner tests: an environment, ANML problems read
// from text, and short ways to print formulas and look model objects up.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/problem_instance.hpp"
#include "parsers/anml_parser.hpp"
#include "smt/smt_planner.hpp"
#include "smt/to_smt_walker.hpp"
#include "support/dravo_test_support.hpp"

namespace dravo::testing {

class SmtPlannerTest : public ::testing::Test {
 protected:
  using ProblemPtr = std::shared_ptr<model::ProblemInstanceImpl>;

  ProblemPtr parse(const std::string& text) {
    AnmlParser reader(env);
    std::istringstream in(text);
    return reader.parse(in);
  }
  // A planner on the problem of `text`; the problem stays alive with it.
  SmtPlanner& planner_for(const std::string& text) {
    problem = parse(text);
    planner = std::make_unique<SmtPlanner>(env, problem);
    return *planner;
  }
  std::string text(Node* formula) { return text_of(smt::print_formula{formula}); }
  std::shared_ptr<model::ActionImpl> action(const std::string& name) {
    return problem->actions.at(name);
  }
  std::shared_ptr<model::FluentImpl> fluent(const std::string& name) {
    return problem->fluents.at(name);
  }
  Node* object(const std::string& name) {
    return ef.make_instance_reference(problem->instances_by_name.at(name));
  }

  Environment env;
  model::ExpressionFactory& ef = env.expression_factory;
  ProblemPtr problem;
  std::unique_ptr<SmtPlanner> planner;
};

}  // namespace dravo::testing
