/*
 * Wraps one korv environment as the planner's solver and optimiser. Formulas enter through the
 * converter, which shares the environment handle. Model values come back as factory nodes through
 * back_convert. The destructor releases objectives, converter, environment and configuration in
 * that order, because the first three all use the environment handle.
 */
#include "smt/korv_solver.hpp"

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "core/numbers.hpp"
#include "smt/korv_converter.hpp"
#include "smt/smt_factory.hpp"

namespace dravo::smt {

namespace {

// Maps the korv result -1 to 2, 0 to 1 and anything else to 0.
int result_code(int korv_result) {
  if (korv_result == -1) return 2;
  if (korv_result == 0) return 1;
  return 0;
}

// How far a model satisfies a strict bound beyond it: a 64th of the time
// quantum. An optimal makespan then ends within one quantum of its infimum
// along chains of up to 64 strict steps, while consecutive time points stay
// far more apart than the validator's rounding (5 decimal places).
rational strict_margin(Environment& env) {
  // e.g. a plan-epsilon of 0.01 gives a margin of 0.01 / 64 = 1/6400.
  return rational_from_string(env.configuration.get_string_value("plan-epsilon")) / rational(64);
}

}  // namespace

KorvSolver::KorvSolver(Environment& env, SmtFactory& factory, bool optimizer)
    : SmtOptimizer(env), factory_(factory) {
  config_ = korv_create_config();
  korv_set_option(config_, "model_generation", "true");
  if (optimizer) {
    korv_set_option(config_, "opt.priority", "lex");
    korv_set_option(config_, "opt.epsilon", strict_margin(env).str().c_str());
    env_ = korv_create_opt_env(config_);
  } else {
    env_ = korv_create_env(config_);
  }
  // The destructor does not run when a constructor throws, so the configuration is freed here
  // before the error. The library's error text is appended only when it is non-empty.
  if (env_.repr == nullptr) {
    korv_destroy_config(config_);
    const std::string why = korv_library_error();
    throw SmtSolverError("Could not create the solver environment" +
                         (why.empty() ? "" : ": " + why));
  }
  // Created last, once the environment handle is known to be valid, since the converter keeps a
  // copy of it.
  converter_ = std::make_unique<KorvConverter>(env, factory, env_);
}

KorvSolver::~KorvSolver() {
  for (korv_objective objective : objectives_) korv_destroy_objective(env_, objective);
  converter_.reset();
  korv_destroy_env(env_);
  korv_destroy_config(config_);
}

void KorvSolver::check_status(int status) const {
  if (status != 0) throw SmtSolverError(korv_last_error_message(env_));
}

korv_term KorvSolver::convert(Node* formula) {
  return (*converter_)(formula);
}

std::string KorvSolver::version() {
  return korv_get_version();
}

void KorvSolver::add_assertion(Node* formula) {
  DRAVO_LOG(LogLevel::TRACE) << "Korvex Asserting: " << print_formula{formula};
  check_status(korv_assert_formula(env_, convert(formula)));
}

void KorvSolver::push() {
  check_status(korv_push_backtrack_point(env_));
}

void KorvSolver::pop() {
  check_status(korv_pop_backtrack_point(env_));
}

Node* KorvSolver::get_value(Node* formula) {
  // The formula is converted first, so a symbol not seen before gets declared in the environment
  // before its value is asked for.
  korv_term value = korv_get_model_value(env_, convert(formula));
  if (value.repr == nullptr) throw SmtSolverError(korv_last_error_message(env_));
  return back_convert(value);
}

int KorvSolver::solve() {
  return result_code(korv_solve(env_));
}

int KorvSolver::solve(const std::vector<Node*>& assumptions) {
  std::vector<korv_term> terms;
  for (Node* assumption : assumptions) {
    // Variables go straight into the assumption list. Any other formula is replaced by its cached
    // implicant variable.
    Node* variable = factory_.is_variable(assumption) ? assumption : implicant_variable(assumption);
    terms.push_back(convert(variable));
  }
  return result_code(korv_solve_with_assumptions(env_, terms.data(), terms.size()));
}

std::string KorvSolver::reason_unknown() {
  return korv_last_error_message(env_);
}

void KorvSolver::add_objective(korv_objective objective) {
  // A null objective throws before it is stored. A stored one is recorded before it is asserted,
  // so the destructor frees it even when the assertion fails.
  if (objective.repr == nullptr) throw SmtSolverError(korv_last_error_message(env_));
  objectives_.push_back(objective);
  check_status(korv_assert_objective(env_, objective));
}

void KorvSolver::add_minimization_objective(Node* term) {
  DRAVO_LOG(LogLevel::TRACE) << "OptiKorvex asserting minimization objective: "
                             << print_formula{term};
  add_objective(korv_make_minimize(env_, convert(term)));
}

void KorvSolver::add_maximization_objective(Node* term) {
  DRAVO_LOG(LogLevel::TRACE) << "OptiKorvex asserting maximization objective: "
                             << print_formula{term};
  add_objective(korv_make_maximize(env_, convert(term)));
}

void KorvSolver::assert_soft(Node* formula, Node* weight, const std::string& id) {
  DRAVO_LOG(LogLevel::TRACE) << "OptiKorvex asserting soft formula: " << print_formula{formula};
  korv_term weight_term = convert(weight);
  korv_term formula_term = convert(formula);
  check_status(korv_assert_soft_formula(env_, formula_term, weight_term, id.c_str()));
}

Node* KorvSolver::implicant_variable(Node* formula) {
  auto it = implicants_.find(formula);
  if (it != implicants_.end()) return it->second;
  // Only the first request for a formula node gets here. It creates the variable and asserts the
  // implication in the solver's current state, and later requests return the cached variable
  // without asserting again.
  Node* variable = factory_.make_fresh_variable(factory_.boolean_type());
  // Tie the variable to its formula, so that assuming it assumes the formula.
  add_assertion(factory_.make_imply(variable, formula));
  implicants_.emplace(formula, variable);
  return variable;
}

Node* KorvSolver::back_convert(korv_term value) {
  if (korv_term_is_true(env_, value)) return factory_.make_boolean_constant(true);
  if (korv_term_is_false(env_, value)) return factory_.make_boolean_constant(false);
  if (korv_term_is_number(env_, value)) {
    char* text = korv_term_repr(value);
    if (text == nullptr) throw SmtSolverError(korv_last_error_message(env_));
    // The text from korv_term_repr is freed with korv_free once the rational is built, including
    // when building it throws.
    std::unique_ptr<char, void (*)(void*)> owned(text, korv_free);
    return factory_.make_rational_constant(rational(std::string(text)));
  }
  // Only Boolean and numeric model values are understood; any other term ends here.
  throw SmtSolverError("Unknown constant type");
}

}  // namespace dravo::smt
