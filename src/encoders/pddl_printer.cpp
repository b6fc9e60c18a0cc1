// The domain and problem texts of the PDDL printer.

#include "encoders/pddl_printer.hpp"

#include <ostream>
#include <vector>

#include "compilers/consumer_chains.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"

namespace dravo {

namespace {

// A newline followed by a flush, as every line of the texts ends.
std::ostream& line_end(std::ostream& out) {
  return out << std::endl;
}

// A letter or '_', then letters, digits, '_' and '-': anything else would
// change what another planner reads.
void require_pddl_name(const std::string& name, const char* what) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  // Example: 'truck-1' and '_a' pass, while '1truck', 'a.b' and the empty name fail. The first
  // character is checked twice, once as a letter and again in the loop, which it always passes.
  bool good = !name.empty() && letter(name[0]);
  for (char c : name) good = good && (letter(c) || (c >= '0' && c <= '9') || c == '-');
  if (!good) throw InternalError("Not a PDDL name: the ") << what << " '" << name << "'";
}

[[noreturn]] void forbidden_statement(Node* statement) {
  throw InternalError("Found a forbidden expression' ") << print_expression(statement) << "'";
}

void write_parameters(std::ostream& out, const model::Parameters& parameters,
                      const char* separator) {
  for (const auto& parameter : parameters) {
    // The first parameter follows `separator` directly and each later one a blank; an empty
    // separator gives ?t - truck ?l - location.
    out << separator << "?" << parameter->name() << " - " << parameter->type()->reference_name();
    separator = " ";
  }
}

// Boolean fluents are predicates, rational ones functions.
void write_fluents(std::ostream& out, const model::ProblemInstanceImpl& problem,
                   model::TypeBase::TypeCode kind) {
  for (const auto& [name, fluent] : problem.fluents) {
    auto type = fluent->type()->kind();
    // This type check runs for every fluent on every call, so a fluent of another type fails while
    // the predicates section is written, before any function appears.
    if (type != model::TypeBase::BOOLEAN && type != model::TypeBase::RATIONAL) {
      throw InternalError("The type of a fluent has to be boolean or rational only!");
    }
    if (type != kind) continue;
    // Each matching fluent gets its own line two levels in, such as (at ?t - truck ?l - location).
    line_end(out) << indent(2) << "(" << name;
    for (const auto& parameter : fluent->parameters()) {
      out << " ?" << parameter->name() << " - " << parameter->type()->reference_name();
    }
    out << ")";
  }
}

bool has_fluents_of(const model::ProblemInstanceImpl& problem, model::TypeBase::TypeCode kind) {
  for (const auto& [name, fluent] : problem.fluents) {
    if (fluent->type()->kind() == kind) return true;
  }
  return false;
}

void write_section(std::ostream& out, const char* keyword, const std::vector<Node*>& statements) {
  line_end(out) << indent(2) << keyword << " (and";
  // With statements, the text is '(and', a newline, each statement twelve blanks in and ending its
  // own line, then ')' eight blanks in. Without statements it stays '(and)' on the keyword's line.
  if (statements.empty()) {
    out << ")";
    return;
  }
  line_end(out);
  for (Node* statement : statements) out << indent(3) << print_pddl_expression(statement);
  out << indent(2) << ")";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const indent& blanks) {
  // Width is 4 by default, so indent(3) is 12 blanks; levels is widened to size_t before the
  // product.
  return out << std::string(static_cast<std::size_t>(blanks.levels) * blanks.width, ' ');
}

// The printer works on the problem that pddl_printer_chain returns, not on `input` itself.
// environment is declared before the walkers, so it is set by the time they are built from it.
PddlPrinter::PddlPrinter(std::shared_ptr<model::ProblemInstanceImpl> input, std::string domain_name,
                         std::string problem_name)
    : environment(input->environment()),
      problem(model::pddl_printer_chain(input).problem()),
      domain_name(std::move(domain_name)),
      problem_name(std::move(problem_name)),
      has_contains(environment, CONTAINS),
      has_unresolved_symbol(environment, UNRESOLVED_SYMBOL),
      has_duration_in_assignment(environment, IN_ASSIGN),
      has_scoping(environment, SCOPING) {}

PddlPrinter::~PddlPrinter() = default;

void PddlPrinter::refuse_forbidden_operators(Node* statement) {
  // There is one walk per forbidden kind; the first match stops the check with the same error for
  // all four.
  if (has_contains(statement) || has_unresolved_symbol(statement) ||
      has_duration_in_assignment(statement) || has_scoping(statement)) {
    throw InternalError("The problem contains an expression operator kind") << "that is forbidden!";
  }
}

// The reader gives `:duration (= ?duration 5)` as an equality; both forms
// with a number are the action's duration.
bool PddlPrinter::is_constant_duration(Node* statement) const {
  auto& factory = environment.expression_factory;
  // Both := and == count, but only with the duration anchor on the left.
  if (!factory.is_assign(statement) && !factory.is_equals(statement)) return false;
  if (!factory.is_duration_anchor(statement->children[0])) return false;
  // The right side is judged after simplification, so one that the ExpressionSimplifier reduces to
  // a number counts; the statement itself is printed unsimplified.
  Node* value = model::ExpressionSimplifier(environment)(statement->children[1]);
  return factory.is_integer_constant(value) || factory.is_rational_constant(value);
}

void PddlPrinter::print_domain(std::ostream& out) {
  auto& factory = environment.expression_factory;
  // Forbidden operators and bad names are found before any character is written, so those errors
  // leave the stream untouched. A statement that is neither a duration nor temporal still fails
  // partway through.
  for (const auto& [name, action] : problem->actions) {
    for (Node* statement : action->expressions) refuse_forbidden_operators(statement);
  }
  for (const auto& [name, type] : problem->user_types) require_pddl_name(name, "type");
  for (const auto& [name, fluent] : problem->fluents) {
    require_pddl_name(name, "fluent");
    for (const auto& parameter : fluent->parameters())
      require_pddl_name(parameter->name(), "parameter");
  }
  for (const auto& [name, action] : problem->actions) {
    require_pddl_name(name, "action");
    for (const auto& parameter : action->parameters())
      require_pddl_name(parameter->name(), "parameter");
  }

  line_end(out << "(define (domain " << domain_name << ")");
  out << indent(1)
      << "(:requirements :equality :strips :typing :durative-actions :negative-preconditions";
  // PDDL 2.1 names numeric functions as a requirement: other parsers warn without it.
  if (has_fluents_of(*problem, model::TypeBase::RATIONAL)) out << " :fluents";
  line_end(out << ")");
  // The types section is left out when there are no types, while predicates and functions are
  // always written, possibly empty as '(:predicates)'.
  if (!problem->user_types.empty()) {
    out << indent(1) << "(:types";
    for (const auto& [name, type] : problem->user_types) out << " " << name;
    line_end(out << ")");
  }
  out << indent(1) << "(:predicates";
  write_fluents(out, *problem, model::TypeBase::BOOLEAN);
  line_end(out << ")");
  out << indent(1) << "(:functions";
  write_fluents(out, *problem, model::TypeBase::RATIONAL);
  line_end(out << ")");

  for (const auto& [name, action] : problem->actions) {
    line_end(out);
    line_end(out << indent(1) << "(:durative-action " << name);
    out << indent(2) << ":parameters (";
    write_parameters(out, action->parameters(), "");
    out << ")";
    std::vector<Node*> conditions;
    std::vector<Node*> effects;
    // Durations are written as they are found, in statement order. Temporal statements are sorted
    // by whether their inner statement is an assignment, and anything else is refused. An action
    // with no constant duration gets no :duration line.
    for (Node* statement : action->expressions) {
      if (is_constant_duration(statement)) {
        line_end(out) << indent(2) << ":duration " << print_pddl_expression(statement);
      } else if (factory.is_temporal_expression(statement)) {
        (factory.is_assign(statement->children[1]) ? effects : conditions).push_back(statement);
      } else {
        forbidden_statement(statement);
      }
    }
    // PDDL wants both sections; an empty one is the empty conjunction.
    write_section(out, ":condition", conditions);
    write_section(out, ":effect", effects);
    line_end(line_end(out) << indent(1) << ")");
  }
  line_end(out << ")");
}

void PddlPrinter::print_problem(std::ostream& out) {
  auto& factory = environment.expression_factory;
  // These checks come before any writing, as in print_domain; a statement that is not temporal
  // fails later, after the header and objects are written.
  for (Node* statement : problem->expressions) refuse_forbidden_operators(statement);
  for (const auto& [name, instance] : problem->instances_by_name) {
    require_pddl_name(name, "object");
  }

  line_end(out << "(define (problem " << problem_name << ")");
  line_end(out << indent(1) << "(:domain " << domain_name << ")");
  if (!problem->instances_by_name.empty()) {
    out << indent(1) << "(:objects";
    for (const auto& [name, instance] : problem->instances_by_name) {
      line_end(out) << indent(2) << name << " - " << instance->type()->reference_name();
    }
    line_end(out << ")");
  }

  std::vector<Node*> facts;
  std::vector<Node*> goals;
  for (Node* statement : problem->expressions) {
    if (!factory.is_temporal_expression(statement)) forbidden_statement(statement);
    (factory.is_assign(statement->children[1]) ? facts : goals).push_back(statement);
  }
  // No :init or :goal section is written when it would be empty.
  if (!facts.empty()) {
    line_end(out) << indent(1) << "(:init";
    for (Node* fact : facts) {
      Node* timing = fact->children[0];
      // Initial facts must sit at a single point, the start anchor or time zero.
      if (!factory.is_point_interval(timing) ||
          !(factory.is_start_anchor(timing->children[0]) || factory.is_zero(timing->children[0]))) {
        throw InternalError("Not-start assigns are forbidden!");
      }
      Node* assignment = fact->children[1];
      Node* value = assignment->children[1];
      // A boolean fact set to false is left out, since the PDDL initial state lists only true
      // atoms; a true one prints as the bare atom through print_equality.
      if (factory.is_boolean_constant(value) && !factory.get_boolean_constant(value)) continue;
      line_end(out) << indent(2) << print_pddl_expression(assignment);
    }
    line_end(line_end(out) << indent(1) << ")");
  }
  if (!goals.empty()) {
    line_end(out) << indent(1) << "(:goal";
    line_end(out) << indent(2) << "(and";
    for (Node* goal : goals) {
      Node* timing = goal->children[0];
      // Goals must hold at the end point. They are written without their timing, as plain
      // conditions inside one (and ...).
      if (!factory.is_point_interval(timing) || !factory.is_end_anchor(timing->children[0])) {
        throw InternalError("Not-end goals are forbidden!");
      }
      line_end(out) << indent(3) << print_pddl_expression(goal->children[1]);
    }
    line_end(out << ")");
    line_end(out << indent(1) << ")");
  }
  line_end(out << ")");
}

}  // namespace dravo
