#pragma once

// What the korv handles point at. Private to src/korv.

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "korv/korv.h"
#include "korv/z3_functions.hpp"

namespace dravo::korv {

struct Config {
  bool model_generation = true;
  std::string priority = "lex";
  std::string epsilon;  // "opt.epsilon"; empty: Z3's own choice (up to 1)
};

// A sort with its signature: Z3 has no function sorts, so a function type is
// its range sort plus the domain sorts.
struct Signature {
  Z3_sort range = nullptr;
  std::vector<Z3_sort> domain;
};

struct SoftFormula {
  Z3_ast formula;
  Z3_ast weight;
};

struct Env {
  Z3_context ctx = nullptr;
  Z3_solver solver = nullptr;      // plain environments
  Z3_optimize optimize = nullptr;  // optimising environments
  Z3_model model = nullptr;        // of the last satisfiable solve
  std::string error;
  unsigned scopes = 0;  // open backtrack points of the caller
  Signature boolean, real, integer;
  std::deque<Signature> functions;  // stable addresses for korv_type handles
  // Soft formulas by group id, groups in order of first use.
  std::vector<std::pair<std::string, std::vector<SoftFormula>>> soft_groups;
};

struct Objective {
  Z3_ast term;
  bool minimize;
};

inline Env* env_of(korv_env env) {
  return static_cast<Env*>(env.repr);
}

// Records Z3's error of the call just made, if any; true when it failed.
bool failed(Env& env);
// Records a failure of the layer itself.
void fail(Env& env, const std::string& message);

korv_term term_of(Env& env, Z3_ast ast);
inline Z3_ast ast_of(korv_term term) {
  return static_cast<Z3_ast>(term.repr);
}

}  // namespace dravo::korv
