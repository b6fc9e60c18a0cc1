/*
 * Writes plan texts in PDDL's terms. PddlPlanNaming forces its PlanTextForm into PDDL step syntax
 * and hands steps, calls and times to the shared step writers with that form. Expressions go
 * through the PDDL expression printer on one line, using the problem's spellings. naming_for picks
 * this naming only for a problem read from PDDL and returns the default PlanNaming otherwise.
 */
#include "encoders/pddl_plan_naming.hpp"

#include <ostream>
#include <sstream>

#include "core/errors.hpp"
#include "encoders/pddl_printer.hpp"
#include "expressions/print_expression.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo {

PddlPlanNaming::PddlPlanNaming(const PlanTextForm& form) : form_(form) {
  form_.syntax = StepSyntax::pddl;
}

void PddlPlanNaming::write_step(std::ostream& out, const TimeTriggeredStep& step) const {
  write_step_line(out, step, form_);
}

void PddlPlanNaming::write_call(std::ostream& out, const TimeTriggeredStep& step) const {
  write_action_call(out, step.instance.get(), *step.action, step.parameters, form_);
}

void PddlPlanNaming::write_expression(std::ostream& out, Node* expression) const {
  std::ostringstream text;
  try {
    // The text is built in a separate stream first, so a DravoError thrown partway leaves nothing
    // partial on `out`; the library's own syntax is written instead.
    text << print_pddl_expression(expression, PddlTextStyle{true, form_.spellings});
  } catch (const DravoError&) {
    out << print_expression(expression);
    return;
  }
  out << text.str();
}

void PddlPlanNaming::write_time(std::ostream& out, const rational& time) const {
  write_plan_number(out, time, form_.numbers);
}

const std::string& PddlPlanNaming::spelled(const std::string& name) const {
  if (form_.spellings == nullptr) return name;
  const auto found = form_.spellings->find(name);
  return found == form_.spellings->end() ? name : found->second;
}

std::unique_ptr<PlanNaming> naming_for(const model::ProblemInstanceImpl& problem,
                                       const PlanNumbers& numbers) {
  if (!problem.from_pddl) return std::make_unique<PlanNaming>();
  PlanTextForm form;
  form.syntax = StepSyntax::pddl;
  form.numbers = numbers;
  form.spellings = &problem.pddl_spellings;
  return std::make_unique<PddlPlanNaming>(form);
}

}  // namespace dravo
