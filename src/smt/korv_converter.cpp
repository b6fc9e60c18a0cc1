/*
 * Turns each SMT node into a korv term, one walk method per node kind. FormulaWalker supplies each
 * child's already-converted term through memoized_value, so a method only combines terms. Every
 * korv call that yields a term passes through checked, so a null result becomes an SmtSolverError.
 * Variable and function symbols share one declaration cache, whose types come from get_korv_type.
 */
#include "smt/korv_converter.hpp"

#include "smt/smt_factory.hpp"

namespace dravo::smt {

KorvConverter::KorvConverter(Environment& env, SmtFactory& factory, korv_env korv)
    : FormulaWalker<korv_term>(env), factory_(factory), env_(korv) {}

korv_term KorvConverter::checked(korv_term term) const {
  if (term.repr == nullptr) throw SmtSolverError(korv_last_error_message(env_));
  return term;
}

// Folds from the left: children a, b, c give make(make(a, b), c). A single child comes back as its
// converted term, with no call to make.
korv_term KorvConverter::chain(Node* f, korv_term (*make)(korv_env, korv_term, korv_term),
                               korv_term empty) {
  // With no children the result is the identity term passed in, e.g. true for AND and 0 for PLUS.
  if (f->n == 0) return checked(empty);
  korv_term result = child(f, 0);
  for (std::uint64_t i = 1; i < f->n; ++i) result = checked(make(env_, result, child(f, i)));
  return result;
}

korv_term KorvConverter::walk_and(Node* f) {
  return chain(f, korv_make_and, korv_make_true(env_));
}
korv_term KorvConverter::walk_or(Node* f) {
  return chain(f, korv_make_or, korv_make_false(env_));
}
korv_term KorvConverter::walk_plus(Node* f) {
  return chain(f, korv_make_plus, korv_make_number(env_, "0"));
}
korv_term KorvConverter::walk_times(Node* f) {
  return chain(f, korv_make_times, korv_make_number(env_, "1"));
}

korv_term KorvConverter::walk_not(Node* f) {
  return checked(korv_make_not(env_, child(f, 0)));
}

// a -> b is rewritten as !a | b, and only children 0 and 1 are read.
korv_term KorvConverter::walk_imply(Node* f) {
  korv_term negated = checked(korv_make_not(env_, child(f, 0)));
  return checked(korv_make_or(env_, negated, child(f, 1)));
}

korv_term KorvConverter::walk_iff(Node* f) {
  return checked(korv_make_iff(env_, child(f, 0), child(f, 1)));
}

korv_term KorvConverter::walk_equals(Node* f) {
  korv_term term = korv_make_equal(env_, child(f, 0), child(f, 1));
  // A null from korv_make_equal is not an error here. The equality is retried as a Boolean
  // equivalence, and checked reports that attempt's failure.
  return term.repr != nullptr ? term : walk_iff(f);
}

korv_term KorvConverter::walk_le(Node* f) {
  return checked(korv_make_leq(env_, child(f, 0), child(f, 1)));
}
korv_term KorvConverter::walk_ge(Node* f) {
  return checked(korv_make_leq(env_, child(f, 1), child(f, 0)));
}
korv_term KorvConverter::walk_lt(Node* f) {
  // a < b is built as !(b <= a); e.g. a = 1, b = 2 gives !(false), which is true.
  return checked(korv_make_not(env_, checked(korv_make_leq(env_, child(f, 1), child(f, 0)))));
}
korv_term KorvConverter::walk_gt(Node* f) {
  return checked(korv_make_not(env_, checked(korv_make_leq(env_, child(f, 0), child(f, 1)))));
}

// a - b becomes a + b * -1, reading only the first two children.
korv_term KorvConverter::walk_minus(Node* f) {
  korv_term minus_one = checked(korv_make_number(env_, "-1"));
  korv_term negated = checked(korv_make_times(env_, child(f, 1), minus_one));
  return checked(korv_make_plus(env_, child(f, 0), negated));
}

korv_term KorvConverter::walk_div(Node* f) {
  Node* divisor = f->children[1];
  // The divisor must be a rational constant node so that the quotient stays linear; any other
  // divisor throws.
  if (!factory_.is_rational_constant(divisor)) throw SmtSolverError("Non-Linear division found!");
  // e.g. a divisor of 4 gives the inverse 1/4, so a / 4 becomes a * 1/4, passed to korv as the
  // rational's string form.
  rational inverse = rational(1) / factory_.get_rational_constant(divisor);
  korv_term factor = checked(korv_make_number(env_, inverse.str().c_str()));
  return checked(korv_make_times(env_, child(f, 0), factor));
}

korv_term KorvConverter::walk_ite(Node* f) {
  // The term-level if-then-else is tried first. A null result selects the Boolean encoding below
  // instead of raising.
  korv_term term = korv_make_term_ite(env_, child(f, 0), child(f, 1), child(f, 2));
  if (term.repr != nullptr) return term;
  // A Boolean if-then-else: (!c | a) & (c | b).
  korv_term left =
      checked(korv_make_or(env_, checked(korv_make_not(env_, child(f, 0))), child(f, 1)));
  korv_term right = checked(korv_make_or(env_, child(f, 0), child(f, 2)));
  return checked(korv_make_and(env_, left, right));
}

korv_term KorvConverter::walk_true(Node*) {
  return checked(korv_make_true(env_));
}
korv_term KorvConverter::walk_false(Node*) {
  return checked(korv_make_false(env_));
}

korv_term KorvConverter::walk_rational_constant(Node* f) {
  return checked(korv_make_number(env_, factory_.get_rational_constant(f).str().c_str()));
}

korv_term KorvConverter::walk_integer_constant(Node* f) {
  return checked(korv_make_number(env_, factory_.get_integer_constant(f).str().c_str()));
}

// Declarations are keyed by node pointer. A cached entry returns without converting the type
// again, and a failed declaration throws before anything is cached.
korv_decl KorvConverter::declaration(Node* symbol) {
  auto it = declarations_.find(symbol);
  if (it != declarations_.end()) return it->second;
  korv_type type = get_korv_type(factory_.get_variable_type(symbol));
  korv_decl decl = korv_declare_function(env_, factory_.get_variable_name(symbol).c_str(), type);
  if (decl.repr == nullptr) throw SmtSolverError(korv_last_error_message(env_));
  declarations_.emplace(symbol, decl);
  return decl;
}

korv_term KorvConverter::walk_variable(Node* f) {
  return checked(korv_make_constant(env_, declaration(f)));
}

// The declaration comes from the function node held in the application's payload, and the
// arguments are the node's children in order.
korv_term KorvConverter::walk_function_application(Node* f) {
  korv_decl decl = declaration(factory_.get_applied_function(f));
  std::vector<korv_term> arguments;
  for (std::uint64_t i = 0; i < f->n; ++i) arguments.push_back(child(f, i));
  return checked(korv_make_uf(env_, decl, arguments.data()));
}

// Type kinds 0, 1 and 2 map to korv's Boolean, rational and integer types, and any other kind
// throws.
korv_type KorvConverter::get_korv_type(SmtType* type) {
  korv_type base;
  switch (type->kind) {
    case 0:
      base = korv_get_bool_type(env_);
      break;
    case 1:
      base = korv_get_rational_type(env_);
      break;
    case 2:
      base = korv_get_integer_type(env_);
      break;
    default:
      throw SmtSolverError("Unknown type found in conversion to Korvex");
  }
  // With argument types present, each is converted recursively and the base becomes the return
  // type of a function type.
  if (type->argument_types.empty()) return base;
  std::vector<korv_type> arguments;
  for (SmtType* argument : type->argument_types) arguments.push_back(get_korv_type(argument));
  korv_type function = korv_get_function_type(env_, arguments.data(), arguments.size(), base);
  if (function.repr == nullptr) throw SmtSolverError(korv_last_error_message(env_));
  return function;
}

}  // namespace dravo::smt
