#include "expressions/node.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace dravo {

Payload::~Payload() = default;

namespace {

std::uint64_t structure_hash(const Payload* payload, Node* const* children, std::uint64_t n) {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(payload);
  for (std::uint64_t i = 0; i < n; ++i) {
    h = hash_combine(h, std::hash<Node*>()(children[i]));
  }
  return h;
}

bool same_structure(const Node* node, const Payload* payload, Node* const* children,
                    std::uint64_t n) {
  if (node->payload != payload || node->n != n) return false;
  for (std::uint64_t i = 0; i < n; ++i) {
    if (node->children[i] != children[i]) return false;
  }
  return true;
}

}  // namespace

std::size_t NodeManager::NodeHash::operator()(const Node* node) const {
  return structure_hash(node->payload, node->children, node->n);
}

std::size_t NodeManager::NodeHash::operator()(const NodeProbe& probe) const {
  return structure_hash(probe.payload, probe.children, probe.n);
}

bool NodeManager::NodeEquality::operator()(const Node* a, const Node* b) const {
  return a == b || same_structure(a, b->payload, b->children, b->n);
}

bool NodeManager::NodeEquality::operator()(const NodeProbe& probe, const Node* node) const {
  return same_structure(node, probe.payload, probe.children, probe.n);
}

bool NodeManager::NodeEquality::operator()(const Node* node, const NodeProbe& probe) const {
  return same_structure(node, probe.payload, probe.children, probe.n);
}

namespace {

constexpr std::uint64_t kInitialSlots = 256;
// Nodes are carved from blocks that double from the first size to the last;
// a node bigger than a quarter of the first gets a block of its own.
constexpr std::size_t kFirstBlockBytes = std::size_t{1} << 16;
constexpr std::size_t kLastBlockBytes = std::size_t{1} << 21;
constexpr std::size_t kHugePage = std::size_t{1} << 21;

// Memory for the table and the node blocks, released with std::free. A big
// store spends much of its time taking fresh pages from the system, so
// blocks of huge-page size are aligned and offered to the kernel as huge
// pages: one fault then brings in 2 MB instead of 4 KB.
void* raw_memory(std::size_t bytes) {
  void* memory = nullptr;
  if (bytes >= kHugePage) {
    bytes = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    memory = std::aligned_alloc(kHugePage, bytes);
#ifdef MADV_HUGEPAGE
    if (memory != nullptr) ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  } else {
    memory = std::malloc(bytes);
  }
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

std::size_t node_bytes(std::uint64_t n) {
  return (sizeof(Node) + n * sizeof(Node*) + alignof(Node) - 1) & ~(alignof(Node) - 1);
}

// The table's own hash: unlike the combining rule, every step is a bijection
// followed by a multiplication, so nodes over nearby ids do not collide, and
// the final mix spreads the result over the low bits that choose the slot.
std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

std::uint64_t table_hash(const Payload* payload, Node* const* children, std::uint64_t n) {
  constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ULL;
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(payload) * kMultiplier;
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t id = children[i] == nullptr ? 0 : children[i]->id + 1;
    h = (((h << 5) | (h >> 59)) ^ id) * kMultiplier;
  }
  return mix(h ^ n);
}

}  // namespace

NodeManager::Slot* NodeManager::empty_slots(std::uint64_t count) {
  auto* slots = static_cast<Slot*>(raw_memory(count * sizeof(Slot)));
  std::memset(static_cast<void*>(slots), 0, count * sizeof(Slot));
  return slots;
}

NodeManager::NodeManager() {
  slots_ = empty_slots(kInitialSlots);
  mask_ = kInitialSlots - 1;
}

NodeManager::~NodeManager() {
  // Nodes are trivially destructible: releasing their blocks releases them.
  std::free(slots_);
  for (Block* list : {blocks_, big_blocks_, spare_blocks_}) {
    while (list != nullptr) {
      Block* previous = list->previous;
      std::free(list);
      list = previous;
    }
  }
}

void* NodeManager::allocate(std::size_t bytes) {
  if (bytes > kFirstBlockBytes / 4) {
    big_blocks_ =
        new (raw_memory(sizeof(Block) + bytes)) Block{big_blocks_, sizeof(Block) + bytes, 0};
    return big_blocks_ + 1;
  }
  if (static_cast<std::size_t>(end_ - free_) < bytes) {
    Block* next = spare_blocks_;
    if (next != nullptr) {
      spare_blocks_ = next->previous;
      next->previous = blocks_;
    } else {
      const std::size_t size =
          blocks_ == nullptr ? kFirstBlockBytes : std::min(blocks_->size * 2, kLastBlockBytes);
      next = new (raw_memory(size)) Block{blocks_, size, 0};
    }
    blocks_ = next;
    free_ = reinterpret_cast<char*>(blocks_ + 1);
    end_ = reinterpret_cast<char*>(blocks_) + blocks_->size;
  }
  void* block = free_;
  free_ += bytes;
  return block;
}

