/*
 * SetUp parses depot.anml from the fixtures folder and stops the test on any error. It then looks
 * up the load action, truck1 and pkg1 by name, so every helper here needs SetUp to have run. The
 * keep overloads pair each plan, step and iterator handle with its destroy function and pass them
 * to the base fixture's keep. walk and the lookups keep every element they take from an iteration,
 * including the ones they pass over.
 */
#pragma once

// A fixture for tests of the plan functions: the depot problem read from its
// file, with its actions and objects at hand, and helpers that read the heap
// texts and the walks of plans.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "api_test_support.hpp"
#include "dravo/api/dravo.h"

namespace dravo::api::testing {

class PlanTest : public CInterfaceTest {
 protected:
  void SetUp() override {
    CInterfaceTest::SetUp();
    problem_ = keep(dravo_parse_anml(env_, fixture("depot.anml").c_str()));
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a problem
    // that failed to parse.
    ASSERT_EQ(message(), "<none>");
    load_ = action_named("load");
    truck1_ = object_named("truck1");
    pkg1_ = object_named("pkg1");
    done_ = dravo_expr_make_true(env_);
  }

  static std::string fixture(const std::string& name) {
    return std::string(DRAVO_FIXTURES_DIR) + "/api/" + name;
  }

  // A heap text, freed; "<null>" for a null text.
  static std::string take(char* text) {
    // Text is released with std::free, so only heap texts returned by the interface may be passed
    // here, and each only once.
    if (text == nullptr) return "<null>";
    std::string copy(text);
    std::free(text);
    return copy;
  }

  using CInterfaceTest::keep;
  dravo_ttplan keep(dravo_ttplan plan) { return keep(plan, dravo_ttplan_destroy); }
  dravo_ttplan_step keep(dravo_ttplan_step step) { return keep(step, dravo_ttplan_step_destroy); }
  dravo_potplan keep(dravo_potplan plan) { return keep(plan, dravo_potplan_destroy); }
  dravo_potplan_step keep(dravo_potplan_step step) {
    return keep(step, dravo_potplan_step_destroy);
  }
  dravo_ttplan_step_iter keep(dravo_ttplan_step_iter iter) {
    return keep(iter, dravo_ttplan_step_iter_destroy);
  }
  dravo_potplan_step_iter keep(dravo_potplan_step_iter iter) {
    return keep(iter, dravo_potplan_step_iter_destroy);
  }

  // load(truck1, pkg1) starting (or waiting) `time` and lasting `duration`.
  dravo_ttplan_step load_step(const char* time, const char* duration = "5/2") {
    std::vector<dravo_expr> arguments{object(truck1_), object(pkg1_)};
    // The step is kept here, so tests pass it on without destroying it themselves.
    return keep(dravo_ttplan_step_new(time, load_, arguments.data(), 2, duration, done_));
  }
  dravo_potplan_step add_load(dravo_potplan plan, const char* delay, const char* duration = "5/2") {
    std::vector<dravo_expr> arguments{object(truck1_), object(pkg1_)};
    return keep(dravo_potplan_add_step(plan, delay, load_, arguments.data(), 2, duration, done_));
  }

  // Every step of a walk (each kept), until the walk ends.
  template <typename Iter, typename Step>
  std::vector<Step> walk(Iter iter, Step (*next)(Iter)) {
    std::vector<Step> steps;
    // The walk ends at the first step with a null repr, calling next on the same iterator each
    // time.
    for (Step step = next(iter); step.repr != nullptr; step = next(iter))
      steps.push_back(keep(step));
    return steps;
  }

  dravo_action action_named(const std::string& name) {
    dravo_action_iter actions = keep(dravo_problem_get_actions(problem_));
    for (dravo_action a = dravo_action_iter_next(actions); a.repr != nullptr;
         a = dravo_action_iter_next(actions)) {
      // Kept before the name test, so the actions passed over are released along with the match.
      keep(a);
      if (name == dravo_action_get_name(a)) return a;
    }
    // A missing name records a non-fatal failure and returns an empty handle.
    ADD_FAILURE() << "no action " << name;
    return {};
  }

  dravo_instance object_named(const std::string& name) {
    dravo_instance_iter objects = keep(dravo_problem_get_instances(problem_));
    for (dravo_instance o = dravo_instance_iter_next(objects); o.repr != nullptr;
         o = dravo_instance_iter_next(objects)) {
      keep(o);
      if (name == dravo_instance_get_name(o)) return o;
    }
    ADD_FAILURE() << "no object " << name;
    return {};
  }

  // The message the interface leaves when an error-object handle reaches it.
  const std::string deref = "InternalError: Error-object passed to deref function";

  dravo_problem problem_{};
  dravo_action load_{};
  dravo_instance truck1_{};
  dravo_instance pkg1_{};
  dravo_expr done_{};
};

}  // namespace dravo::api::testing
