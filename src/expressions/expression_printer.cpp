// The expression printer. It walks with an explicit stack of pending pieces
// (nodes still to print and texts to write between them), so the depth of an
// expression is bounded by memory, not by the call stack. It keeps no memo: a
// shared subexpression is printed at each occurrence.

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "expressions/expression.hpp"
#include "expressions/expression_text.hpp"
#include "expressions/lock_reference.hpp"
#include "expressions/model_names.hpp"
#include "expressions/print_expression.hpp"

namespace dravo {

namespace {

using namespace model;

// One piece of pending output: a node to print, a fixed text, or a text owned
// by a payload (which lives as long as the factory).
struct Piece {
  // Exactly one field is set. print tests text, then name, and treats a piece with neither as a
  // node, so Piece{root} prints a node.
  Node* node = nullptr;
  const char* text = nullptr;
  const std::string* name = nullptr;
};

class Printer {
 public:
  explicit Printer(std::ostream& out) : out_(out) {}

  // Runs until the stack is empty. Each node piece is popped and expanded, and its queued pieces
  // replace it, so they are popped before anything pending from earlier.
  void print(Node* root) {
    stack_.push_back(Piece{root});
    while (!stack_.empty()) {
      Piece piece = stack_.back();
      stack_.pop_back();
      if (piece.text != nullptr) {
        out_ << piece.text;
      } else if (piece.name != nullptr) {
        out_ << *piece.name;
      } else {
        expand(piece.node);
        // The pieces of one node were queued first to last; the stack wants them reversed.
        stack_.insert(stack_.end(), queued_.rbegin(), queued_.rend());
        // queued_ is emptied for the next expansion but keeps its capacity, so one buffer serves
        // every node.
        queued_.clear();
      }
    }
  }

 private:
  // text and name store only a pointer, so the string must outlive the whole print; string
  // literals and payload-owned names do.
  void text(const char* t) { queued_.push_back(Piece{nullptr, t}); }
  void name(const std::string& n) { queued_.push_back(Piece{nullptr, nullptr, &n}); }
  void node(Node* e) { queued_.push_back(Piece{e}); }

  // A missing child becomes a null node, which expand turns into an InternalError when it is
  // popped, instead of an out-of-range read.
  static Node* child(Node* e, std::uint64_t i) { return i < e->n ? e->children[i] : nullptr; }

  // "(c0 op c1)"
  void binary(Node* e, const char* op) {
    // Example: lt(x, 3) queues "(", x, " < ", 3, ")" and prints (x < 3).
    text("(");
    node(child(e, 0));
    text(op);
    node(child(e, 1));
    text(")");
  }

  // "(c0 op c1 op ... )", "()" without children.
  void list(Node* e, const char* op) {
    text("(");
    for (std::uint64_t i = 0; i < e->n; ++i) {
      if (i > 0) text(op);
      node(e->children[i]);
    }
    text(")");
  }

  // Nothing without children, else "(c0, c1, ...)".
  void arguments(Node* e) {
    if (e->n == 0) return;
    text("(");
    for (std::uint64_t i = 0; i < e->n; ++i) {
      if (i > 0) text(", ");
      node(e->children[i]);
    }
    text(")");
  }

  void interval(Node* e) {
    auto* payload = static_cast<IntervalPayload*>(e->payload);
    text(payload->left_closed ? "[" : "(");
    // When the bounds are exactly the start and end anchors, the whole span prints as all, e.g.
    // [all]. A one-child interval prints just its point between the brackets.
    if (e->n == 2 && e->children[0] != nullptr && e->children[1] != nullptr &&
        e->children[0]->payload->kind == START_ANCHOR &&
        e->children[1]->payload->kind == END_ANCHOR) {
      text("all");
    } else {
      node(child(e, 0));
      if (e->n != 1) {
        text(", ");
        node(child(e, 1));
      }
    }
    text(payload->right_closed ? "]" : ")");
  }

  void contains(Node* e) {
    // Output shape: x contains [e] name:, with the bracket part only for a second child and the
    // label part only for a non-empty label.
    node(child(e, 0));
    text(" contains");
    if (e->n > 1) {
      text(" [");
      node(e->children[1]);
      text("]");
    }
    const std::string& label = static_cast<IdentifierPayload*>(e->payload)->name;
    if (!label.empty()) {
      text(" ");
      name(label);
      text(":");
    }
  }

