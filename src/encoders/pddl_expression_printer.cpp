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

// The writer of one expression in one style.
class PddlWriter {
 public:
  // Holds references to the stream and the style only, so both must outlive the writer; operator<<
  // below builds a fresh one for each printed expression.
  PddlWriter(std::ostream& out, const PddlTextStyle& style) : out(out), style(style) {}

  void print(Node* e);

 private:
  // (and(p)\n(q)): no blank before the first operand, a newline between two;
  // on one line (and (p) (q)).
  void print_operands(Node* e, const char* head) {
    // Operands that continue the same chain are opened by print_chain's own loop instead of by a
    // recursive print, so a long chain does not deepen the call stack; only the other operands
    // come back through print.
    auto is_link = [e](Node* operand) { return model::continues_chain(e, operand); };
    auto print_operand = [this](Node* operand) { print(operand); };
    // With operands p and q, the multi-line form writes '(and', p, a newline, q and ')', while the
    // one-line form writes '(and ', p, a blank, q and ')'. print_chain keeps a pointer into
    // form.opening, which lives until this call returns.
    const ListForm form = style.one_line ? ListForm{std::string("(") + head + " ", " ", ")"}
                                         : ListForm{std::string("(") + head, "\n", ")"};
    print_chain(out, e, form, is_link, print_operand);
  }

  void print_binary(Node* e, const char* head) {
    out << "(" << head << " ";
    print(e->children[0]);
    out << " ";
    print(e->children[1]);
    out << ")";
  }

  // An equality with true is its left side; with false its negation.
  void print_equality(Node* e) {
    // Only the kind of the right operand is read. A true or false constant node there picks a
    // shortcut, so (p) := true prints as (p) and (p) := false as (not (p)). Any other right side,
    // such as a number or a fluent, falls through to (= left right).
    std::int32_t value = e->children[1]->payload->kind;
    if (value == TRUE_CONSTANT) return print(e->children[0]);
    if (value == FALSE_CONSTANT) {
      out << "(not ";
      print(e->children[0]);
      out << ")";
      return;
    }
    print_binary(e, "=");
  }

  // A number as PDDL readers take it: an unsigned decimal ("1.5", "3") when its
  // decimal form is finite, else the quotient "(/ 1 3)"; a negative value is a
  // difference "(- 0 1.5)", since readers differ on signs and unary minus.
  void print_number(const rational& value) {
    // Example: -3/2 writes '(- 0 ', then 3/2 as 1.5, then ')'; -1/3 becomes (- 0 (/ 1 3)). The
    // recursion is one level deep, since the negated value is positive.
    if (value < rational(0)) {
      out << "(- 0 ";
      print_number(-value);
      out << ")";
      return;
    }
    if (!has_finite_decimal(value)) {
      out << "(/ " << value.numerator() << " " << value.denominator() << ")";
      return;
    }
    write_finite_decimal(out, value);
  }

  static bool is_anchor(Node* e, NodeType kind) { return e->payload->kind == kind; }

  void print_interval(Node* e) {
    // A one-bound interval writes only 'at ' and the bound, such as 'at start'; the caller
    // supplies the surrounding parentheses.
    if (e->n == 1) {
      out << "at ";
      return print(e->children[0]);
    }
    // Two bounds are accepted only as start and end, which PDDL writes as 'over all'; the
    // closedness flags are read in print_over_interval, not here.
    if (!is_anchor(e->children[0], START_ANCHOR) || !is_anchor(e->children[1], END_ANCHOR)) {
      throw InternalError("Intervals with arity greater than 1 must have START and END as bounds!");
    }
    out << "over all";
  }

  void print_timed(Node* timing, Node* statement) {
    out << "(";
    print_interval(timing);
    out << " ";
    print(statement);
    out << ")";
  }

  void line_break(const std::string& indent) {
    if (style.one_line) {
      out << " ";
    } else {
      out << std::endl << indent;
    }
  }

  void print_temporal(Node* e) {
    Node* timing = e->children[0];
    Node* statement = e->children[1];
    // Effects are checked first and need a one-bound timing, whatever its kind. Conditions must be
    // an INTERVAL node with one or two bounds, and two bounds go through print_over_interval so
    // that closed ends are kept.
    if (statement->payload->kind == ASSIGN) {
      if (timing->n != 1) {
        throw InternalError("Temporal expression of an effect must has only point interval!");
      }
      print_timed(timing, statement);
    } else if (timing->payload->kind != INTERVAL || timing->n < 1 || timing->n > 2) {
      throw InternalError("Intermediate effects are forbidden!");
    } else if (timing->n == 1) {
      print_timed(timing, statement);
    } else {
      print_over_interval(timing, statement);
    }
    // In multi-line style each timed statement ends its own line, which write_section in
    // pddl_printer.cpp relies on between its statements.
    if (!style.one_line) out << std::endl;
  }

