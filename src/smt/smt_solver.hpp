#pragma once

// The solver interface the SMT planner talks to. Formulas on both sides are
// nodes of the SmtFactory that made the solver; failures are SmtSolverErrors.
// Result codes of solve: 0 satisfiable, 1 unsatisfiable, 2 unknown.

#include <string>
#include <vector>

#include "core/env_object.hpp"
#include "expressions/node.hpp"

namespace dravo::smt {

class SmtSolver : public EnvObject {
 public:
  explicit SmtSolver(Environment& env) : EnvObject(env) {}
  ~SmtSolver() override = default;

  virtual std::string version() = 0;
  virtual void add_assertion(Node* formula) = 0;
  virtual void push() = 0;
  virtual void pop() = 0;
  // After a satisfiable solve: SMT_TRUE/SMT_FALSE, or a RATIONAL_CONSTANT for
  // a numeric formula (integer-sorted ones included).
  virtual Node* get_value(Node* formula) = 0;
  virtual int solve() = 0;
  virtual int solve(const std::vector<Node*>& assumptions) = 0;
  // After a solve that returned 2: why the solver gave no answer.
  virtual std::string reason_unknown() = 0;
};

class SmtOptimizer : public SmtSolver {
 public:
  explicit SmtOptimizer(Environment& env) : SmtSolver(env) {}
  ~SmtOptimizer() override = default;

  // Objectives count lexicographically in the order added.
  virtual void add_minimization_objective(Node* term) = 0;
  virtual void add_maximization_objective(Node* term) = 0;
  // `id` names a real variable of the factory that equals the total weight of
  // the soft formulas of that id that are false in the model.
  virtual void assert_soft(Node* formula, Node* weight, const std::string& id) = 0;
};

}  // namespace dravo::smt
