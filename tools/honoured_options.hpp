#pragma once

// The options of the library's table that dravo-plan honours. The library's
// command-line parser knows every option of every function of the library;
// this list is what the planning form of the command acts on, so that an
// option it would take and ignore is refused instead.

#include <string>
#include <vector>

#include "core/configuration.hpp"

namespace dravo::tool {

struct HonouredOption {
  std::string name;  // the long form without "--", as in the library's table
  char flag;         // the one-letter form, 0 for none
  bool takes_value;
  // The "-a" values it acts on; empty for all of them.
  std::vector<std::string> algorithms;
};

const std::vector<HonouredOption>& honoured_options();

// The honoured options that `args` (the words after the program name) name,
// in their order. CommandLineError for the first option that is not honoured.
std::vector<const HonouredOption*> named_options(const std::vector<std::string>& args);

// CommandLineError when an option of `given` does not act on the algorithm
// chosen, or when a value read into `options` lies outside its option's range.
void check_option_values(const Configuration& options,
                         const std::vector<const HonouredOption*>& given);

}  // namespace dravo::tool
