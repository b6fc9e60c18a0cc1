// The problem's quality metrics as objectives of the optimiser. A makespan
// or action-cost metric ends the visit and selects the abstract encoding.

#include <map>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/metrics.hpp"
#include "model/problem_instance.hpp"
#include "smt/smt_planner.hpp"
#include "smt/smt_solver.hpp"

namespace dravo {

namespace {

// Only integer and rational types count as numeric; for any other type the caller throws.
bool is_numeric(const std::shared_ptr<model::TypeBase>& type) {
  return type->is_integer() || type->is_rational();
}

}  // namespace

// Metrics are handled in order. The first makespan or action-cost metric adds its objectives and
// returns true at once, so later metrics are skipped. Each final-value metric adds one objective
// and the loop goes on. False means no such returning metric was found.
bool SmtPlanner::encode_optimization_objectives(Step horizon,
                                                std::shared_ptr<smt::SmtOptimizer>& optimizer,
                                                model::ExpressionSimplifier& simplifier) {
  auto& f = smt_factory;
  auto& ef = environment().expression_factory;
  for (const auto& metric : problem()->metrics) {
    switch (metric->kind) {
      case model::MINIMIZE_MAKESPAN: {
        // The first objective is the last concrete time point t(horizon - 1). The second is a
        // fresh real variable whose name is the id shared by one soft formula per action, each
        // asking with weight 1 that the action not occur at step horizon.
        optimizer->add_minimization_objective(t(horizon - 1));
        Node* in_abstract_step = f.make_fresh_variable(f.real_type());
        const std::string& id = f.get_variable_name(in_abstract_step);
        for (const auto& [name, a] : problem()->actions)
          optimizer->assert_soft(f.make_not(action(a, horizon)), f.make_integer_constant(1), id);
        optimizer->add_minimization_objective(in_abstract_step);
        return true;
      }
      case model::MINIMIZE_ACTION_COST: {
        const auto& costs = static_cast<const model::MinimizeActionCost&>(*metric).costs;
        bool all_constant = true;
        std::vector<Node*> sum;
        std::vector<std::pair<Node*, Node*>> soft;
        // By action name, so that the objective is the same on every run.
        std::map<std::string, std::pair<ActionPtr, Node*>> by_name;
        // emplace keeps the first entry for a name, so a later action with the same name is
        // dropped.
        for (const auto& [a, cost] : costs) by_name.emplace(a->name(), std::make_pair(a, cost));
        for (const auto& [name, entry] : by_name) {
          const auto& [a, cost] = entry;
          auto type = environment().type_checker(cost);
          if (!is_numeric(type)) {
            throw InternalError("Impossible to minimize cost of type ")
                << type << ": " << print_expression(cost);
          }
          // A single non-constant cost switches every action from soft formulas to the explicit
          // sum.
          if (!ef.is_rational_constant(cost) && !ef.is_integer_constant(cost)) all_constant = false;
          for (Step j = 1; j <= horizon; ++j) {
            Node* term = to_smt(a, cost, j, j, j, horizon, true);
            // e.g. cost 3 and horizon 2 give ite(a@1, 3, 0) and ite(a@2, 3, 0) in the sum, and
            // soft formulas !a@1 and !a@2 each weighted 3.
            sum.push_back(f.make_ite(action(a, j), term, f.make_integer_constant(0)));
            soft.emplace_back(f.make_not(action(a, j)), term);
          }
        }
        // With no costs at all, all_constant stays true and the objective is a fresh variable with
        // no soft formulas.
        if (all_constant) {
          Node* total = f.make_fresh_variable(f.real_type());
          const std::string& id = f.get_variable_name(total);
          for (const auto& [formula, weight] : soft) optimizer->assert_soft(formula, weight, id);
          optimizer->add_minimization_objective(total);
        } else {
          optimizer->add_minimization_objective(f.make_plus(sum));
        }
        return true;
      }
      case model::MINIMIZE_EXPRESSION_ON_FINAL_VALUE:
      case model::MAXIMIZE_EXPRESSION_ON_FINAL_VALUE: {
        bool minimize = metric->kind == model::MINIMIZE_EXPRESSION_ON_FINAL_VALUE;
        Node* expression =
            minimize
                ? static_cast<const model::MinimizeExpressionOnFinalValue&>(*metric).expression
                : static_cast<const model::MaximizeExpressionOnFinalValue&>(*metric).expression;
        auto type = environment().type_checker(expression);
        if (!is_numeric(type)) {
          throw InternalError(minimize ? "Impossible to minimize objective of type "
                                       : "Impossible to maximize objective of type ")
              << type << ": " << print_expression(expression);
        }
        // The expression is simplified, then read at the last concrete step horizon - 1 in the
        // non-abstract encoding.
        Node* term = to_smt(nullptr, simplifier(expression), horizon - 1, horizon - 1, horizon - 1,
                            horizon, false);
        if (minimize)
          optimizer->add_minimization_objective(term);
        else
          optimizer->add_maximization_objective(term);
        break;
      }
      default:
        break;
    }
  }
  return false;
}

}  // namespace dravo
