// Time-triggered plans built by hand or returned by the planners: steps at
// absolute start times, their text and the walk over their steps.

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
#include "plans/time_triggered_plan.hpp"

using dravo::TimeTriggeredStep;
using dravo::api::guard;
using dravo::api::kFailure;
using dravo::api::StepParts;
using dravo::api::to_ttplan;
using dravo::api::to_ttplan_step;

namespace {

// Builds the shared step from the parts that read_step produced; the instance part is whatever the
// read and its callback left in the parts.
dravo_ttplan_step new_step(const StepParts& parts) {
  return dravo::api::make_ttplan_step_handle(
      std::make_shared<TimeTriggeredStep>(parts.time, parts.action, parts.parameters,
                                          parts.duration, parts.post_condition, parts.instance));
}

}  // namespace

extern "C" {

// The plan starts empty and bound to the environment; steps are added afterwards one by one with
// dravo_ttplan_add_step.
dravo_ttplan dravo_ttplan_new(dravo_env env) {
  return guard(dravo_ttplan{}, [&] {
    return dravo::api::make_ttplan_handle(
        std::make_shared<dravo::TimeTriggeredPlan>(dravo::api::to_env(env)));
  });
}

dravo_ttplan_step dravo_ttplan_step_new(const char* start_time, dravo_action action,
                                        dravo_expr* parameters, unsigned int count,
                                        const char* duration, dravo_expr post_condition) {
  return guard(dravo_ttplan_step{}, [&] {
    // The callback does nothing, so the step keeps whatever instance read_step leaves in its
    // parts.
    return new_step(dravo::api::read_step(start_time, action, parameters, count, duration,
                                          post_condition, [](StepParts&) {}));
  });
}

dravo_ttplan_step dravo_ttplan_step_new_object_action(const char* start_time, dravo_action action,
                                                      dravo_expr* parameters, unsigned int count,
                                                      const char* duration,
                                                      dravo_expr post_condition,
                                                      dravo_instance instance) {
  // Same as the plain step constructor, except the callback sets the object that the member action
  // is called on.
  return guard(dravo_ttplan_step{}, [&] {
    return new_step(dravo::api::read_step(
        start_time, action, parameters, count, duration, post_condition,
        [&](StepParts& parts) { parts.instance = dravo::api::to_instance(instance); }));
  });
}

int dravo_ttplan_add_step(dravo_ttplan plan, dravo_ttplan_step step) {
  // Returns 0 when the step was added; any throw from the conversions or add_step gives kFailure
  // instead.
  return guard(kFailure, [&] {
    auto target = to_ttplan(plan);
    target->add_step(to_ttplan_step(step));
    return 0;
  });
}

int dravo_ttplan_get_size(dravo_ttplan plan) {
  // The plan's size is cast to int before it is returned.
  return guard(kFailure, [&] { return static_cast<int>(to_ttplan(plan)->size()); });
}

char* dravo_ttplan_get_string(dravo_ttplan plan) {
  return guard(static_cast<char*>(nullptr), [&] {
    // The plan prints into a string stream and heap_text turns the finished text into the returned
    // char buffer; nullptr is the fallback on any throw.
    std::ostringstream text;
    to_ttplan(plan)->print(text);
    return dravo::api::heap_text(text.str());
  });
}

dravo_ttplan_step_iter dravo_ttplan_get_steps(dravo_ttplan plan) {
  return guard(dravo_ttplan_step_iter{}, [&] {
    // The cursor is made over the plan's shared pointer and owned by the iterator handle; steps
    // are taken from it one at a time with dravo_ttplan_step_iter_next.
    return dravo::api::make_ttplan_step_iter_handle(
        std::make_unique<dravo::api::TimeTriggeredStepCursor>(to_ttplan(plan)));
  });
}

char* dravo_ttplan_step_get_start_time(dravo_ttplan_step step) {
  // Start time and duration both go through time_text and come back as char text, with nullptr as
  // the fallback.
  return guard(static_cast<char*>(nullptr),
               [&] { return dravo::api::time_text(to_ttplan_step(step)->start_time); });
}

char* dravo_ttplan_step_get_duration(dravo_ttplan_step step) {
  return guard(static_cast<char*>(nullptr),
               [&] { return dravo::api::time_text(to_ttplan_step(step)->duration); });
}

dravo_action dravo_ttplan_step_get_action(dravo_ttplan_step step) {
  return guard(dravo_action{}, [&] { return dravo::api::step_action(to_ttplan_step(step)); });
}

int dravo_ttplan_step_get_num_parameters(dravo_ttplan_step step) {
  return guard(kFailure, [&] { return dravo::api::step_parameter_count(to_ttplan_step(step)); });
}

dravo_expr dravo_ttplan_step_get_parameter(dravo_ttplan_step step, unsigned int index) {
  // The index reaches step_parameter exactly as the caller gave it.
  return guard(dravo_expr{},
               [&] { return dravo::api::step_parameter(to_ttplan_step(step), index); });
}

dravo_instance dravo_ttplan_step_get_instance(dravo_ttplan_step step) {
  return guard(dravo_instance{}, [&] { return dravo::api::step_instance(to_ttplan_step(step)); });
}

dravo_expr dravo_ttplan_step_get_post_condition(dravo_ttplan_step step) {
  return guard(dravo_expr{}, [&] { return dravo::api::step_post_condition(to_ttplan_step(step)); });
}

dravo_ttplan_step dravo_ttplan_step_iter_next(dravo_ttplan_step_iter iter) {
  return guard(dravo_ttplan_step{}, [&] {
    // The cursor type is named explicitly so the iterator handle is read as a time-triggered
    // cursor.
    auto step = dravo::api::to_ttplan_step_iter<dravo::api::TimeTriggeredStepCursor>(iter).next();
    // An empty step from next() becomes an empty handle, the same value guard is given as
    // fallback, so the end of the walk and a failure look alike to the caller.
    return step ? dravo::api::make_ttplan_step_handle(std::move(step)) : dravo_ttplan_step{};
  });
}

}  // extern "C"
