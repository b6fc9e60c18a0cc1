#pragma once

// The forward temporal planner "FTP".
//
// Construction compiles the problem (tp_planner.hpp), reads "plan-epsilon"
// and builds the events once (ftp_events.hpp). The search is best-first over
// SearchState<double> (search_state.hpp) with one open list per heuristic,
// popped in turn; every successor is pushed to all lists through one shared
// container, so taking a state out of the container deletes it lazily from
// the others. A successor applies the head of one todo list or opens an
// action (or, with "ftp-diamond", a set of compatible actions); each step
// adds ordering constraints to the state's network and is dropped when a
// condition fails, an effect is refused, the network becomes inconsistent or
// a heuristic finds a dead end. A state without todo lists and without active
// durative conditions is a goal: its path is replayed exactly over rationals
// and scheduled at the earliest times into a time-triggered plan, mapped back
// to the caller's problem.
//
// Ordering (default mode): an applied instance is not before the previous
// one; pending conditions (but those that read nothing at their instant),
// and pending effects that clash with it (EventTables::effects_clash), come
// at least epsilon after an applied effect (of the same action instance: only
// those it interferes with, and for a problem read from PDDL only where they
// may meet, at a duration of 0; of another, for a problem read from PDDL,
// the closing of a condition open there that it does not interfere with may
// meet it, and under PDDL 2.1's own rules any condition may meet one of the
// problem's timed effects it does not interfere with); an opened action
// starts at least epsilon after every applied effect of a step and of the
// problem's timed effects (for a problem read from PDDL, after those it
// interferes with only) and after any pending effect that touches what it
// reads at its start; for a problem read from PDDL, its events that may fall
// less than epsilon after its start keep epsilon after the applied instances
// they interfere with. With
// "ftp-deordering" only instances touching a common fluent are ordered. For
// a problem read from PDDL, events of different happenings that interfere
// are at least epsilon apart in both modes (pddl_apart). The problem's own
// timed events are pinned at the times it gives them, which order them among
// themselves; the plan ends after its timed effects, so the goals at the end
// are checked after the last of them. Once no step runs, the pending ones
// happen in one successor (pass_to_end).
//
// Two rule sets (OrderingRules): every ordering question takes the rules it
// answers by. Besides the problem's own rules, a problem read from PDDL is
// searched by cautious rules that keep more apart than PDDL 2.1 asks: every two
// changes of one fluent clash, even where they agree; a condition over an
// interval reads where the interval opens and closes, even where it is open; a
// step that may not last 0 lasts at least epsilon; an opened action starts
// epsilon after every applied timed effect of the problem. The search loop
// (ftp_search_loop.cpp) runs one search per rule set, each from the initial
// state with states and open lists of its own, taking turns that follow which
// one is getting somewhere (search_turns.hpp): the one that reaches a lower
// heuristic value than any before runs on for a while, and the one with the
// lower best value takes most of the other turns. Without weak equality the
// search by the problem's own rules expands first the states where two steps
// run together whose interfering events its rules may let meet closer than the
// cautious rules (note_wider_meetings): the cautious search finds the others as
// well. Every plan the cautious rules allow the problem's own allow too: the
// search ends without a plan when the search by the problem's own rules runs
// out, and the replay of either's plan is by the problem's own rules.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "planners/temporal/frontier_path.hpp"
#include "planners/temporal/ftp_events.hpp"
#include "planners/temporal/instance_ids.hpp"
#include "planners/temporal/path_touches.hpp"
#include "planners/temporal/refused_openings.hpp"
#include "planners/temporal/search_state.hpp"
#include "planners/temporal/slot_programs.hpp"
#include "planners/temporal/state_frontier.hpp"
#include "planners/temporal/tp_planner.hpp"
#include "planners/temporal/wider_meetings.hpp"

namespace dravo {
class TimeTriggeredPlan;
}

namespace dravo::tp::ftp {

class FtpPlanner : public TpPlanner {
 public:
  FtpPlanner(Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem,
             CustomHeuristic custom_heuristic, bool states_read_by_caller = false);
  ~FtpPlanner() override;

  std::string name() const override { return "FTP"; }

