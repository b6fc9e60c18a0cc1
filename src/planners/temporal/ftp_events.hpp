#pragma once

// The fixed part of the forward temporal planner: the events of every action
// and of the problem's own timed statements, built once from the compiled
// problem, and the relations the search asks of them.
//
// Problem level: START_PLAN and END_PLAN, the fluent index (one slot per
// fluent assigned at the plan start, in printed order), and the other timed
// effects and conditions (goals included) grouped by interval, in two lists
// anchored at the plan start and at the plan end, each in time order.
//
// Per action: START_ACTION (its expression folds every condition that holds
// at the start: [start], [start + 0], [0], untimed ones, and the start of an
// interval closed there), END_ACTION, and the events in between on one line
// of exact time keys: start + c at c, end - c at R - c, R the representative
// duration. At one key conditions come before effects. Untimed assignments
// happen at the start. Every simulated effect is kept: an effect group
// carries the last one timed at its interval, every other one is a
// SIMULATED_EFFECT event of its own. An action with points after its start
// and before its end gets static duration bounds; any other keeps its
// duration constraints, to be evaluated in the search: a bound at the end
// when the conditions at the end are applied, any other when the action
// opens. The layout comes from action_event_layout.hpp, which the
// heuristics' relaxation reads too.
//
// Then the mutex relation of actions starting together (effects on a common
// fluent at one offset), the sets of pairwise compatible actions that the
// search may open at once ("ftp-diamond"), and the test that prunes a state
// whose network forces two interfering effects to one instant.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/numbers.hpp"
#include "model/action.hpp"
#include "planners/temporal/action_event_layout.hpp"
#include "planners/temporal/effect_points.hpp"
#include "planners/temporal/event.hpp"
#include "planners/temporal/event_accesses.hpp"
#include "planners/temporal/search_state.hpp"
#include "plans/bound.hpp"
#include "plans/search_state.hpp"

namespace dravo {
class Environment;
}

namespace dravo::model {
class ExpressionFreeVars;
class ProblemInstanceImpl;
}  // namespace dravo::model

namespace dravo::tp::ftp {

using ActionPtr = std::shared_ptr<model::ActionImpl>;
using ActionSet = std::set<ActionPtr, model::ActionLt>;

// The rules by which a search orders its steps (ftp_planner.hpp): the
// problem's own (PDDL 2.1's, for a problem read from PDDL), or the cautious
// rules, which keep more events apart than PDDL 2.1 asks.
enum class OrderingRules { problems_own, cautious };

class EventTables {
 public:
  // Builds the events of `problem` and fills `fluent_index`; with
  // "ftp-diamond" at 0 or more, also the openable sets over `actions`.
  // `changes` judges two changes of one fluent (two_changes_for);
  // `from_pddl`: the problem was compiled from one read from PDDL, whose
  // timed literals at 0 are timed literals too (compilers/start_assignment.hpp).
  EventTables(Environment& env, const model::ProblemInstanceImpl& problem, const rational& epsilon,
              FluentIndex& fluent_index, const ActionSet& actions,
              TwoChanges changes = TwoChanges::always_interfere, bool from_pddl = false);
  EventTables(const EventTables&) = delete;
  EventTables& operator=(const EventTables&) = delete;
  ~EventTables();

  // The fluent references an event of this table reads or writes, worked
  // out when the table is built (event_accesses.hpp).
  using FluentSet = tp::FluentSet;
  const FluentSet& get_fluents(const Event* event) const {
    return accesses.fluents(event->table_index());
  }
  // Whether two events of different happenings at one instant would break
  // PDDL 2.1's mutual exclusion under `rules`: one writes what the other
  // reads or writes, two writes of one fluent counting as the rules say.
  bool interfere(const Event* a, const Event* b, OrderingRules rules) const {
    return accesses.interfere(a->table_index(), b->table_index(), changes_under(rules));
  }
  // Whether two effects must be epsilon apart under `rules`
  // (EventAccesses::effects_clash).
  bool effects_clash(const Event* a, const Event* b, OrderingRules rules) const {
    return accesses.effects_clash(a->table_index(), b->table_index(), changes_under(rules));
  }
  // How `rules` judge two changes of one fluent: the cautious rules let
  // every two clash, the problem's own as the problem asks.
  TwoChanges changes_under(OrderingRules rules) const {
    return rules == OrderingRules::cautious ? TwoChanges::always_interfere : changes;
  }

