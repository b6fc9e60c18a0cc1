// Expressions in PDDL's prefix syntax.

#include <cstddef>
#include <ostream>
#include <string>

#include "core/decimal_text.hpp"
#include "core/errors.hpp"
#include "core/nesting_guard.hpp"
#include "encoders/pddl_printer.hpp"
#include "expressions/chain_printing.hpp"
#include "expressions/expression.hpp"
#include "expressions/flat_chain.hpp"
#include "expressions/lock_reference.hpp"
#include "expressions/model_names.hpp"

namespace dravo {

namespace {

using model::lock_reference;

void print(std::ostream& out, Node* e);

// (and(p)\n(q)): no blank before the first operand, a newline between two.
void print_operands(std::ostream& out, Node* e, const char* head) {
  auto is_link = [e](Node* operand) { return model::continues_chain(e, operand); };
  auto print_operand = [&out](Node* operand) { print(out, operand); };
  print_chain(out, e, ListForm{std::string("(") + head, "\n", ")"}, is_link, print_operand);
}

void print_binary(std::ostream& out, Node* e, const char* head) {
  out << "(" << head << " ";
  print(out, e->children[0]);
  out << " ";
  print(out, e->children[1]);
  out << ")";
}

// An equality with true is its left side; with false its negation.
void print_equality(std::ostream& out, Node* e) {
  std::int32_t value = e->children[1]->payload->kind;
  if (value == TRUE_CONSTANT) return print(out, e->children[0]);
  if (value == FALSE_CONSTANT) {
    out << "(not ";
    print(out, e->children[0]);
    out << ")";
    return;
  }
  print_binary(out, e, "=");
}

// A number as PDDL readers take it: an unsigned decimal ("1.5", "3") when its
// decimal form is finite, else the quotient "(/ 1 3)"; a negative value is a
// difference "(- 0 1.5)", since readers differ on signs and unary minus.
void print_number(std::ostream& out, const rational& value) {
  if (value < rational(0)) {
    out << "(- 0 ";
    print_number(out, -value);
    out << ")";
    return;
  }
  if (!has_finite_decimal(value)) {
    out << "(/ " << value.numerator() << " " << value.denominator() << ")";
    return;
  }
  write_finite_decimal(out, value);
}

bool is_anchor(Node* e, NodeType kind) {
  return e->payload->kind == kind;
}

void print_interval(std::ostream& out, Node* e) {
  if (e->n == 1) {
    out << "at ";
    return print(out, e->children[0]);
  }
  if (!is_anchor(e->children[0], START_ANCHOR) || !is_anchor(e->children[1], END_ANCHOR)) {
    throw InternalError("Intervals with arity greater than 1 must have START and END as bounds!");
  }
  out << "over all";
}

void print_timed(std::ostream& out, Node* timing, Node* statement) {
  out << "(";
  print_interval(out, timing);
  out << " ";
  print(out, statement);
  out << ")";
}

void print_temporal(std::ostream& out, Node* e) {
  Node* timing = e->children[0];
  Node* statement = e->children[1];
  if (statement->payload->kind == ASSIGN) {
    if (timing->n != 1) {
      throw InternalError("Temporal expression of an effect must has only point interval!");
    }
    print_timed(out, timing, statement);
  } else if (timing->payload->kind != INTERVAL || timing->n < 1 || timing->n > 2) {
    throw InternalError("Intermediate effects are forbidden!");
  } else if (timing->n == 1) {
    print_timed(out, timing, statement);
  } else {
    auto* interval = static_cast<model::IntervalPayload*>(timing->payload);
    if (!is_anchor(timing->children[0], START_ANCHOR) ||
        !is_anchor(timing->children[1], END_ANCHOR)) {
      throw InternalError("Intervals with arity greater than 1 must have START and END as bounds!");
    }
    const std::string wide(16, ' ');
    auto at = [&](const char* bound) {
      out << "(at " << bound << " ";
      print(out, statement);
      out << ")";
    };
    if (interval->left_closed && interval->right_closed) {
      out << "(and ";
      at("start");
      out << std::endl << wide;
      print_timed(out, timing, statement);
      out << std::endl << wide;
      at("end");
      out << ")";
    } else if (interval->left_closed) {
      out << "(and ";
      at("start");
      out << std::endl << wide;
      print_timed(out, timing, statement);
      out << ")";
    } else if (interval->right_closed) {
      out << "(and ";
      print_timed(out, timing, statement);
      out << std::endl << wide;
      at("end");
      out << ")";
    } else {
      print_timed(out, timing, statement);
    }
  }
  out << std::endl;
}

void print(std::ostream& out, Node* e) {
  NestingGuard guard;
  switch (e->payload->kind) {
    case AND:
      return print_operands(out, e, "and");
    case OR:
      return print_operands(out, e, "or");
    case TIMES:
      return print_operands(out, e, "*");
    case PLUS:
      return print_operands(out, e, "+");
    case NOT:
      out << "(not ";
      print(out, e->children[0]);
      out << ")";
      return;
    case IMPLY:
      return print_binary(out, e, "imply");
    case EQUALS:
    case IFF:
    case ASSIGN:
      return print_equality(out, e);
    case LT:
      return print_binary(out, e, "<");
    case LE:
      return print_binary(out, e, "<=");
    case GT:
      return print_binary(out, e, ">");
    case GE:
      return print_binary(out, e, ">=");
    case MINUS:
      return print_binary(out, e, "-");
    case DIV:
      return print_binary(out, e, "/");
    case INTERVAL:
      return print_interval(out, e);
    case TEMPORAL_EXPRESSION:
      return print_temporal(out, e);
    case START_ANCHOR:
      out << "start";
      return;
    case END_ANCHOR:
      out << "end";
      return;
    case DURATION_ANCHOR:
      out << "?duration";
      return;
    case TRUE_CONSTANT:
      out << "true";
      return;
    case FALSE_CONSTANT:
      out << "false";
      return;
    case RATIONAL_CONSTANT:
      return print_number(out, static_cast<model::RationalPayload*>(e->payload)->value);
    case INTEGER_CONSTANT:
      return print_number(out, rational(static_cast<model::IntegerPayload*>(e->payload)->value));
    case FLUENT_REFERENCE:
      out << "("
          << model::fluent_name(
                 *lock_reference(static_cast<model::FluentPayload*>(e->payload)->fluent));
      for (std::uint64_t i = 0; i < e->n; ++i) {
        out << " ";
        print(out, e->children[i]);
      }
      out << ")";
      return;
    case PARAMETER_REFERENCE:
      out << "?"
          << model::parameter_name(
                 *lock_reference(static_cast<model::ParameterPayload*>(e->payload)->parameter));
      return;
    case INSTANCE_REFERENCE:
      out << model::instance_name(
          *lock_reference(static_cast<model::InstancePayload*>(e->payload)->instance));
      return;
    default:
      throw InternalError("Unknown Node type Encountered in Pddl Expression Printing");
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const print_pddl_expression& printed) {
  print(out, printed.expr);
  return out;
}

}  // namespace dravo