  // ---- Successor generation (ftp_successors.cpp) ----
  // Null when a problem condition at time 0 fails.
  template <typename T>
  SearchState<T>* initial_state();
  // Schedules the problem's own timed events in an initial state, or checks
  // them there at time 0; false when one checked fails.
  template <typename T>
  bool schedule_fixed_events(SearchState<T>* state);
  // Opens `action` in `state`; its START_ACTION instance.
  template <typename T>
  EventInstance add_action(SearchState<T>* state, const ActionPtr& action,
                           OrderingRules rules = OrderingRules::problems_own);
  // The same, with duration constraints read in `values` (the parent of a
  // state whose values are not copied yet).
  template <typename T>
  EventInstance add_action(SearchState<T>* state, const ActionPtr& action,
                           const dravo::SearchState& values, OrderingRules rules);
  // A successor is owned by one pointer from its making until the caller
  // takes it; a refused one (null returned) is freed on the way out.
  template <typename T>
  using OwnedState = std::unique_ptr<SearchState<T>>;
  // `parent` after applying `instance` (and, with simultaneity, the heads
  // of the same action due at the same time), ordered by `rules`; null when
  // refused.
  template <typename T>
  OwnedState<T> get_new_state(SearchState<T>* parent, const EventInstance& instance,
                              model::ExpressionFreeVars& free_vars, bool compute_heuristics,
                              OrderingRules rules = OrderingRules::problems_own);
  // The same for a parent the caller drops afterwards: the step is made on
  // it rather than on a copy.
  template <typename T>
  OwnedState<T> get_new_state(OwnedState<T> parent, EventInstance instance,
                              model::ExpressionFreeVars& free_vars, bool compute_heuristics,
                              OrderingRules rules = OrderingRules::problems_own);
  // `parent` after opening `action`; null when refused.
  template <typename T>
  OwnedState<T> get_new_state(SearchState<T>* parent, const ActionPtr& action,
                              model::ExpressionFreeVars& free_vars, bool compute_heuristics,
                              OrderingRules rules = OrderingRules::problems_own);
  // An action with its start event, looked up once for every expansion.
  struct ActionToOpen {
    ActionPtr action;
    const Event* start;
  };
  std::vector<ActionToOpen> actions_to_open(const std::vector<ActionPtr>& actions) const;
  // The same for an action known not to run in `parent`; `refused`, when
  // given, the openings the parent's network is sure to refuse.
  template <typename T>
  OwnedState<T> open_idle(SearchState<T>* parent, const ActionToOpen& opened,
                          model::ExpressionFreeVars& free_vars, bool compute_heuristics,
                          OrderingRules rules, const RefusedOpenings* refused = nullptr);
  // The openings the network of `state` is sure to refuse by `rules`
  // (refused_openings.hpp).
  RefusedOpenings refused_openings(const SearchState<double>& state, OrderingRules rules);
  // `parent` after opening every action of `actions` and applying the effects
  // at their start; null when refused or when the set is empty.
  OwnedState<double> get_new_state(SearchState<double>* parent, const ActionSet& actions,
                                   model::ExpressionFreeVars& free_vars, bool compute_heuristics,
                                   OrderingRules rules = OrderingRules::problems_own);
  // Time passing (ftp_passing.cpp): `state`, where no step runs and some
  // timed effect of the problem is pending, after every pending event of the
  // problem's own lists in time order, the goals at the plan's end last;
  // null otherwise or when an event is refused. A successor of its own beside
  // those applying one event each: it ends the plan.
  OwnedState<double> pass_to_end(SearchState<double>* state, model::ExpressionFreeVars& free_vars,
                                 OrderingRules rules = OrderingRules::problems_own);
  bool may_pass_to_end(const SearchState<double>& state) const;
  // Checks or applies `event` in `state`; false when it is refused, leaving
  // `state` of no further use.
  template <typename T>
  bool check_and_apply(SearchState<T>* state, Event* event);
  // Whether a CONDITION event holds where it is due: a point condition, the
  // closing of an interval, or the opening of one closed on the left.
  template <typename T>
  bool condition_holds(const SearchState<T>* state, Event* event);
  // Records the opening or closing of a durative condition.
  template <typename T>
  void record_condition(SearchState<T>* state, Event* event);
  // The conditions folded into the action's START_ACTION expression hold.
  template <typename T>
  bool is_applicable(const SearchState<T>* state, const ActionPtr& action);
  // The same, given the action's start event.
  template <typename T>
  bool is_applicable(const SearchState<T>* state, const Event& start);

