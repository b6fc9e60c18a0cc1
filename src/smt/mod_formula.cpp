// The abstract last step: mod_fluent(f) (or the marker of a ground instance)
// holds exactly when some assignment to f may take place after the last
// concrete time point t(h - 1).

#include "core/environment.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "smt/smt_planner.hpp"
#include "smt/smt_solver.hpp"

namespace dravo {

void SmtPlanner::encode_mod_formula(Step horizon, std::shared_ptr<smt::SmtSolver>& solver,
                                    bool abstract) {
  auto& f = smt_factory;
  auto& ef = environment().expression_factory;
  Node* last = t(horizon - 1);
  auto causes_of = [&](const Effect& effect, std::vector<Node*>& causes) {
    if (effect.action == nullptr) {
      causes.push_back(f.make_gt(to_smt(nullptr, effect.time, 0, 0, 0, horizon, abstract), last));
      return;
    }
    for (Step j = 1; j <= horizon; ++j) {
      Node* time = to_smt(effect.action, effect.time, 0, j, 0, horizon, abstract);
      causes.push_back(f.make_and(action(effect.action, j), f.make_gt(time, last)));
    }
  };
  for (const auto& [name, fl] : problem()->fluents) {
    auto found = fluent_effects.find(fl);
    if (fl->arity() == 0) {
      std::vector<Node*> causes;
      if (found != fluent_effects.end())
        for (const auto& effect : found->second) causes_of(*effect, causes);
      solver->add_assertion(f.make_iff(mod_fluent(fl), f.make_or(causes)));
      continue;
    }
    for (const auto& tuple : ground_tuples(fl)) {
      std::vector<Node*> causes;
      if (found != fluent_effects.end()) {
        for (const auto& effect : found->second) {
          // Only two different plain constants rule an effect out.
          bool differs = false;
          for (std::size_t k = 0; k < tuple.size() && !differs; ++k) {
            differs = ef.is_constant(effect->args[k]) && ef.is_constant(tuple[k]) &&
                      effect->args[k] != tuple[k];
          }
          if (!differs) causes_of(*effect, causes);
        }
      }
      solver->add_assertion(f.make_iff(mod_fluent_function(fl, tuple), f.make_or(causes)));
    }
  }
}

}  // namespace dravo
