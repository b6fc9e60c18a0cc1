#pragma once

// The states of the forward temporal search.
//
// A state is a partially executed plan: the fluent values, g and the f-values
// (the base), plus
//
// - `todo`: the event instances still to happen, one list per running action
//   and for the problem's own timed facts, each in the order of the planner's
//   event list, so a list's first entry is its next happening. Lists keep
//   creation order: the plan-start list, the plan-end list, then one per
//   opened action. An action has at most one non-empty list.
// - `active_conditions`: the opening events of the durative conditions in force.
// - `tn`: a simple temporal network over every event instance scheduled so
//   far, (event, instance number); the plan anchors are instance 0 and other
//   numbers come from `next_id`, which starts at 2 and grows along a path.
// - `path`: the applied event instances, newest first, shared with the
//   ancestors' paths.
//
// The values are those of the slots some event can write: the planner's
// first initial state fixes every other slot in a table that all its states
// share (plans/state_values.hpp), and compiles each event's condition and
// assignments once to reads and writes of the held slots, the fixed ones
// folded (slot_programs.hpp). A value is still read by its slot number.
//
// Successors are made by copying (a step from a state the search drops
// afterwards is made on that state), and the search keeps hundreds of
// thousands of them: a copy shares with its parent whatever it does not
// change. The
// values are copied on their first write (plans/state_values.hpp), the todo
// lists share their chunks (todo_lists.hpp), the conditions in force their
// array (active_conditions.hpp), the network its blocks of points and its
// edge lists, and the path its older nodes. Once made, a successor also
// shares its values, its new todo chunks and the blocks and edge lists of
// its network with equal ones of other states of the search (the search
// loop's push).
// T is double during the search and rational in the exact replay of a plan.
// Weak equality compares held values, the number of todo lists, the length
// of the first and, but in one case (the search loop's closed set), the
// number of instances in all; the open lists (open_lists.hpp) order by one
// f-value, fewer todo lists first among near ties.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "planners/temporal/active_conditions.hpp"
#include "planners/temporal/event.hpp"
#include "planners/temporal/state_operations.hpp"
#include "planners/temporal/todo_lists.hpp"
#include "plans/temporal_network.hpp"

namespace dravo::tp::ftp {

class StatePath;
// A holder of a node, counted in the node: a state's path costs one pointer
// and the node 48 bytes of heap, where a shared pointer's control block would
// add 16 to each.
using PathPtr = boost::intrusive_ptr<StatePath>;

// One applied event instance and the path before it.
//
// The search keeps one node per state, so a node keeps a single shortcut:
// for a timed effect of the problem, the nearest older node that is none;
// for any other node, the nearest older node that opened an action. Each of
// the two walks' steps follows from it and the parent's.
class StatePath {
 public:
  StatePath(const EventInstance& instance, PathPtr parent)
      : instance(instance), parent_(std::move(parent)) {
    if (!parent_) return;
    if (is_problem_effect(*instance.first)) {
      shortcut_ = parent_->not_problem_effect();
    } else {
      shortcut_ = parent_->opened_action() ? parent_.get() : parent_->start_before();
    }
  }
  StatePath(const StatePath&) = delete;
  StatePath& operator=(const StatePath&) = delete;

  PathPtr parent() const { return parent_; }
  // The parent without sharing it, for walks along the path.
  const StatePath* parent_node() const { return parent_.get(); }
  // The nearest older node that opened an action, for walks over openings.
  const StatePath* start_before() const {
    if (!is_problem_effect(*instance.first)) return shortcut_;
    if (shortcut_ == nullptr || shortcut_->opened_action()) return shortcut_;
    return shortcut_->shortcut_;
  }
  // The nearest older node that applied no timed effect of the problem, for
  // walks that pass over a run of them.
  const StatePath* past_problem_effects() const {
    return parent_ ? parent_->not_problem_effect() : nullptr;
  }
  const EventInstance& event_instance() const { return instance; }
  // A digest of what the dominance test reads of the path from this node on
  // (frontier_path.hpp), 0 until worked out: a node is used by one thread
  // at a time, and the padding holds it at no cost.
  std::uint32_t walk_digest() const { return walk_digest_; }
  void set_walk_digest(std::uint32_t digest) const { walk_digest_ = digest; }

 private:
  static bool is_problem_effect(const Event& event) {
    return event.kind() == EFFECT && event.action() == nullptr;
  }
  bool opened_action() const { return instance.first->kind() == START_ACTION; }
  // This node, or for a timed effect of the problem the nearest older node
  // that is none.
  const StatePath* not_problem_effect() const {
    return is_problem_effect(*instance.first) ? shortcut_ : this;
  }

