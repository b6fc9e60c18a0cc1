/*
 * Test fixtures for the compiler tests. CompilerTest owns an Environment, binds references to its
 * two factories, and wraps common expression-factory calls. Its `objects` and `types` lists are
 * read by problem() only when it is called. RobotsTest fills those lists in its constructor.
 * JournalTransformer passes every problem and plan through unchanged and appends a line for each
 * compute and plan mapping to a caller-owned vector, so tests can check the order of calls across
 * a chain of transformers.
 */
#pragma once

// Shared set-up of the compiler tests: an environment with both factories,
// the robots-and-locations problem the grounder tests build on, and short
// ways to write timed expressions and capture log lines.

#include <gtest/gtest.h>

#include "support/dravo_test_support.hpp"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compilers/basic_transformer.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/metrics.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {

class CompilerTest : public ::testing::Test {
 protected:
  using ProblemPtr = std::shared_ptr<model::ProblemInstanceImpl>;
  using ActionPtr = std::shared_ptr<model::ActionImpl>;
  using ParameterPtr = std::shared_ptr<model::ParameterImpl>;

  // Each call makes a new ParameterImpl, so two parameters with the same name and type are still
  // distinct objects.
  ParameterPtr parameter(const std::string& name, const std::shared_ptr<model::TypeBase>& type) {
    return std::make_shared<model::ParameterImpl>(name, type);
  }
  Node* ref(const ParameterPtr& p) { return ef.make_parameter_reference(p); }
  Node* ref(const std::shared_ptr<model::InstanceImpl>& o) { return ef.make_instance_reference(o); }
  // Wraps a long in an integer constant node.
  Node* number(long value) { return ef.make_integer_constant(integer(value)); }
  // Puts `e` on the point interval at the start anchor; the same wrapper serves conditions and
  // effects.
  Node* at_start(Node* e) {
    return ef.make_temporal_expression(ef.make_point_interval(ef.make_start_anchor()), e);
  }
  Node* at_end(Node* e) {
    return ef.make_temporal_expression(ef.make_point_interval(ef.make_end_anchor()), e);
  }
  // Builds the inequality not(a = b).
  Node* differ(Node* a, Node* b) { return ef.make_not(ef.make_equals(a, b)); }
  // Renders an expression through print_expression, so tests can put it into expected error
  // messages.
  std::string printed(Node* e) {
    std::ostringstream out;
    out << print_expression(e);
    return out.str();
  }

  // objects and types come from the fixture members when the call is made, so a test must set them
  // first. The empty argument passes no label orderings.
  ProblemPtr problem(const std::vector<ActionPtr>& actions,
                     const std::vector<std::shared_ptr<model::FluentImpl>>& fluents,
                     const std::vector<std::shared_ptr<model::ConstantImpl>>& constants,
                     const std::vector<Node*>& statements,
                     const std::vector<std::shared_ptr<model::PlanQualityMetric>>& metrics = {}) {
    return mf.make_problem_instance(actions, fluents, constants, objects, types, statements, {},
                                    metrics);
  }

  // env is declared before mf and ef because members are built in declaration order and both
  // references point into it.
  Environment env;
  model::ModelFactory& mf = *env.model_factory;
  model::ExpressionFactory& ef = env.expression_factory;
  std::vector<std::shared_ptr<model::InstanceImpl>> objects;
  std::vector<std::shared_ptr<model::UserTypeImpl>> types;
};

// Robots r1, r2 and locations l1, l2, l3, the fluent at(robot r, loc l) and
// the action move(robot r, loc from, loc to) with the condition from != to at
// start, at(r, from) at start and the effects at(r, from) := false at start
// and at(r, to) := true at end.
class RobotsTest : public CompilerTest {
 protected:
  // The members robot, loc, r1 and so on are initialized before this body runs, so the lists
  // receive the built objects.
  RobotsTest() {
    types = {robot, loc};
    objects = {r1, r2, l1, l2, l3};
  }

  // Every call builds new parameters and a new action, so two calls give two different actions,
  // both named "move".
  ActionPtr move_action() {
    auto r = parameter("r", robot), from = parameter("from", loc), to = parameter("to", loc);
    Node* at_from = ef.make_fluent_reference(at, {ref(r), ref(from)});
    Node* at_to = ef.make_fluent_reference(at, {ref(r), ref(to)});
    return mf.make_action("move", {}, false, {r, from, to},
                          {at_start(differ(ref(from), ref(to))), at_start(at_from),
                           at_start(ef.make_assign(at_from, ef.make_boolean_constant(false))),
                           at_end(ef.make_assign(at_to, ef.make_boolean_constant(true)))},
                          {});
  }

  // These initializers run after the CompilerTest base is built, so mf is ready for use.
  std::shared_ptr<model::UserTypeImpl> robot = mf.make_user_type("robot");
  std::shared_ptr<model::UserTypeImpl> loc = mf.make_user_type("loc");
  std::shared_ptr<model::InstanceImpl> r1 = mf.make_instance("r1", robot);
  std::shared_ptr<model::InstanceImpl> r2 = mf.make_instance("r2", robot);
  std::shared_ptr<model::InstanceImpl> l1 = mf.make_instance("l1", loc);
  std::shared_ptr<model::InstanceImpl> l2 = mf.make_instance("l2", loc);
  std::shared_ptr<model::InstanceImpl> l3 = mf.make_instance("l3", loc);
  std::shared_ptr<model::FluentImpl> at = mf.make_fluent(
      "at", mf.make_boolean_type(), {}, {parameter("r", robot), parameter("l", loc)});
};

// Passes its input on and records every call in a shared journal.
class JournalTransformer : public model::BasicTransformer {
 public:
  // journal is held by reference, so the vector must outlive the transformer.
  JournalTransformer(const std::shared_ptr<model::ProblemInstanceImpl>& problem, std::string name,
                     std::vector<std::string>& journal)
      : BasicTransformer(problem), name(std::move(name)), journal(journal) {}

  // Records the call and returns the same plan.
  std::shared_ptr<Plan> map_back(const std::shared_ptr<Plan>& plan) const override {
    journal.push_back("back " + name);
    return plan;
  }
  // Mapping a single action in either direction is refused.
  model::ActionInstance map_back(const std::shared_ptr<model::InstanceImpl>&,
                                 const std::shared_ptr<model::ActionImpl>&,
                                 const std::vector<Node*>&) const override {
    throw InternalError("Not supported!");
  }
  std::vector<model::ConditionalActionInstance> map_forward(
      const std::shared_ptr<model::InstanceImpl>&, const std::shared_ptr<model::ActionImpl>&,
      const std::vector<Node*>&) const override {
    throw InternalError("Not supported!");
  }
  std::shared_ptr<TimeTriggeredPlan> map_forward(
      const std::shared_ptr<TimeTriggeredPlan>& plan) const override {
    journal.push_back("forward " + name);
    return plan;
  }

 protected:
  // The output problem is the input object itself.
  void do_computation() override {
    journal.push_back("compute " + name);
    result = input;
  }

 private:
  std::string name;
  // A reference into the caller's vector, shared by every transformer given that vector, which is
  // what lets one journal record the order of calls.
  std::vector<std::string>& journal;
};

}  // namespace dravo::testing
