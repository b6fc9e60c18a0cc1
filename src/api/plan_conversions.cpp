// A plan of one kind rebuilt as the other, and a time-triggered plan read
// from a plan file.

#include <memory>
#include <string>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "dravo/api/dravo.h"
#include "model/problem_instance.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"
#include "plans/ttp_parser.hpp"

using dravo::api::guard;

extern "C" {

dravo_potplan dravo_potplan_from_ttplan(dravo_ttplan plan) {
  return guard(dravo_potplan{}, [&] {
    const std::shared_ptr<dravo::Plan> source = dravo::api::to_ttplan(plan);
    return dravo::api::make_potplan_handle(std::make_shared<dravo::POTPlan>(source));
  });
}

// Scheduled with the option "plan-epsilon" of the plan's environment.
dravo_ttplan dravo_ttplan_from_potplan(dravo_potplan plan) {
  return guard(dravo_ttplan{}, [&] {
    const std::shared_ptr<dravo::Plan> source = dravo::api::to_potplan(plan);
    return dravo::api::make_ttplan_handle(std::make_shared<dravo::TimeTriggeredPlan>(source));
  });
}

// A file that is not there is reported here, without a class name; one that
// does not open for another reason, or opens but cannot be read (a
// directory), makes the reader throw.
dravo_ttplan dravo_parse_ttplan(dravo_problem problem, const char* path) {
  return guard(dravo_ttplan{}, [&] {
    auto target = dravo::api::to_problem(problem);
    dravo::TTPParser parser(target->environment(), target);
    const std::string file = dravo::api::file_name_arg(path, "path");
    auto plan = parser.parse_file(file);
    if (!plan) {
      dravo::api::set_last_error_message(dravo::TTPParser::missing_file_message(file).c_str());
      return dravo_ttplan{};
    }
    return dravo::api::make_ttplan_handle(std::move(plan));
  });
}

}  // extern "C"
