#pragma once

// Writes a problem as PDDL 2.1 text with durative actions: a domain (types,
// predicates, functions, actions) and a problem (objects, initial state,
// goal). The constructor first compiles the problem into what that text can
// say: flat types, no timed statements inside actions, no sets
// (consumer_chains.hpp). What it still cannot say is refused with an
// InternalError, before or while writing; a failed print leaves the text
// written so far on the stream.
//
// Kept as the text is specified: rationals print as "n/d", numeric effects
// and initial values as "(= (f) 3)", and supertypes are not written.

#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "expressions/check_contains_walker.hpp"
#include "expressions/node.hpp"

namespace dravo {

class Environment;

namespace model {
class ProblemInstanceImpl;
}

class PddlPrinter {
 public:
  PddlPrinter(std::shared_ptr<model::ProblemInstanceImpl> problem, std::string domain_name,
              std::string problem_name);
  ~PddlPrinter();

  void print_domain(std::ostream& out);
  void print_problem(std::ostream& out);

 private:
  // InternalError for a statement with a contains qualifier, an unresolved
  // symbol, an uncertain duration or dotted access.
  void refuse_forbidden_operators(Node* statement);
  // Whether a statement gives the action's duration: duration := c or
  // duration == c, c a number or an expression of numbers only (as the
  // quotient "(/ 1 3)" reads back).
  bool is_constant_duration(Node* statement) const;

  Environment& environment;
  std::shared_ptr<model::ProblemInstanceImpl> problem;
  std::string domain_name;
  std::string problem_name;
  model::CheckContainsWalker has_contains;
  model::CheckContainsWalker has_unresolved_symbol;
  model::CheckContainsWalker has_duration_in_assignment;
  model::CheckContainsWalker has_scoping;
};

// How print_pddl_expression writes: as the domain text does (the default),
// or on one line with the names as the files spell them, for messages about
// a problem read from PDDL: (and (p a-1) (q)), ?from for the parameter the
// reader named _param_from. `spellings` maps model names to spellings
// (ProblemInstanceImpl::pddl_spellings) and must outlive the printing.
struct PddlTextStyle {
  bool one_line = false;
  const std::map<std::string, std::string>* spellings = nullptr;
};

// One expression in PDDL's prefix syntax: (and(p)\n(q)), (at start (p ?x)),
// (= (f) 3), ?duration. Kinds PDDL has no word for are an InternalError.
struct print_pddl_expression {
  explicit print_pddl_expression(Node* expr, PddlTextStyle style = {}) : expr(expr), style(style) {}
  Node* expr;
  PddlTextStyle style;
};

std::ostream& operator<<(std::ostream& out, const print_pddl_expression& printed);

// levels * width blanks.
struct indent {
  indent(unsigned levels, unsigned width = 4) : levels(levels), width(width) {}
  unsigned levels;
  unsigned width;
};

std::ostream& operator<<(std::ostream& out, const indent& blanks);

}  // namespace dravo
