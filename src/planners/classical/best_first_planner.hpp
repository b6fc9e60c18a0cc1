#pragma once

// The best-first planner "DIdoror".
//
// The constructor compiles the caller's problem (best_first_planner_chain:
// flat, ground, set-free), takes the goal conditions ([end] statements, in
// negation normal form) and landmark conditions (contains statements), numbers
// the fluents that have an initial value (the state variables), views every
// ground action as a ClassicalAction and builds the heuristic chosen by the
// option "didoror-heuristic" (or the caller's function).
//
// solve() runs a best-first search: every state is stored once, packed, by
// the search (state_store.hpp; one table by value holds the states of the
// open heap and of the closed set), and read as a didoror::SearchState by the
// goal test, successor generation and the heuristic; the open heap orders by
// score f = w h + (1 - w) g, a successor equal to a stored state is dropped,
// so are successors whose value is not >= 0, and with a width k > 0 a
// successor survives only if one of the variables its action assigns
// completes a tuple of k (variable, value) pairs not seen before. A goal
// state's path becomes a partial-order plan whose precedences follow reads
// and writes of fluents, mapped back to the caller's problem.
//
// Conditions, goals and effects that are slot literals (slot_literals.hpp)
// are checked and applied on the states' slots directly, once per action
// worked out; the evaluator handles the rest with the same results.
//
// Every condition of an action is a precondition of its classical view, read
// after the start effects too where it is checked later, so an action whose
// start effect falsifies its own invariant or end condition never applies.
// An action whose duration the plan could not give is refused up front.
// A step whose start and end interfere where they meet (own_instant.hpp)
// never lasts 0: an action fixed at 0 is left out, and one whose duration is
// evaluated applies only where it comes out above 0.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "planners/classical/best_first_state.hpp"
#include "planners/classical/classical_action.hpp"
#include "planners/classical/heuristic.hpp"
#include "planners/classical/novelty_table.hpp"
#include "planners/classical/planner.hpp"
#include "planners/classical/slot_literals.hpp"
#include "planners/classical/successor_generator.hpp"

namespace dravo {

class ExpressionEvaluator;
class Plan;

namespace didoror {

class StateStore;

class DIdororPlanner : public Planner {
 public:
  using CustomHeuristic = HCustom::Function;

  // `custom` empty: the heuristic of the option "didoror-heuristic".
  // `caller`: the problem `problem` was compiled from, when the caller
  // compiled it already (the iterated-width planner does); steps follow the
  // rules of the problem the caller started from (own_instant.hpp).
  DIdororPlanner(Environment& env, std::shared_ptr<model::ProblemInstanceImpl> problem,
                 std::size_t width, CustomHeuristic custom,
                 const model::ProblemInstanceImpl* caller = nullptr);
  ~DIdororPlanner() override;

  std::string name() const override { return "DIdoror"; }
  std::shared_ptr<Plan> solve() override;

  // solve() gives up, finding no plan, once it has expanded this many states
  // (by default it never does); benchmarks measure a fixed amount of search
  // with it.
  void set_expansion_limit(std::uint64_t limit) { expansion_limit = limit; }
  // What the last solve() stored: its states and the bytes that held them
  // (records, duplicate table, open list). Benchmarks report it.
  struct StoredStates {
    std::size_t states = 0;
    std::size_t bytes = 0;
  };
  StoredStates stored_states() const { return stored; }

  // A new state with the initial values; the caller owns it.
  SearchState* initial_state();
  // Every goal holds.
  bool check(const SearchState& state) const;
  bool is_applicable(ClassicalAction& action, ExpressionEvaluator& evaluator);
  // The successor, or null when the action does not apply, assigns a value
  // out of bounds, or (width > 0) makes no tuple novel. The caller owns it.
  SearchState* apply(ClassicalAction& action, SearchState* state, ExpressionEvaluator& evaluator);
  // Registers the tuples of width k of the state (with the pair (j, v) in
  // each when v is given); true when one was new. k is clamped to the number
  // of state variables.
  bool add_all_tuple_combinations(SearchState* state, std::size_t k, std::size_t j, Node* v);
  // The partial-order plan of the path to `goal`, over the compiled problem.
  std::shared_ptr<Plan> build_plan(SearchState& goal);

  const std::vector<Node*>& goal_conditions() const { return goals; }
  const std::vector<ClassicalAction>& classical_actions() const { return actions; }
  const FluentIndex& state_variables() const { return fluent_index; }