  // Some effect of one and some effect of the other fall at the same offset
  // after the start and touch a common fluent.
  bool action_mutex_relation(const ActionPtr& a, const ActionPtr& b) const;

  // What the pruning below asks of the network's owner, when it has hooks:
  // the effect instances that have no point of their own, added to the
  // effect points as (earliest time, id), and how a constraint goes into a
  // network (else through the interpreter).
  template <typename T>
  struct PruneHooks {
    std::function<void(std::vector<std::pair<T, std::uint32_t>>&)> add_effects_without_points;
    std::function<void(typename SearchState<T>::Network&, const EventInstance&,
                       const EventInstance&, const T&)>
        le;
  };
  // Two effect instances that clash under `rules` (effects_clash) and that
  // the state's network forces to one earliest time, in neither order
  // separable by epsilon.
  template <typename T>
  bool to_prune_for_temporal_reason(SearchState<T>* state, EffectPoints& effect_points,
                                    OrderingRules rules, const PruneHooks<T>& hooks = {});
  // The same with a table of effect points of its own, which a search keeps
  // from state to state instead.
  template <typename T>
  bool to_prune_for_temporal_reason(SearchState<T>* state,
                                    TNInterpreter<EventInstance>& interpreter,
                                    OrderingRules rules) {
    EffectPoints effect_points(interpreter);
    return to_prune_for_temporal_reason(state, effect_points, rules);
  }

  // Where an event happens: its interval's lower bound, or a simulated
  // effect's timing point.
  std::pair<bool, rational> merge_time(const Event& event) const;

  Event* start_plan_event = nullptr;
  Event* end_plan_event = nullptr;
  rational epsilon;
  std::unordered_map<ActionPtr, std::pair<Bound<rational>, Bound<rational>>> duration_bounds;
  std::unordered_map<ActionPtr, std::vector<Node*>> duration_constraints;
  // Every statement on each action's duration with where it is read: what
  // the events touch and when the search evaluates the bounds both follow it.
  std::unordered_map<ActionPtr, std::vector<DurationStatement>> duration_statements;
  // Whether `event` is the condition at an action's end that reads the
  // action's bounds at the end.
  bool reads_end_bounds(const Event* event) const {
    const std::size_t i = event->table_index();
    return i < end_bound_readers.size() && end_bound_readers[i];
  }
  std::unordered_map<ActionPtr, std::vector<Event*>> action_events;
  // Every action's layout, which the heuristics' relaxation reads rather
  // than laying the action out again.
  ActionLayouts layouts;
  std::unordered_map<ActionPtr, std::pair<Event*, Event*>> action_start_end;
  std::vector<Event*> global_start_events;
  std::vector<Event*> global_end_events;
  // The problem's own timed events are pinned to one plan anchor each, in
  // their list's order: at `key` after the plan start (`from_start`), or at
  // `key` (not above 0) from the plan end.
  struct FixedTime {
    bool from_start;
    rational key;
    std::size_t position;  // in global_start_events or global_end_events
    double offset;         // the key as a double

