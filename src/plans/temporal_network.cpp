// The networks the library builds, compiled once here.

#include "plans/temporal_network.hpp"

#include "core/hash.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace dravo {

void* TNNodePool::allocate(std::size_t bytes) {
  if (block_size == 0) {
    // What the pools hold (counts, pointers, distances) needs no more than
    // pointer alignment; a stride of a multiple of it keeps blocks dense.
    const std::size_t align = kBlockAlignment;
    block_size = bytes;
    stride = (std::max(bytes, sizeof(FreeBlock)) + align - 1) / align * align;
  }
  if (bytes != block_size) return ::operator new(bytes);
  if (free_blocks != nullptr) {
    FreeBlock* block = free_blocks;
    free_blocks = block->next;
    return block;
  }
  if (fresh == fresh_end) {
    // Memory is touched only as blocks are handed out.
    chunks.emplace_back(new std::byte[stride * kBlocksPerChunk]);
    fresh = chunks.back().get();
    fresh_end = fresh + stride * kBlocksPerChunk;
  }
  void* block = fresh;
  fresh += stride;
  return block;
}

void TNNodePool::deallocate(void* block, std::size_t bytes) noexcept {
  if (bytes != block_size) {
    ::operator delete(block);
    return;
  }
  auto* free = static_cast<FreeBlock*>(block);
  free->next = free_blocks;
  free_blocks = free;
}

std::uint32_t TNWeights<double>::add(double value, std::size_t at) {
  values.push_back(value);
  const auto number = static_cast<std::uint32_t>(values.size() - 1);
  slots[at] = number + 1;
  if (values.size() * 2 <= slots.size()) return number;
  // At most half full: every probe ends at a free slot.
  slots.assign(slots.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t n = 0; n < values.size(); ++n) {
    std::uint64_t bits;
    std::memcpy(&bits, &values[n], sizeof bits);
    std::size_t i = home(bits);
    while (slots[i & mask] != 0) ++i;
    slots[i & mask] = n + 1;
  }
  return number;
}

template <typename T>
void TNFamily<T>::record(std::uint32_t id, std::uint32_t position) {
  if (id >= first_position.size()) first_position.resize(std::size_t{id} + 1, kNoPosition);
  std::uint32_t& first = first_position[id];
  if (first == kNoPosition) {
    first = position;
    return;
  }
  if ((first & ~kMorePositions) == position) return;
  first |= kMorePositions;
  std::vector<std::uint32_t>& more = more_positions[id];
  if (std::find(more.begin(), more.end(), position) == more.end()) more.push_back(position);
}

template <typename T>
TNNeighbors<T>* TNFamily<T>::make_node(std::uint16_t capacity, TNNeighbors<T>* next) {
  static_assert(alignof(TNStoredEdge<T>) <= alignof(TNNeighbors<T>));
  static_assert(alignof(TNNeighbors<T>) <= TNNodePool::kBlockAlignment);
  static_assert(alignof(TNTimes<T>) <= TNNodePool::kBlockAlignment);
  void* block = edge_pools[capacity].allocate(TNNeighbors<T>::bytes(capacity));
  return new (block) TNNeighbors<T>{1,
                                    0,
                                    static_cast<std::uint8_t>(capacity),
                                    false,
                                    next,
                                    next != nullptr ? next->target_limit : 0,
                                    next != nullptr ? next->target_bits : 0};
}

template <typename T>
TNNeighbors<T>* TNFamily<T>::move_node(TNNeighbors<T>* node, std::uint16_t capacity) {
  if (node->pooled) unpool(node);
  TNNeighbors<T>* moved = make_node(capacity, node->next);
  std::uninitialized_move_n(node->edges(), node->size, moved->edges());
  moved->size = node->size;
  moved->target_limit = node->target_limit;
  moved->target_bits = node->target_bits;
  node->next = nullptr;
  release(node);
  return moved;
}

// One node at a time: left to recursion, a long list would take one nested
// call per node.
template <typename T>
void TNFamily<T>::release(TNNeighbors<T>* node) noexcept {
  while (node != nullptr && --node->references == 0) {
    if (node->pooled) unpool(node);
    TNNeighbors<T>* rest = node->next;
    std::destroy_n(node->edges(), node->size);
    const std::uint16_t capacity = node->capacity;
    node->~TNNeighbors();
    edge_pools[capacity].deallocate(node, TNNeighbors<T>::bytes(capacity));
    node = rest;
  }
}

template <typename T>
TNPoints<T>::TNPoints() : family(std::make_shared<TNFamily<T>>()) {}

