#include "planners/temporal/wider_meetings.hpp"

#include <algorithm>

namespace dravo::tp::ftp {

namespace {

const std::vector<Event*>& sequence(const EventTables& tables, bool from_start) {
  return from_start ? tables.global_start_events : tables.global_end_events;
}

}  // namespace

bool WiderMeetings::any(TodoLists::List running, TodoLists::List opened) {
  if (!tables.is_fixed_list(running) || !whole_suffix(running)) return any_pair(running, opened);
  const EventTables::FixedTime& head = *tables.fixed_time(running.front().first);
  return std::any_of(opened.begin(), opened.end(), [&](const EventInstance& own) {
    return reach(own.first).end[head.from_start] > head.position;
  });
}

const WiderMeetings::Reach& WiderMeetings::reach(const Event* own) {
  const std::size_t i = own->table_index();
  if (i >= reaches.size()) reaches.resize(i + 1);
  if (reaches[i]) return *reaches[i];
  Reach found;
  for (bool from_start : {false, true}) {
    const std::vector<Event*>& events = sequence(tables, from_start);
    for (std::size_t at = events.size(); at-- > 0;) {
      if (meet(events[at], own)) {
        found.end[from_start] = at + 1;
        break;
      }
    }
  }
  return *(reaches[i] = found);
}

bool WiderMeetings::whole_suffix(TodoLists::List list) const {
  const EventTables::FixedTime& head = *tables.fixed_time(list.front().first);
  return list.size() == sequence(tables, head.from_start).size() - head.position;
}

bool WiderMeetings::any_pair(TodoLists::List running, TodoLists::List opened) const {
  for (const auto& other : running) {
    for (const auto& own : opened) {
      if (meet(other.first, own.first)) return true;
    }
  }
  return false;
}

}  // namespace dravo::tp::ftp
