#pragma once

// The options of the library's table that dravo-plan honours. The library's
// command-line parser knows every option of every function of the library;
// this list is what the planning form of the command acts on, so that an
// option it would take and ignore is refused instead. How each option is
// written (its letter, whether a value follows) comes from the library's
// table; the list adds which planners it acts on and its help.

#include <ostream>
#include <string>
#include <vector>

#include "core/configuration.hpp"

namespace dravo::tool {

struct HonouredOption {
  std::string name;  // the long form without "--", as in the library's table
  // The "-a" values it acts on; empty for all of them.
  std::vector<std::string> algorithms;
  std::string value;  // the help's name for its value ("N", "NAME..."); empty for a flag
  std::string help;   // the help's text, its lines apart by '\n'
};

const std::vector<HonouredOption>& honoured_options();

// "ftp", "ftp and iw", "ftp, didoror and iw", each name after `prefix`.
std::string listed(const std::vector<std::string>& names, const std::string& prefix = "");

// The honoured options that `args` (the words after the program name) name,
// in their order, as `table` writes them. CommandLineError for the first
// option that is not honoured, and for "-h"/"--help" written other than as a
// word of its own (with a value, or among other letters).
std::vector<const HonouredOption*> named_options(const Configuration& table,
                                                 const std::vector<std::string>& args);

// One line per honoured option: its forms as `table` writes them and its help,
// under a heading for each set of planners it acts on.
void print_honoured_options(std::ostream& out, const Configuration& table);

}  // namespace dravo::tool
