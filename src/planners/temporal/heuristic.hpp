#pragma once

// The heuristics of the forward temporal planner.
//
// HSize counts the todo lists of a state. The others run the classical
// relaxed-planning heuristics (additive, FF, max, landmarks) on the problem of
// TemporallyAwareRelaxer, whose chaining fluents have no value in a search
// state: each class gives them one from the stage of every action in the
// evaluated state (chain_stages.hpp). An idle action has chaining fluent 1
// true and the others false; a running action at stage k has fluent k true
// and the others false, except for HMax, where fluent 1 stays true and
// fluent k may be either value.
//
// The additive family seeds the chaining atoms by atom number, so an
// evaluation builds no map; initial_predicates_cost gives the same costs as
// a map for callers that ask.
//
// The additive value depends on a state's values and running stages only,
// which many states of a temporal search share: it is kept by them and given
// again without an evaluation (value_memo.hpp), while the look-ups save more
// than they cost (memo_ledger.hpp). FF reads the supporters of each
// evaluation, and evaluates every state.
//
// The relaxed goals hold the problem's goals at the end whatever the state,
// but the search checks them once, at the plan's end, which comes after the
// problem's timed effects; with "ftp-deordering" those that touch nothing the
// goals read may still be applied after the check. A state past that check
// has nothing left to achieve, so the additive, FF and max heuristics give it
// 0 rather than a dead end.

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "planners/classical/additive_heuristic.hpp"
#include "planners/classical/flat_lists.hpp"
#include "planners/classical/landmarks_heuristic.hpp"
#include "planners/classical/max_heuristic.hpp"
#include "planners/temporal/chain_stages.hpp"
#include "planners/temporal/memo_ledger.hpp"
#include "planners/temporal/value_memo.hpp"

namespace dravo::tp {

namespace ftp {
class StatePath;
using PathPtr = boost::intrusive_ptr<StatePath>;
}  // namespace ftp

using ChainingFluents = model::TemporallyAwareRelaxer::ChainingFluents;

// The state has no problem-level event left at or before the plan's end:
// the goals at the end have been checked. False for a state of another kind.
bool past_plan_end(model::ExpressionFactory& factory, const dravo::SearchState& state);

class HSize : public Heuristic {
 public:
  explicit HSize(Environment& env) : Heuristic(env) {}
  ~HSize() override;
  // Every todo list counts, the problem's own included.
  double operator()(const dravo::SearchState& state) override;
  // Reads the state alone and finds no dead end.
  bool scores_only_after_steps() const override { return true; }
};

class HAdd : public dravo::HAdd {
 public:
  // `memo_window`: the look-ups the memo is judged by (memo_ledger.hpp).
  HAdd(Environment& env, const ChainingFluents& chains, const FluentIndex& fluent_index,
       const DnfCondition& goal_dnf, std::vector<ClassicalAction> actions,
       std::uint32_t memo_window = MemoLedger::kWindow);
  ~HAdd() override;

  using dravo::HAdd::operator();
  double operator()(const dravo::SearchState& state) override;
  // The relaxation holds a snap action for each happening of an action: a
  // condition or point effects the search applies adds to what held before
  // only what that snap adds, its condition holding there, so no goal is
  // reached after the step that was not before it. The memo and the
  // ledgers change what an evaluation costs, never its value.
  bool scores_only_after_steps() const override { return true; }

  // The goal's fluents without the chaining fluents: the useful actions are
  // those relevant to the problem's own goals.
  std::vector<std::shared_ptr<model::FluentImpl>> subgoals(
      model::ExpressionFreeVars& free_vars) override;
  AtomCosts initial_predicates_cost(const dravo::SearchState& state,
                                    ExpressionEvaluator& evaluator) override;

 protected:
  void add_state_atoms(const dravo::SearchState& state, std::vector<AtomId>& held) override;
  // The idle actions' chaining atoms stand; a running action drops its idle
  // atoms and holds those of its stage.
  void add_state_changes(const dravo::SearchState& state, std::vector<AtomId>& held,
                         std::vector<AtomId>& dropped) override;

 private:
  // Calls `hold` with every chaining atom (by action, stage and polarity)
  // that holds in `state`.
  template <typename Hold>
  void chaining_atoms(const dravo::SearchState& state, Hold hold);
  // Appends the chaining atoms action a holds at stage k (running or idle),
  // as chaining_atoms orders them.
  void held_at(std::size_t a, std::size_t k, bool running, std::vector<AtomId>& held) const;

