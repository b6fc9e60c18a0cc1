#pragma once

// Simple temporal network: time points joined by difference constraints
// t(a) - t(b) <= w, kept consistent incrementally, with the earliest time of
// every point always at hand. The distance type T is double (fast, for search)
// or the exact dravo::rational (for scheduling a plan that is handed out).
//
// Ids and labels. Callers name time points by labels of a hashable type L (a
// plan step with its start/end flag, a search event with its occurrence
// number). A TNInterpreter owned by the caller turns labels into small
// consecutive ids; the network itself only knows ids. One interpreter numbers
// the points of many networks, so ids mean the same point in all of them.
//
// Cheap copies. The forward planner keeps one network per search state, copies
// it for every successor and adds a few points and constraints to the copy.
// A network numbers its own points 0, 1, 2, ... in the order they were added
// (their positions); a copy keeps the numbering and only appends, so a
// position means the same point in a network and in everything copied from
// it. Two tables by position hold each point's id and earliest time, and its
// edge-list head, in blocks of TNBlock::kPoints positions which copies share:
// a copy duplicates the short array of block pointers (from a pool, sized for
// the points it is to hold), and a block is duplicated only when a copy that
// shares it writes to it (copy on write). A successor thus pays for the few
// blocks it writes, not for every point scheduled so far. The heads are apart
// because their writes are: a search step adds edges out of older points far
// more often than it moves them. Counts are not atomic: a family of networks
// (below) is used by one thread at a time.
// The outgoing edges of a point form a linked list of TNNeighbors nodes,
// newest first, shared the same way; a node holds the edges one network added
// out of the point in a row (a step of the search adds many out of the point
// it opens), and is never changed once another network can see it. A new edge
// goes into the head node while this network alone holds it, else into a new
// head node. An edge that a tighter one to the same target supersedes stays in
// the list behind it: the first edge met for a target is the tightest.
//
// Sharing by content. The successors of one search state mostly make the same
// writes to what they copied: each opening adds the same edge out of the
// plan's start to the same new position, raises the plan's end to the same
// time, and so on. So a network done growing (shrink_to_fit) gives its own
// edge nodes, head blocks and time blocks to its family's sets of shared ones,
// and takes an equal one where the set has it. A shared block is written as
// any other: copied while others hold it, else taken out of its set first.
//
// From id to position. Every network copied from one another (a family) shares
// a table of the positions each id has had in any of them; an id is at one of
// its recorded positions in a network if the id table there names it. In search
// an id is nearly always at one position, so finding a point costs two reads.
//
// Incremental consistency. The potentials hold the earliest time of every
// point (0 for a point nothing pushes later; there is no origin point). The
// edge a -> b with weight w requires t(b) >= t(a) - w. When a new edge raises
// b, the rise spreads first-in first-out along outgoing edges, as in
// Bellman-Ford from b; coming back to the new edge closes a negative cycle. A
// violation no larger than `tolerance` (a hundredth of the time quantum) is not
// propagated, so that floating-point rounding does not ripple through the
// network. Because of that slack, a cycle already in the network may be
// slightly negative without any edge looking violated; so the propagation also
// counts the edges of the path that raised each point: a path longer than the
// number of points repeats a point, which then rose around a negative cycle.
//
// The first negative cycle turns `consistent` false for good: the network then
// records no more constraints, and asking it for its solution throws
// TemporalNetworkIsUnsat.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/errors.hpp"
#include "core/numbers.hpp"
#include "plans/bound.hpp"
#include "plans/label_hash.hpp"
#include "plans/tn_interpreter.hpp"
#include "plans/tn_shared_set.hpp"

namespace dravo {

// Equal blocks handed out from a free list, sparing the general allocator the
// millions of edge nodes and blocks a search makes and drops. The blocks go
// back to the system with the pool. One pool is used by one thread at a time.
class TNNodePool {
 public:
  TNNodePool() = default;
  TNNodePool(const TNNodePool&) = delete;
  TNNodePool& operator=(const TNNodePool&) = delete;

  static constexpr std::size_t kBlockAlignment = alignof(void*);

  // Blocks of the first size asked for come from the pool; other sizes from
  // the general allocator. Blocks are aligned for kBlockAlignment only.
  void* allocate(std::size_t bytes);
  void deallocate(void* block, std::size_t bytes) noexcept;

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  static constexpr std::size_t kBlocksPerChunk = 1024;