  void print_over_interval(Node* timing, Node* statement) {
    auto* interval = static_cast<model::IntervalPayload*>(timing->payload);
    if (!is_anchor(timing->children[0], START_ANCHOR) ||
        !is_anchor(timing->children[1], END_ANCHOR)) {
      throw InternalError("Intervals with arity greater than 1 must have START and END as bounds!");
    }
    const std::string wide(16, ' ');
    auto at = [&](const char* bound) {
      out << "(at " << bound << " ";
      print(statement);
      out << ")";
    };
    // A closed end adds an 'at' condition at that end, because PDDL's over all leaves the end
    // points out. So [start, end] gives (and (at start s) (over all s) (at end s)), and an open
    // interval gives only (over all s). The 16 blanks continue the conjunction in multi-line
    // style.
    if (interval->left_closed && interval->right_closed) {
      out << "(and ";
      at("start");
      line_break(wide);
      print_timed(timing, statement);
      line_break(wide);
      at("end");
      out << ")";
    } else if (interval->left_closed) {
      out << "(and ";
      at("start");
      line_break(wide);
      print_timed(timing, statement);
      out << ")";
    } else if (interval->right_closed) {
      out << "(and ";
      print_timed(timing, statement);
      line_break(wide);
      at("end");
      out << ")";
    } else {
      print_timed(timing, statement);
    }
  }

  // A model name as the files spell it, when the style knows their spellings.
  const std::string& spelled(const std::string& name) const {
    // Returns the argument itself when there is no map or no entry for it, otherwise a reference
    // into the map.
    if (style.spellings == nullptr) return name;
    const auto found = style.spellings->find(name);
    return found == style.spellings->end() ? name : found->second;
  }

  void print_parameter(const std::string& name) {
    // The prefix is stripped only when spellings are given: with them, _param_from prints as
    // ?from; without them, as ?_param_from.
    static const std::string kVariablePrefix = "_param_";
    const bool read_from_variable =
        style.spellings != nullptr && name.compare(0, kVariablePrefix.size(), kVariablePrefix) == 0;
    out << "?" << (read_from_variable ? name.substr(kVariablePrefix.size()) : name);
  }

  std::ostream& out;
  const PddlTextStyle& style;
};

void PddlWriter::print(Node* e) {
  NestingGuard guard;
  // EQUALS, IFF and ASSIGN share print_equality, so an assignment prints in the same (= (f) 3)
  // form as an equality.
  switch (e->payload->kind) {
    case AND:
      return print_operands(e, "and");
    case OR:
      return print_operands(e, "or");
    case TIMES:
      return print_operands(e, "*");
    case PLUS:
      return print_operands(e, "+");
    case NOT:
      out << "(not ";
      print(e->children[0]);
      out << ")";
      return;
    case IMPLY:
      return print_binary(e, "imply");
    case EQUALS:
    case IFF:
    case ASSIGN:
      return print_equality(e);
    case LT:
      return print_binary(e, "<");
    case LE:
      return print_binary(e, "<=");
    case GT:
      return print_binary(e, ">");
    case GE:
      return print_binary(e, ">=");
    case MINUS:
      return print_binary(e, "-");
    case DIV:
      return print_binary(e, "/");
    case INTERVAL:
      return print_interval(e);
    case TEMPORAL_EXPRESSION:
      return print_temporal(e);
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
      return print_number(static_cast<model::RationalPayload*>(e->payload)->value);
    case INTEGER_CONSTANT:
      // Integers take the rational path, so a negative one gets the same (- 0 n) form.
      return print_number(rational(static_cast<model::IntegerPayload*>(e->payload)->value));
    case FLUENT_REFERENCE:
      // A fluent with arguments prints as (name a b), one without arguments as (name).
      out << "("
          << spelled(model::fluent_name(
                 *lock_reference(static_cast<model::FluentPayload*>(e->payload)->fluent)));
      for (std::uint64_t i = 0; i < e->n; ++i) {
        out << " ";
        print(e->children[i]);
      }
      out << ")";
      return;
    case PARAMETER_REFERENCE:
      return print_parameter(model::parameter_name(
          *lock_reference(static_cast<model::ParameterPayload*>(e->payload)->parameter)));
    case INSTANCE_REFERENCE:
      out << spelled(model::instance_name(
          *lock_reference(static_cast<model::InstancePayload*>(e->payload)->instance)));
      return;
    default:
      throw InternalError("Unknown Node type Encountered in Pddl Expression Printing");
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const print_pddl_expression& printed) {
  PddlWriter(out, printed.style).print(printed.expr);
  return out;
}

}  // namespace dravo
