// The best-first loop of the forward temporal search: the open lists popped
// in turn, states waiting at an end already met and closed states skipped,
// the goal test, then every todo head applied and every opening tried.

#include <chrono>
#include <memory>
#include <optional>
#include <unordered_set>

#include "core/environment.hpp"
#include "core/log.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "planners/temporal/ftp_planner.hpp"
#include "planners/temporal/open_lists.hpp"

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

// The expanded states kept for weak equality, owned here.
class ClosedSet {
 public:
  bool contains(const State& state) const { return index.count(&state) > 0; }
  void add(StatePtr state) {
    index.insert(state.get());
    kept.push_back(std::move(state));
  }

 private:
  std::vector<StatePtr> kept;
  std::unordered_set<const State*, SearchStateHasher, SearchStateEquality> index;
};

}  // namespace

class FtpPlanner::SearchLoop {
 public:
  SearchLoop(FtpPlanner& planner, bool weak_equality)
      : planner(planner),
        weak_equality(weak_equality),
        open(std::max<std::size_t>(planner.heuristics.size(), 1)),
        free_vars(planner.environment()),
        f(planner.environment().expression_factory) {}

  // The first goal state popped, or null once the open lists run out.
  StatePtr run(StatePtr initial) {
    Configuration& options = planner.environment().configuration;
    FixedDuringSearch<SearchOptions> fixed(
        planner.search_options, SearchOptions{options.get_boolean_value("simultaneity"),
                                              options.get_boolean_value("ftp-deordering")});
    diamond = options.get_integer_value("ftp-diamond") >= 0;
    open.push(std::move(initial));
    while (!open.empty()) {
      const std::size_t k = expanded % open.size();
      StatePtr state = open.pop(k);
      if (!state) continue;
      if (!seen_before(*state)) {
        count_expansion(*state, k);
        if (is_goal(*state)) {
          DRAVO_LOG(LogLevel::INFO)
              << "Final depth: " << state->g() << ", Open size: " << open.entries(k)
              << ", States expanded: " << expanded;
          return state;
        }
        expand(state.get());
        retire(std::move(state));
      }
      open.drop_empty_lists();
    }
    return nullptr;
  }

 private:
  // Whether an equal state was met already: one waiting only for a
  // condition at an action's end, with the same values, or a closed one.
  bool seen_before(const State& state) {
    if (waits_for_an_end(state) && !waiting_for_end.insert(state.assignments()).second) {
      return true;
    }
    return closed.contains(state);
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

  // Counts the expansion and logs progress every thousand.
  void count_expansion(const State& state, std::size_t k) {
    ++expanded;
    depth_sum += state.g();
    if (expanded % 1000 != 0) return;
    auto now = std::chrono::steady_clock::now();
    if (Log::reporting_level_ >= static_cast<int>(LogLevel::INFO)) {
      double elapsed = static_cast<double>(
          std::chrono::duration_cast<std::chrono::milliseconds>(now - last_progress).count());
      DRAVO_LOG(LogLevel::INFO) << "Avg depth: " << depth_sum / 1000.0
                                << ", Open size: " << open.entries(k)
                                << ", States expanded: " << expanded
                                << ", Speed: " << 1000.0 / (elapsed / 1000.0) << " states/s";
    }
    last_progress = now;
    depth_sum = 0;
  }

  // Pushes the successors: every todo head applied, then every opening. A
  // successor is done growing: it waits in the open list with its edge lists
  // cut to size and its values shared with equal ones.
  void expand(State* state) {
    auto push = [&](StatePtr next) {
      next->tn.shrink_to_fit();
      if (next->cautious_tn) next->cautious_tn->shrink_to_fit();
      next->share_equal_values(values);
      open.push(std::move(next));
    };
    if (auto passed = planner.pass_to_end(state, free_vars)) push(std::move(passed));
    planner.expand_todo_heads(state, free_vars, push);
    if (diamond) {
      planner.expand_openings(state, planner.tables->openable_sets, free_vars, push);
    } else {
      planner.expand_openings(state, planner.sorted_actions, free_vars, push);
    }
  }

  // An expanded state is kept for weak equality, deleted otherwise.
  void retire(StatePtr state) {
    if (weak_equality) closed.add(std::move(state));
  }

  FtpPlanner& planner;
  const bool weak_equality;
  bool diamond = false;
  StateValuesPool values;
  OpenLists open;
  ClosedSet closed;
  std::unordered_set<std::vector<Node*>, ValuesHash> waiting_for_end;
  model::ExpressionFreeVars free_vars;
  model::ExpressionFactory& f;
  std::uint64_t expanded = 0;
  double depth_sum = 0;
  std::chrono::steady_clock::time_point last_progress = std::chrono::steady_clock::now();
};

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
    StatePtr initial(initial_state<double>());
    if (!initial) return nullptr;
    if (!set_heuristics(initial.get())) return nullptr;
    // The loop's states are let go before the replay.
    goal = SearchLoop(*this, weak_equality).run(std::move(initial));
  }
  // The replay reads the options by name again, with values of its own.
  if (!goal) return nullptr;
  return build_plan(goal.get());
}

}  // namespace dravo::tp::ftp
