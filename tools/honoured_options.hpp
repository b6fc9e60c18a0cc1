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
  // The help's name for its value ("N"; "NAME..." for one or more words);
  // empty for a flag.
  std::string value;
  std::string help;  // the help's text, its lines apart by '\n'
};

const std::vector<HonouredOption>& honoured_options();

// "ftp", "ftp and iw", "ftp, didoror and iw", each name after `prefix`.
std::string listed(const std::vector<std::string>& names, const std::string& prefix = "");

// An honoured option as a command line gives it.
struct GivenOption {
  const HonouredOption* option;
  std::string written;              // "-e" or "--plan-epsilon", as given
  std::vector<std::string> values;  // the words of its value as given; none for a flag
};

// The words of a command line: the honoured options, in their order, and
// the words that are neither an option nor an option's value.
struct GivenWords {
  std::vector<GivenOption> options;
  std::vector<std::string> others;
  // The words for the library's parser to read as these: the names of an
  // option that takes several, given in its own word, ended with "--", which
  // the parser takes as the end of a list of names.
  std::vector<std::string> for_parser;
};

// The words of `args` (those after the program name), read as `table` writes
// each option. CommandLineError for the first option that is not honoured,
// for "-h"/"--help" written other than as a word of its own (with a value, or
// among other letters), for an option given twice, and for a value that is
// missing or empty.
GivenWords given_words(const Configuration& table, const std::vector<std::string>& args);

// The value words that `given` has for the option `name`; null when it is not given.
const std::vector<std::string>* values_given(const std::vector<GivenOption>& given,
                                             const std::string& name);

// "-e (--plan-epsilon)", or "--plan-epsilon" when written so.
std::string described(const GivenOption& given);

// One line per honoured option: its forms as `table` writes them and its help,
// under a heading for each set of planners it acts on.
void print_honoured_options(std::ostream& out, const Configuration& table);

}  // namespace dravo::tool
