#pragma once

// The search state of the best-first planner: the values of the state
// variables (with g and one score, see plans/search_state.hpp), plus the
// state it was generated from, the ground action that generated it, the
// numbers of the landmark conditions achieved on the path to it and the
// number of goals that hold in it. The search compares and hashes states by
// their values only.
//
// The search itself keeps its states packed (state_store.hpp) and hands out
// states of this class as views, one object reused for one stored state after
// another: identity() then names the stored state rather than the object.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

#include "plans/search_state.hpp"

namespace dravo {

namespace model {
class ActionImpl;
}

namespace didoror {

class SearchState : public dravo::SearchState {
 public:
  // n unset values, one score.
  explicit SearchState(std::size_t n) : dravo::SearchState(n, 1) {}
  // Field by field, but the copy works out its own hash (it is about to get
  // values of its own) and is an object of its own to identity().
  SearchState(const SearchState& other)
      : dravo::SearchState(other),
        parent_(other.parent_),
        last_action_(other.last_action_),
        landmarks_(other.landmarks_),
        goals_(other.goals_) {}
  // Field by field into a state of the same size, which keeps its storage.
  SearchState& operator=(const SearchState& other) {
    values_ = other.values_;
    g_ = other.g_;
    f_ = other.f_;
    parent_ = other.parent_;
    last_action_ = other.last_action_;
    landmarks_ = other.landmarks_;
    goals_ = other.goals_;
    hashed_ = false;
    number_ = 0;
    return *this;
  }

  SearchState* parent() const { return parent_; }
  void set_parent(SearchState* parent) { parent_ = parent; }
  std::shared_ptr<model::ActionImpl> last_action() const { return last_action_; }
  void set_last_action(std::shared_ptr<model::ActionImpl> action) {
    last_action_ = std::move(action);
  }
  const std::set<std::size_t>& achieved_landmarks() const { return landmarks_; }
  void set_landmark_achieved(std::size_t i) { landmarks_.insert(i); }
  void set_achieved_landmarks(const std::set<std::size_t>& landmarks) { landmarks_ = landmarks; }
  std::size_t achieved_goals() const { return goals_; }
  void set_achieved_goals(std::size_t n) { goals_ = n; }

  // Writes a slot whose number is known (the successor generation's fast
  // path); the slot is not checked. These states fix no slots: each slot is
  // held.
  void set_slot(unsigned long slot, Node* value) { values_.own_held()[slot] = value; }
  // The slots, made this state's own, to write in place one after another
  // (unpacking a stored state); valid until the state is copied or written
  // otherwise. The state has at least one slot.
  Node** own_slots() { return values_.own_held(); }
  // hash(), worked out on first use and kept: the search hashes a state only
  // once its values are final.
  std::uint64_t values_hash() const {
    if (!hashed_) {
      hash_ = hash();
      hashed_ = true;
    }
    return hash_;
  }

  // What a heuristic files data about this state under: the object's address,
  // or, for a view of a stored state, the number the search gave it.
  std::uintptr_t identity() const {
    return number_ != 0 ? number_ : reinterpret_cast<std::uintptr_t>(this);
  }
  // Odd, so never an object's address.
  void set_stored_number(std::uint32_t number) { number_ = 2 * std::uintptr_t{number} + 1; }

 private:
  SearchState* parent_ = nullptr;  // not owned
  std::shared_ptr<model::ActionImpl> last_action_;
  std::set<std::size_t> landmarks_;
  std::size_t goals_ = 0;
  mutable std::uint64_t hash_ = 0;
  mutable bool hashed_ = false;
  std::uintptr_t number_ = 0;  // 0: none
};

struct SSHasher {
  std::size_t operator()(const SearchState* s) const { return s->values_hash(); }
};

struct SSEquality {
  bool operator()(const SearchState* a, const SearchState* b) const { return *a == *b; }
};

}  // namespace didoror
}  // namespace dravo
