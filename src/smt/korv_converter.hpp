#pragma once

// KorvConverter: translates SMT formulas into korv terms, declaring each
// variable and function symbol once. n-ary kinds become left-nested binary
// chains; MINUS becomes a + (b * -1); DIV is accepted only by a rational
// constant and becomes a product with its inverse.

#include <unordered_map>

#include "korv/korv.h"
#include "smt/formula_walker.hpp"

namespace dravo::smt {

class SmtFactory;

class KorvConverter : public FormulaWalker<korv_term> {
 public:
  KorvConverter(Environment& env, SmtFactory& factory, korv_env korv);
  ~KorvConverter() override = default;

  korv_term walk_and(Node* f) override;
  korv_term walk_or(Node* f) override;
  korv_term walk_not(Node* f) override;
  korv_term walk_imply(Node* f) override;
  korv_term walk_iff(Node* f) override;
  korv_term walk_equals(Node* f) override;
  korv_term walk_lt(Node* f) override;
  korv_term walk_le(Node* f) override;
  korv_term walk_gt(Node* f) override;
  korv_term walk_ge(Node* f) override;
  korv_term walk_times(Node* f) override;
  korv_term walk_plus(Node* f) override;
  korv_term walk_div(Node* f) override;
  korv_term walk_minus(Node* f) override;
  korv_term walk_ite(Node* f) override;
  korv_term walk_true(Node* f) override;
  korv_term walk_false(Node* f) override;
  korv_term walk_rational_constant(Node* f) override;
  korv_term walk_integer_constant(Node* f) override;
  korv_term walk_variable(Node* f) override;
  korv_term walk_function_application(Node* f) override;

  korv_type get_korv_type(SmtType* type);

 private:
  // The term, or an SmtSolverError with the layer's last error text.
  korv_term checked(korv_term term) const;
  korv_term child(Node* f, std::uint64_t i) const { return memoized_value(f->children[i]); }
  // A left-nested chain of `make` over the children; `empty` without children.
  korv_term chain(Node* f, korv_term (*make)(korv_env, korv_term, korv_term), korv_term empty);
  korv_decl declaration(Node* symbol);

  std::unordered_map<Node*, korv_decl> declarations_;
  SmtFactory& factory_;
  korv_env env_;
};

}  // namespace dravo::smt