  // ---- Ordering constraints (ftp_ordering.cpp) ----
  template <typename T>
  void add_temporal_constraints(SearchState<T>* state, const EventInstance& applied,
                                OrderingRules rules);
  template <typename T>
  void add_temporal_constraints_in_action_opening(SearchState<T>* state,
                                                  const EventInstance& opened, OrderingRules rules);
  // Whether events of two different happenings (action instances, or an
  // action instance and the problem's own timed events) must be at least
  // epsilon apart beyond the order above: for a problem read from PDDL, when
  // they interfere (EventTables::interfere), as PDDL 2.1 requires, and
  // neither is the opening or closing of a condition over an interval open
  // there, which reads nothing at its instant (under the cautious rules,
  // when they interfere). The planner's other problems keep the order above,
  // where a condition may share its instant with an effect on what it reads.
  bool pddl_apart(const Event* a, const Event* b, OrderingRules rules) const;
  // The weight w of t(applied) - t(pending) <= w under `rules`: in order (0)
  // or epsilon apart (-epsilon). Deordering asks it for instances touching a
  // common fluent only.
  template <typename T>
  T follow_weight(const Event* applied, const Event* pending, const T& eps, OrderingRules rules);
  // Under the problem's own rules, marks `state`, whose last todo list the
  // opening just made, when the opened step and one running may order two
  // interfering events closer than the cautious rules let them
  // (SearchState::wider_meetings).
  template <typename T>
  void note_wider_meetings(SearchState<T>& state, OrderingRules rules);
  // Whether the problem's own rules let `later` follow `earlier` closer
  // than the cautious rules do, the two taken to interfere.
  bool follows_closer_by_own_rules(const Event* earlier, const Event* later);

  // ---- Plan extraction (ftp_planner.cpp) ----
  // The goal's path replayed exactly and mapped back to the caller's problem.
  std::shared_ptr<Plan> build_plan(SearchState<double>* goal);
  std::shared_ptr<TimeTriggeredPlan> get_plan_from_event_list(
      const std::vector<EventInstance>& path);
  // `state` after the replay takes the step the search took as `taken`: the
  // opening of its action, or the pending head of the same event; null
  // when refused.
  OwnedState<rational> replay_step(SearchState<rational>* state, const EventInstance& taken,
                                   model::ExpressionFreeVars& free_vars);

  const EventTables& events() const { return *tables; }

  // ---- Expansion, shared by the searches over this space ----
  // Hands `take` each successor of `state` that applies the head of one of its
  // todo lists, in list order, ordered by `rules`.
  template <typename Take>
  void expand_todo_heads(SearchState<double>* state, model::ExpressionFreeVars& free_vars,
                         OrderingRules rules, Take&& take) {
    for (std::size_t i = 0; i < state->todo.size(); ++i) {
      if (state->todo[i].empty()) continue;
      EventInstance head = state->todo[i].front();
      if (auto next = get_new_state(state, head, free_vars, true, rules)) take(std::move(next));
    }
  }
  // Hands `take` each successor of `state` that opens one of `openable`
  // (actions, or sets of actions opened together), in their order.
  template <typename Openable, typename Take>
  void expand_openings(SearchState<double>* state, const Openable& openable,
                       model::ExpressionFreeVars& free_vars, OrderingRules rules, Take&& take) {
    for (const auto& opened : openable) {
      if (auto next = get_new_state(state, opened, free_vars, true, rules)) take(std::move(next));
    }
  }
  // The same for a list of single actions, each asked whether it runs in
  // `state`: the running ones are read off the todo lists once for all.
  template <typename Take>
  void expand_action_openings(SearchState<double>* state, const std::vector<ActionToOpen>& actions,
                              model::ExpressionFreeVars& free_vars, OrderingRules rules,
                              Take&& take) {
    const RunningActions running = running_actions(*state);
    const RefusedOpenings refused = refused_openings(*state, rules);
    for (const ActionToOpen& opened : actions) {
      const model::ActionImpl* action = opened.action.get();
      if (std::find(running.begin(), running.end(), action) != running.end()) continue;
      if (auto next = open_idle(state, opened, free_vars, true, rules, &refused)) {
        take(std::move(next));
      }
    }
  }
  // What later steps by `rules` read of `state` (state_frontier.hpp); for
  // PDDL 2.1's own rules of a problem read from PDDL, without deordering or
  // sets of actions opened together.
  // The fixed lists and the path are read through `suffixes` and `path`,
  // which one search's frontiers share.
  StateFrontier frontier(const SearchState<double>& state, OrderingRules rules,
                         FixedSuffixes& suffixes, FrontierPath& path) const;
  // The start of the running action whose todo list is `list`.
  EventInstance running_start(TodoLists::List list, OrderingRules rules) const;
  // The rule sets a search of this problem runs by: the problem's own, and
  // for a problem read from PDDL the cautious rules too (first).
  std::vector<OrderingRules> searched_rules() const;

