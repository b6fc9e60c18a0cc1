#pragma once

// What the two plan-step kinds share at the C interface: the arguments of a
// new step, read in one fixed order so that the first bad argument in that
// order is the one reported, and the getters of a step's parts. Times cross
// the interface as text: "7/2" or "-3" going in, the exact rational's printed
// form ("7/2", "2") coming out.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/arrays.hpp"
#include "api/border.hpp"
#include "api/handles.hpp"
#include "core/numbers.hpp"
#include "dravo/api/dravo.h"

namespace dravo::api {

// The parts of a durative step, as the C caller gave them.
struct StepParts {
  rational time;  // start time or delay
  std::shared_ptr<model::ActionImpl> action;
  std::vector<Node*> parameters;
  rational duration;
  Node* post_condition = nullptr;
  std::shared_ptr<model::InstanceImpl> instance;
};

// A time of a step: an integer or a fraction of integers.
rational time_arg(const char* text);

// Text of a time for the caller to free.
char* time_text(const rational& time);

// Reads a step's arguments. `between` runs after the parameters are read and
// before the rest: it dereferences the plan and the instance, which the
// callers that have them report in that place.
template <typename Between>
StepParts read_step(const char* time, dravo_action action, dravo_expr* parameters,
                    unsigned int count, const char* duration, dravo_expr post_condition,
                    Between between) {
  StepParts parts;
  parts.parameters = handle_list(parameters, count, to_expr);
  between(parts);
  parts.post_condition = to_expr(post_condition);
  parts.duration = time_arg(duration);
  parts.action = to_action(action);
  parts.time = time_arg(time);
  return parts;
}

// The getters shared by TimeTriggeredStep and POTStep, over a step handle.

template <typename Step>
dravo_action step_action(const std::shared_ptr<Step>& step) {
  return make_action_handle(step->action);
}

template <typename Step>
int step_parameter_count(const std::shared_ptr<Step>& step) {
  return static_cast<int>(step->parameters.size());
}

// Checked: an index beyond the parameters fails with the range message.
template <typename Step>
dravo_expr step_parameter(const std::shared_ptr<Step>& step, unsigned int index) {
  if (index >= step->parameters.size()) throw_out_of_range(index, step->parameters.size());
  return make_expr_handle(step->parameters[index]);
}

// A holder of nothing for a step of a plain action.
template <typename Step>
dravo_instance step_instance(const std::shared_ptr<Step>& step) {
  return make_instance_handle(step->instance);
}

// The error object, without a message, for a step that has none.
template <typename Step>
dravo_expr step_post_condition(const std::shared_ptr<Step>& step) {
  return make_expr_handle(step->post_condition);
}

}  // namespace dravo::api
