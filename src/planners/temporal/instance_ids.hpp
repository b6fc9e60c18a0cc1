#pragma once

// The time-point ids of event instances, read by index.
//
// The search names two instances for every constraint it adds to a state's
// network. An instance is an event of the planner's tables and an instance
// number, both small indices, so its id is kept in a table by event and
// number: reading it costs two indexed loads instead of the interpreter's hash
// lookup. The interpreter still gives the ids out, on an instance's first use,
// so they keep its numbering and its labels; an event of no table is always
// looked up there. An event's numbers start where its first instance was
// numbered: the problem's own timed events have one number each, far from 0.

#include <cstdint>
#include <vector>

#include "planners/temporal/event.hpp"
#include "planners/temporal/todo_lists.hpp"
#include "plans/tn_interpreter.hpp"

namespace dravo::tp::ftp {

class InstanceIds {
 public:
  explicit InstanceIds(TNInterpreter<EventInstance>& interpreter) : interpreter(interpreter) {}
  InstanceIds(const InstanceIds&) = delete;
  InstanceIds& operator=(const InstanceIds&) = delete;

  // The instance's id, given out by the interpreter on first use.
  std::uint32_t operator()(const EventInstance& instance) {
    const std::size_t event = instance.first->table_index();
    if (event < by_event.size()) {
      const Numbers& numbers = by_event[event];
      const unsigned long i = instance.second - numbers.first;  // wraps below the first
      if (i < numbers.ids.size() && numbers.ids[i] != 0) return numbers.ids[i] - 1;
    }
    return first_use(instance);
  }

 private:
  std::uint32_t first_use(const EventInstance& instance);

  TNInterpreter<EventInstance>& interpreter;
  // The ids of an event's instances numbered first, first + 1, ...: id + 1,
  // 0 for none yet.
  struct Numbers {
    unsigned long first = 0;
    std::vector<std::uint32_t> ids;
  };
  // By the event's table index.
  std::vector<Numbers> by_event;
};

}  // namespace dravo::tp::ftp
