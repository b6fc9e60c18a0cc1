#include "planners/temporal/search_state.hpp"

#include <cmath>

#include "model/action.hpp"

namespace dravo::tp::ftp {

template <typename T>
SearchState<T>::SearchState(const SearchState& other) : SearchState(other, std::size_t{0}) {}

template <typename T>
SearchState<T>::SearchState(const SearchState& other, std::size_t spare_points)
    : tp::SearchState(other),
      next_id(other.next_id),
      tn(std::make_shared<Network>(*other.tn, spare_points)),
      todo(other.todo),
      active_conditions(other.active_conditions),
      path(other.path) {}

template <typename T>
SearchState<T>::SearchState(const SearchState& other, Event* event)
    : tp::SearchState(other),
      next_id(other.next_id),
      tn(std::make_shared<Network>(*other.tn)),
      active_conditions(other.active_conditions),
      path(other.path) {
  todo.reserve(other.todo.size());
  for (const auto& list : other.todo) {
    std::vector<EventInstance> kept;
    kept.reserve(list.size());
    for (const auto& instance : list) {
      if (instance.first != event) kept.push_back(instance);
    }
    if (!kept.empty()) todo.push_back(std::move(kept));
  }
}

template <typename T>
SearchState<T>::~SearchState() = default;

template <typename T>
std::unordered_map<std::shared_ptr<model::ActionImpl>, std::size_t> SearchState<T>::todo_sizes()
    const {
  std::unordered_map<std::shared_ptr<model::ActionImpl>, std::size_t> sizes;
  for (const auto& list : todo) {
    if (list.empty()) continue;
    if (auto action = list.back().first->action()) sizes[action] = list.size();
  }
  return sizes;
}

template class SearchState<double>;
template class SearchState<rational>;

StateContainer::StateContainer(SearchState<double>* state, std::size_t n)
    : state(state), open_actions(state->open_actions()) {
  f.reserve(n);
  for (std::size_t i = 0; i < n; ++i) f.push_back(state->f(i));
}

bool SearchStateContainerLt::operator()(const std::shared_ptr<StateContainer>& a,
                                        const std::shared_ptr<StateContainer>& b) const {
  // The single-precision 1e-7, widened.
  const double tie = static_cast<double>(1e-7f);
  double d = a->f[index] - b->f[index];
  if (d >= tie) return true;
  if (std::fabs(d) < tie) return a->open_actions > b->open_actions;
  return false;
}

bool SearchStateEquality::operator()(const SearchState<double>* a,
                                     const SearchState<double>* b) const {
  if (a->assignments() != b->assignments()) return false;
  if (a->todo.size() != b->todo.size()) return false;
  return a->todo.empty() || a->todo.front().size() == b->todo.front().size();
}

std::size_t SearchStateHasher::operator()(const SearchState<double>* state) const {
  return state->hash();
}

}  // namespace dravo::tp::ftp
