#pragma once

// The base of the temporal forward planners.
//
// At construction it compiles the caller's problem through the temporal
// planner's chain (compilers/consumer_chains.hpp) into a flat, ground problem
// without quantifiers, sets, contains statements or awkward duration cases.
// solve() sets up the heuristics from "ftp-heuristic" and runs the derived
// planner's search; with "weak-equality" a search that found nothing is
// repeated once without its closed set. set_heuristics() scores a new state
// with every heuristic, f = (1 - w) g + w h, or finds it a dead end.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/action.hpp"
#include "planners/classical/heuristic.hpp"
#include "planners/classical/planner.hpp"
#include "planners/temporal/action_event_layout.hpp"
#include "planners/temporal/state_operations.hpp"

namespace dravo::model {
class TemporallyAwareRelaxer;
}  // namespace dravo::model

namespace dravo::tp {

class HAdd;

class TpPlanner : public Planner {
 public:
  using CustomHeuristic = HCustom::Function;

  // An empty `custom_heuristic` means there is none. With a custom heuristic,
  // or `states_read_by_caller` (the simulator), the states keep every atom.
  TpPlanner(Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem,
            CustomHeuristic custom_heuristic, bool states_read_by_caller = false);
  ~TpPlanner() override;

  std::shared_ptr<Plan> solve() override;

  // False when a heuristic found the state a dead end (its scores are then
  // incomplete); the caller keeps owning the state.
  bool set_heuristics(SearchState* state);
  // Whether every heuristic lets a state's scores wait for the state one
  // happening of a running action later (Heuristic::scores_only_after_steps).
  bool scores_only_after_steps() const;
  // The states scored next are successors of `parent` (null: of no state
  // in particular): every heuristic is told, and may start them from what
  // it works out for it.
  void expanding(const SearchState* parent);
  // The first heuristic's value of a state set_heuristics() scored, read back
  // from its score; 0 without a heuristic or at a weight of 0.
  double heuristic_value(const SearchState& state) const;

 protected:
  // The search; null when no plan was found.
  virtual std::shared_ptr<Plan> _solve(bool weak_equality) = 0;
  // Null when the initial state already fails a condition at time 0.
  virtual SearchState* _initial_state() = 0;
  // Rebuilds `heuristics` from "ftp-heuristic" in a fixed order whatever the
  // option's: the caller's heuristic, "blind" (a null entry), "hsize", "hff",
  // "hadd", "hlandmarks", "hmax". With "hadd" or "hff", `sorted_actions`
  // keeps only the actions useful for the goals and reachable in the
  // relaxation (heuristic.hpp). "rlvalue" and "rldistance" add nothing here
  // (the simulator adds them); InternalError "Heuristic not implemented!" for
  // any other name. (tp_heuristic_setup.cpp)
  virtual void initialize_heuristic();
  // The layouts of the problem's actions the derived planner has made, for
  // the relaxation to read; null when it has none.
  virtual const ActionLayouts* action_layouts() const { return nullptr; }

  FluentIndex fluent_index;
  std::vector<std::shared_ptr<Heuristic>> heuristics;
  // The heuristics' weights while solve() runs; empty otherwise.
  std::vector<double> solve_weights;
  std::set<std::shared_ptr<model::ActionImpl>, model::ActionLt> sorted_actions;
  CustomHeuristic custom_heuristic;

 private:
  // The steps of initialize_heuristic() that build on the relaxed problem:
  // the heuristics `names` asks for, and the narrowing of `sorted_actions`
  // by what `reachability` finds from the initial state.
  void add_relaxed_heuristics(const std::set<std::string>& names);
  void keep_reachable_useful_actions(const model::TemporallyAwareRelaxer& relaxer,
                                     HAdd& reachability);
};

}  // namespace dravo::tp