template <typename T>
TNPoints<T>::TNPoints(const TNPoints& other) : TNPoints(other, 0) {}

template <typename T>
TNPoints<T>::TNPoints(const TNPoints& other, std::size_t spare)
    : family(other.family),
      count(other.count),
      capacity(static_cast<std::uint32_t>((other.count + spare + kPoints - 1) / kPoints)),
      rows(family->allocate_rows(capacity)) {
  const std::uint32_t length = other.row_count();
  for (std::uint32_t i = 0; i < length; ++i) {
    const Row& row = other.rows[i];
    ++row.times->references;
    ++row.heads->references;
    rows[i] = row;
  }
}

// The moved-from points stay an empty member of the family.
template <typename T>
TNPoints<T>::TNPoints(TNPoints&& other) noexcept
    : family(other.family), count(other.count), capacity(other.capacity), rows(other.rows) {
  other.count = 0;
  other.capacity = 0;
  other.rows = nullptr;
}

template <typename T>
void TNPoints<T>::swap(TNPoints& other) noexcept {
  std::swap(family, other.family);
  std::swap(count, other.count);
  std::swap(capacity, other.capacity);
  std::swap(rows, other.rows);
}

template <typename T>
TNPoints<T>& TNPoints<T>::operator=(const TNPoints& other) {
  if (this != &other) {
    // The old blocks are released by the copy, with their family still held.
    TNPoints copy(other);
    swap(copy);
  }
  return *this;
}

template <typename T>
TNPoints<T>& TNPoints<T>::operator=(TNPoints&& other) noexcept {
  if (this != &other) {
    TNPoints moved(std::move(other));
    swap(moved);
  }
  return *this;
}

template <typename T>
TNPoints<T>::~TNPoints() {
  release_rows();
}

template <typename T>
TNRow<T>* TNFamily<T>::allocate_rows(std::uint32_t length) {
  if (length == 0) return nullptr;
  const std::size_t bytes = sizeof(TNRow<T>) * length;
  if (length > kPooledRows) return static_cast<TNRow<T>*>(::operator new(bytes));
  return static_cast<TNRow<T>*>(row_pools[length].allocate(bytes));
}

template <typename T>
void TNFamily<T>::free_rows(TNRow<T>* rows, std::uint32_t length) noexcept {
  if (length == 0) return;
  if (length > kPooledRows) {
    ::operator delete(rows);
  } else {
    row_pools[length].deallocate(rows, sizeof(TNRow<T>) * length);
  }
}

namespace {

template <typename Block>
void release_block(Block* block, TNNodePool& pool) noexcept {
  if (--block->references != 0) return;
  block->~Block();
  pool.deallocate(block, sizeof(Block));
}

}  // namespace

template <typename T>
bool TNTimes<T>::same_as(const TNTimes& other) const {
  if (!std::equal(std::begin(ids), std::end(ids), std::begin(other.ids))) return false;
  if constexpr (std::is_same_v<T, double>) {
    return std::memcmp(potentials, other.potentials, sizeof potentials) == 0;
  } else {
    return std::equal(std::begin(potentials), std::end(potentials), std::begin(other.potentials));
  }
}

template <typename T>
std::size_t TNTimes<T>::content_hash() const {
  std::uint64_t hash = 0;
  for (const std::uint32_t id : ids) hash = hash_combine(hash, id);
  for (const T& potential : potentials) {
    if constexpr (std::is_same_v<T, double>) {
      std::uint64_t bits;
      std::memcpy(&bits, &potential, sizeof bits);
      hash = hash_combine(hash, bits);
    }
    // Exact times differ from their ids' blocks rarely enough to go unhashed.
  }
  return hash;
}

template <typename T>
std::size_t TNNeighbors<T>::ByContent::operator()(const TNNeighbors* node) const {
  std::uint64_t hash = hash_combine(reinterpret_cast<std::uintptr_t>(node->next), node->size);
  for (std::uint32_t i = 0; i < node->size; ++i) hash = hash_combine(hash, node->edges()[i].hash());
  return hash;
}

template <typename T>
bool TNNeighbors<T>::ByContent::operator()(const TNNeighbors* a, const TNNeighbors* b) const {
  return a->next == b->next && a->size == b->size &&
         std::equal(a->edges(), a->edges() + a->size, b->edges());
}

template <typename V>
std::size_t TNBlock<V>::ByContent::operator()(const TNBlock* block) const {
  std::uint64_t hash = 0;
  for (const V& value : block->values) {
    hash = hash_combine(hash, reinterpret_cast<std::uintptr_t>(value));
  }
  return hash;
}

