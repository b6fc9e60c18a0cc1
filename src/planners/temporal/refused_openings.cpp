#include "planners/temporal/refused_openings.hpp"

#include <algorithm>

#include "planners/temporal/ftp_planner.hpp"

namespace dravo::tp::ftp {

namespace {

bool is_effect(const Event* event) {
  return event->kind() == EFFECT || event->kind() == SIMULATED_EFFECT;
}

// A bound on t(q) - t(p) through the pins of both and the duration bounds.
double at_most_after(const PinnedReach::Scheduled& q, const PinnedReach::Scheduled& p,
                     const PinnedReach::Duration& duration) {
  const double q_to_start = q.from_start ? q.offset : duration.end_to_start - q.offset;
  const double q_to_end = q.from_start ? q.offset + duration.start_to_end : -q.offset;
  const double start_to_p = p.from_start ? -p.offset : duration.start_to_end + p.offset;
  const double end_to_p = p.from_start ? duration.end_to_start - p.offset : p.offset;
  return std::min(q_to_start + start_to_p, q_to_end + end_to_p);
}

}  // namespace

// With k events pending, the first n - k are applied, and so is the start.
// From k = n down, each count adds one applied event to the bounds of the
// events after it.
PinnedReach::PinnedReach(const std::vector<Scheduled>& scheduled, const Duration& duration,
                         double effects_within)
    : by_pending(scheduled.size() + 1) {
  const std::size_t n = scheduled.size();
  const Scheduled start{nullptr, true, 0};
  std::vector<double> after_applied(n);
  for (std::size_t j = 0; j < n; ++j) {
    events.push_back(scheduled[j].event);
    after_applied[j] = at_most_after(scheduled[j], start, duration);
  }
  for (std::size_t applied = 0; applied <= n; ++applied) {
    if (applied > 0) {
      for (std::size_t j = applied; j < n; ++j) {
        double d = at_most_after(scheduled[j], scheduled[applied - 1], duration);
        after_applied[j] = std::min(after_applied[j], d);
      }
    }
    Reach& reach = by_pending[n - applied];
    for (std::size_t j = applied; j < n; ++j) {
      reach.least = std::min(reach.least, after_applied[j]);
      if (is_effect(scheduled[j].event) && after_applied[j] < effects_within) {
        reach.effects.emplace_back(scheduled[j].event, after_applied[j]);
      }
    }
  }
}

const PinnedReach::Reach* PinnedReach::of(TodoLists::List list) const {
  const std::size_t pending = list.size();
  if (pending >= by_pending.size()) return nullptr;
  const std::size_t applied = events.size() - pending;
  for (std::size_t i = 0; i < pending; ++i) {
    if (list[i].first != events[applied + i]) return nullptr;
  }
  return &by_pending[pending];
}

// The scheduled events as add_action pins them, and the bounds it adds where
// they are fixed; bounds read in the state differ from one opening to the
// next and tie nothing here.
PinnedReach FtpPlanner::pinned_reach(const Opening& made) const {
  const double eps = static_cast<double>(epsilon);
  std::vector<PinnedReach::Scheduled> scheduled;
  for (const auto& placement : made.events) {
    if (placement.active_at_start) continue;
    scheduled.push_back({placement.event, placement.at.first, placement.offset});
  }
  PinnedReach::Duration duration;
  if (made.fixed_bounds && made.admits_duration) {
    duration.start_to_end = -made.lower_value - (made.strict_lower_at_opening() ? eps : 0);
    if (made.has_upper) duration.end_to_start = made.upper_value - (made.upper.strict ? eps : 0);
  }
  // An effect refuses the openings that read what it writes below
  // epsilon / 2 after an applied instance, epsilon with an effect newest.
  return PinnedReach(scheduled, duration, 1.5 * eps);
}

RefusedOpenings FtpPlanner::refused_openings(const SearchState<double>& state,
                                             OrderingRules rules) {
  RefusedOpenings refused;
  const double eps = state.tn.epsilon;
  if (deordering() || !(eps > 0) || !state.path) return refused;
  // At most the weight of the edge that puts the start after the newest
  // applied instance, by either rule set: -epsilon after an effect of a step.
  const Event* newest = state.path->event_instance().first;
  const double after_newest = is_effect(newest) && !tables->fixed_time(newest) ? -eps : 0;
  // A cycle through the start weighs at most the weight that puts it before
  // a pending instance, that instance's reach and after_newest; below
  // -epsilon / 2 it is refused whatever the order of the constraints.
  const double below = -eps / 2 - after_newest;
  const auto& known = openings_by(rules);
  for (const auto list : state.todo) {
    if (list.empty() || tables->is_fixed_list(list)) continue;
    const ActionPtr& action = list.front().first->action();
    if (!action) continue;
    auto opened = known.find(action.get());
    if (opened == known.end()) continue;
    const PinnedReach::Reach* reach = opened->second.pinned.of(list);
    if (reach == nullptr) continue;
    if (reach->least < below) {
      refused.all = true;
      return refused;
    }
    for (const auto& [effect, after] : reach->effects) {
      if (after - eps < below) refused.written.push_back(&tables->get_fluents(effect));
    }
  }
  return refused;
}

}  // namespace dravo::tp::ftp