  // Texts that precede every child are written at once; the rest is queued.
  void expand(Node* e) {
    // A null piece here comes from child() finding no operand, or from a null root.
    if (e == nullptr) throw InternalError("Null expression encountered in expression printing");
    switch (static_cast<std::uint32_t>(e->payload->kind)) {
      case AND:
        return list(e, " and ");
      case OR:
        return list(e, " or ");
      case NOT:
        text("(not ");
        node(child(e, 0));
        return text(")");
      case IMPLY:
        return binary(e, " implies ");
      case EQUALS:
        return binary(e, " == ");
      case IFF:
        return binary(e, " == ");
      case LT:
        return binary(e, " < ");
      case LE:
        return binary(e, " <= ");
      case GT:
        return binary(e, " > ");
      case GE:
        return binary(e, " >= ");
      case TIMES:
        return list(e, " * ");
      case PLUS:
        return list(e, " + ");
      case DIV:
        return binary(e, " / ");
      case MINUS:
        return binary(e, " - ");
      case SQRT:
        text("(sqrt(");
        node(child(e, 0));
        text(", ");
        node(child(e, 1));
        return text("))");
      case ASSIGN:
        return binary(e, " := ");
      case INCREASE:
        return binary(e, " :+= ");
      case DECREASE:
        return binary(e, " :-= ");
      case IN_ASSIGN:
        return binary(e, " :in ");
      case INTERVAL:
        return interval(e);
      case TEMPORAL_EXPRESSION:
        node(child(e, 0));
        text(" ");
        return node(child(e, 1));
      case START_ANCHOR:
        out_ << "start";
        return;
      case END_ANCHOR:
        out_ << "end";
        return;
      case DURATION_ANCHOR:
        out_ << "duration";
        return;
      case TIME_ANCHOR:
        out_ << "#t";
        return;
      case SCOPING:
        node(child(e, 0));
        text(".");
        return node(child(e, 1));
      case TRUE_CONSTANT:
        out_ << "true";
        return;
      case FALSE_CONSTANT:
        out_ << "false";
        return;
      case RATIONAL_CONSTANT: {
        const rational& value = static_cast<RationalPayload*>(e->payload)->value;
        out_ << value;
        // A whole rational gets a .0 suffix, so it reads apart from an integer constant of the
        // same value.
        if (value.denominator() == integer(1)) out_ << ".0";
        return;
      }
      case INTEGER_CONSTANT:
        out_ << static_cast<IntegerPayload*>(e->payload)->value;
        return;
      case UNRESOLVED_SYMBOL:
        out_ << "unresolved<" << static_cast<IdentifierPayload*>(e->payload)->name << ">";
        // Arguments follow the name only when there are any: f alone, or f(a, b).
        return arguments(e);
      case FLUENT_REFERENCE:
        // The payload's reference is passed through lock_reference and dereferenced to reach the
        // model object whose name is written.
        out_ << fluent_name(*lock_reference(static_cast<FluentPayload*>(e->payload)->fluent));
        return arguments(e);
      case CONSTANT_REFERENCE:
        out_ << constant_name(*lock_reference(static_cast<ConstantPayload*>(e->payload)->constant));
        return arguments(e);
      case PARAMETER_REFERENCE:
        out_ << parameter_name(
            *lock_reference(static_cast<ParameterPayload*>(e->payload)->parameter));
        return;
      case INSTANCE_REFERENCE:
        out_ << instance_name(*lock_reference(static_cast<InstancePayload*>(e->payload)->instance));
        return;
      case LABEL_REFERENCE:
        out_ << "start(" << static_cast<IdentifierPayload*>(e->payload)->name << ")";
        return;
      case ACTION_STATUS_IS: {
        auto* payload = static_cast<ActionStatusIsPayload*>(e->payload);
        // The instance prefix appears only when the payload marks one, giving
        // inst.act.action_status_is(s) or act.action_status_is(s).
        if (payload->has_instance) {
          out_ << instance_name(*lock_reference(payload->instance)) << ".";
        }
        out_ << action_name(*lock_reference(payload->action)) << ".action_status_is("
             << payload->status << ")";
        return;
      }
      case CONTAINS:
        return contains(e);
      case IN:
        return binary(e, " in ");
      case SUBSET:
        return binary(e, " subset ");
      case UNION:
        return binary(e, " union ");
      case INTERSECTION:
        return binary(e, " intersection ");
      case DIFFERENCE:
        return binary(e, " \\ ");
      case SET_CONSTANT:
        text("{");
        for (std::uint64_t i = 0; i < e->n; ++i) {
          if (i > 0) text(", ");
          node(e->children[i]);
        }
        return text("}");
      case FORALL: {
        // The parameter header is written at once, e.g. forall (T p, U q ) {. Each body child is
        // then queued with a trailing semicolon.
        out_ << "forall (";
        const auto& parameters = static_cast<ForallPayload*>(e->payload)->parameters;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
          if (i > 0) out_ << ", ";
          // A null parameter is reported rather than dereferenced.
          if (parameters[i] == nullptr) throw InternalError("Null parameter in a forall");
          write_parameter_type(out_, *parameters[i]);
          out_ << " " << parameter_name(*parameters[i]);
        }
        out_ << " ) {";
        for (std::uint64_t i = 0; i < e->n; ++i) {
          node(e->children[i]);
          text(";");
        }
        return text("}");
      }
      default:
        // Any kind without a case lands here, so a new node kind needs its own case.
        throw InternalError("Unknown Node type Encountered in Expression Printing");
    }
  }

  std::ostream& out_;
  // Pieces still to output; the back one is written next.
  std::vector<Piece> stack_;
  // Pieces of the node being expanded, in output order, first to last.
  std::vector<Piece> queued_;
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const print_expression& printed) {
  // A fresh Printer per call, so no stack state carries over between prints.
  Printer(out).print(printed.expr);
  return out;
}

std::string expression_text(Node* expr) {
  // Collects the printed text in a string stream; a null expr throws InternalError from expand.
  std::ostringstream out;
  out << print_expression(expr);
  return out.str();
}

}  // namespace dravo
