#pragma once

// The definitions a PDDL text holds, and what a domain file and a problem
// file read together must hold: a domain and a problem (in either file, so
// that both may come on one pipe), and every problem's (:domain NAME) the
// name of a domain read with it (PDDL names, so in any case). A problem
// written for another domain is refused rather than planned: it is nearly
// always the wrong pair of files, and its actions would run on predicates
// that happen to share names.

#include <string>
#include <vector>

namespace dravo {

enum class PddlDefinitionKind { domain, problem, domain_reference };

struct PddlDefinition {
  PddlDefinitionKind kind;
  std::string spelling;  // of the name, as the file writes it
  int line;              // of the name, in the text read
};

// Where each line of a domain file and a problem file read as one text
// comes from.
struct PddlFileLines {
  std::string domain_path;
  std::string problem_path;
  int domain_lines;  // the domain file's lines come first

  const std::string& path_of(int line) const;
  // "<path>:<line in that file>"
  std::string locate(int line) const;
};

// Throws ParserError "<path>: no PDDL domain in the file; it needs
// (define (domain NAME) ...)" (or problem), naming the file that should hold
// what is missing, and "<where>: the problem is for the domain X, but <where> defines
// the domain Y" for a (:domain X) that names no domain read.
void check_definitions(const std::vector<PddlDefinition>& definitions, const PddlFileLines& files);

}  // namespace dravo