void NodeManager::give_back(Node* node) {
  char* start = reinterpret_cast<char*>(node);
  if (start + node_bytes(node->n) == free_) {
    free_ = start;
  } else if (big_blocks_ != nullptr && node == reinterpret_cast<Node*>(big_blocks_ + 1)) {
    Block* previous = big_blocks_->previous;
    std::free(big_blocks_);
    big_blocks_ = previous;
  }
  // Otherwise the block stays unused until the store goes.
}

Node* NodeManager::alloc(Payload* payload, std::uint64_t n) {
  return new (allocate(node_bytes(n))) Node(payload, n);
}

NodeManager::Slot& NodeManager::find_slot(std::uint64_t hash, Payload* payload,
                                          Node* const* children, std::uint64_t n) {
  for (std::uint64_t i = hash & mask_;; i = (i + 1) & mask_) {
    Slot& slot = slots_[i];
    if (slot.node == nullptr) return slot;
    if (slot.hash == hash && same_structure(slot.node, payload, children, n)) return slot;
  }
}

void NodeManager::grow() {
  const std::uint64_t count = (mask_ + 1) * 2;
  Slot* old = slots_;
  const std::uint64_t old_count = mask_ + 1;
  slots_ = empty_slots(count);
  mask_ = count - 1;
  for (std::uint64_t k = 0; k < old_count; ++k) {
    if (old[k].node == nullptr) continue;
    std::uint64_t i = old[k].hash & mask_;
    while (slots_[i].node != nullptr) i = (i + 1) & mask_;
    slots_[i] = old[k];
  }
  // The old table's pages are in memory already: new nodes go there before
  // any fresh block is asked for. Taking fresh pages from the system is
  // what a big store spends most of its time on.
  const std::size_t old_bytes = old_count * sizeof(Slot);
  if (old_bytes >= kFirstBlockBytes) {
    spare_blocks_ = new (old) Block{spare_blocks_, old_bytes, 0};
  } else {
    std::free(old);
  }
}

Node* NodeManager::keep(Slot& slot, std::uint64_t hash, Node* node) {
  slot.hash = hash;
  slot.node = node;
  node->id = next_id_++;
  return node;
}

Node* NodeManager::cache_node(Node* node) {
  if (full()) grow();
  const std::uint64_t hash = table_hash(node->payload, node->children, node->n);
  Slot& slot = find_slot(hash, node->payload, node->children, node->n);
  if (slot.node != nullptr) {
    give_back(node);
    return slot.node;
  }
  return keep(slot, hash, node);
}

Node* NodeManager::make_node(Payload* payload, Node* const* children, std::uint64_t n) {
  if (full()) grow();
  const std::uint64_t hash = table_hash(payload, children, n);
  Slot& slot = find_slot(hash, payload, children, n);
  if (slot.node != nullptr) return slot.node;
  Node* node = alloc(payload, n);
  for (std::uint64_t i = 0; i < n; ++i) node->children[i] = children[i];
  return keep(slot, hash, node);
}

Node* NodeManager::make_node(Payload* payload) {
  return make_node(payload, static_cast<Node* const*>(nullptr), 0);
}

Node* NodeManager::make_node(Payload* payload, Node* a) {
  Node* children[] = {a};
  return make_node(payload, children, 1);
}

Node* NodeManager::make_node(Payload* payload, Node* a, Node* b) {
  Node* children[] = {a, b};
  return make_node(payload, children, 2);
}

Node* NodeManager::make_node(Payload* payload, Node* a, Node* b, Node* c) {
  Node* children[] = {a, b, c};
  return make_node(payload, children, 3);
}

Node* NodeManager::make_node(Payload* payload, Node* a, Node* b, Node* c, Node* d) {
  Node* children[] = {a, b, c, d};
  return make_node(payload, children, 4);
}

}  // namespace dravo

std::size_t std::hash<std::vector<dravo::Node*>>::operator()(
    const std::vector<dravo::Node*>& nodes) const noexcept {
  std::uint64_t h = 0;
  for (dravo::Node* node : nodes) h = dravo::hash_combine(h, std::hash<dravo::Node*>()(node));
  return h;
}
