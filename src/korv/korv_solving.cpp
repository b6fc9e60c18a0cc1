// Assertions, soft assertions, objectives, solving and model values of the
// korv layer.
//
// A soft group's id is a real variable. At each solve the layer opens a
// backtrack point, asserts id = sum of ite(f, 0, w) over the group, checks,
// keeps the model and closes the point again: the variable then reads (and
// can be minimised as) the weight of the violated soft formulas, and more
// soft formulas may still join the group before a later solve. On an
// optimising environment the formulas also go to Z3's own soft constraints,
// which guide its search.

#include <cstdlib>
#include <cstring>
#include <new>

#include "korv/korv_internal.hpp"

using namespace dravo::korv;

namespace {

// Carries the solving half of the korv layer. Assertions, soft formulas, backtrack points and
// model queries go to whichever solver or optimize object create made, through assert_ast, push
// and pop. check is the only path to a Z3 check: it drops the previous model, briefly adds the
// soft-group equations, and keeps a counted model only on a satisfiable answer. Env::scopes counts
// just the caller's backtrack points. Objectives are separate heap records that reach Z3 only
// through korv_assert_objective.
Env* env_with(korv_env handle, korv_term term) {
  Env* env = env_of(handle);
  if (env == nullptr) return nullptr;
  // Terms of another environment belong to a different Z3 context, so the owner test rejects them.
  if (term.repr == nullptr || term.owner != env) {
    fail(*env, "Invalid term operand");
    return nullptr;
  }
  return env;
}

void assert_ast(Env& env, Z3_ast formula) {
  // Exactly one of optimize and solver is set by create, so the test picks the right one.
  if (env.optimize != nullptr)
    z3().optimize_assert(env.ctx, env.optimize, formula);
  else
    z3().solver_assert(env.ctx, env.solver, formula);
}

void push(Env& env) {
  if (env.optimize != nullptr)
    z3().optimize_push(env.ctx, env.optimize);
  else
    z3().solver_push(env.ctx, env.solver);
}

void pop(Env& env) {
  if (env.optimize != nullptr)
    z3().optimize_pop(env.ctx, env.optimize);
  else
    z3().solver_pop(env.ctx, env.solver, 1);
}

// Ties each soft group's id variable to the weight of its violated formulas.
bool link_soft_groups(Env& env) {
  Z3_sort real = env.real.range;
  for (const auto& [id, formulas] : env.soft_groups) {
    // Builds the sum by adding one ite per formula. For example, a with weight 3 and b with weight
    // 1/2 give 0 + ite(a,0,3) + ite(b,0,1/2); with a false and b true, the id reads 3.
    Z3_ast sum = z3().mk_numeral(env.ctx, "0", real);
    for (const SoftFormula& soft : formulas) {
      Z3_ast weight = soft.weight;
      // Integer weights from korv_make_number become real because the sum is real.
      if (z3().get_sort_kind(env.ctx, z3().get_sort(env.ctx, weight)) == Z3_INT_SORT)
        weight = z3().mk_int2real(env.ctx, weight);
      Z3_ast paid = z3().mk_ite(env.ctx, soft.formula, z3().mk_numeral(env.ctx, "0", real), weight);
      Z3_ast operands[2] = {sum, paid};
      sum = z3().mk_add(env.ctx, 2, operands);
    }
    // Z3 shares a constant by name and sort, so a real constant the caller declares under the same
    // id is this variable and reads the group's cost.
    Z3_ast variable = z3().mk_const(env.ctx, z3().mk_string_symbol(env.ctx, id.c_str()), real);
    assert_ast(env, z3().mk_eq(env.ctx, variable, sum));
    // On failure the caller pops the point it pushed, which removes the equations already
    // asserted.
    if (failed(env)) return false;
  }
  return true;
}

// Returns 1 for sat, 0 for unsat and -1 for unknown or error, with the reason left in env.error.
int check(Env& env, const korv_term* assumptions, size_t count) {
  // Dropping the old model first means that after any check a model exists only if this check was
  // satisfiable.
  if (env.model != nullptr) {
    z3().model_dec_ref(env.ctx, env.model);
    env.model = nullptr;
  }
  std::vector<Z3_ast> assumed;
  for (size_t i = 0; i < count; ++i) {
    if (assumptions[i].repr == nullptr || assumptions[i].owner != &env) {
      fail(env, "Invalid term operand");
      return -1;
    }
    assumed.push_back(ast_of(assumptions[i]));
  }
  // The equations go inside a backtrack point of their own, so they vanish after the check and can
  // be rebuilt with more formulas next time.
  bool linked = !env.soft_groups.empty();
  if (linked) {
    push(env);
    if (!link_soft_groups(env)) {
      // Popping on failure too keeps Z3's depth in step with Env::scopes.
      pop(env);
      return -1;
    }
  }
  auto n = static_cast<unsigned>(assumed.size());
  Z3_lbool result = env.optimize != nullptr
                        ? z3().optimize_check(env.ctx, env.optimize, n, assumed.data())
                        : z3().solver_check_assumptions(env.ctx, env.solver, n, assumed.data());
  // A Z3 error counts as unknown, keeping failed's message; a plain unknown records Z3's own
  // reason.
  if (failed(env)) {
    result = Z3_L_UNDEF;
  } else if (result == Z3_L_UNDEF) {
    fail(env, env.optimize != nullptr ? z3().optimize_get_reason_unknown(env.ctx, env.optimize)
                                      : z3().solver_get_reason_unknown(env.ctx, env.solver));
  }
  if (result == Z3_L_TRUE) {
    env.model = env.optimize != nullptr ? z3().optimize_get_model(env.ctx, env.optimize)
                                        : z3().solver_get_model(env.ctx, env.solver);
    // A failed or missing model turns the answer into -1, so a 1 always comes with a model for
    // korv_get_model_value.
    if (failed(env) || env.model == nullptr) {
      env.model = nullptr;
      result = Z3_L_UNDEF;
    } else {
      // The model is kept past the pop and later calls; it is released at the next check or by
      // korv_destroy_env.
      z3().model_inc_ref(env.ctx, env.model);
    }
  }
  // The pop comes after the model is taken, so the model still gives the id variables their
  // values.
  if (linked) pop(env);
  return result == Z3_L_TRUE ? 1 : result == Z3_L_FALSE ? 0 : -1;
}

korv_objective make_objective(korv_env handle, korv_term term, bool minimize) {
  Env* env = env_with(handle, term);
  if (env == nullptr) return korv_objective{nullptr};
  // The caller owns the record until korv_destroy_objective; a failed allocation returns null
  // without recording a message.
  return korv_objective{new (std::nothrow) Objective{ast_of(term), minimize}};
}

}  // namespace

