#include "planners/temporal/instance_ids.hpp"

#include "plans/temporal_network.hpp"

namespace dravo::tp::ftp {

std::uint32_t InstanceIds::first_use(const EventInstance& instance) {
  const std::uint32_t id = interpreter.get_id(instance);
  const std::size_t event = instance.first->table_index();
  if (event == Event::npos) return id;
  if (event >= by_event.size()) by_event.resize(event + 1);
  std::vector<std::uint32_t>& by_number = by_event[event];
  if (instance.second >= by_number.size()) by_number.resize(instance.second + 1, 0);
  by_number[instance.second] = id + 1;
  return id;
}

}  // namespace dravo::tp::ftp
