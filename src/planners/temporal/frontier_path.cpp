// The walk of a state's path that its frontier holds (frontier_path.hpp).

#include "planners/temporal/frontier_path.hpp"

#include "core/hash.hpp"
#include "expressions/expression_factory.hpp"

namespace dravo::tp::ftp {

namespace {

// The digest of a walk that runs out of nodes.
constexpr std::uint32_t kRunsOut = 0x2545f491;
// The digest of what lies past an effect of a step: nothing.
constexpr std::uint32_t kEnded = 0x4f1bbcdd;

// Never 0, which a node's slot keeps for a digest not worked out yet.
std::uint32_t digest_of(std::uint32_t older, const Event* event) {
  std::uint64_t h =
      hash_combine(older * 0x9e3779b97f4a7c15ULL, reinterpret_cast<std::uintptr_t>(event));
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 32;
  const auto folded = static_cast<std::uint32_t>(h);
  return folded == 0 ? 1 : folded;
}

const Event* event_of(const StatePath* node) {
  return node->event_instance().first;
}

bool is_problem_effect(const Event* event) {
  return event->kind() == EFFECT && event->action() == nullptr;
}

}  // namespace

bool FrontierPath::left_out(const StatePath* node) const {
  return event_of(node)->reads_nothing_where_due(factory);
}

bool FrontierPath::ends_walk(const StatePath* node) const {
  const Event* event = event_of(node);
  const bool effect = event->kind() == EFFECT || event->kind() == SIMULATED_EFFECT;
  return effect && tables.fixed_time(event) == nullptr;
}

const StatePath* FrontierPath::first_read(const StatePath* node) const {
  while (node != nullptr && left_out(node)) node = node->parent_node();
  return node;
}

std::uint32_t FrontierPath::digest(const StatePath* newest) {
  if (newest == nullptr) return kRunsOut;
  const std::uint32_t older = ends_walk(newest) ? kEnded : older_digest(newest->parent_node());
  return digest_of(older, event_of(newest));
}

// Back to the nearest node whose digest is known, then forward again, each
// node's digest from its parent's: the first walk pays for its nodes once.
std::uint32_t FrontierPath::older_digest(const StatePath* node) {
  std::uint32_t older = kRunsOut;
  unsettled.clear();
  for (; node != nullptr; node = node->parent_node()) {
    if (node->walk_digest() != 0) {
      older = node->walk_digest();
      break;
    }
    unsettled.push_back(node);
    if (ends_walk(node)) break;
  }
  for (auto it = unsettled.rbegin(); it != unsettled.rend(); ++it) {
    const StatePath* settled = *it;
    if (ends_walk(settled)) {
      older = digest_of(kEnded, event_of(settled));
    } else if (!left_out(settled)) {
      older = digest_of(older, event_of(settled));
    }
    settled->set_walk_digest(older);
  }
  return older;
}

bool FrontierPath::same(const StatePath* a, const StatePath* b) const {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || event_of(a) != event_of(b)) return false;
  if (ends_walk(a)) return true;
  a = a->parent_node();
  b = b->parent_node();
  while (true) {
    a = first_read(a);
    b = first_read(b);
    // One node on: one walk from here.
    if (a == b) return true;
    if (a == nullptr || b == nullptr || event_of(a) != event_of(b)) return false;
    if (ends_walk(a)) return true;
    a = a->parent_node();
    b = b->parent_node();
  }
}

void FrontierPath::add_points(const StatePath* newest, std::vector<EventInstance>& points) const {
  const StatePath* node = newest;
  while (node != nullptr) {
    if (is_problem_effect(event_of(node))) {
      node = node->past_problem_effects();
      continue;
    }
    if (node == newest || !left_out(node)) {
      if (tables.fixed_time(event_of(node)) == nullptr) points.push_back(node->event_instance());
      if (ends_walk(node)) return;
    }
    node = node->parent_node();
  }
}

}  // namespace dravo::tp::ftp