    template <typename T>
    T offset_as() const {
      if constexpr (std::is_same_v<T, double>) {
        return offset;
      } else {
        return key;
      }
    }
  };
  // Null for an event of an action or of no table.
  const FixedTime* fixed_time(const Event* event) const {
    const std::size_t i = event->table_index();
    return i < fixed_times.size() && fixed_times[i] ? &*fixed_times[i] : nullptr;
  }
  // Whether the problem has timed effects pinned to its end ([0]) and to
  // its start ([1]).
  bool has_timed_effects[2] = {false, false};
  // Whether a list of the problem's timed events holds an effect. A list
  // still whole from its head on is read in one step.
  bool holds_timed_effect(TodoLists::List list) const;
  // Whether a list of the problem's timed events still holds every event of
  // its sequence from its head on: such a list only ever loses events, so
  // its length tells.
  bool is_whole_suffix(TodoLists::List list) const {
    const FixedTime& head = *fixed_time(list.front().first);
    const auto& sequence = head.from_start ? global_start_events : global_end_events;
    return list.size() == sequence.size() - head.position;
  }
  // Whether a todo list holds the problem's own timed events.
  bool is_fixed_list(TodoLists::List list) const {
    return !list.empty() && fixed_time(list.front().first) != nullptr;
  }
  // Two of the problem's own timed effects change one fluent at one instant
  // in ways that do not agree: every plan breaks at that instant.
  bool timed_effects_clash = false;
  // The goals at the plan's end that are an atom or its negation, with what
  // the problem's timed effects after the plan start do to the atom.
  struct GoalAtom {
    Node* atom;
    bool wanted;  // the value the goal asks
    // The position in global_start_events of the last timed effect that sets
    // the atom, and the value it gives; npos when none does.
    std::size_t last_set = Event::npos;
    bool value_known = true;  // a Boolean constant
    bool last_value = false;
    bool steps_change = false;  // an action, or an effect timed from the end, changes it too
  };
  std::vector<GoalAtom> goal_atoms;
  // A goal atom that only the problem's timed effects change, and the last of
  // them leaves as the goal does not want it: the goal fails after them in
  // every plan.
  bool goal_broken_by_timed_effects = false;
  // Sets of pairwise compatible actions, each ordered by name.
  std::vector<ActionSet> openable_sets;

 private:
  // Events by time key: conditions first, then effects.
  using TimeTable = std::map<rational, std::pair<std::vector<Event*>, std::vector<Event*>>>;

  Event* make_event(EventKind kind, Node* expression, const ActionPtr& action,
                    std::shared_ptr<model::SimulatedEffectImpl> simulated_effect, unsigned long pos,
                    bool start_durative, Event* start_time_point);
  static std::vector<Event*> flatten(const TimeTable& table);
  // The plan's anchors and the problem's own timed events, in three steps.
  void build_global_events(const model::ProblemInstanceImpl& problem, FluentIndex& fluent_index);
  void sort_problem_statements(const model::ProblemInstanceImpl& problem, FluentIndex& fluent_index,
                               IntervalGroups& effects, IntervalGroups& conditions);
  void make_timed_events(const IntervalGroups& effects, const IntervalGroups& conditions,
                         TimeTable& at_plan_start, TimeTable& at_plan_end);
  void note_fixed_times(const TimeTable& at_plan_start, const TimeTable& at_plan_end);
  void build_action_events(const ActionPtr& action);
  void mark_end_bound_reader(const ActionPtr& action, const ActionEventLayout& layout);
  void build_openable_sets(const ActionSet& actions);

  // What each event touches, in the order of `events`; an action's start, and
  // its conditions at its end, also read the statements on its duration
  // read there (`duration_statements`).
  std::vector<FluentAccess> accesses_of(const Event& event, model::ExpressionFreeVars& free_vars);

  Environment& env;
  std::vector<std::unique_ptr<Event>> events;
  // By table index: the conditions at an action's end with bounds to read.
  std::vector<bool> end_bound_readers;
  // By table index: the times of the problem's own timed events.
  std::vector<std::optional<FixedTime>> fixed_times;
  // By position in global_end_events ([0]) and global_start_events ([1]):
  // whether an effect is at that position or after it.
  std::vector<bool> effect_from[2];
  // The two checks of the problem's timed effects (timed_effects_checks.cpp).
  // Whether two assignments of the problem's timed effects to one fluent at
  // one instant clash, two changes judged as `changes` says.
  bool find_timed_effects_clash(TwoChanges changes) const;
  void find_goal_atoms();
  EventAccesses accesses;
  TwoChanges changes;  // the problem's rule
  bool from_pddl;
};

extern template bool EventTables::to_prune_for_temporal_reason<double>(SearchState<double>*,
                                                                       EffectPoints&, OrderingRules,
                                                                       const PruneHooks<double>&);
extern template bool EventTables::to_prune_for_temporal_reason<rational>(
    SearchState<rational>*, EffectPoints&, OrderingRules, const PruneHooks<rational>&);

}  // namespace dravo::tp::ftp
