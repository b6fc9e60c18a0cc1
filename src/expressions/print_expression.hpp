#pragma once

// The printed expression syntax: the text of every error message that quotes
// an expression, of the C interface's expression text and of expressions in
// problem texts. Every connective, comparison, arithmetic, set and effect
// operation is parenthesised, so no precedence rules are involved.
//
//   throw InternalError("Bad operand: ") << print_expression(e);

#include <iosfwd>

#include "expressions/node.hpp"

namespace dravo {

struct print_expression {
  explicit print_expression(Node* expr) : expr(expr) {}
  Node* expr;
};

// Appends the text of the whole expression. A dead model object referred to
// by the expression throws InternalError; text written before stays written.
std::ostream& operator<<(std::ostream& out, const print_expression& printed);

}  // namespace dravo