template <typename T>
void TNFamily<T>::release(TNTimes<T>* block) noexcept {
  if (block->references == 1 && block->pooled) unpool(block);
  release_block(block, time_pool);
}

template <typename T>
void TNFamily<T>::release(TNBlock<TNNeighbors<T>*>* block) noexcept {
  if (block->references == 1) {
    if (block->pooled) unpool(block);
    for (TNNeighbors<T>* head : block->values) release(head);
  }
  release_block(block, head_pool);
}

template <typename T>
template <typename Block, typename Entered>
Block* TNFamily<T>::share(Block* block, SharedSet<Block>& set, Entered entered) {
  const std::size_t hash = typename Block::ByContent{}(block);
  if (Block* equal = set.find(block, hash)) {
    ++equal->references;
    release(block);
    return equal;
  }
  block = entered(block);
  set.enter(block);
  block->pooled = true;
  return block;
}

// Equal content, whatever the capacity: a node that gives way is not cut.
template <typename T>
TNNeighbors<T>* TNFamily<T>::share_cut(TNNeighbors<T>* node) {
  return share(node, pooled_nodes, [this](TNNeighbors<T>* kept) {
    return kept->size < kept->capacity ? move_node(kept, kept->size) : kept;
  });
}

template <typename T>
void TNPoints<T>::release_rows() noexcept {
  TNFamily<T>& f = *family;
  const std::uint32_t length = row_count();
  for (std::uint32_t i = 0; i < length; ++i) {
    const Row& row = rows[i];
    f.release(row.times);
    f.release(row.heads);
  }
  f.free_rows(rows, capacity);
  rows = nullptr;
  capacity = 0;
  count = 0;
}

template <typename T>
typename TNPoints<T>::iterator TNPoints<T>::find(std::uint32_t id) const {
  const std::uint32_t position = position_of(id);
  return position == kNone ? end() : iterator(this, position);
}

template <typename T>
const T& TNPoints<T>::at(std::uint32_t id) const {
  const std::uint32_t position = position_of(id);
  if (position == kNone) throw std::out_of_range("no time point with this id");
  return potential_at(position);
}

template <typename T>
std::uint32_t TNPoints<T>::other_position_of(std::uint32_t id) const {
  const auto more = family->more_positions.find(id);
  if (more == family->more_positions.end()) return kNone;
  for (const std::uint32_t position : more->second) {
    if (position < count && id_at(position) == id) return position;
  }
  return kNone;
}

template <typename T>
std::uint32_t TNPoints<T>::append(std::uint32_t id) {
  const std::uint32_t position = count;
  const std::uint32_t slot = position % kPoints;
  TNFamily<T>& f = *family;
  const std::uint32_t row = position / kPoints;
  if (slot == 0) {
    if (row == capacity) {
      // Room for a few more rows: a copy is made with room for what it adds.
      const std::uint32_t larger = capacity + 2;
      Row* moved = f.allocate_rows(larger);
      std::copy_n(rows, row, moved);
      f.free_rows(rows, capacity);
      rows = moved;
      capacity = larger;
    }
    rows[row] = Row{new (f.time_pool.allocate(sizeof(TNTimes<T>))) TNTimes<T>(),
                    new (f.head_pool.allocate(sizeof(TNBlock<Node*>))) TNBlock<Node*>()};
  }
  // Blocks are only written by their one owner, which then holds more points
  // than the slot, as every later copy does: a slot past the end of every
  // network sharing a block is as new, with time 0 and no edges.
  own(rows[row].times, f.time_pool)->ids[slot] = id;
  f.record(id, position);
  ++count;
  return position;
}

template <typename T>
template <typename Block>
Block* TNPoints<T>::own(Block*& block, TNNodePool& pool) {
  if (block->references == 1) {
    if (block->pooled) family->unpool(block);
    return block;
  }
  auto* copy = new (pool.allocate(sizeof(Block))) Block(*block);
  copy->references = 1;
  copy->pooled = false;
  if constexpr (std::is_same_v<Block, TNBlock<Node*>>) {
    for (Node* head : copy->values) {
      if (head != nullptr) ++head->references;
    }
  }
  --block->references;  // still held by the networks it is shared with
  block = copy;
  return copy;
}