  std::size_t block_size = 0;
  std::size_t stride = 0;
  FreeBlock* free_blocks = nullptr;
  // The part of the newest chunk not handed out yet.
  std::byte* fresh = nullptr;
  std::byte* fresh_end = nullptr;
  std::vector<std::unique_ptr<std::byte[]>> chunks;
};

// One edge out of a point, to the point at position `target`.
template <typename T>
struct TNEdge {
  T value;
  std::uint32_t target;
  bool strict;
};

// The distances of a family's edges. An exact distance is kept in its edge.
// The search's networks hold millions of edges over a few distinct double
// distances (durations, the time quantum, 0): those are numbered once per
// family, and an edge keeps the 4-byte number.
template <typename T>
class TNWeights {
 public:
  using Stored = T;
  static const T& store(const T& value) { return value; }
  static const T& value(const Stored& stored) { return stored; }
};

template <>
class TNWeights<double> {
 public:
  using Stored = std::uint32_t;
  // The number of the distance, bit for bit (0.0 and -0.0 apart).
  std::uint32_t store(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = home(bits);; ++i) {
      const std::uint32_t slot = slots[i & mask];
      if (slot == 0) return add(value, i & mask);
      if (std::memcmp(&values[slot - 1], &value, sizeof value) == 0) return slot - 1;
    }
  }
  const double& value(std::uint32_t stored) const { return values[stored]; }

 private:
  // The high half is folded in first: the distances of a search are mostly
  // short binary fractions, whose low mantissa bits are all zero, and a
  // product's middle bits depend on the factor's low bits alone.
  static std::size_t home(std::uint64_t bits) {
    return static_cast<std::size_t>(((bits ^ (bits >> 32)) * 0x9E3779B97F4A7C15ull) >> 40);
  }
  // Numbers a new distance, which goes into the free slot `at`.
  std::uint32_t add(double value, std::size_t at);

  std::vector<double> values;
  // Open addressing over the bit patterns: numbers + 1, 0 for a free slot.
  std::vector<std::uint32_t> slots = std::vector<std::uint32_t>(16, 0);
};

// An edge as an edge list holds it: its distance as the family's weights
// store it, its target with the strictness flag in the top bit (positions
// stay below 2^31). With double distances, 8 bytes.
template <typename T>
class TNStoredEdge {
 public:
  using Weight = typename TNWeights<T>::Stored;
  TNStoredEdge(const Weight& weight, std::uint32_t target, bool strict)
      : weight_(weight), target_and_flag(target | (strict ? kStrict : 0)) {}
  const Weight& weight() const { return weight_; }
  std::uint32_t target() const { return target_and_flag & ~kStrict; }
  bool strict() const { return (target_and_flag & kStrict) != 0; }
  bool operator==(const TNStoredEdge& other) const {
    return target_and_flag == other.target_and_flag && weight_ == other.weight_;
  }
  // Of the target and flag, and of a numbered distance.
  std::uint64_t hash() const {
    if constexpr (std::is_same_v<Weight, std::uint32_t>) {
      return (std::uint64_t{weight_} << 32) | target_and_flag;
    } else {
      return target_and_flag;
    }
  }

 private:
  static constexpr std::uint32_t kStrict = std::uint32_t{1} << 31;
  Weight weight_;
  std::uint32_t target_and_flag;
};
static_assert(sizeof(TNStoredEdge<double>) == 8);

// Up to `capacity` edges out of one point, newest last, and the older rest
// of the list. A node grows by doubling while its network fills it; once the
// network's step is done it may be cut to its size. Counted without atomic
// operations (a family of networks is used by one thread at a time); lives in
// its family's pool of its capacity.
template <typename T>
struct TNNeighbors {
  static constexpr std::uint16_t kMaxCapacity = 32;
  // A new head node's: a search step adds several edges out of one point,
  // and a node is cut to its size once the step is done.
  static constexpr std::uint16_t kFirstCapacity = 8;

  std::uint32_t references;
  std::uint16_t size;
  std::uint8_t capacity;
  bool pooled;        // entered in its family's set of shared nodes
  TNNeighbors* next;  // owned by this node; null at the end
  // A summary of the targets of this node and the rest, which tells most
  // targets without an edge from a walk: every target is below `target_limit`
  // (new points, with the highest positions, have none), and has its bit,
  // target % 32, set in `target_bits`.
  std::uint32_t target_limit;
  std::uint32_t target_bits;

