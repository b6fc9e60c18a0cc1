#include "expressions/node.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAVO_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DRAVO_LEAK_CHECKED 1
#endif
#ifdef DRAVO_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace dravo {

Payload::~Payload() = default;

IdReservations::~IdReservations() = default;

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

// Memory for the table and the node blocks, given back by release_memory
// with the same size. A big store spends much of its time taking fresh
// pages from the system, so pieces of huge-page size and more are mapped
// straight from it, aligned; a table is offered as huge pages, as its
// slots are written all over it: one fault then brings in 2 MB instead of
// 4 KB. A node block is filled from its start and the last one is mostly
// empty, so it keeps small pages, which hold only what was written. Mapped
// pages come zeroed, so a big table needs no clearing of its own.
bool mapped(std::size_t bytes) {
  return bytes >= kHugePage;
}

std::size_t mapped_size(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

void* mapped_memory(std::size_t bytes, bool huge_pages) {
  bytes = mapped_size(bytes);
  // Mapped with a huge page to spare, then trimmed to an aligned start.
  void* mapping = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  char* start = static_cast<char*>(mapping);
  char* aligned = reinterpret_cast<char*>(
      (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
  if (aligned != start) ::munmap(start, static_cast<std::size_t>(aligned - start));
  const std::size_t tail = static_cast<std::size_t>(start + bytes + kHugePage - (aligned + bytes));
  if (tail != 0) ::munmap(aligned + bytes, tail);
#ifdef MADV_HUGEPAGE
  if (huge_pages) ::madvise(aligned, bytes, MADV_HUGEPAGE);
#endif
#ifdef DRAVO_LEAK_CHECKED
  // The leak checker reads no mapped memory unless told to: the blocks hold
  // the only pointers to some of the store's others (a spare table's chain).
  __lsan_register_root_region(aligned, bytes);
#endif
  return aligned;
}

void* raw_memory(std::size_t bytes, bool zeroed) {
  if (mapped(bytes)) return mapped_memory(bytes, /*huge_pages=*/zeroed);
  void* memory = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void release_memory(void* memory, std::size_t bytes) {
  if (mapped(bytes)) {
#ifdef DRAVO_LEAK_CHECKED
    __lsan_unregister_root_region(memory, mapped_size(bytes));
#endif
    ::munmap(memory, mapped_size(bytes));
  } else {
    std::free(memory);
  }
}

// The nodes a table of `slots` slots takes while below seven tenths full.
std::uint64_t room_for(std::uint64_t slots) {
  return slots * 7 / 10;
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
  return static_cast<Slot*>(raw_memory(count * sizeof(Slot), /*zeroed=*/true));
}

NodeManager::NodeManager() {
  slots_ = empty_slots(kInitialSlots);
  mask_ = kInitialSlots - 1;
  room_ = room_for(kInitialSlots);
}

NodeManager::~NodeManager() {
  // Nodes are trivially destructible: releasing their blocks releases them.
  release_memory(slots_, (mask_ + 1) * sizeof(Slot));
  for (Block* list : {blocks_, big_blocks_, spare_blocks_}) {
    while (list != nullptr) {
      Block* previous = list->previous;
      release_memory(list, list->size);
      list = previous;
    }
  }
}

void* NodeManager::big_block(std::size_t bytes) {
  big_blocks_ = new (raw_memory(sizeof(Block) + bytes, /*zeroed=*/false))
      Block{big_blocks_, sizeof(Block) + bytes, 0};
  return big_blocks_ + 1;
}

void NodeManager::open_block() {
  Block* next = spare_blocks_;
  if (next != nullptr) {
    spare_blocks_ = next->previous;
    next->previous = blocks_;
  } else {
    const std::size_t size =
        blocks_ == nullptr ? kFirstBlockBytes : std::min(blocks_->size * 2, kLastBlockBytes);
    next = new (raw_memory(size, /*zeroed=*/false)) Block{blocks_, size, 0};
  }
  blocks_ = next;
  free_ = reinterpret_cast<char*>(blocks_ + 1);
  end_ = reinterpret_cast<char*>(blocks_) + blocks_->size;
}

inline void* NodeManager::allocate(std::size_t bytes) {
  if (bytes > kFirstBlockBytes / 4) return big_block(bytes);
  if (static_cast<std::size_t>(end_ - free_) < bytes) open_block();
  void* node = free_;
  free_ += bytes;
  return node;
}

void NodeManager::give_back(Node* node) {
  char* start = reinterpret_cast<char*>(node);
  if (start + node_bytes(node->n) == free_) {
    free_ = start;
  } else if (big_blocks_ != nullptr && node == reinterpret_cast<Node*>(big_blocks_ + 1)) {
    Block* previous = big_blocks_->previous;
    release_memory(big_blocks_, big_blocks_->size);
    big_blocks_ = previous;
  }
  // Otherwise the block stays unused until the store goes.
}

Node* NodeManager::alloc(Payload* payload, std::uint64_t n) {
  return new (allocate(node_bytes(n))) Node(payload, n);
}

inline NodeManager::Slot& NodeManager::find_slot(std::uint64_t hash, Payload* payload,
                                                 Node* const* children, std::uint64_t n) {
  for (std::uint64_t i = hash & mask_;; i = (i + 1) & mask_) {
    Slot& slot = slots_[i];
    if (slot.node == nullptr) return slot;
    if (slot.hash == hash && same_structure(slot.node, payload, children, n)) return slot;
  }
}

void NodeManager::rehash(std::uint64_t count) {
  Slot* old = slots_;
  const std::uint64_t old_count = mask_ + 1;
  slots_ = empty_slots(count);
  mask_ = count - 1;
  room_ = room_for(count);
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
    release_memory(old, old_bytes);
  }
}

void NodeManager::reserve(std::uint64_t count) {
  std::uint64_t slots = mask_ + 1;
  while (kept_ + count >= room_for(slots)) slots *= 2;
  if (slots != mask_ + 1) rehash(slots);
}

inline Node* NodeManager::keep(Slot& slot, std::uint64_t hash, Node* node) {
  slot.hash = hash;
  slot.node = node;
  ++kept_;
  node->id = reservations_.empty() ? next_id_++ : new_id(*node);
  return node;
}

std::uint64_t NodeManager::reserved_id(const Payload* payload, Node* const* children,
                                       std::uint64_t n) const {
  for (const auto& reservations : reservations_) {
    const std::uint64_t id = reservations->reserved_id(payload, children, n);
    if (id != IdReservations::kNone) return id;
  }
  return IdReservations::kNone;
}

const IdReservations* NodeManager::keep_reservations(
    std::unique_ptr<const IdReservations> reservations) {
  reservations_.push_back(std::move(reservations));
  return reservations_.back().get();
}

Node* NodeManager::find(const Payload* payload, Node* const* children, std::uint64_t n) const {
  const std::uint64_t hash = table_hash(payload, children, n);
  for (std::uint64_t i = hash & mask_;; i = (i + 1) & mask_) {
    const Slot& slot = slots_[i];
    if (slot.node == nullptr) return nullptr;
    if (slot.hash == hash && same_structure(slot.node, payload, children, n)) return slot.node;
  }
}

Node* NodeManager::cache_node(Node* node) {
  if (full()) rehash((mask_ + 1) * 2);
  const std::uint64_t hash = table_hash(node->payload, node->children, node->n);
  Slot& slot = find_slot(hash, node->payload, node->children, node->n);
  if (slot.node != nullptr) {
    give_back(node);
    return slot.node;
  }
  return keep(slot, hash, node);
}

Node* NodeManager::make_node(Payload* payload, Node* const* children, std::uint64_t n) {
  if (full()) rehash((mask_ + 1) * 2);
  const std::uint64_t hash = table_hash(payload, children, n);
  Slot& slot = find_slot(hash, payload, children, n);
  if (slot.node != nullptr) return slot.node;
  Node* node = new (allocate(node_bytes(n))) Node(payload, n);
  for (std::uint64_t i = 0; i < n; ++i) node->children[i] = children[i];
  return keep(slot, hash, node);
}

}  // namespace dravo

std::size_t std::hash<std::vector<dravo::Node*>>::operator()(
    const std::vector<dravo::Node*>& nodes) const noexcept {
  std::uint64_t h = 0;
  for (dravo::Node* node : nodes) h = dravo::hash_combine(h, std::hash<dravo::Node*>()(node));
  return h;
}
