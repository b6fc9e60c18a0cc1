/*
 * Answers, for one search path at a time, which applied instances touch a fluent. `of` lists again
 * only when it is asked about another path. `gather` first tries `extend`, which appends at most
 * kReach newer nodes; otherwise it rebuilds every list from the newest node. Lists come from a
 * pool that is reused between paths. A fluent finds its list through `slot_by_node`, which counts
 * only when its generation matches the current one, so a new path just moves the generation on
 * instead of clearing every slot.
 */
#include "planners/temporal/path_touches.hpp"

#include <algorithm>
#include <array>

namespace dravo::tp::ftp {

namespace {

bool is_effect(const Event* event) {
  return event->kind() == EFFECT || event->kind() == SIMULATED_EFFECT;
}

}  // namespace

PathTouches::NewestFirst PathTouches::of(const PathPtr& asked, Node* fluent) {
  // Holders compare by the address of the newest node, so asking again about the listed path reads
  // the kept lists as they are.
  if (asked != path) gather(asked);
  if (fluent->id < slot_by_node.size()) {
    const Slot& slot = slot_by_node[fluent->id];
    // A slot marked by an older generation belongs to an earlier path: no instance of this path
    // touches the fluent, so it gets the empty list.
    if (slot.generation == generation) return NewestFirst{lists[slot.list]};
  }
  return NewestFirst{none};
}

void PathTouches::gather(const PathPtr& asked) {
  if (!extend(asked.get())) {
    used = 0;
    // Default slots carry generation 0, so wrapping the counter to 0 would make stale slots look
    // current; every slot is reset and counting restarts at 1.
    if (++generation == 0) {  // every mark of an earlier path goes
      slot_by_node.assign(slot_by_node.size(), Slot{});
      generation = 1;
    }
    for (const StatePath* node = asked.get(); node; node = node->parent_node()) {
      const EventInstance& instance = node->event_instance();
      const Touch touch{&instance, is_effect(instance.first)};
      for (Node* fluent : tables.get_fluents(instance.first)) list_of(fluent).push_back(touch);
    }
    // The walk appended newest first; reversing leaves each list oldest first, so that extend can
    // append newer nodes at the end.
    for (std::size_t i = 0; i < used; ++i) std::reverse(lists[i].begin(), lists[i].end());
  }
  path = asked;
}

bool PathTouches::extend(const StatePath* asked) {
  // The listed path is held here, so a node at its address is that node.
  std::array<const StatePath*, kReach> newer;
  std::size_t count = 0;
  const StatePath* node = asked;
  // Stops at the listed path, at the root, or after kReach nodes, whichever comes first.
  for (; node && node != path.get() && count < kReach; node = node->parent_node()) {
    newer[count++] = node;
  }
  // Meeting the root, or running out of reach before the listed path, means `asked` does not go on
  // from it closely enough; nothing has been appended yet.
  if (node == nullptr || node != path.get()) return false;
  // Oldest first, each after all listed so far.
  while (count > 0) {
    const EventInstance& instance = newer[--count]->event_instance();
    const Touch touch{&instance, is_effect(instance.first)};
    for (Node* fluent : tables.get_fluents(instance.first)) list_of(fluent).push_back(touch);
  }
  return true;
}

PathTouches::Touches& PathTouches::list_of(Node* fluent) {
  // New slots get generation 0, which is never current because generation is at least 1.
  if (slot_by_node.size() <= fluent->id) slot_by_node.resize(fluent->id + 1);
  Slot& slot = slot_by_node[fluent->id];
  if (slot.generation != generation) {
    // Lists past `used` keep their capacity; a new one is made only when every pooled list is in
    // use.
    if (used == lists.size()) lists.emplace_back();
    lists[used].clear();
    slot = Slot{generation, static_cast<std::uint32_t>(used++)};
  }
  return lists[slot.list];
}

}  // namespace dravo::tp::ftp