  static std::uint32_t bit_of(std::uint32_t target) { return std::uint32_t{1} << (target % 32); }
  // Whether the list from this node may hold an edge to `target`.
  bool may_reach(std::uint32_t target) const {
    return target < target_limit && (target_bits & bit_of(target)) != 0;
  }
  void count_target(std::uint32_t target) {
    target_limit = std::max(target_limit, target + 1);
    target_bits |= bit_of(target);
  }

  // The edges follow the node in its block.
  TNStoredEdge<T>* edges() { return reinterpret_cast<TNStoredEdge<T>*>(this + 1); }
  const TNStoredEdge<T>* edges() const {
    return reinterpret_cast<const TNStoredEdge<T>*>(this + 1);
  }
  static std::size_t bytes(std::uint16_t capacity) {
    return sizeof(TNNeighbors) + std::size_t{capacity} * sizeof(TNStoredEdge<T>);
  }

  // The same edges in front of the same rest.
  struct ByContent {
    std::size_t operator()(const TNNeighbors* node) const;
    bool operator()(const TNNeighbors* a, const TNNeighbors* b) const;
  };
};

// The values of one table at positions kPoints * i ... kPoints * (i + 1) - 1.
template <typename V>
struct TNBlock {
  static constexpr std::uint32_t kPoints = 8;
  std::uint32_t references = 1;
  bool pooled = false;  // entered in its family's set of shared blocks
  V values[kPoints]{};

  struct ByContent {
    std::size_t operator()(const TNBlock* block) const;
    bool operator()(const TNBlock* a, const TNBlock* b) const {
      return std::equal(std::begin(a->values), std::end(a->values), std::begin(b->values));
    }
  };
};

// The ids and earliest times of kPoints positions: written together, as a
// step adds points and raises the newest ones.
template <typename T>
struct TNTimes {
  static constexpr std::uint32_t kPoints = TNBlock<T>::kPoints;
  std::uint32_t references = 1;
  bool pooled = false;  // entered in its family's set of blocks by content
  std::uint32_t ids[kPoints]{};
  T potentials[kPoints]{};

  // Equal ids and times, bit for bit.
  bool same_as(const TNTimes& other) const;
  std::size_t content_hash() const;
  struct ByContent {
    std::size_t operator()(const TNTimes* block) const { return block->content_hash(); }
    bool operator()(const TNTimes* a, const TNTimes* b) const { return a->same_as(*b); }
  };
};

// The two blocks of kPoints positions of a network.
template <typename T>
struct TNRow {
  TNTimes<T>* times;
  TNBlock<TNNeighbors<T>*>* heads;
};

// What a family of networks shares: the memory of edges, blocks and row
// arrays, and the positions of every id.
template <typename T>
struct TNFamily {
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  // Row arrays up to this length come from pools, one per length.
  static constexpr std::uint32_t kPooledRows = 32;

  // The violation every network of the family lets pass: copies keep their
  // original's, so it is kept once for all of them.
  T tolerance{};
  TNNodePool edge_pools[TNNeighbors<T>::kMaxCapacity + 1];  // by capacity
  TNWeights<T> weights;
  TNNodePool time_pool;
  TNNodePool head_pool;
  // What networks done growing share by content: the states of a search
  // that come from one state mostly make the same changes to the blocks they
  // share (the same new edges out of older points, the same raised times).
  template <typename Block>
  using SharedSet = TNSharedSet<Block>;
  SharedSet<TNTimes<T>> pooled_times;
  SharedSet<TNBlock<TNNeighbors<T>*>> pooled_heads;
  SharedSet<TNNeighbors<T>> pooled_nodes;
  TNNodePool row_pools[kPooledRows + 1];
  // By id: the first position the id had (kNoPosition if none), with
  // kMorePositions set when it had others, which `more_positions` holds. An
  // id is nearly always at one position, which costs no hash lookup to find.
  static constexpr std::uint32_t kMorePositions = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kNoPosition = kMorePositions - 1;
  std::vector<std::uint32_t> first_position;
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> more_positions;

  // The propagation's buffers, kept from call to call (a check runs for every
  // constraint of every search step): by position, the number of edges of the
  // path that last raised the point, with the stamp of the call that set it.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> path_length;
  std::vector<std::uint32_t> queue;
  std::uint64_t stamp = 0;