  friend void intrusive_ptr_add_ref(StatePath* node) noexcept { ++node->holders; }
  friend void intrusive_ptr_release(StatePath* node) noexcept {
    if (--node->holders == 0) delete node;
  }

  EventInstance instance;
  PathPtr parent_;
  const StatePath* shortcut_ = nullptr;  // an ancestor, kept by parent_
  std::uint32_t holders = 0;
  mutable std::uint32_t walk_digest_ = 0;
};
static_assert(sizeof(void*) != 8 || sizeof(StatePath) <= 40, "a node fits a 48-byte heap block");

template <typename T>
class SearchState : public tp::SearchState {
 public:
  using Network = TemporalNetwork<EventInstance, T>;

  // One rule decides for the search and for the replay that schedules the
  // plan: a constraint holds or not as it does in exact numbers. An exact
  // network needs no slack, so the replay keeps every duration, however
  // short, and every separation; a floating-point one keeps a slack for its
  // rounding only, a millionth of epsilon, so that it refuses what the replay
  // would (a hundredth of epsilon let a step shorter than the epsilon it
  // must keep through).
  SearchState(std::size_t n_values, std::size_t n_fvalues, const rational& epsilon)
      : tp::SearchState(n_values, n_fvalues),
        tn(epsilon, std::is_same_v<T, rational> ? rational(0) : epsilon / 1000000) {}
  // A copy with its own network (sharing the edge lists) and the same path.
  SearchState(const SearchState& other);
  // A copy without the instances of `event`; lists left empty disappear.
  SearchState(const SearchState& other, Event* event);
  // The same for a state of the search, whose lists keep their owners apart
  // (TodoLists::assign_without_owned).
  struct OwnedLists {};
  SearchState(const SearchState& other, Event* event, OwnedLists);
  // A copy without values, g and scores, with room in the network for
  // `spare_points` more points (an opening adds its start, its end and its
  // events without moving the tables), to try a step on that the network may
  // still refuse: it allocates nothing of its own, so the trial can live on
  // the stack.
  struct WithoutValues {};
  SearchState(const SearchState& other, std::size_t spare_points, WithoutValues);
  // Completes such a trial: its network, lists and path, and the values, g
  // and scores of `values`.
  SearchState(SearchState&& trial, const SearchState& values);
  ~SearchState() override;

  std::size_t open_actions() const override { return todo.size(); }
  // The action of each list's last entry to the list's length; problem-level
  // and empty lists are skipped.
  std::unordered_map<std::shared_ptr<model::ActionImpl>, std::size_t> todo_sizes() const override;
  void todo_lengths(TodoLengths& lengths) const override;

  // What the copy without the instances of `event` (OwnedLists) changes,
  // made on this state.
  void drop_instances_of(const Event* event) {
    TodoLists rest;
    rest.assign_without_owned(todo, event);
    todo = std::move(rest);
  }

  void add_to_path(const EventInstance& instance) { path = PathPtr(new StatePath(instance, path)); }

  // 32 bits, as the network's point ids: with the flag below it fills the
  // word after the base.
  std::uint32_t next_id = 2;
  // Two steps of the path ran together whose interfering events the
  // problem's own rules may order closer than the cautious rules: the
  // search by those rules expands such states first (open_lists.hpp).
  bool wider_meetings = false;
  Network tn;
  TodoLists todo;
  ActiveConditions active_conditions;
  PathPtr path;
};

extern template class SearchState<double>;
extern template class SearchState<rational>;

// Weak equality: equal values (plans/search_state.hpp: one table of fixed
// slots, the same held values) and the same number of todo lists, the first
// of the same length. Networks, conditions, paths and which instances are
// pending are not compared.
struct SearchStateEquality {
  bool operator()(const SearchState<double>* a, const SearchState<double>* b) const;
};

// Over the held values (the ids of the value nodes, 0 for an empty slot) and
// what the equality reads of the todo lists.
struct SearchStateHasher {
  std::size_t operator()(const SearchState<double>* state) const;
};

// Weak equality that reads the number of pending instances too. The count
// tells a state from its successor by an event that changes no value (a
// condition read, the opening of one over all, an effect already in place)
// outside the first list: without it that successor would be the state
// expanded just before and never be expanded itself.
struct PendingCountEquality {
  bool operator()(const SearchState<double>* a, const SearchState<double>* b) const;
};

struct PendingCountHasher {
  std::size_t operator()(const SearchState<double>* state) const;
};

}  // namespace dravo::tp::ftp
