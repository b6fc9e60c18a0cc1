// The frontier of a search state (state_frontier.hpp).

#include "planners/temporal/state_frontier.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include <boost/container/small_vector.hpp>

#include "core/hash.hpp"
#include "planners/temporal/ftp_planner.hpp"

namespace dravo::tp::ftp {

namespace {

std::uintptr_t address(const void* pointer) {
  return reinterpret_cast<std::uintptr_t>(pointer);
}

}  // namespace

// An opening numbers its start k, its end k + 1 and the events of its todo
// list from k + 2 on, in list order: the list's last entry tells k.
EventInstance FtpPlanner::running_start(TodoLists::List list, OrderingRules rules) const {
  const ActionPtr& action = list.back().first->action();
  const Opening& opened = openings[static_cast<std::size_t>(rules)].at(action.get());
  const auto listed = std::count_if(opened.events.begin(), opened.events.end(),
                                    [](const Opening::Placement& p) { return !p.active_at_start; });
  const unsigned long k = list.back().second - 1 - static_cast<unsigned long>(listed);
  return EventInstance{tables->action_start_end.at(action).first, k};
}

StateFrontier FtpPlanner::frontier(const SearchState<double>& state, OrderingRules rules,
                                   FixedSuffixes& suffixes, FrontierPath& path) const {
  StateFrontier made;
  auto& shape = made.shape;
  auto& points = made.points;
  points.push_back(EventInstance{tables->start_plan_event, 0});
  points.push_back(EventInstance{tables->end_plan_event, 0});
  // The lists by their first event: their order is that of the openings,
  // and a later step reads each list whatever its place.
  const TodoLists& todo = state.todo;
  boost::container::small_vector<std::size_t, 8> order(todo.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  auto key = [&](std::size_t i) {
    const TodoLists::List list = todo[i];
    return std::pair(list.size(), list.empty() ? nullptr : list.front().first);
  };
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  shape.push_back(order.size());
  for (const std::size_t i : order) {
    const TodoLists::List list = todo[i];
    shape.push_back(list.size());
    if (tables->is_fixed_list(list)) {
      const bool from_start = tables->fixed_time(list.front().first)->from_start;
      if (const std::uintptr_t tag = suffixes.tag(todo, i, from_start)) {
        shape.push_back(tag);
        continue;
      }
    }
    for (const auto& pending : list) shape.push_back(address(pending.first));
    if (list.empty() || tables->is_fixed_list(list)) continue;
    if (list.back().first->action()) {
      const EventInstance start = running_start(list, rules);
      points.push_back(start);
      points.push_back(EventInstance{tables->action_start_end.at(start.first->action()).second,
                                     start.second + 1});
    }
    points.insert(points.end(), list.begin(), list.end());
  }
  const std::size_t conditions = shape.size();
  shape.push_back(state.active_conditions.size());
  for (const Event* condition : state.active_conditions) shape.push_back(address(condition));
  std::sort(shape.begin() + static_cast<std::ptrdiff_t>(conditions) + 1, shape.end());
  made.walk_digest = path.digest(state.path.get());
  std::uint64_t hash = hash_combine(state.hash(), made.walk_digest);
  for (std::uintptr_t part : shape) hash = hash_combine(hash, part);
  made.hash = static_cast<std::size_t>(hash);
  return made;
}

// The tags: never an event's address.
std::uintptr_t FixedSuffixes::tag(const TodoLists& lists, std::size_t i, bool from_start) {
  const std::uintptr_t tag = from_start ? 1 : 2;
  std::optional<First>& whole = first[from_start];
  const TodoLists::List list = lists[i];
  if (!whole) {
    // The view reads the chunk, which the copy holds.
    whole.emplace(First{lists, list});
    return tag;
  }
  const TodoLists::List held = whole->list;
  if (list.size() > held.size()) return 0;
  // Ends on one chunk: its last instances, which stay as they are while
  // held. Otherwise compared event by event.
  if (list.end() == held.end()) return tag;
  const bool same =
      std::equal(list.begin(), list.end(), held.end() - list.size(),
                 [](const EventInstance& a, const EventInstance& b) { return a.first == b.first; });
  return same ? tag : 0;
}

}  // namespace dravo::tp::ftp