  void record(std::uint32_t id, std::uint32_t position);
  // An array of `length` rows, null for none; freed with the same length.
  TNRow<T>* allocate_rows(std::uint32_t length);
  void free_rows(TNRow<T>* rows, std::uint32_t length) noexcept;
  TNNeighbors<T>* make_node(std::uint16_t capacity, TNNeighbors<T>* next);
  // A node held once moved into a new one of `capacity`, which takes its place.
  TNNeighbors<T>* move_node(TNNeighbors<T>* node, std::uint16_t capacity);
  void release(TNNeighbors<T>* node) noexcept;
  void release(TNTimes<T>* block) noexcept;
  void release(TNBlock<TNNeighbors<T>*>* block) noexcept;
  // Takes a block out of its set of shared ones before it is written or freed.
  void unpool(TNTimes<T>* block) noexcept { unpool(block, pooled_times); }
  void unpool(TNBlock<TNNeighbors<T>*>* block) noexcept { unpool(block, pooled_heads); }
  void unpool(TNNeighbors<T>* node) noexcept { unpool(node, pooled_nodes); }
  // An equal block of the set, which the caller's block gives way to, or the
  // block itself, entered in the set. The block is held by the caller alone.
  template <typename Block>
  Block* share(Block* block, SharedSet<Block>& set) {
    return share(block, set, [](Block* kept) { return kept; });
  }
  // The same for a node, cut to its size when it is the one entered.
  TNNeighbors<T>* share_cut(TNNeighbors<T>* node);

 private:
  template <typename Block>
  static void unpool(Block* block, SharedSet<Block>& set) noexcept {
    set.erase(block);
    block->pooled = false;
  }
  // `share`, with `entered(block)` the block that is entered in its place.
  template <typename Block, typename Entered>
  Block* share(Block* block, SharedSet<Block>& set, Entered entered);
};

// The points of one network by position, with the map-like reading of
// "id -> earliest time" (`find`, `at`, `contains`, iteration as (id, time)
// pairs in the order the points were added).
template <typename T>
class TNPoints {
 public:
  using Node = TNNeighbors<T>;
  static constexpr std::uint32_t kPoints = TNBlock<T>::kPoints;
  static constexpr std::uint32_t kNone = TNFamily<T>::kNone;

  class iterator {
   public:
    using value_type = std::pair<std::uint32_t, const T&>;
    using reference = value_type;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;
    struct Arrow {
      value_type entry;
      const value_type* operator->() const { return &entry; }
    };

    iterator() = default;
    iterator(const TNPoints* points, std::uint32_t position) : points(points), position(position) {}
    value_type operator*() const {
      return {points->id_at(position), points->potential_at(position)};
    }
    Arrow operator->() const { return {**this}; }
    iterator& operator++() {
      ++position;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++position;
      return old;
    }
    bool operator==(const iterator& other) const { return position == other.position; }
    bool operator!=(const iterator& other) const { return position != other.position; }

   private:
    const TNPoints* points = nullptr;
    std::uint32_t position = 0;
  };

