// The best-first loops of the forward temporal search, one per rule set
// (ftp_planner.hpp): the open lists popped in turn, states waiting at an end
// already met and closed states skipped, the goal test, then every todo head
// applied and every opening tried; the loops take turns.

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/environment.hpp"
#include "core/log.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "planners/temporal/dominated_states.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "planners/temporal/open_lists.hpp"
#include "planners/temporal/search_turns.hpp"

namespace dravo::tp::ftp {

namespace {

using State = SearchState<double>;
using StatePtr = std::unique_ptr<State>;

struct ValuesHash {
  std::size_t operator()(const std::vector<Node*>& values) const { return hash_values(values); }
};

// Holds the options fixed while the search loop runs, and lets go on every
// way out.
template <typename Options>
class FixedDuringSearch {
 public:
  FixedDuringSearch(std::optional<Options>& held, Options options) : held(held) { held = options; }
  ~FixedDuringSearch() { held.reset(); }
  FixedDuringSearch(const FixedDuringSearch&) = delete;
  FixedDuringSearch& operator=(const FixedDuringSearch&) = delete;

 private:
  std::optional<Options>& held;
};

// The time by which every point of the state's network can have happened:
// the latest of their earliest times.
double latest_time(const State& state) {
  double latest = 0;
  for (const auto& point : state.tn.potentials) latest = std::max(latest, point.second);
  return latest;
}

// The expanded states kept for weak equality, owned here. The cautious loop
// skips a state equal to one either loop expanded, as the problem's own rules
// allow every ordering the cautious rules allow. The loop by the problem's
// own rules skips only the states it expanded itself: the cautious loop's
// successors leave out the orderings only its rules allow.
//
// Equal states have as many pending instances (PendingCountEquality):
// otherwise a step whose event only reads a condition that holds would
// never be expanded past it. With simultaneity the cautious loop does not
// read the count: the events a step has due at one time are applied
// together there, so an event that changes no value is seldom a step of the
// search alone, and the count would mostly split its states where nothing
// needs it; the loop by the problem's own rules still takes such steps.
//
// The loop by the problem's own rules skips a state only where the equal one
// it expanded could be done as early. Weak equality does not compare the
// networks, and the same steps taken in another order may have been kept
// plan-epsilon apart where these rules let them meet at one instant: a step
// that must start together with another would be lost behind the order that
// started it later.
class ClosedSet {
 public:
  explicit ClosedSet(bool cautious_counts_pending) : cautious_counts(cautious_counts_pending) {}

  bool skips(const State& state, OrderingRules rules) const {
    if (rules == OrderingRules::cautious && !cautious_counts) return uncounted.count(&state) > 0;
    auto found = counted.find(&state);
    if (found == counted.end()) return false;
    if (rules == OrderingRules::cautious) return true;
    return found->second <= latest_time(state) + state.tn.tolerance();
  }
  void add(StatePtr state, OrderingRules rules) {
    const bool own = rules == OrderingRules::problems_own;
    bool indexed = false;
    if (own || cautious_counts) {
      const double latest = own ? latest_time(*state) : kNoneByOwnRules;
      auto [equal, added] = counted.emplace(state.get(), latest);
      equal->second = std::min(equal->second, latest);
      indexed = added;
    }
    if (!cautious_counts) indexed = uncounted.insert(state.get()).second || indexed;
    if (indexed) kept.push_back(std::move(state));
  }

 private:
  static constexpr double kNoneByOwnRules = std::numeric_limits<double>::infinity();
  const bool cautious_counts;
  std::vector<StatePtr> kept;
  // The states expanded by either loop, or without the cautious one's count
  // by the loop by the problem's own rules only, each with the earliest
  // latest_time of the equal ones that loop expanded (infinite where it
  // expanded none).
  std::unordered_map<const State*, double, PendingCountHasher, PendingCountEquality> counted;
  // Every expanded state, for the cautious loop that does not read the count.
  std::unordered_set<const State*, SearchStateHasher, SearchStateEquality> uncounted;
};

// The heuristics are told whose successors they score, while they do.
class ScoringSuccessors {
 public:
  ScoringSuccessors(TpPlanner& planner, const State& parent) : planner(planner) {
    planner.expanding(&parent);
  }
  ~ScoringSuccessors() { planner.expanding(nullptr); }
  ScoringSuccessors(const ScoringSuccessors&) = delete;
  ScoringSuccessors& operator=(const ScoringSuccessors&) = delete;

 private:
  TpPlanner& planner;
};

// Counts the expansions of every loop of one search, and logs progress
// every thousand.
class ExpansionCount {
 public:
  std::uint64_t total() const { return expanded; }
  void count(const State& state, std::size_t open_entries) {
    ++expanded;
    depth_sum += state.g();
    if (expanded % 1000 != 0) return;
    auto now = std::chrono::steady_clock::now();
    if (Log::reporting_level_ >= static_cast<int>(LogLevel::INFO)) {
      double elapsed = static_cast<double>(
          std::chrono::duration_cast<std::chrono::milliseconds>(now - last_progress).count());
      DRAVO_LOG(LogLevel::INFO) << "Avg depth: " << depth_sum / 1000.0
                                << ", Open size: " << open_entries
                                << ", States expanded: " << expanded
                                << ", Speed: " << 1000.0 / (elapsed / 1000.0) << " states/s";
    }
    last_progress = now;
    depth_sum = 0;
  }

