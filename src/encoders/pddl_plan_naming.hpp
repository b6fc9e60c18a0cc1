#pragma once

// Texts about the plans of a problem read from PDDL, in PDDL's terms: steps
// as PDDL planners print them, "0.000: (drive-truck Truck-1 depot-A site_b)
// [3.000]", expressions in PDDL's prefix syntax on one line, "(served site-C)",
// "(= ?duration 3)", and times as the steps write them, all with the names as
// the files spell them (ProblemInstanceImpl::pddl_spellings).

#include <memory>

#include "plans/plan_naming.hpp"
#include "plans/step_text.hpp"

namespace dravo {

namespace model {
class ProblemInstanceImpl;
}

class PddlPlanNaming : public PlanNaming {
 public:
  // `form` is a PDDL step form with the problem's spellings, which must
  // outlive the naming.
  explicit PddlPlanNaming(const PlanTextForm& form);

  void write_step(std::ostream& out, const TimeTriggeredStep& step) const override;
  void write_call(std::ostream& out, const TimeTriggeredStep& step) const override;
  // An expression PDDL has no words for is written in the library's syntax.
  void write_expression(std::ostream& out, Node* expression) const override;
  void write_time(std::ostream& out, const rational& time) const override;
  const std::string& spelled(const std::string& name) const override;

 private:
  PlanTextForm form_;
};

// PDDL's names, steps written in `numbers`, for a problem read from PDDL;
// the library's otherwise. The problem must outlive the naming.
std::unique_ptr<PlanNaming> naming_for(const model::ProblemInstanceImpl& problem,
                                       const PlanNumbers& numbers);

}  // namespace dravo