 private:
  void collect_goals_and_landmarks();
  // Every step of a plan needs a duration: an action that gives none is
  // refused before any search.
  void refuse_actions_without_duration();
  void index_fluents();
  void choose_heuristic(CustomHeuristic custom);
  void build_actions(const Heuristic* reachability);
  // Whether a step of the action can be timed: its fixed duration is not
  // negative, nor 0 where its start and end must not meet.
  bool may_take_steps(const std::shared_ptr<model::ActionImpl>& action) const;
  void count_goals_and_landmarks(SearchState& state) const;
  // The storage and loop of one solve() (best_first_search.cpp).
  class Search;
  // The search's storage (best_first_search.cpp): sizes the slots for the
  // initial values and those the actions write; a stored state as a view;
  // the plan of a stored goal's path.
  // `write_codes` gets the codes of the actions' direct writes, action after
  // action, those of action a from `first_code[a]` on.
  void expect_values(StateStore& store, const SearchState& initial,
                     std::vector<std::uint32_t>& first_code,
                     std::vector<std::uint32_t>& write_codes) const;
  // `shown`: a record whose values `state` holds already, if any.
  void restore(const StateStore& store, std::uint32_t id, SearchState& state,
               std::uint32_t shown) const;
  std::shared_ptr<Plan> plan_to(const StateStore& store, std::uint32_t goal);
  // build_plan() over a path of `length` steps: `state_at(k)` is the state
  // after step k (the start for 0), asked for k = 0, 1, ... in turn; the
  // state it gave for k - 1 must stay as it was until it is asked for k + 1.
  std::shared_ptr<Plan> build_plan(std::size_t length,
                                   const std::function<const SearchState&(std::size_t)>& state_at);
  void view_directly();
  std::optional<bool> add_small_tuples(SearchState* state, std::size_t k, std::size_t j, Node* v);
  const std::vector<std::size_t>& tuple_variables();
  bool write_effects(ClassicalAction& action, ExpressionEvaluator& evaluator,
                     SearchState& successor);
  // Whether `duration`, evaluated in the state before a step, is above 0.
  bool lasts_a_while(Node* duration, ExpressionEvaluator& evaluator);
  // apply() into `successor`, a state of any content with as many values;
  // false when there is no successor. Without `count`, the goals and
  // landmarks the successor achieves are left for the caller to count.
  bool fill_successor(ClassicalAction& action, SearchState* state, ExpressionEvaluator& evaluator,
                      SearchState& successor, bool count);

  // A condition as slot tests, when it has that form (see slot_literals.hpp).
  struct DirectCondition {
    bool direct = false;
    std::vector<SlotTest> tests;
  };
  // Per classical action: its conditions as slot tests and its ordinary
  // effects as slot writes (in the effect map's order), each when all have
  // that form.
  struct DirectAction {
    DirectCondition conditions;
    bool direct_effects = false;
    std::vector<SlotWrite> writes;
    // The duration evaluated in the state a step starts from, which must
    // come out above 0 there; null when any duration the action has will do.
    Node* positive_duration = nullptr;
  };
  // The direct view of one of this planner's own actions, or null.
  // (Inline: successor generation asks once per action and state.)
  const DirectAction* direct_view(const ClassicalAction& action) const {
    std::less<const ClassicalAction*> before;
    if (actions.empty() || before(&action, actions.data()) ||
        !before(&action, actions.data() + actions.size())) {
      return nullptr;
    }
    return &direct_actions[static_cast<std::size_t>(&action - actions.data())];
  }

  std::vector<Node*> goals;
  std::vector<Node*> landmarks;
  std::vector<ClassicalAction> actions;
  FluentIndex fluent_index;
  std::shared_ptr<Heuristic> heuristic;
  NoveltyTable novelty_table;
  std::size_t width;
  // The caller's problem was read from PDDL: its steps follow PDDL 2.1's rules.
  bool pddl_rules = false;
  // Under them, the atoms a timed literal at 0 sets (compilers/start_assignment.hpp):
  // the search takes the literals as in force from the start, and a step
  // that reads or writes such an atom starts plan-epsilon after them.
  std::unordered_set<Node*> literals_at_zero;
  std::uint64_t expansion_limit = std::numeric_limits<std::uint64_t>::max();
  StoredStates stored;
  // Built once the actions are final; same order as `actions`, `goals` and
  // `landmarks`.
  std::vector<DirectAction> direct_actions;
  std::vector<DirectCondition> direct_goals;
  std::vector<DirectCondition> direct_landmarks;
  // The actions worth trying in a state, from their direct conditions.
  SuccessorGenerator successor_generator;
  std::vector<std::uint32_t> candidates;
  // The variables the last successor's ordinary effects wrote, and those its
  // simulated effects wrote.
  std::vector<std::size_t> changed;
  std::vector<std::size_t> simulated_changes;
  // add_small_tuples: the pair numbers of the state, by place in
  // `tuple_variables()`.
  std::vector<NoveltyTable::Atom> pair_atoms;
  // The variables novelty tuples are made of, ascending; filled on first use.
  std::vector<std::size_t> novelty_variables;
  bool novelty_variables_known = false;
};

}  // namespace didoror
}  // namespace dravo
