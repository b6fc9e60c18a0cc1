#pragma once

// Shared set-up of the plan tests: an environment and a small problem whose
// actions and objects the plans name.
//
//   type Thing;  instances truck1, pkg1, loc1, loc2, x1 of Thing
//   type Robot { action m(); action move(Thing from, Thing to); };  instance r1
//   action a();  action b(Thing p, integer i, rational q, boolean f);
//   action load(Thing truck, Thing package);

#include <gtest/gtest.h>

#include "support/dravo_test_support.hpp"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "plans/plan.hpp"

namespace dravo::testing {

inline std::string text_of(const Plan& plan) {
  std::ostringstream out;
  plan.print(out);
  return out.str();
}

class PlanTest : public ::testing::Test {
 protected:
  using ActionPtr = std::shared_ptr<model::ActionImpl>;
  using InstancePtr = std::shared_ptr<model::InstanceImpl>;

  PlanTest() {
    auto thing = mf.make_user_type("Thing");
    auto robot = mf.make_user_type("Robot");
    for (const char* name : {"truck1", "pkg1", "loc1", "loc2", "x1"}) {
      objects[name] = mf.make_instance(name, thing);
    }
    objects["r1"] = mf.make_instance("r1", robot);

    actions["a"] = mf.make_action("a", {}, false, {}, {}, {});
    actions["b"] = mf.make_action(
        "b", {}, false,
        {parameter("p", thing), parameter("i", mf.make_integer_type()),
         parameter("q", mf.make_rational_type()), parameter("f", mf.make_boolean_type())},
        {}, {});
    actions["load"] = mf.make_action(
        "load", {}, false, {parameter("truck", thing), parameter("package", thing)}, {}, {});
    actions["m"] = mf.make_action("m", {"Robot"}, false, {}, {}, {});
    actions["move"] = mf.make_action("move", {"Robot"}, false,
                                     {parameter("from", thing), parameter("to", thing)}, {}, {});
    robot->add_action(actions["m"]);
    robot->add_action(actions["move"]);

    std::vector<InstancePtr> instances;
    for (const auto& [name, object] : objects) instances.push_back(object);
    problem = mf.make_problem_instance({actions["a"], actions["b"], actions["load"]}, {}, {},
                                       instances, {thing, robot}, {}, {}, {});
  }

  std::shared_ptr<model::ParameterImpl> parameter(const std::string& name,
                                                  const std::shared_ptr<model::TypeBase>& type) {
    return std::make_shared<model::ParameterImpl>(name, type);
  }

  Node* ref(const std::string& object) { return ef.make_instance_reference(objects.at(object)); }

  void set_rational_precision(bool exact) {
    env.configuration.set_value("rational-precision", exact);
  }

  Environment env;
  model::ModelFactory& mf = *env.model_factory;
  model::ExpressionFactory& ef = env.expression_factory;
  std::map<std::string, InstancePtr> objects;
  std::map<std::string, ActionPtr> actions;
  std::shared_ptr<model::ProblemInstanceImpl> problem;
};

}  // namespace dravo::testing