  TNPoints();
  TNPoints(const TNPoints& other);
  // A copy with room for `spare` more points in its block arrays.
  TNPoints(const TNPoints& other, std::size_t spare);
  TNPoints(TNPoints&& other) noexcept;
  TNPoints& operator=(const TNPoints& other);
  // The family's tolerance (TNFamily::tolerance).
  const T& tolerance() const { return family->tolerance; }
  void set_tolerance(T value) { family->tolerance = std::move(value); }
  TNPoints& operator=(TNPoints&& other) noexcept;
  ~TNPoints();

  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, count}; }
  iterator find(std::uint32_t id) const;
  bool contains(std::uint32_t id) const { return position_of(id) != kNone; }
  // std::out_of_range for an id without a point here.
  const T& at(std::uint32_t id) const;

  // The position of an id, kNone if it has no point here. This and `add` are
  // inlined whatever the size of the unit: every constraint the search adds
  // finds two points.
  __attribute__((always_inline)) std::uint32_t position_of(std::uint32_t id) const {
    const std::vector<std::uint32_t>& first_positions = family->first_position;
    if (id >= first_positions.size()) return kNone;
    const std::uint32_t first = first_positions[id];
    const std::uint32_t position = first & ~TNFamily<T>::kMorePositions;
    if (position < count && id_at(position) == id) return position;
    if ((first & TNFamily<T>::kMorePositions) == 0) return kNone;
    return other_position_of(id);
  }
  // The position of an id, given a point with potential 0 if it had none.
  __attribute__((always_inline)) std::uint32_t add(std::uint32_t id) {
    const std::uint32_t found = position_of(id);
    return found != kNone ? found : append(id);
  }

  std::uint32_t id_at(std::uint32_t position) const {
    return rows[position / kPoints].times->ids[position % kPoints];
  }
  const T& potential_at(std::uint32_t position) const {
    return rows[position / kPoints].times->potentials[position % kPoints];
  }
  const Node* edges_at(std::uint32_t position) const {
    return rows[position / kPoints].heads->values[position % kPoints];
  }

  TNEdge<T> unpacked(const TNStoredEdge<T>& edge) const {
    return {family->weights.value(edge.weight()), edge.target(), edge.strict()};
  }
  // The newest edge a -> b (positions), null if none.
  const TNStoredEdge<T>* first_edge(std::uint32_t a, std::uint32_t b) const;
  // Records the edge a -> b (positions) unless an edge a -> b at least as
  // tight exists; true if it was recorded.
  bool add_edge(std::uint32_t a, std::uint32_t b, const Bound<T>& bound);
  // Cuts the edge nodes this network alone holds to their sizes, and shares
  // its blocks of times with equal ones of its family.
  void compact();
  // Spreads the edge a -> b just recorded through the potentials; false if it
  // closed a negative cycle. Requires potentials consistent before the edge.
  // Most new edges raise nothing: that is told here, without a call.
  bool propagate(std::uint32_t a, std::uint32_t b, const Bound<T>& bound, const T& tolerance) {
    T raised = potential_at(a) - bound.value;
    if (!(raised - potential_at(b) > tolerance)) return true;
    return raise_from(a, b, bound.value, std::move(raised), tolerance);
  }

 private:
  using Row = TNRow<T>;

  // A block of this network's own, copied first if it was shared.
  template <typename Block>
  Block* own(Block*& block, TNNodePool& pool);
  void set_potential(std::uint32_t position, T value) {
    own(rows[position / kPoints].times, family->time_pool)->potentials[position % kPoints] =
        std::move(value);
  }
  std::uint32_t row_count() const { return (count + kPoints - 1) / kPoints; }
  // propagate past its first test: b raised to `raised` by the edge a -> b
  // of weight w, and the rise spread on.
  bool raise_from(std::uint32_t a, std::uint32_t b, const T& w, T raised, const T& tolerance);
  // The position of an id that had other positions than its first one.
  std::uint32_t other_position_of(std::uint32_t id) const;
  // A new point for the id, with potential 0, after the others.
  std::uint32_t append(std::uint32_t id);
  void release_rows() noexcept;
  void swap(TNPoints& other) noexcept;

  // Declared first so that it outlives the blocks and edges it holds.
  std::shared_ptr<TNFamily<T>> family;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;  // rows
  Row* rows = nullptr;
};

template <typename L, typename T>
class TemporalNetwork {
 public:
  using Neighbors = TNNeighbors<T>;
  using Interpreter = TNInterpreter<L>;
  using Solution = std::unordered_map<L, T, TNLabelHash<L>>;

  // `epsilon` is the time quantum; the tolerance is a hundredth of it,
  // computed exactly before the conversion to T.
  explicit TemporalNetwork(const rational& epsilon) : TemporalNetwork(epsilon, epsilon / 100) {}
  // A network that lets no constraint be violated by more than `tolerance`:
  // 0 for a schedule that must keep every separation exactly.
  TemporalNetwork(const rational& epsilon, const rational& tolerance)
      : epsilon(static_cast<T>(epsilon)) {
    potentials.set_tolerance(static_cast<T>(tolerance));
  }
  TemporalNetwork(const TemporalNetwork& other) = default;
  TemporalNetwork(TemporalNetwork&& other) = default;
  // A copy with room for `spare` more points, so that the points a successor
  // adds do not move the tables again.
  TemporalNetwork(const TemporalNetwork& other, std::size_t spare)
      : epsilon(other.epsilon), consistent(other.consistent), potentials(other.potentials, spare) {}
  TemporalNetwork& operator=(const TemporalNetwork& other) = default;
  TemporalNetwork& operator=(TemporalNetwork&& other) = default;
  ~TemporalNetwork() = default;

  // Gives the point potential 0 unless it has one already.
  void add_time_point(std::uint32_t id) { potentials.add(id); }