  TNInterpreter<EventInstance> tn_interpreter;
  // The interpreter's ids of the instances the search names, by index.
  InstanceIds instance_ids{tn_interpreter};
  // Which of the interpreter's ids are effect instances.
  EffectPoints effect_points{tn_interpreter};
  rational epsilon;

  // States t(a) - t(b) <= w in the state's network.
  template <typename T>
  void add_le(SearchState<T>& state, const EventInstance& a, const EventInstance& b, const T& w) {
    add_le(state.tn, a, b, w);
  }
  template <typename T>
  void add_le(TemporalNetwork<EventInstance, T>& tn, const EventInstance& a, const EventInstance& b,
              const T& w) {
    if (anchoring_fixed_events &&
        (tables->fixed_time(a.first) != nullptr || tables->fixed_time(b.first) != nullptr)) {
      add_anchored_le(tn, a, b, w);
      return;
    }
    const std::uint32_t ia = instance_ids(a);
    tn.add_le(ia, instance_ids(b), w);
  }

 protected:
  std::shared_ptr<Plan> _solve(bool weak_equality) override;
  // A best-first loop of _solve by one rule set (ftp_search_loop.cpp).
  class SearchLoop;
  using StatePtr = std::unique_ptr<SearchState<double>>;
  // Runs `loops` (one per rule set of searched_rules(), the problem's own
  // last) in the turns SearchTurns gives (search_turns.hpp): the first goal
  // popped; null once the loop by the problem's own rules runs out, which
  // rules out a plan by the cautious rules too. Under weak equality that loop
  // skips only the states it expanded itself, so its running out means what
  // it means in a search by one rule set: weak equality's search again
  // without it answers.
  // `lead_turns`: the leader's expansions per expansion of the other loop.
  static StatePtr take_turns(std::vector<std::unique_ptr<SearchLoop>>& loops,
                             std::uint64_t lead_turns);
  tp::SearchState* _initial_state() override { return initial_state<double>(); }
  const ActionLayouts* action_layouts() const override { return &tables->layouts; }