template <typename T>
const TNStoredEdge<T>* TNPoints<T>::first_edge(std::uint32_t a, std::uint32_t b) const {
  for (const Node* node = edges_at(a); node != nullptr && node->may_reach(b); node = node->next) {
    for (std::uint32_t i = node->size; i-- > 0;) {
      if (node->edges()[i].target() == b) return node->edges() + i;
    }
  }
  return nullptr;
}

template <typename T>
bool TNPoints<T>::add_edge(std::uint32_t a, std::uint32_t b, const Bound<T>& bound) {
  // The first edge to b is the tightest; keep it unless the new one is tighter.
  if (const TNStoredEdge<T>* old = first_edge(a, b)) {
    const T& value = family->weights.value(old->weight());
    if (!bound.is_tighter_than(Bound<T>{value, old->strict()})) return false;
  }
  TNFamily<T>& f = *family;
  Node*& head = own(rows[a / kPoints].heads, f.head_pool)->values[a % kPoints];
  // With its block ours, a head node held once is held by this network alone.
  if (head == nullptr || head->references != 1) {
    // The new node takes over the list's reference to the old head.
    head = f.make_node(Node::kFirstCapacity, head);
  } else if (head->pooled) {
    f.unpool(head);
  }
  if (head->size == head->capacity) {
    if (head->capacity < Node::kMaxCapacity) {
      // Moved into a node twice as large, which no one else can have seen.
      head = f.move_node(head, std::min<std::uint16_t>(2 * head->capacity, Node::kMaxCapacity));
    } else {
      head = f.make_node(1, head);
    }
  }
  new (head->edges() + head->size) TNStoredEdge<T>(f.weights.store(bound.value), b, bound.strict);
  ++head->size;
  head->count_target(b);
  return true;
}

template <typename T>
void TNPoints<T>::compact() {
  TNFamily<T>& f = *family;
  const std::uint32_t length = row_count();
  for (std::uint32_t i = 0; i < length; ++i) {
    TNBlock<Node*>*& heads = rows[i].heads;
    if (heads->references == 1 && !heads->pooled) {
      for (Node*& head : heads->values) {
        if (head == nullptr || head->references != 1 || head->pooled) continue;
        head = f.share_cut(head);
      }
      heads = f.share(heads, f.pooled_heads);
    }
    TNTimes<T>*& times = rows[i].times;
    if (times->references == 1 && !times->pooled) times = f.share(times, f.pooled_times);
  }
}

template <typename T>
bool TNPoints<T>::raise_from(std::uint32_t a, std::uint32_t b, const T& w, T raised,
                             const T& tolerance) {
  set_potential(b, std::move(raised));

  // Number of edges of the path from a that last raised each point; entries
  // of earlier calls carry an older stamp.
  TNFamily<T>& f = *family;
  const std::uint64_t stamp = ++f.stamp;
  auto& path_length = f.path_length;
  if (path_length.size() < count) path_length.resize(count);
  path_length[b] = {stamp, 1};
  std::vector<std::uint32_t>& queue = f.queue;
  queue.assign(1, b);
  for (std::size_t front = 0; front < queue.size(); ++front) {
    const std::uint32_t g = queue[front];
    // g's time, kept here: only a self-edge raises it while its edges are
    // walked. Its path is read afresh.
    T from = potential_at(g);
    // Edge nodes stay put when a write copies the block that holds the list.
    for (const Node* node = edges_at(g); node != nullptr; node = node->next) {
      for (std::uint32_t i = node->size; i-- > 0;) {
        const TNStoredEdge<T>& edge = node->edges()[i];
        const std::uint32_t t = edge.target();
        const T& v = f.weights.value(edge.weight());
        T pushed = from - v;
        if (!(pushed - potential_at(t) > tolerance)) continue;
        if (g == a && t == b && v == w) return false;  // back at the new edge
        const std::uint32_t length =
            (path_length[g].first == stamp ? path_length[g].second : 0) + 1;
        if (length > count) return false;  // the path went around a negative cycle
        if (t == g) from = pushed;
        set_potential(t, std::move(pushed));
        path_length[t] = {stamp, length};
        queue.push_back(t);
      }
    }
  }
  return true;
}

template struct TNTimes<double>;
template struct TNTimes<rational>;
template struct TNFamily<double>;
template struct TNFamily<rational>;
template class TNPoints<double>;
template class TNPoints<rational>;
template class TNInterpreter<StepTimePoint>;
template class TNInterpreter<EventTimePoint>;
template class TemporalNetwork<StepTimePoint, rational>;
template class TemporalNetwork<EventTimePoint, double>;
template class TemporalNetwork<EventTimePoint, rational>;

}  // namespace dravo