  // Records the edge a -> b unless an edge a -> b at least as tight exists;
  // true if it was recorded. Points the ids do not have yet get potential 0.
  bool add_constraint(std::uint32_t a, std::uint32_t b, const Bound<T>& bound) {
    const std::uint32_t pa = potentials.add(a);
    return potentials.add_edge(pa, potentials.add(b), bound);
  }

  // Propagates the edge a -> b just recorded through the potentials; false if
  // it closed a negative cycle. Requires a network consistent before the edge.
  bool incremental_check(std::uint32_t a, std::uint32_t b, const Bound<T>& bound) const {
    const std::uint32_t pa = potentials.add(a);
    return potentials.propagate(pa, potentials.add(b), bound, tolerance());
  }

  // States t(a) - t(b) <= w: a is at most w after b.
  void add_le(Interpreter& interpreter, const L& a, const L& b, const T& w) {
    const std::uint32_t ia = interpreter.get_id(a);
    add_le(ia, interpreter.get_id(b), w);
  }
  // The same for the points of two ids the interpreter gave out, for callers
  // that keep their labels' ids.
  void add_le(std::uint32_t a, std::uint32_t b, const T& w);

  // Frees the room edge lists of this network alone keep for more edges, and
  // shares the times of its points with equal ones of other networks of its
  // family: for a network that is done growing, such as a search state's once
  // made.
  void shrink_to_fit() { potentials.compact(); }

  // The newest node of a point's edge list, null if it has none.
  const Neighbors* neighbors(std::uint32_t id) const {
    const std::uint32_t position = potentials.position_of(id);
    return position == TNPoints<T>::kNone ? nullptr : potentials.edges_at(position);
  }

  // The edges out of a point, newest first, their targets by position.
  std::vector<TNEdge<T>> edges(std::uint32_t id) const {
    std::vector<TNEdge<T>> result;
    for (const Neighbors* node = neighbors(id); node != nullptr; node = node->next) {
      for (std::uint32_t i = node->size; i-- > 0;)
        result.push_back(potentials.unpacked(node->edges()[i]));
    }
    return result;
  }

  // The earliest time of every point, by label; TemporalNetworkIsUnsat when
  // the network is inconsistent.
  Solution get_min_makespan_solution(const Interpreter& interpreter) const;

  // A constraint counts as violated only by more than this; the copies of a
  // network share it.
  const T& tolerance() const { return potentials.tolerance(); }

  T epsilon;  // read by the users: -epsilon puts one point strictly after another
  bool consistent = true;
  // The points with their earliest times, read as a map from ids to times; the
  // const consistency check, which records no edge, still raises them.
  mutable TNPoints<T> potentials;
};

// The label types the library schedules: a plan step with true for its start
// and false for its end, and a search event with the occurrence number of its
// action instance.
class POTStep;
namespace tp {
class Event;
}
using StepTimePoint = std::pair<std::shared_ptr<POTStep>, bool>;
using EventTimePoint = std::pair<tp::Event*, unsigned long>;

extern template struct TNFamily<double>;
extern template struct TNFamily<rational>;
extern template class TNPoints<double>;
extern template class TNPoints<rational>;
extern template class TNInterpreter<StepTimePoint>;
extern template class TNInterpreter<EventTimePoint>;
extern template class TemporalNetwork<StepTimePoint, rational>;
extern template class TemporalNetwork<EventTimePoint, double>;
extern template class TemporalNetwork<EventTimePoint, rational>;

// ---------------------------------------------------------------------------

template <typename L, typename T>
void TemporalNetwork<L, T>::add_le(std::uint32_t a, std::uint32_t b, const T& w) {
  const std::uint32_t pa = potentials.add(a);
  const std::uint32_t pb = potentials.add(b);
  if (!consistent) return;
  const Bound<T> bound{w, false};
  if (potentials.add_edge(pa, pb, bound))
    consistent = potentials.propagate(pa, pb, bound, tolerance());
}

template <typename L, typename T>
typename TemporalNetwork<L, T>::Solution TemporalNetwork<L, T>::get_min_makespan_solution(
    const Interpreter& interpreter) const {
  if (!consistent) throw TemporalNetworkIsUnsat("");
  Solution solution;
  solution.reserve(potentials.size());
  for (const auto& [id, time] : potentials) solution[interpreter.get_label(id)] = time;
  return solution;
}

}  // namespace dravo
