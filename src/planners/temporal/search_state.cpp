#include "planners/temporal/search_state.hpp"

#include <algorithm>

#include "core/hash.hpp"
#include "model/action.hpp"

namespace dravo::tp::ftp {

template <typename T>
SearchState<T>::SearchState(const SearchState& other)
    : SearchState(SearchState(other, 0, WithoutValues{}), other) {}

template <typename T>
SearchState<T>::SearchState(const SearchState& other, std::size_t spare_points, WithoutValues)
    : tp::SearchState(0, 0),
      next_id(other.next_id),
      wider_meetings(other.wider_meetings),
      tn(other.tn, spare_points),
      todo(other.todo),
      active_conditions(other.active_conditions),
      path(other.path) {}

template <typename T>
SearchState<T>::SearchState(SearchState&& trial, const SearchState& values)
    : tp::SearchState(values),
      next_id(trial.next_id),
      wider_meetings(trial.wider_meetings),
      tn(std::move(trial.tn)),
      todo(std::move(trial.todo)),
      active_conditions(std::move(trial.active_conditions)),
      path(std::move(trial.path)) {}

template <typename T>
SearchState<T>::SearchState(const SearchState& other, Event* event)
    : tp::SearchState(other),
      next_id(other.next_id),
      wider_meetings(other.wider_meetings),
      tn(other.tn),
      active_conditions(other.active_conditions),
      path(other.path) {
  todo.assign_without(other.todo, event);
}

template <typename T>
SearchState<T>::SearchState(const SearchState& other, Event* event, OwnedLists)
    : tp::SearchState(other),
      next_id(other.next_id),
      wider_meetings(other.wider_meetings),
      tn(other.tn),
      active_conditions(other.active_conditions),
      path(other.path) {
  // Same as above, but the lists keep their owners apart while the instances are dropped.
  todo.assign_without_owned(other.todo, event);
}

template <typename T>
SearchState<T>::~SearchState() = default;

template <typename T>
std::unordered_map<std::shared_ptr<model::ActionImpl>, std::size_t> SearchState<T>::todo_sizes()
    const {
  std::unordered_map<std::shared_ptr<model::ActionImpl>, std::size_t> sizes;
  for (const auto& list : todo) {
    if (list.empty()) continue;
    // Keyed by the action of the list's last entry; lists whose entry has no action are skipped,
    // and a later list of the same action overwrites the earlier size.
    if (auto action = list.back().first->action()) sizes[action] = list.size();
  }
  return sizes;
}

template <typename T>
void SearchState<T>::todo_lengths(TodoLengths& lengths) const {
  lengths.clear();
  for (const auto& list : todo) {
    if (list.empty()) continue;
    const model::ActionImpl* action = list.back().first->action().get();
    if (action == nullptr) continue;
    // As in the map of todo_sizes, a later list of one action wins.
    auto known = std::find_if(lengths.begin(), lengths.end(),
                              [&](const auto& entry) { return entry.first == action; });
    if (known != lengths.end()) {
      known->second = list.size();
    } else {
      lengths.emplace_back(action, list.size());
    }
  }
}

// Explicit instantiations for the two number types that the header declares extern.
template class SearchState<double>;
template class SearchState<rational>;

bool SearchStateEquality::operator()(const SearchState<double>* a,
                                     const SearchState<double>* b) const {
  // The base equality on values is checked first.
  if (!(static_cast<const dravo::SearchState&>(*a) == *b)) return false;
  if (a->todo.size() != b->todo.size()) return false;
  // The list counts already match, so two empty list sets are equal; otherwise only the lengths of
  // the first lists are compared.
  return a->todo.empty() || a->todo.front().size() == b->todo.front().size();
}

std::size_t SearchStateHasher::operator()(const SearchState<double>* state) const {
  // What the equality reads of the todo lists too: along a run of the
  // problem's timed events that agree with the values, the values stay the
  // same and only the first list's length tells the states apart.
  const std::size_t lists = state->todo.size();
  const std::size_t first = lists == 0 ? 0 : state->todo.front().size();
  // With base hash h, 3 lists and a first list of length 2, this gives
  // hash_combine(hash_combine(h, 3), 2); each part is compared by the equality, so equal states
  // hash alike.
  return hash_combine(hash_combine(state->hash(), lists), first);
}

bool PendingCountEquality::operator()(const SearchState<double>* a,
                                      const SearchState<double>* b) const {
  // The total number of pending instances is compared before the weak equality that it refines.
  return a->todo.instances() == b->todo.instances() && SearchStateEquality()(a, b);
}

std::size_t PendingCountHasher::operator()(const SearchState<double>* state) const {
  // Adds the instance count to the weak hash, so states equal under PendingCountEquality hash
  // alike.
  return hash_combine(SearchStateHasher()(state), state->todo.instances());
}

}  // namespace dravo::tp::ftp
