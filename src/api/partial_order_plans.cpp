// Partial-order temporal plans built by hand or returned by the planners:
// steps with delays, identifiers and precedences, their text and the walks
// over their steps and over the predecessors of one step.

#include <memory>
#include <sstream>
#include <utility>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "api/plan_cursors.hpp"
#include "api/plan_steps.hpp"
#include "dravo/api/dravo.h"
#include "model/action.hpp"
#include "model/instance.hpp"
#include "plans/pot_plan.hpp"

using dravo::POTPlan;
using dravo::api::guard;
using dravo::api::kFailure;
using dravo::api::PartialOrderStepCursor;
using dravo::api::StepParts;
using dravo::api::to_potplan;
using dravo::api::to_potplan_step;

namespace {

// Adds a durative step to the plan; `read_instance` dereferences the instance
// of an object action after the plan.
template <typename ReadInstance>
dravo_potplan_step add_step(dravo_potplan plan, const char* delay, dravo_action action,
                            dravo_expr* parameters, unsigned int count, const char* duration,
                            dravo_expr post_condition, ReadInstance read_instance) {
  // Stays empty until read_step's callback runs. It is filled only after the parameters are read,
  // so the plan handle is dereferenced between the parameters and the other arguments.
  std::shared_ptr<POTPlan> target;
  // read_step reads the parameters, then runs the callback, then the post-condition, duration,
  // action and delay, in that order. The first bad argument in that order is the one reported. The
  // delay lands in parts.time.
  StepParts parts = dravo::api::read_step(delay, action, parameters, count, duration,
                                          post_condition, [&](StepParts& read) {
                                            target = to_potplan(plan);
                                            // Runs after the plan is dereferenced, so a bad plan
                                            // handle is reported before a bad instance.
                                            read_instance(read);
                                          });
  // Reached only when every argument was read, so target is set here. parts.time holds the delay
  // given by the caller, for example "7/2".
  return dravo::api::make_potplan_step_handle(
      target->add_step(parts.time, parts.action, parts.parameters, parts.duration,
                       parts.post_condition, parts.instance));
}

// The cursor gets a shared reference to the plan and copies the step set when it is made. The walk
// stays valid after the caller releases the plan, and it does not see steps added later.
dravo_potplan_step_iter walk(std::shared_ptr<const POTPlan> plan, const POTPlan::StepSet& steps) {
  return dravo::api::make_potplan_step_iter_handle(
      std::make_unique<PartialOrderStepCursor>(std::move(plan), steps));
}

}  // namespace

