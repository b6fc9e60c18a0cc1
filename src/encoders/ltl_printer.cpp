// SMV text of LTL nodes.

#include <ostream>
#include <string>

#include "core/errors.hpp"
#include "core/nesting_guard.hpp"
#include "encoders/ltl_expression.hpp"
#include "expressions/chain_printing.hpp"
#include "expressions/flat_chain.hpp"

namespace dravo {

namespace {

using namespace dravo::ltl;

// This declaration is needed because print_chain, print_binary and print_prefixed call print on
// their operands before print is defined.
void print(std::ostream& out, Node* e);

// n-ary operators: an empty one is its neutral element, so that the text
// around it stays a formula. A flat chain of one operator prints in one loop.
void print_chain(std::ostream& out, Node* e, const char* symbol, const char* neutral) {
  // With no operands, the neutral element keeps the text around it a formula: for example, an
  // empty disjunction prints FALSE.
  if (e->n == 0) {
    out << neutral;
    return;
  }
  // A single operand is printed alone, without parentheses, so make_and({a}) prints as a.
  if (e->n == 1) return print(out, e->children[0]);
  // The symbol is padded with spaces, and the list form wraps the operands in parentheses: for
  // example, & gives (a & b & c).
  const std::string separator = std::string(" ") + symbol + " ";
  auto is_link = [e](Node* operand) { return model::same_binary_operator(e, operand); };
  auto print_operand = [&out](Node* operand) { print(out, operand); };
  dravo::print_chain(out, e, ListForm{"(", separator.c_str(), ")"}, is_link, print_operand);
}

void print_binary(std::ostream& out, Node* e, const char* symbol) {
  out << "(";
  print(out, e->children[0]);
  out << " " << symbol << " ";
  print(out, e->children[1]);
  out << ")";
}

void print_prefixed(std::ostream& out, Node* e, const char* opening, const char* closing) {
  out << opening;
  print(out, e->children[0]);
  out << closing;
}

// One NestingGuard is constructed per level of the recursion over the formula.
void print(std::ostream& out, Node* e) {
  NestingGuard guard;
  switch (e->payload->kind) {
    case LTL_AND:
      return print_chain(out, e, "&", "TRUE");
    case LTL_OR:
      return print_chain(out, e, "|", "FALSE");
    case LTL_TIMES:
      return print_chain(out, e, "*", "1");
    case LTL_PLUS:
      return print_chain(out, e, "+", "0");
    case LTL_IMPLY:
      return print_binary(out, e, "->");
    case LTL_EQUALS:
      return print_binary(out, e, "=");
    // IFF prints as =, the same text as EQUALS, because SMV compares booleans with =.
    case LTL_IFF:
      return print_binary(out, e, "=");
    case LTL_LT:
      return print_binary(out, e, "<");
    case LTL_LE:
      return print_binary(out, e, "<=");
    case LTL_GT:
      return print_binary(out, e, ">");
    case LTL_GE:
      return print_binary(out, e, ">=");
    case LTL_DIV:
      return print_binary(out, e, "/");
    case LTL_MINUS:
      return print_binary(out, e, "-");
    case LTL_U:
      return print_binary(out, e, "U");
    // NOT adds no parentheses; grouping comes from the operand's own text, for example !(a & b).
    case LTL_NOT:
      return print_prefixed(out, e, "!", "");
    case LTL_NEXT:
      return print_prefixed(out, e, "next(", ")");
    case LTL_X:
      return print_prefixed(out, e, "(X ", ")");
    case LTL_G:
      return print_prefixed(out, e, "(G ", ")");
    case LTL_F:
      return print_prefixed(out, e, "(F ", ")");
    case LTL_TRUE:
      out << "TRUE";
      return;
    case LTL_FALSE:
      out << "FALSE";
      return;
    // Rationals print as numerator over denominator with the f' prefix, for example 1/2 gives
    // f'1/2.
    case LTL_RATIONAL_CONSTANT: {
      const rational& value = static_cast<ltl::RationalPayload*>(e->payload)->value;
      out << "f'" << value.numerator() << "/" << value.denominator();
      return;
    }
    case LTL_INTEGER_CONSTANT:
      out << static_cast<ltl::IntegerPayload*>(e->payload)->value;
      return;
    case LTL_INSTANCE_CONSTANT:
      out << static_cast<ltl::InstancePayload*>(e->payload)->name;
      return;
    case LTL_VARIABLE_REFERENCE:
      out << *static_cast<ltl::VariablePayload*>(e->payload)->variable;
      return;
    // Any kind outside LtlKind, such as a model-expression node, raises InternalError.
    default:
      throw InternalError("Unknown Node type Encountered in Expression Printing");
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const print_ltl_expression& printed) {
  print(out, printed.expr);
  return out;
}

}  // namespace dravo