extern "C" {

int korv_assert_formula(korv_env handle, korv_term formula) {
  Env* env = env_with(handle, formula);
  if (env == nullptr) return -1;
  assert_ast(*env, ast_of(formula));
  return failed(*env) ? -1 : 0;
}

// Checks ownership of both terms, the id, a Boolean formula and a numeral weight before changing
// anything, so a rejected call adds nothing.
int korv_assert_soft_formula(korv_env handle, korv_term formula, korv_term weight, const char* id) {
  Env* env = env_with(handle, formula);
  if (env == nullptr || env_with(handle, weight) == nullptr) return -1;
  if (id == nullptr) {
    fail(*env, "A soft formula needs an id");
    return -1;
  }
  if (z3().get_sort_kind(env->ctx, z3().get_sort(env->ctx, ast_of(formula))) != Z3_BOOL_SORT) {
    fail(*env, "A soft formula must be Boolean");
    return -1;
  }
  if (!z3().is_numeral_ast(env->ctx, ast_of(weight))) {
    fail(*env, "The weight of a soft formula must be a numeral");
    return -1;
  }
  if (env->optimize != nullptr) {
    // For example, a weight of 3 also goes to Z3's soft constraints under the id, while -2 or 1/2
    // counts only through the id variable.
    Z3_string text = z3().get_numeral_string(env->ctx, ast_of(weight));
    // Z3's own soft constraints take plain non-negative weights; the others
    // count through the linked id variable alone.
    if (text != nullptr && std::strpbrk(text, "-/") == nullptr)
      z3().optimize_assert_soft(env->ctx, env->optimize, ast_of(formula), text,
                                z3().mk_string_symbol(env->ctx, id));
    if (failed(*env)) return -1;
  }
  // Groups are found by a linear search on id; a new id is appended, which keeps the order of
  // first use.
  for (auto& group : env->soft_groups) {
    if (group.first == id) {
      group.second.push_back(SoftFormula{ast_of(formula), ast_of(weight)});
      return 0;
    }
  }
  env->soft_groups.emplace_back(id, std::vector<SoftFormula>{{ast_of(formula), ast_of(weight)}});
  return 0;
}

korv_objective korv_make_minimize(korv_env env, korv_term term) {
  return make_objective(env, term, true);
}

korv_objective korv_make_maximize(korv_env env, korv_term term) {
  return make_objective(env, term, false);
}

int korv_assert_objective(korv_env handle, korv_objective objective) {
  Env* env = env_of(handle);
  if (env == nullptr) return -1;
  // The record is only read here, so the caller must still destroy it.
  auto* record = static_cast<Objective*>(objective.repr);
  if (record == nullptr) {
    fail(*env, "Invalid objective");
    return -1;
  }
  if (env->optimize == nullptr) {
    fail(*env, "Objectives need an optimising environment");
    return -1;
  }
  if (record->minimize)
    z3().optimize_minimize(env->ctx, env->optimize, record->term);
  else
    z3().optimize_maximize(env->ctx, env->optimize, record->term);
  return failed(*env) ? -1 : 0;
}

// Deleting a null handle does nothing.
void korv_destroy_objective(korv_env, korv_objective objective) {
  delete static_cast<Objective*>(objective.repr);
}

int korv_push_backtrack_point(korv_env handle) {
  Env* env = env_of(handle);
  if (env == nullptr) return -1;
  push(*env);
  if (failed(*env)) return -1;
  // scopes grows only after Z3 accepted the push, so it matches the depth the caller opened.
  ++env->scopes;
  return 0;
}

int korv_pop_backtrack_point(korv_env handle) {
  Env* env = env_of(handle);
  if (env == nullptr) return -1;
  // Refusing at depth zero keeps the pop from reaching below the caller's own points, such as into
  // the epsilon pin asserted at creation.
  if (env->scopes == 0) {
    fail(*env, "No backtrack point to pop");
    return -1;
  }
  pop(*env);
  if (failed(*env)) return -1;
  --env->scopes;
  return 0;
}

int korv_solve(korv_env handle) {
  Env* env = env_of(handle);
  return env == nullptr ? -1 : check(*env, nullptr, 0);
}

// Assumptions hold for this check only; a null array is accepted when count is 0.
int korv_solve_with_assumptions(korv_env handle, const korv_term* assumptions, size_t count) {
  Env* env = env_of(handle);
  if (env == nullptr) return -1;
  if (count > 0 && assumptions == nullptr) {
    fail(*env, "Invalid assumptions");
    return -1;
  }
  return check(*env, assumptions, count);
}

korv_term korv_get_model_value(korv_env handle, korv_term term) {
  Env* env = env_with(handle, term);
  if (env == nullptr) return korv_term{nullptr, nullptr};
  if (env->model == nullptr) {
    fail(*env, "No model: the last solve was not satisfiable");
    return korv_term{nullptr, nullptr};
  }
  Z3_ast value = nullptr;
  // Model completion is on, so a constant the model leaves free gets a default value. A false
  // return with no Z3 error gets its own message; with a Z3 error, failed has already recorded it.
  if (!z3().model_eval(env->ctx, env->model, ast_of(term), true, &value) && !failed(*env))
    fail(*env, "The term has no value in the model");
  return value == nullptr ? korv_term{nullptr, nullptr} : term_of(*env, value);
}

}  // extern "C"
