#pragma once

// Reading problems from files: one ANML file, or a PDDL domain and problem read
// as one text, each file opened and read once and in order (so pipes serve). A
// missing file fails with "File '<path>' does not exist!" (the PDDL pair with
// throw_missing_input's message), a path that opens but cannot be read (a
// directory) with "File '<path>' cannot be read (<reason>)", the system's
// reason ("Is a directory", file_fault.hpp). A domain file that does not
// end its last line is read as if it did, so that its last line does not run
// on into the problem's first. Errors of the PDDL pair name the file and the
// line in it ("problem.pddl:7: syntax error"; a domain that leaves a
// parenthesis open, "domain.pddl:11: the domain ends before its closing
// parenthesis", rather than an error in the problem it runs on into); a file
// without its domain or
// problem, and a problem for another domain, are refused
// (pddl_definitions.hpp). A PDDL file given as the one ANML file is refused
// as a PDDL file whose other file is missing.

#include <memory>
#include <string>

#include "parsers/pddl_name_uses.hpp"

namespace dravo {

class Environment;

namespace model {
class ProblemInstanceImpl;
}

std::shared_ptr<model::ProblemInstanceImpl> parse_anml_file(Environment& env,
                                                            const std::string& path);

// `names` as pddl_name_uses.hpp says; names refused there are located as
// "<path>:<line>" in the path given.
std::shared_ptr<model::ProblemInstanceImpl> parse_pddl_files(
    Environment& env, const std::string& domain_path, const std::string& problem_path,
    PddlNames names = PddlNames::as_written);

}  // namespace dravo