 private:
  // The time expression of an event (a closing event: its interval's upper bound).
  Node* time_expression(const Event& event) const;
  // What opening an action does apart from the state, worked out at its
  // first opening: which duration constraints are read where, the duration
  // bounds when none read where it opens reads a fluent, and where each of
  // its events goes.
  struct Opening {
    struct Placement {
      Event* event;
      bool active_at_start;  // a closed durative condition from the start: no instance
      std::pair<bool, rational> at;
      double offset;  // at.second as a double
    };
    // The constraints read where the action opens, and those read with
    // the values at its end, when the conditions there are applied.
    std::vector<Node*> start_constraints, end_constraints;
    // The instance number of those conditions less that of the start.
    unsigned long end_reader_after_start = 0;
    bool fixed_bounds = false;
    Bound<rational> lower{rational(0), false}, upper{rational(-1), false};
    bool has_upper = false;
    // For a problem read from PDDL: an effect at one end of the action
    // interferes with an event at the other, which must not meet at a
    // duration of 0 (PDDL 2.1 compares a step's own start and end there
    // only, and its over-all conditions nowhere).
    bool start_meets_end_apart = false;
    // With fixed bounds where it opens and fluents read in those at its end,
    // which may still bring the duration below epsilon: the duration is kept
    // above 0, and a strict lower bound (which the network reads as epsilon
    // above it) is added, where the bounds at the end are read
    // (bound_duration_at_end); where it opens, the lower bound as closed.
    bool positive_at_end = false;
    bool strict_lower_at_opening() const { return lower.strict && !positive_at_end; }
    bool admits_duration = true;  // with fixed bounds: some duration meets them
    // The events that may share the start's instant and read or write
    // something there: the start, the events pinned to it, and every other
    // event where the duration may be 0. An applied effect that interferes
    // with none of them may meet the start (PDDL 2.1's rules).
    std::vector<Event*> near_start;
    // For a problem read from PDDL, the events that may fall less than
    // epsilon after the start but not at it (those of a step that may be
    // shorter than epsilon, or pinned that close to the start), but those
    // of near_start under PDDL 2.1's own rules: each keeps epsilon after the
    // applied instances it interferes with, which the start may meet.
    std::vector<Event*> close_after_start;
    double lower_value = 0, upper_value = 0;
    std::vector<Placement> events;
    // What its effects pinned to its start write (start_writes).
    EventTables::FluentSet start_writes;
    bool start_writes_known = false;
    // How far its pending events can be after its applied ones
    // (refused_openings).
    PinnedReach pinned;
  };
  // The opening of `action` by `rules` (the cautious rules may bound its
  // duration otherwise).
  const Opening& opening(const dravo::SearchState& state, const ActionPtr& action,
                         OrderingRules rules);
  // Works out and keeps an action's opening, on the first look only: kept
  // apart so that the look-up every successor makes stays small.
  const Opening& first_opening(const dravo::SearchState& state, const ActionPtr& action,
                               OrderingRules rules);
  // How far the pending events of an opening like `made` can be after its
  // applied ones, by its pins and its duration bounds where it opens.
  PinnedReach pinned_reach(const Opening& made) const;
  // The events of `made` that may share its start's instant (Opening::near_start).
  std::vector<Event*> events_near_start(const ActionPtr& action, const Opening& made) const;
  // The events of `made` less than epsilon after its start by `rules`
  // (Opening::close_after_start).
  std::vector<Event*> events_close_after_start(const Opening& made, OrderingRules rules) const;
  // Opens `action` on `trial`, a copy of `parent` without values; the
  // trial's network is inconsistent when the opening is refused.
  template <typename T>
  EventInstance trial_opening(SearchState<T>* trial, const ActionPtr& action,
                              const SearchState<T>& parent, OrderingRules rules);
  // What the effects pinned to the start of `action` write, in address order;
  // worked out once per action.
  const EventTables::FluentSet& start_writes(const dravo::SearchState& state,
                                             const ActionPtr& action, OrderingRules rules);
  // Whether an effect of the action interferes with its start or another of
  // its events at another time point (over-all conditions aside).
  bool own_start_meets_end_apart(const ActionPtr& action,
                                 const std::vector<Opening::Placement>& events,
                                 OrderingRules rules);
  // Where the opening's duration must be above 0 (its start and end must
  // not meet, or a PDDL problem's strict lower bound of 0), a lower bound of
  // 0 raised to a duration above 0: epsilon, or (not by the cautious rules)
  // an upper bound below it.
  void keep_start_from_end(const Opening& opening, Bound<rational>& lower,
                           const Bound<rational>& upper, OrderingRules rules) const;
  // Splits the action's duration constraints by where they are read.
  void place_duration_constraints(const ActionPtr& action, Opening& opening);
  // Tightens the bounds by `constraints` evaluated in the state.
  void duration_bounds_in(const dravo::SearchState& state, const std::vector<Node*>& constraints,
                          Bound<rational>& lower, Bound<rational>& upper);
  // t(end) - t(start) within the bounds, a strict bound epsilon inside.
  template <typename T>
  void add_duration_bounds(SearchState<T>& state, const EventInstance& start,
                           const EventInstance& end, const T& low, bool low_strict, bool has_upper,
                           const T& high, bool high_strict);
  // The action's bounds at its end, read in `state` as `reader`, the
  // conditions at its end, is applied: the network closed when none holds.
  template <typename T>
  void bound_duration_at_end(SearchState<T>* state, const EventInstance& reader,
                             OrderingRules rules);
  // Ties the instance to its anchors: d after the start, or d before the end.
  template <typename T>
  void pin(SearchState<T>* state, const EventInstance& instance,
           const std::pair<bool, rational>& at, const EventInstance& start,
           const EventInstance& end);
  template <typename T>
  void pin(SearchState<T>* state, const EventInstance& instance,
           const Opening::Placement& placement, const EventInstance& start,
           const EventInstance& end);
  template <typename T>
  void pin(SearchState<T>* state, const EventInstance& instance, bool from_start, const T& d,
           const EventInstance& start, const EventInstance& end);
  // ---- Slots (ftp_slots.cpp) ----
  // The table of the slots no event writes, with their values in `initial`;
  // made at the first call, the same table for every later one.
  std::shared_ptr<const FixedSlots> fixed_slots(const dravo::SearchState& initial);
  // An event's condition and effect compiled to slot reads and writes.
  struct CompiledEvent {
    bool known = false;
    SlotCondition condition;
    SlotEffect effect;
  };
  // Those of `event` for `state`, compiled at the first call; null for a
  // state without this planner's table or an event of no table.
  const CompiledEvent* compiled(const dravo::SearchState& state, const Event& event) {
    const FixedSlots* table = state.fixed_slots();
    const std::size_t i = event.table_index();
    if (table == nullptr || table != slot_table.get() || i == Event::npos) return nullptr;
    if (i < compiled_events.size() && compiled_events[i].known) return &compiled_events[i];
    return &compile(event, *table);
  }
  CompiledEvent& compile(const Event& event, const FixedSlots& table);
  // The event's condition (its expression's body) holds in the state.
  bool holds(const tp::SearchState& state, const Event& event);
  // Applies the assignments of an EFFECT event; false when a value is refused.
  bool apply_assignments(tp::SearchState& state, const Event& event);
  // Applies a simulated effect's values after checking them.
  template <typename T>
  bool apply_simulated(SearchState<T>* state, const Event& event, const std::vector<Node*>& values);
  template <typename T>
  std::vector<Node*> simulated_values(SearchState<T>* state, const Event& event);
  // Every durative condition in force holds.
  template <typename T>
  bool active_conditions_hold(const SearchState<T>* state);
  // Applies an EFFECT or SIMULATED_EFFECT event; false when a value is refused.
  template <typename T>
  bool apply_effects(SearchState<T>* state, const Event& event);
  // Whether a todo list of `state` waits for an event of `action`.
  template <typename T>
  static bool is_running(const SearchState<T>* state, const ActionPtr& action);
  // The actions the todo lists of `state` wait for (null for the problem's
  // own list).
  using RunningActions = boost::container::small_vector<const model::ActionImpl*, 8>;
  static RunningActions running_actions(const SearchState<double>& state);
  // `child`, a copy of its parent without the instances of `instance`'s
  // event in its lists, once the event is applied.
  template <typename T>
  OwnedState<T> after_event(OwnedState<T> child, const EventInstance& instance,
                            model::ExpressionFreeVars& free_vars, bool compute_heuristics,
                            OrderingRules rules);
  // With "simultaneity", outside the replay: after `applied`, the head of a
  // todo list of the same action due at the same time, applied with it in
  // one successor.
  template <typename T>
  std::optional<EventInstance> simultaneous_head(const SearchState<T>& child,
                                                 const EventInstance& applied);
  // With "simultaneity", outside the replay: the first event of the action
  // `child` has just opened, applied with the opening when it is due at
  // the start.
  template <typename T>
  std::optional<EventInstance> opening_head(const SearchState<T>& child);
  // `child` scored, then `next` applied to it, when there is one: null when
  // a heuristic finds a dead end or the step fails. The scores of `child`
  // are left out where the successor's stand for them (scores_wait_for).
  template <typename T>
  OwnedState<T> scored_then(OwnedState<T> child, const std::optional<EventInstance>& next,
                            model::ExpressionFreeVars& free_vars, bool compute_heuristics,
                            OrderingRules rules);
  // Whether the heuristics find a dead end after `next` wherever they find
  // one before it: a condition or point effects of a running action, whose
  // snap action the relaxation holds (Heuristic::scores_only_after_steps).
  bool scores_wait_for(const Event& next) const;
  // The heads of the todo lists that are effects at an action's start.
  std::vector<EventInstance> effects_at_start(const SearchState<double>& state) const;