 private:
  std::uint64_t expanded = 0;
  double depth_sum = 0;
  std::chrono::steady_clock::time_point last_progress = std::chrono::steady_clock::now();
};

}  // namespace

// One best-first search, every step ordered by one rule set, over states of
// its own.
class FtpPlanner::SearchLoop {
 public:
  // `closed`: the expanded states kept for weak equality (one set for every
  // loop of the search), null without it. `actions`: the planner's actions
  // in their order, which outlive the loop.
  SearchLoop(FtpPlanner& planner, ClosedSet* closed, OrderingRules rules, bool diamond,
             const std::vector<ActionToOpen>& actions, ExpansionCount& count)
      : planner(planner),
        closed(closed),
        rules(rules),
        diamond(diamond),
        open(std::max<std::size_t>(planner.heuristics.size(), 1),
             marked_first(planner, rules, closed)),
        actions(actions),
        free_vars(planner.environment()),
        f(planner.environment().expression_factory),
        count(count) {
    if (closed == nullptr && prunes_dominated()) dominating.emplace(planner);
  }

  // The search by the problem's own rules takes the marked states first
  // (open_lists.hpp), but not under weak equality: the states it closed
  // would hide equal ones from the cautious search (ClosedSet).
  static bool marked_first(const FtpPlanner& planner, OrderingRules rules,
                           const ClosedSet* closed) {
    return rules == OrderingRules::problems_own && planner.from_pddl && closed == nullptr;
  }

  void start(StatePtr initial) { open.push(std::move(initial)); }
  bool exhausted() const { return open.empty(); }

  OrderingRules rules_searched() const { return rules; }
  // The states skipped as dominated by one this loop expanded.
  std::size_t dominated_skipped() const { return dominating ? dominating->skipped() : 0; }

  // Expands the next state not met before, unless the open lists run out;
  // the state when it is a goal. `expanded_value` then tells the heuristic
  // value of the state expanded, if any.
  StatePtr expand_next() {
    expanded_value.reset();
    while (!open.empty()) {
      const std::size_t k = open.list_for(expansions);
      StatePtr state = open.pop(k);
      if (!state || seen_before(*state)) {
        open.drop_empty_lists();
        continue;
      }
      ++expansions;
      count.count(*state, open.entries(k));
      expanded_value = planner.heuristic_value(*state);
      if (is_goal(*state)) {
        DRAVO_LOG(LogLevel::INFO) << "Final depth: " << state->g()
                                  << ", Open size: " << open.entries(k)
                                  << ", States expanded: " << count.total();
        return state;
      }
      expand(state.get());
      retire(std::move(state));
      open.drop_empty_lists();
      break;
    }
    return nullptr;
  }
  std::optional<double> expanded_value;

 private:
  // Whether an equal state was met already: one waiting only for a
  // condition at an action's end, with the same values, or a closed one.
  bool seen_before(const State& state) {
    if (waits_for_an_end(state) && !waiting_for_end.insert(state.assignments()).second) {
      return true;
    }
    if (dominating && dominating->dominated(state)) return true;
    return closed != nullptr && closed->skips(state, rules);
  }

  // The tree search by PDDL 2.1's own rules skips dominated states
  // (dominated_states.hpp), where the frontier tells all that later steps
  // read: without deordering, and opening single actions.
  bool prunes_dominated() const {
    return planner.from_pddl && rules == OrderingRules::problems_own && !diamond &&
           !planner.deordering();
  }

  // A single todo list whose head is a condition at the end of an action.
  bool waits_for_an_end(const State& state) const {
    if (state.todo.size() != 1 || state.todo.front().empty()) return false;
    Event* head = state.todo.front().front().first;
    Node* interval = head->expression() ? head->expression()->children[0] : nullptr;
    return !head->action() && interval && f.is_point_interval(interval) &&
           f.is_end_anchor(interval->children[0]);
  }

  static bool is_goal(const State& state) {
    return state.todo.empty() && state.active_conditions.empty();
  }

  // Pushes the successors: every todo head applied, then every opening. A
  // successor is done growing: it waits in the open list with its edge lists
  // cut to size and its values and todo chunks shared with equal ones.
  void expand(State* state) {
    auto push = [&](StatePtr next) {
      next->tn.shrink_to_fit();
      next->share_equal_values(values);
      next->todo.share_equal(todo_chunks);
      open.push(std::move(next));
    };
    ScoringSuccessors scoring(planner, *state);
    if (auto passed = planner.pass_to_end(state, free_vars, rules)) push(std::move(passed));
    planner.expand_todo_heads(state, free_vars, rules, push);
    if (diamond) {
      planner.expand_openings(state, planner.tables->openable_sets, free_vars, rules, push);
    } else {
      planner.expand_action_openings(state, actions, free_vars, rules, push);
    }
  }

