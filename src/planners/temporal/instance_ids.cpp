/*
 * Fills the by-event table on an instance's first use, once the interpreter has given its id; an
 * event of no table is only looked up there.
 */
#include "planners/temporal/instance_ids.hpp"

#include "plans/temporal_network.hpp"

namespace dravo::tp::ftp {

std::uint32_t InstanceIds::first_use(const EventInstance& instance) {
  const std::uint32_t id = interpreter.get_id(instance);
  const std::size_t event = instance.first->table_index();
  if (event == Event::npos) return id;
  if (event >= by_event.size()) by_event.resize(event + 1);
  Numbers& numbers = by_event[event];
  if (numbers.ids.empty()) {
    numbers.first = instance.second;
  } else if (instance.second < numbers.first) {
    // A number below the event's first shifts the row: with first 10, number 7 puts three empty
    // slots ahead.
    numbers.ids.insert(numbers.ids.begin(), numbers.first - instance.second, 0);
    numbers.first = instance.second;
  }
  const unsigned long i = instance.second - numbers.first;
  if (i >= numbers.ids.size()) numbers.ids.resize(i + 1, 0);
  numbers.ids[i] = id + 1;
  return id;
}

}  // namespace dravo::tp::ftp
