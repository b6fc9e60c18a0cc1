#pragma once

// The checks the command adds to the library's reading of its options: that
// each option given acts on the planner chosen, and that each value lies in
// the range its planner takes.

#include <string>
#include <vector>

#include "core/configuration.hpp"
#include "honoured_options.hpp"

namespace dravo::tool {

// The smallest plan epsilon taken, as a decimal ("0.00002"): the validator
// rounds event times to a fixed number of decimal places, which brings two
// happenings up to one and a half units of the last place closer.
std::string smallest_plan_epsilon_text();

// CommandLineError when "plan-epsilon" is no number the validator keeps
// apart from zero (see smallest_plan_epsilon_text).
void check_plan_epsilon(const Configuration& options);

// Before the option parser reads them, which would refuse a name with the
// library's list: InvalidParameterError for an algorithm this command does
// not run, CommandLineError for an ftp heuristic it does not take (with a
// hint when "-B" took what may be the files).
void check_listed_values(const GivenWords& words);

// CommandLineError when an option of `given` does not act on the algorithm
// chosen, or when a value read into `options` lies outside its option's range
// (also a whole number too large to read); the refusal names the value as
// `given` writes it.
void check_option_values(const Configuration& options, const std::vector<GivenOption>& given);

}  // namespace dravo::tool
