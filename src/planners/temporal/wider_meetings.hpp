#pragma once

// Which events of two happenings PDDL 2.1's own rules let meet closer than
// the cautious rules do (FtpPlanner::note_wider_meetings). That is a relation
// of the two events alone, so it is worked out once per event of an opened
// action: against the problem's own timed events, as where the last one that
// meets it stands in their sequence. A running list of those events, a
// suffix of one of the two sequences, is then answered from its head, however
// many are pending; an action's own list is short and walked.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "planners/temporal/ftp_events.hpp"
#include "planners/temporal/todo_lists.hpp"

namespace dravo::tp::ftp {

class WiderMeetings {
 public:
  // Whether two events of different happenings meet closer by the
  // problem's own rules than by the cautious ones, either one first.
  using Meet = std::function<bool(const Event*, const Event*)>;
  WiderMeetings(const EventTables& tables, Meet meet) : tables(tables), meet(std::move(meet)) {}

  // Whether some event of `opened` meets some event of `running` so.
  bool any(TodoLists::List running, TodoLists::List opened);

 private:
  // One past the position of the last event of global_end_events ([0]) and
  // of global_start_events ([1]) that meets an event; 0 where none does.
  struct Reach {
    std::size_t end[2] = {0, 0};
  };
  const Reach& reach(const Event* own);
  // Whether `list` holds every event of its sequence from its head on.
  bool whole_suffix(TodoLists::List list) const;
  bool any_pair(TodoLists::List running, TodoLists::List opened) const;

  const EventTables& tables;
  Meet meet;
  std::vector<std::optional<Reach>> reaches;  // by table index
};

}  // namespace dravo::tp::ftp
