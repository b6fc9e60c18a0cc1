// The problem's own timed events in the search's networks: pinned to a plan
// anchor at the times the problem gives them, they have no point of their own.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "planners/temporal/ftp_planner.hpp"

namespace dravo::tp::ftp {

template <typename T>
std::pair<EventInstance, T> FtpPlanner::anchored(const EventInstance& instance) const {
  const EventTables::FixedTime* fixed = tables->fixed_time(instance.first);
  if (fixed == nullptr) return {instance, T(0)};
  Event* anchor = fixed->from_start ? tables->start_plan_event : tables->end_plan_event;
  return {EventInstance{anchor, 0}, fixed->offset_as<T>()};
}

template <typename T>
T FtpPlanner::anchor_time(const TemporalNetwork<EventInstance, T>& tn,
                          const EventInstance& anchor) {
  const std::uint32_t position = tn.potentials.position_of(instance_ids(anchor));
  return position == TNPoints<T>::kNone ? T(0) : tn.potentials.potential_at(position);
}

// t(a) - t(b) <= w with t(a) = t(A) + ca and t(b) = t(B) + cb is
// t(A) - t(B) <= w - ca + cb. Pinned to one anchor, a and b are as far apart
// as their times: the constraint is violated, beyond the network's tolerance,
// or it adds nothing.
template <typename T>
void FtpPlanner::add_anchored_le(TemporalNetwork<EventInstance, T>& tn, const EventInstance& a,
                                 const EventInstance& b, const T& w) {
  const auto [anchor_a, ca] = anchored<T>(a);
  const auto [anchor_b, cb] = anchored<T>(b);
  if (anchor_a == anchor_b) {
    if (!tn.consistent) return;
    const T at = anchor_time(tn, anchor_a);
    const T ta = at + ca;
    const T tb = at + cb;
    if (ta - w - tb > tn.tolerance()) tn.consistent = false;
    return;
  }
  const std::uint32_t ia = instance_ids(anchor_a);
  tn.add_le(ia, instance_ids(anchor_b), w - ca + cb);
}

void FtpPlanner::note_fixed_effects(const std::vector<EventInstance>& scheduled) {
  FixedEffects& known = fixed_effects;
  for (const EventInstance& instance : scheduled) {
    if (instance.first->kind() != EFFECT) continue;
    const EventTables::FixedTime* fixed = tables->fixed_time(instance.first);
    (fixed->from_start ? known.from_start : known.from_end).push_back(instance);
  }
  // In time order: two that share a time are neighbours.
  const std::size_t n = known.from_start.size();
  known.shares_time.assign(n, false);
  auto offset = [&](std::size_t i) {
    return tables->fixed_time(known.from_start[i].first)->offset;
  };
  for (std::size_t i = 1; i < n; ++i) {
    if (offset(i) != offset(i - 1)) continue;
    known.shares_time[i - 1] = true;
    known.shares_time[i] = true;
  }
  known.known = true;
}

// Before, every timed effect was a point of the network; only those at an
// earliest time another effect has can make a pair. Those from the plan
// start are in time order, and so are their times, the start's time added
// to each: the ones at a given time are found by halving.
template <typename T>
void FtpPlanner::add_fixed_effect_times(const TemporalNetwork<EventInstance, T>& tn,
                                        std::vector<std::pair<T, std::uint32_t>>& by_time) {
  const FixedEffects& known = fixed_effects;
  if (known.from_start.empty() && known.from_end.empty()) return;
  const auto& from_start = known.from_start;
  const T start = anchor_time(tn, EventInstance{tables->start_plan_event, 0});
  auto time_of = [&](const EventInstance& instance) {
    return start + tables->fixed_time(instance.first)->offset_as<T>();
  };
  const std::size_t real_points = by_time.size();
  // Sums with a start above 0 may round two times into one: then every one.
  const bool exact_keys = start == T(0);
  for (std::size_t i = 0; i < from_start.size(); ++i) {
    if (!exact_keys || known.shares_time[i]) {
      by_time.emplace_back(time_of(from_start[i]), instance_ids(from_start[i]));
    }
  }
  std::vector<T> times;
  times.reserve(real_points);
  for (std::size_t i = 0; i < real_points; ++i) times.push_back(by_time[i].first);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  if (exact_keys) {
    for (const T& time : times) {
      auto below = [&](const EventInstance& instance, const T& t) { return time_of(instance) < t; };
      auto first = std::lower_bound(from_start.begin(), from_start.end(), time, below);
      for (auto it = first; it != from_start.end() && time_of(*it) == time; ++it) {
        const std::size_t i = static_cast<std::size_t>(it - from_start.begin());
        if (!known.shares_time[i]) by_time.emplace_back(time, instance_ids(*it));
      }
    }
  }
  const T end = anchor_time(tn, EventInstance{tables->end_plan_event, 0});
  for (const EventInstance& instance : known.from_end) {
    by_time.emplace_back(end + tables->fixed_time(instance.first)->offset_as<T>(),
                         instance_ids(instance));
  }
}

template <typename T>
bool FtpPlanner::to_prune_for_temporal_reason(SearchState<T>* state, OrderingRules rules) {
  EventTables::PruneHooks<T> hooks;
  hooks.add_effects_without_points = [&](std::vector<std::pair<T, std::uint32_t>>& by_time) {
    if (anchoring_fixed_events) add_fixed_effect_times(state->tn, by_time);
  };
  hooks.le = [&](TemporalNetwork<EventInstance, T>& tn, const EventInstance& a,
                 const EventInstance& b, const T& w) { add_le(tn, a, b, w); };
  return tables->to_prune_for_temporal_reason(state, effect_points, rules, hooks);
}

#define DRAVO_FIXED_ANCHORS(T)                                                                   \
  template void FtpPlanner::add_anchored_le<T>(                                                  \
      TemporalNetwork<EventInstance, T>&, const EventInstance&, const EventInstance&, const T&); \
  template bool FtpPlanner::to_prune_for_temporal_reason<T>(SearchState<T>*, OrderingRules);
DRAVO_FIXED_ANCHORS(double)
DRAVO_FIXED_ANCHORS(rational)
#undef DRAVO_FIXED_ANCHORS

}  // namespace dravo::tp::ftp
