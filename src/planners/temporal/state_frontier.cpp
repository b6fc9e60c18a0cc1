// The frontier of a search state (state_frontier.hpp).

#include "planners/temporal/state_frontier.hpp"

#include <algorithm>
#include <utility>

#include "core/environment.hpp"
#include "core/hash.hpp"
#include "expressions/expression_factory.hpp"
#include "planners/temporal/ftp_planner.hpp"

namespace dravo::tp::ftp {

namespace {

std::uintptr_t address(const void* pointer) {
  return reinterpret_cast<std::uintptr_t>(pointer);
}

bool is_effect(const Event* event) {
  return event->kind() == EFFECT || event->kind() == SIMULATED_EFFECT;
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

StateFrontier FtpPlanner::frontier(const SearchState<double>& state, OrderingRules rules) const {
  StateFrontier made;
  auto& shape = made.shape;
  auto& points = made.points;
  points.push_back(EventInstance{tables->start_plan_event, 0});
  points.push_back(EventInstance{tables->end_plan_event, 0});
  // The lists by their first event: their order is that of the openings,
  // and a later step reads each list whatever its place.
  std::vector<TodoLists::List> lists;
  for (std::size_t i = 0; i < state.todo.size(); ++i) lists.push_back(state.todo[i]);
  std::sort(lists.begin(), lists.end(), [](TodoLists::List a, TodoLists::List b) {
    return std::pair(a.size(), a.empty() ? nullptr : a.front().first) <
           std::pair(b.size(), b.empty() ? nullptr : b.front().first);
  });
  shape.push_back(lists.size());
  for (const auto& list : lists) {
    shape.push_back(list.size());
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
  const std::size_t nodes = shape.size();
  shape.push_back(0);
  model::ExpressionFactory& f = environment().expression_factory;
  for (const StatePath* node = state.path.get(); node != nullptr; node = node->parent_node()) {
    const EventInstance& applied = node->event_instance();
    // Past the newest node, a condition that reads nothing where it is due
    // is no part of any later constraint.
    if (node != state.path.get() && applied.first->reads_nothing_where_due(f)) continue;
    shape.push_back(address(applied.first));
    const bool fixed = tables->fixed_time(applied.first) != nullptr;
    if (!fixed) points.push_back(applied);
    if (is_effect(applied.first) && !fixed) break;
  }
  shape[nodes] = shape.size() - nodes - 1;
  std::uint64_t hash = state.hash();
  for (std::uintptr_t part : shape) hash = hash_combine(hash, part);
  made.hash = static_cast<std::size_t>(hash);
  return made;
}

}  // namespace dravo::tp::ftp
