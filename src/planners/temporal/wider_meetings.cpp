/*
 * Decides whether some event of an opened list meets some event of a running list, either one
 * first. A running fixed list that is a whole suffix of its global sequence is answered from its
 * head, using a per-event cache of how far into each sequence the meeting events reach. Any other
 * list is checked pair by pair.
 */
#include "planners/temporal/wider_meetings.hpp"

#include <algorithm>

namespace dravo::tp::ftp {

namespace {

const std::vector<Event*>& sequence(const EventTables& tables, bool from_start) {
  return from_start ? tables.global_start_events : tables.global_end_events;
}

}  // namespace

bool WiderMeetings::meets(const Event* a, const Event* b) const {
  // Interference is symmetric, and most pairs fail it at once.
  return tables.interfere(a, b, OrderingRules::problems_own) && (meet(a, b) || meet(b, a));
}

bool WiderMeetings::any(TodoLists::List running, TodoLists::List opened) {
  if (!tables.is_fixed_list(running) || !tables.is_whole_suffix(running)) {
    return any_pair(running, opened);
  }
  const EventTables::FixedTime& head = *tables.fixed_time(running.front().first);
  return std::any_of(opened.begin(), opened.end(), [&](const EventInstance& own) {
    // The pending events start at head.position, so a reach beyond it means some event at or after
    // the head meets `own`.
    return reach(own.first, head.from_start) > head.position;
  });
}

std::size_t WiderMeetings::reach(const Event* own, bool from_start) {
  std::vector<std::size_t>& known = reaches[from_start];
  const std::size_t i = own->table_index();
  if (i >= known.size()) known.resize(i + 1, kUnknown);
  if (known[i] != kUnknown) return known[i];
  const std::vector<Event*>& events = sequence(tables, from_start);
  std::size_t end = events.size();
  while (end > 0 && !meets(events[end - 1], own)) --end;
  return known[i] = end;
}

bool WiderMeetings::any_pair(TodoLists::List running, TodoLists::List opened) const {
  for (const auto& other : running) {
    for (const auto& own : opened) {
      if (meets(other.first, own.first)) return true;
    }
  }
  return false;
}

}  // namespace dravo::tp::ftp
