#pragma once

// The command's standard output, saved ("> out"), is a plan file that
// "--validate" and, for a PDDL problem, PDDL tools read back.
//
// For a PDDL problem every line that is no step (the partial-order plan
// printed before its schedule, "Scheduled as:", the verdict) is written as a
// "; " comment, which PDDL tools and the plan reader pass over. For an ANML
// problem those lines are written plainly, and the reading below passes over
// them.

#include <iosfwd>
#include <string>

namespace dravo::tool {

// Writes `text` (whole lines) to `out`, each line after "; " when `commented`.
void write_note(std::ostream& out, const std::string& text, bool commented);

// `text` with the lines that the command prints around the steps made blank:
// a partial-order plan from "Steps to execute:" up to "Scheduled as:" before
// the first step, and the verdict that ends the output ("Plan valid", or
// "Plan invalid: " and the lines after it). Blank lines keep the line numbers
// that the plan reader's errors name.
std::string plan_lines_of_output(const std::string& text);

}  // namespace dravo::tool