  // An expanded state is kept for weak equality or against the states it
  // dominates, deleted otherwise.
  void retire(StatePtr state) {
    if (closed != nullptr) {
      closed->add(std::move(state), rules);
    } else if (dominating) {
      dominating->add(std::move(state));
    }
  }

  FtpPlanner& planner;
  ClosedSet* const closed;
  const OrderingRules rules;
  const bool diamond;  // openings of sets of compatible actions
  StateValuesPool values;
  TodoListsPool todo_chunks;
  OpenLists open;
  std::unordered_set<std::vector<Node*>, ValuesHash> waiting_for_end;
  std::optional<DominatedStates> dominating;
  const std::vector<ActionToOpen>& actions;
  model::ExpressionFreeVars free_vars;
  model::ExpressionFactory& f;
  ExpansionCount& count;
  std::uint64_t expansions = 0;  // by this loop
};

std::vector<OrderingRules> FtpPlanner::searched_rules() const {
  if (!from_pddl) return {OrderingRules::problems_own};
  return {OrderingRules::cautious, OrderingRules::problems_own};
}

FtpPlanner::StatePtr FtpPlanner::take_turns(std::vector<std::unique_ptr<SearchLoop>>& loops,
                                            std::uint64_t lead_turns) {
  auto loop_by = [&](SearchTurns::Loop turn) -> SearchLoop& {
    if (turn == SearchTurns::Loop::problems_own) return *loops.back();
    return *loops.front();
  };
  SearchTurns turns(loops.front()->rules_searched() == OrderingRules::cautious, lead_turns);
  while (!turns.over()) {
    const SearchTurns::Loop turn = turns.next();
    SearchLoop& loop = loop_by(turn);
    if (StatePtr goal = loop.expand_next()) return goal;
    if (loop.expanded_value) turns.expanded(turn, *loop.expanded_value);
    if (loop.exhausted()) turns.ran_out(turn);
  }
  return nullptr;
}

std::shared_ptr<Plan> FtpPlanner::_solve(bool weak_equality) {
  DRAVO_LOG(LogLevel::INFO) << "Start FTP";
  // No plan can be valid: said before any search.
  if (tables->timed_effects_clash) {
    DRAVO_LOG(LogLevel::INFO)
        << "Timed effects of the problem change a fluent twice at one instant";
    return nullptr;
  }
  if (tables->goal_broken_by_timed_effects) {
    DRAVO_LOG(LogLevel::INFO) << "The problem's last timed effects break a goal that no step mends";
    return nullptr;
  }
  StatePtr goal;
  {
    Configuration& options = environment().configuration;
    FixedDuringSearch<SearchOptions> fixed(
        search_options, SearchOptions{options.get_boolean_value("simultaneity"),
                                      options.get_boolean_value("ftp-deordering")});
    const bool diamond = options.get_integer_value("ftp-diamond") >= 0;
    ExpansionCount count;
    // The loops' states are let go before the replay. Weak equality skips a
    // state whose values and todo lengths match one expanded before: by the
    // same loop, or for the cautious loop by either (ClosedSet). Where the
    // cautious loop does not read the count of pending instances, it leads
    // longer (SearchTurns::kLongLeadTurns).
    const bool cautious_counts = !search_options->simultaneity;
    ClosedSet closed(cautious_counts);
    std::vector<std::unique_ptr<SearchLoop>> loops;
    StatePtr initial(initial_state<double>());
    if (!initial || !set_heuristics(initial.get())) return nullptr;
    // Read by every expansion of every loop: a vector walks faster than the
    // ordered set, which the heuristics' set-up may have narrowed.
    const std::vector<ActionToOpen> actions =
        actions_to_open({sorted_actions.begin(), sorted_actions.end()});
    // Every loop starts from a copy of one first state: their networks share
    // one family, whose pools and shared blocks serve both searches (a family
    // of its own would take a chunk of every pool for a few states).
    for (OrderingRules rules : searched_rules()) {
      loops.push_back(std::make_unique<SearchLoop>(*this, weak_equality ? &closed : nullptr, rules,
                                                   diamond, actions, count));
      loops.back()->start(std::make_unique<State>(*initial));
    }
    goal = take_turns(loops, weak_equality && !cautious_counts ? SearchTurns::kLongLeadTurns
                                                               : SearchTurns::kLeadTurns);
    if (!goal) {
      DRAVO_LOG(LogLevel::INFO) << "Search ended, States expanded: " << count.total();
    }
    for (const auto& loop : loops) {
      if (loop->dominated_skipped() == 0) continue;
      DRAVO_LOG(LogLevel::INFO) << "Dominated states skipped: " << loop->dominated_skipped();
    }
  }
  // The replay reads the options by name again, with values of its own.
  if (!goal) return nullptr;
  return build_plan(goal.get());
}

}  // namespace dravo::tp::ftp