  ChainStages stages;
  // Per action, per stage - 1: the numbers of the atoms f and not f.
  std::vector<std::vector<std::pair<AtomId, AtomId>>> chain_ids;
  std::vector<std::size_t> stage_of;
  std::vector<char> running;
  // The chaining atoms every idle action holds, in the order of
  // chaining_atoms: a row per action.
  FlatLists<AtomId> idle_atoms;
  std::vector<std::pair<std::size_t, std::size_t>> running_stages, other_stages;
  std::vector<AtomId> stage_held;
  // What action a running at stage k holds beyond its idle atoms, and the
  // idle atoms it drops, in the order add_state_changes gives them: worked
  // out at the first state where it stands there, in stage_changes[a][k - 1].
  struct StageChange {
    bool known = false;
    std::vector<AtomId> held, dropped;
  };
  const StageChange& stage_change(std::size_t a, std::size_t k);
  std::vector<std::vector<StageChange>> stage_changes;
  // The values given so far (value_memo.hpp), by the state's table, held
  // values and running stages: the key of the state being evaluated, the
  // first key_size words of `key`, whose stages read_key leaves in
  // running_stages. The held values are keyed by where they differ from the
  // first state's (`first_values`): states of one search share most values,
  // and a key of all of them grew the memo by a word per fluent and state.
  // The memo is looked into only while it pays (memo_ledger.hpp).
  double evaluate_through_memo(const dravo::SearchState& state);
  double evaluate_reading_stages(const dravo::SearchState& state);
  void read_key(const dravo::SearchState& state);
  std::span<const ValueMemo::Word> key_words() const { return {key.data(), key_size}; }
  ValueMemo values_met;
  MemoLedger ledger;
  std::vector<ValueMemo::Word> key;  // room for the longest key met
  std::size_t key_size = 0;
  std::vector<Node*> first_values;
  // While an evaluation runs from operator(): running_stages are the state's.
  bool stages_read = false;
};

class HFF : public HAdd {
 public:
  using HAdd::HAdd;
  using HAdd::operator();
  ~HFF() override;
  double operator()(const dravo::SearchState& state) override;

 protected:
  bool needs_supporters() const override { return true; }
};

class HMax : public dravo::HMax {
 public:
  // Holds `fluent_index` by reference: the planner outlives the heuristic.
  HMax(Environment& env, const ChainingFluents& chains, const FluentIndex& fluent_index,
       const std::vector<Node*>& goals, const std::vector<ClassicalAction>& actions);
  ~HMax() override;
  double operator()(const dravo::SearchState& state) override;
  ValueSetMap initial_assignments(const dravo::SearchState& state) override;

 protected:
  // Fluent 1 true and every other fluent false stand; a running action adds
  // its stage's fluent true.
  void add_literal_seeds(const dravo::SearchState& state,
                         std::vector<std::uint32_t>& seeds) override;

 private:
  HMax(Environment& env, ChainStages stages, const FluentIndex& fluent_index,
       const std::vector<Node*>& goals, const std::vector<ClassicalAction>& actions);
  void seed_chains();

  ChainStages stages;
  std::vector<std::size_t> stage_of;
  std::vector<char> running;
  // Per action, per stage - 1: the flag atom of its fluent true.
  FlatLists<std::uint32_t> stage_true;
  std::vector<std::pair<std::size_t, std::size_t>> running_stages;
};

// Reached landmarks are kept per state path. A state whose parent was not
// evaluated (the intermediate states of an action set) continues from the
// nearest evaluated ancestor, the initial state at worst.
class HLandmarks : public dravo::HLandmarks {
 public:
  // Takes ownership of `initial_state` (not null), from which the landmarks
  // are extracted; it is freed before the constructor returns or throws.
  HLandmarks(Environment& env, const ChainingFluents& chains, const FluentIndex& fluent_index,
             const DnfCondition& goal_dnf, const std::vector<ClassicalAction>& actions,
             SearchState* initial_state);
  ~HLandmarks() override;

  FluentValues fluents_value(const dravo::SearchState& state) const override;
  bool is_initial_state(const dravo::SearchState& state) const override;
  Record parent_reached(const dravo::SearchState& state) const override;
  void set_reached(const dravo::SearchState& state, Record reached) override;

 protected:
  // The chaining fluents' values, as fluents_value gives them.
  const std::vector<Node*>& extra_values(const dravo::SearchState& state) override;

 private:
  HLandmarks(Environment& env, ChainStages stages, const FluentIndex& fluent_index,
             const DnfCondition& goal_dnf, const std::vector<ClassicalAction>& actions,
             std::unique_ptr<SearchState> initial_state);
  // Writes a chaining fluent's value for the state being read.
  void set_chain(std::size_t slot, Node* value);

  ChainStages stages;
  // Under the path of each evaluated state; the initial state's under null.
  std::unordered_map<ftp::PathPtr, Record> reached_records;
  // The chaining fluents' values, action after action: every action idle
  // but for the changes the last state read made, at chain_values_changed;
  // where each action's fluents begin.
  std::vector<Node*> idle_values;
  std::vector<Node*> chain_values;
  std::vector<std::size_t> chain_values_changed;
  std::vector<std::size_t> chain_begin;
  std::vector<std::pair<std::size_t, std::size_t>> running_stages;
};

}  // namespace dravo::tp