  // The search gives every fluent it reads or writes a value from the start:
  // InternalError "Found a fluent without an initial value: " names the
  // first one the problem leaves unset. Checked before the first initial state.
  void refuse_fluents_without_initial_value();

  // "simultaneity" and "ftp-deordering": read once for the whole search loop,
  // by name at any other time (the replay sets its own values).
  bool simultaneity() const;
  bool deordering() const;
  struct SearchOptions {
    bool simultaneity;
    bool deordering;
  };
  std::optional<SearchOptions> search_options;

  std::unique_ptr<EventTables> tables;
  // The caller's problem was read from PDDL (compiling does not keep the mark).
  bool from_pddl = false;
  bool initial_values_checked = false;
  // By the rules they were worked out by (OrderingRules as an index).
  std::unordered_map<const model::ActionImpl*, Opening> openings[2];
  std::unordered_map<const model::ActionImpl*, Opening>& openings_by(OrderingRules rules) {
    return openings[static_cast<std::size_t>(rules)];
  }
  std::shared_ptr<const FixedSlots> slot_table;
  // By the events' table index.
  std::vector<CompiledEvent> compiled_events;
  // Set during the exact replay: no simultaneity recursion, whatever the option.
  bool replaying = false;

  // ---- The problem's own timed events (fixed_anchors.cpp) ----
  // They are pinned to a plan anchor at the times the problem gives them, so
  // the search's networks hold no point of their own for them: a constraint
  // on one is one on its anchor, moved by its time, and one between two of
  // one anchor holds or not whatever the anchor's time. A state's network
  // thus grows with what the state has applied and opened, not with every
  // timed event still pending. The simulator, whose callers read every
  // point, keeps a point for each.
  bool anchoring_fixed_events = true;
  template <typename T>
  void add_anchored_le(TemporalNetwork<EventInstance, T>& tn, const EventInstance& a,
                       const EventInstance& b, const T& w);
  // The anchor of an instance and its time after the anchor (the instance
  // itself and 0 for one not fixed).
  template <typename T>
  std::pair<EventInstance, T> anchored(const EventInstance& instance) const;
  // The earliest time of an anchor; 0 before it has a point.
  template <typename T>
  T anchor_time(const TemporalNetwork<EventInstance, T>& tn, const EventInstance& anchor);
  // The instances of the problem's timed effects the initial state
  // schedules, from the plan start in time order, and from its end.
  struct FixedEffects {
    bool known = false;
    std::vector<EventInstance> from_start;
    // Those of from_start at the time of a neighbour (as doubles).
    std::vector<bool> shares_time;
    std::vector<EventInstance> from_end;
  };
  FixedEffects fixed_effects;
  void note_fixed_effects(const std::vector<EventInstance>& scheduled);
  // Adds to `by_time` (earliest time, id) the timed effects of the problem
  // that may share an earliest time with another effect: those at a time of
  // `by_time`'s points and those that share their time among themselves.
  template <typename T>
  void add_fixed_effect_times(const TemporalNetwork<EventInstance, T>& tn,
                              std::vector<std::pair<T, std::uint32_t>>& by_time);
  // to_prune_for_temporal_reason for the state, with the fixed effects.
  template <typename T>
  bool to_prune_for_temporal_reason(SearchState<T>* state, OrderingRules rules);
  // The deordering's walks along the path of the state opening actions,
  // made at the first opening: one per rule set, as the searches by the two
  // take turns and each walk is kept only while its path is the one asked.
  std::array<std::optional<PathTouches>, 2> path_touches;
  // Which events meet closer by the problem's own rules, made at the first
  // opening that asks (note_wider_meetings).
  std::optional<WiderMeetings> wider_meeting_events;
};

}  // namespace dravo::tp::ftp
