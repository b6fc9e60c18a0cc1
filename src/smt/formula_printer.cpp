// Formula text: infix, fully parenthesised, one line.

#include <ostream>

#include "core/errors.hpp"
#include "core/nesting_guard.hpp"
#include "expressions/chain_printing.hpp"
#include "expressions/flat_chain.hpp"
#include "smt/smt_formula.hpp"

namespace dravo::smt {

namespace {

// Indexed directly by a kind's numeric value, so the entries must stay in the order of the kind
// enumeration; operator<< below relies on this.
const char* const kind_names[FORMULA_KIND_COUNT] = {"AND",
                                                    "OR",
                                                    "NOT",
                                                    "IMPLY",
                                                    "EQUALS",
                                                    "IFF",
                                                    "LT",
                                                    "LE",
                                                    "GT",
                                                    "GE",
                                                    "TIMES",
                                                    "PLUS",
                                                    "DIV",
                                                    "MINUS",
                                                    "ITE",
                                                    "SMT_TRUE",
                                                    "SMT_FALSE",
                                                    "RATIONAL_CONSTANT",
                                                    "INTEGER_CONSTANT",
                                                    "VARIABLE",
                                                    "FUNCTION_APPLICATION"};

// Gives the infix text, with spaces around it, for each binary or chainable kind. NOT, ITE,
// constants, variables and function applications get null because print writes them another way.
const char* infix_operator(std::int32_t kind) {
  switch (kind) {
    case AND:
      return " & ";
    case OR:
      return " | ";
    case TIMES:
      return " * ";
    case PLUS:
      return " + ";
    case IMPLY:
      return " -> ";
    case EQUALS:
      return " == ";
    case IFF:
      return " <-> ";
    case LT:
      return " < ";
    case LE:
      return " <= ";
    case GT:
      return " > ";
    case GE:
      return " >= ";
    case DIV:
      return " / ";
    case MINUS:
      return " - ";
    default:
      return nullptr;
  }
}

// Declared ahead because print_list and print call each other.
void print(std::ostream& out, Node* node);

// A flat chain of one operator prints in one loop.
void print_list(std::ostream& out, Node* node) {
  // is_link tells print_chain which operands carry on the chain: those with node's own operator.
  // print_operand hands every operand to print.
  auto is_link = [node](Node* operand) { return model::same_binary_operator(node, operand); };
  auto print_operand = [&out](Node* operand) { print(out, operand); };
  // Only AND, OR, TIMES and PLUS reach this point, so infix_operator never returns null here. The
  // chain prints as "(" operands joined by the operator ")", for example (a & b & c).
  const ListForm form{"(", infix_operator(node->payload->kind), ")"};
  print_chain(out, node, form, is_link, print_operand);
}

void print(std::ostream& out, Node* node) {
  NestingGuard guard;
  auto kind = static_cast<std::uint32_t>(node->payload->kind);
  // Rejects kinds beyond the names table before the switch dispatches on them.
  if (kind >= FORMULA_KIND_COUNT) {
    throw InternalError("Unknown Node type Encountered in Formula Printing: ")
        << static_cast<FormulaOperatorKind>(kind);
  }
  switch (kind) {
    case AND:
    case OR:
    case TIMES:
    case PLUS:
      return print_list(out, node);
    case NOT:
      out << "(! ";
      print(out, node->children[0]);
      out << ")";
      return;
    case ITE:
      out << "(";
      print(out, node->children[0]);
      out << " ? ";
      print(out, node->children[1]);
      out << " : ";
      print(out, node->children[2]);
      out << ")";
      return;
    case SMT_TRUE:
      out << "true";
      return;
    case SMT_FALSE:
      out << "false";
      return;
    case RATIONAL_CONSTANT:
      // The kind decides the payload's concrete type, so each constant or variable case casts to
      // it before printing the stored value or name.
      out << static_cast<RationalPayload*>(node->payload)->value;
      return;
    case INTEGER_CONSTANT:
      out << static_cast<IntegerPayload*>(node->payload)->value;
      return;
    case VARIABLE:
      out << static_cast<SymbolPayload*>(node->payload)->name;
      return;
    // Prints the function node and then its n children, separated by commas, for example f(x, 1).
    case FUNCTION_APPLICATION:
      print(out, static_cast<FunctionApplicationPayload*>(node->payload)->function);
      out << "(";
      for (std::uint64_t i = 0; i < node->n; ++i) {
        if (i > 0) out << ", ";
        print(out, node->children[i]);
      }
      out << ")";
      return;
    // IMPLY, EQUALS, IFF, LT, LE, GT, GE, DIV and MINUS reach this branch, for example (x <= 3).
    default:  // the binary kinds print their first two children
      out << "(";
      print(out, node->children[0]);
      out << infix_operator(kind);
      print(out, node->children[1]);
      out << ")";
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, FormulaOperatorKind kind) {
  // A kind outside the table throws instead of reading past the end of kind_names.
  auto index = static_cast<std::uint32_t>(kind);
  if (index >= FORMULA_KIND_COUNT)
    throw InternalError("Unknown Node type Encountered in FormulaOperatorKind Printing: ");
  return out << kind_names[index];
}

// Prints the whole formula rooted at the wrapped node, fully parenthesised, on one line.
std::ostream& operator<<(std::ostream& out, const print_formula& formula) {
  print(out, formula.formula);
  return out;
}

}  // namespace dravo::smt
