#pragma once

// Which events of two happenings PDDL 2.1's own rules let meet closer than
// the cautious rules do (FtpPlanner::note_wider_meetings). That is a relation
// of the two events alone, so it is worked out once per event of an opened
// action against the problem's own timed events of each of their two
// sequences: as where the last one that meets it stands. A running list of
// those events that is a suffix of its sequence is then answered from its
// head, however many are pending; any other list, such as an action's own,
// is walked.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "planners/temporal/ftp_events.hpp"
#include "planners/temporal/todo_lists.hpp"

namespace dravo::tp::ftp {

class WiderMeetings {
 public:
  // Whether the problem's own rules let the second of two interfering
  // events of different happenings follow the first closer than the
  // cautious rules do.
  using Meet = std::function<bool(const Event*, const Event*)>;
  WiderMeetings(const EventTables& tables, Meet meet) : tables(tables), meet(std::move(meet)) {}

  // Whether some event of `opened` meets some event of `running` so.
  bool any(TodoLists::List running, TodoLists::List opened);

 private:
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

  // Whether `a` and `b` meet so, either one first.
  bool meets(const Event* a, const Event* b) const;
  // One past the position of the last event of global_end_events
  // (`from_start` false) or global_start_events that meets `own`; 0 where
  // none does.
  std::size_t reach(const Event* own, bool from_start);
  bool any_pair(TodoLists::List running, TodoLists::List opened) const;

  const EventTables& tables;
  Meet meet;
  std::vector<std::size_t> reaches[2];  // by table index, kUnknown before the first look
};

}  // namespace dravo::tp::ftp
