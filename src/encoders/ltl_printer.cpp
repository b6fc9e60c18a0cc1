// SMV text of LTL nodes.

#include <ostream>

#include "core/errors.hpp"
#include "encoders/ltl_expression_factory.hpp"

namespace dravo {

namespace {

using ltl::LtlExpressionFactory;

void print(std::ostream& out, const Node* e);

// An n-ary operator without operands prints as its neutral element, so that
// an empty conjunction or disjunction still gives well-formed SMV.
void print_nary(std::ostream& out, const Node* e, const char* symbol, const char* neutral) {
  if (e->n == 0) {
    out << neutral;
    return;
  }
  if (e->n == 1) {
    print(out, e->children[0]);
    return;
  }
  out << "(";
  for (std::uint64_t i = 0; i < e->n; ++i) {
    if (i > 0) out << " " << symbol << " ";
    print(out, e->children[i]);
  }
  out << ")";
}

void print_binary(std::ostream& out, const Node* e, const char* symbol) {
  out << "(";
  print(out, e->children[0]);
  out << " " << symbol << " ";
  print(out, e->children[1]);
  out << ")";
}

void print_unary(std::ostream& out, const Node* e, const char* open) {
  out << open;
  print(out, e->children[0]);
  out << ")";
}

void print(std::ostream& out, const Node* e) {
  switch (e->payload->kind) {
    case ltl::LTL_AND: return print_nary(out, e, "&", "TRUE");
    case ltl::LTL_OR: return print_nary(out, e, "|", "FALSE");
    case ltl::LTL_TIMES: return print_nary(out, e, "*", "1");
    case ltl::LTL_PLUS: return print_nary(out, e, "+", "0");
    case ltl::LTL_IMPLY: return print_binary(out, e, "->");
    case ltl::LTL_EQUALS:
    case ltl::LTL_IFF: return print_binary(out, e, "=");
    case ltl::LTL_LT: return print_binary(out, e, "<");
    case ltl::LTL_LE: return print_binary(out, e, "<=");
    case ltl::LTL_GT: return print_binary(out, e, ">");
    case ltl::LTL_GE: return print_binary(out, e, ">=");
    case ltl::LTL_DIV: return print_binary(out, e, "/");
    case ltl::LTL_MINUS: return print_binary(out, e, "-");
    case ltl::LTL_U: return print_binary(out, e, "U");
    case ltl::LTL_NOT:
      out << "!";
      print(out, e->children[0]);
      return;
    case ltl::LTL_TRUE: out << "TRUE"; return;
    case ltl::LTL_FALSE: out << "FALSE"; return;
    case ltl::LTL_RATIONAL_CONSTANT: {
      const rational& value = LtlExpressionFactory::get_rational_constant(e);
      out << "f'" << value.numerator() << "/" << value.denominator();
      return;
    }
    case ltl::LTL_INTEGER_CONSTANT: out << LtlExpressionFactory::get_integer_constant(e); return;
    case ltl::LTL_INSTANCE_CONSTANT:
      out << LtlExpressionFactory::get_instance_constant(e);
      return;
    case ltl::LTL_VARIABLE_REFERENCE:
      out << *LtlExpressionFactory::get_variable_from_reference(e);
      return;
    case ltl::LTL_NEXT: return print_unary(out, e, "next(");
    case ltl::LTL_X: return print_unary(out, e, "(X ");
    case ltl::LTL_G: return print_unary(out, e, "(G ");
    case ltl::LTL_F: return print_unary(out, e, "(F ");
    default: throw InternalError("Unknown Node type Encountered in Expression Printing");
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const print_ltl_expression& printed) {
  print(out, printed.node);
  return out;
}

}  // namespace dravo
