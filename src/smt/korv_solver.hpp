#pragma once

// KorvSolver: the SmtOptimizer over the korv layer (src/korv), and so over Z3.
// A plain solver or, with the optimizer flag, an optimising one whose
// objectives count lexicographically in the order added.

#include <memory>
#include <unordered_map>
#include <vector>

#include "korv/korv.h"
#include "smt/smt_solver.hpp"

namespace dravo::smt {

class KorvConverter;
class SmtFactory;

class KorvSolver : public SmtOptimizer {
 public:
  KorvSolver(Environment& env, SmtFactory& factory, bool optimizer);
  KorvSolver(const KorvSolver&) = delete;
  KorvSolver& operator=(const KorvSolver&) = delete;
  ~KorvSolver() override;

  std::string version() override;
  void add_assertion(Node* formula) override;
  void push() override;
  void pop() override;
  Node* get_value(Node* formula) override;
  int solve() override;
  // A non-variable assumption is replaced by a Boolean variable that implies
  // it, so assuming the variable assumes the formula.
  int solve(const std::vector<Node*>& assumptions) override;
  std::string reason_unknown() override;
  void add_minimization_objective(Node* term) override;
  void add_maximization_objective(Node* term) override;
  void assert_soft(Node* formula, Node* weight, const std::string& id) override;

  Node* back_convert(korv_term value);
  Node* implicant_variable(Node* formula);

 private:
  void check_status(int status) const;
  korv_term convert(Node* formula);
  void add_objective(korv_objective objective);

  SmtFactory& factory_;
  std::unique_ptr<KorvConverter> converter_;
  korv_env env_;
  korv_config config_;
  std::unordered_map<Node*, Node*> implicants_;
  std::vector<korv_objective> objectives_;
};

}  // namespace dravo::smt