extern "C" {

// An empty plan tied to the given environment. Steps come from dravo_potplan_add_step or
// dravo_potplan_add_step_object_action.
dravo_potplan dravo_potplan_new(dravo_env env) {
  return guard(dravo_potplan{}, [&] {
    return dravo::api::make_potplan_handle(std::make_shared<POTPlan>(dravo::api::to_env(env)));
  });
}

// Adds a step for a plain action.
dravo_potplan_step dravo_potplan_add_step(dravo_potplan plan, const char* delay,
                                          dravo_action action, dravo_expr* parameters,
                                          unsigned int count, const char* duration,
                                          dravo_expr post_condition) {
  return guard(dravo_potplan_step{}, [&] {
    // The no-op callback leaves parts.instance empty, so the step's getter later returns a holder
    // of nothing.
    return add_step(plan, delay, action, parameters, count, duration, post_condition,
                    [](StepParts&) {});
  });
}

dravo_potplan_step dravo_potplan_add_step_object_action(dravo_potplan plan, const char* delay,
                                                        dravo_action action, dravo_expr* parameters,
                                                        unsigned int count, const char* duration,
                                                        dravo_expr post_condition,
                                                        dravo_instance instance) {
  // Adds a step for an object action.
  return guard(dravo_potplan_step{}, [&] {
    // The instance is dereferenced right after the plan and before the post-condition, duration,
    // action and delay.
    return add_step(plan, delay, action, parameters, count, duration, post_condition,
                    [&](StepParts& parts) { parts.instance = dravo::api::to_instance(instance); });
  });
}

// The plan's step count, cast to int; kFailure is the failure value.
int dravo_potplan_get_size(dravo_potplan plan) {
  return guard(kFailure, [&] { return static_cast<int>(to_potplan(plan)->size()); });
}

// Prints the whole plan into a stream and returns a heap copy of that text, as time_text does for
// a single time.
char* dravo_potplan_get_string(dravo_potplan plan) {
  return guard(static_cast<char*>(nullptr), [&] {
    std::ostringstream text;
    to_potplan(plan)->print(text);
    return dravo::api::heap_text(text.str());
  });
}

dravo_potplan_step_iter dravo_potplan_get_steps(dravo_potplan plan) {
  return guard(dravo_potplan_step_iter{}, [&] {
    // The shared pointer is kept so that walk can hand it to the cursor. That keeps the plan alive
    // for the whole walk.
    auto walked = to_potplan(plan);
    return walk(walked, walked->get_steps());
  });
}

dravo_potplan_step_iter dravo_potplan_get_predecessors(dravo_potplan plan,
                                                       dravo_potplan_step step) {
  return guard(dravo_potplan_step_iter{}, [&] {
    auto walked = to_potplan(plan);
    // The plan is dereferenced before the step. The predecessors are copied into the cursor when
    // it is made.
    return walk(walked, walked->get_predecessors(to_potplan_step(step)));
  });
}

// The delay comes back as the exact rational's printed form: a delay of 7/2 gives "7/2", and a
// delay of 2 gives "2".
char* dravo_potplan_step_get_delay_time(dravo_potplan_step step) {
  return guard(static_cast<char*>(nullptr),
               [&] { return dravo::api::time_text(to_potplan_step(step)->delay); });
}

long dravo_potplan_step_get_id(dravo_potplan_step step) {
  // -1 is the failure value here, because step ids are returned as long.
  return guard(-1L, [&] { return static_cast<long>(to_potplan_step(step)->id); });
}

char* dravo_potplan_step_get_duration(dravo_potplan_step step) {
  return guard(static_cast<char*>(nullptr),
               [&] { return dravo::api::time_text(to_potplan_step(step)->duration); });
}

dravo_action dravo_potplan_step_get_action(dravo_potplan_step step) {
  return guard(dravo_action{}, [&] { return dravo::api::step_action(to_potplan_step(step)); });
}

int dravo_potplan_step_get_num_parameters(dravo_potplan_step step) {
  // Returns the parameter count as an int. Valid indices for dravo_potplan_step_get_parameter run
  // from 0 to this count minus one.
  return guard(kFailure, [&] { return dravo::api::step_parameter_count(to_potplan_step(step)); });
}

dravo_expr dravo_potplan_step_get_parameter(dravo_potplan_step step, unsigned int index) {
  // Indices are checked: with two parameters, index 1 is the last valid one and index 2 fails with
  // the range message.
  return guard(dravo_expr{},
               [&] { return dravo::api::step_parameter(to_potplan_step(step), index); });
}

dravo_instance dravo_potplan_step_get_instance(dravo_potplan_step step) {
  // A step added with dravo_potplan_add_step has no instance, so this returns a holder of nothing.
  return guard(dravo_instance{}, [&] { return dravo::api::step_instance(to_potplan_step(step)); });
}

dravo_expr dravo_potplan_step_get_post_condition(dravo_potplan_step step) {
  return guard(dravo_expr{},
               [&] { return dravo::api::step_post_condition(to_potplan_step(step)); });
}

dravo_potplan_step dravo_potplan_step_iter_next(dravo_potplan_step_iter iter) {
  return guard(dravo_potplan_step{}, [&] {
    auto step = dravo::api::to_potplan_step_iter<PartialOrderStepCursor>(iter).next();
    // At the end, the cursor gives a null step, which becomes an empty step handle. Every later
    // call also gives an empty handle, since the position stays past the end.
    return step ? dravo::api::make_potplan_step_handle(std::move(step)) : dravo_potplan_step{};
  });
}

}  // extern "C"
