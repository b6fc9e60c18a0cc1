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
// Persistent shared edge lists. The forward planner keeps one network per
// search state, copies it for every successor and adds a few constraints to the
// copy. The outgoing edges of a point form a linked list of immutable
// TNNeighbors nodes, newest first. A new edge is prepended, changing only this
// network's list head, so copying a network copies one flat-map entry per point
// and shares every edge node with the network it came from. An edge that a
// tighter one to the same target supersedes stays in the list behind it: the
// first node met for a target is the tightest.
//
// Incremental consistency. `potentials` holds the earliest time of every point
// (0 for a point nothing pushes later; there is no origin point). The edge
// a -> b with weight w requires t(b) >= t(a) - w. When a new edge raises b, the
// rise spreads first-in first-out along outgoing edges, as in Bellman-Ford from
// b; coming back to the new edge closes a negative cycle. A violation no larger
// than `tolerance` (a hundredth of the time quantum) is not propagated, so that
// floating-point rounding does not ripple through the network. Because of that
// slack, a cycle already in the network may be slightly negative without any
// edge looking violated; so the propagation also counts the edges of the path
// that raised each point: a path longer than the number of points repeats a
// point, which then rose around a negative cycle.
//
// The first negative cycle turns `consistent` false for good: the network then
// records no more constraints, and asking it for its solution throws
// TemporalNetworkIsUnsat.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/container/flat_map.hpp>
#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/errors.hpp"
#include "core/numbers.hpp"
#include "plans/bound.hpp"
#include "plans/label_hash.hpp"
#include "plans/tn_interpreter.hpp"

namespace dravo {

// Memory of the edge nodes of one family of networks (a network and every
// copy made from it, which share their nodes). A search makes and drops edge
// nodes by the million; handing out equal blocks from a free list spares the
// general allocator. The blocks go back to the system when the last network
// of the family is gone. One family is used by one thread at a time.
class TNNodePool {
 public:
  TNNodePool() = default;
  TNNodePool(const TNNodePool&) = delete;
  TNNodePool& operator=(const TNNodePool&) = delete;

  // Blocks of the first size asked for come from the pool; other sizes from
  // the general allocator.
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

// One edge source -> target of a point's edge list; never changed once built,
// since copies of a network share it. Nodes are counted by the intrusive
// pointers of the lists, without atomic operations (a family of networks is
// used by one thread at a time), and live in their family's pool.
template <typename T>
struct TNNeighbors {
  using Ptr = boost::intrusive_ptr<TNNeighbors>;

  TNNeighbors(std::uint32_t target, const Bound<T>& bound, Ptr next, TNNodePool* pool)
      : target(target), bound(bound), next(std::move(next)), pool(pool) {}
  TNNeighbors(const TNNeighbors&) = delete;
  TNNeighbors& operator=(const TNNeighbors&) = delete;

  // A new node in the pool's memory.
  static Ptr make(TNNodePool& pool, std::uint32_t target, const Bound<T>& bound, Ptr next);

  std::uint32_t target;
  std::uint32_t references = 0;
  Bound<T> bound;
  Ptr next;  // the next older edge; null at the end
  TNNodePool* pool;
};

template <typename T>
void intrusive_ptr_add_ref(TNNeighbors<T>* node) {
  ++node->references;
}

// Frees the rest of the list one node at a time: left to the members, a long
// list would be freed by one nested destructor call per node.
template <typename T>
void intrusive_ptr_release(TNNeighbors<T>* node) {
  while (node != nullptr && --node->references == 0) {
    TNNeighbors<T>* rest = node->next.detach();
    TNNodePool* pool = node->pool;
    node->~TNNeighbors();
    pool->deallocate(node, sizeof(TNNeighbors<T>));
    node = rest;
  }
}

template <typename T>
typename TNNeighbors<T>::Ptr TNNeighbors<T>::make(TNNodePool& pool, std::uint32_t target,
                                                  const Bound<T>& bound, Ptr next) {
  void* block = pool.allocate(sizeof(TNNeighbors));
  return Ptr(new (block) TNNeighbors(target, bound, std::move(next), &pool));
}

template <typename L, typename T>
class TemporalNetwork {
 public:
  using Neighbors = TNNeighbors<T>;
  using Interpreter = TNInterpreter<L>;
  using Solution = std::unordered_map<L, T, TNLabelHash<L>>;

  // `epsilon` is the time quantum; the tolerance is a hundredth of it,
  // computed exactly before the conversion to T.
  explicit TemporalNetwork(const rational& epsilon);
  TemporalNetwork(const TemporalNetwork& other) = default;
  TemporalNetwork(TemporalNetwork&& other) = default;
  // A copy with room for `spare` more points, so that the points a successor
  // adds do not move the tables again.
  TemporalNetwork(const TemporalNetwork& other, std::size_t spare);
  // The old edge nodes are released while their pool is still held.
  TemporalNetwork& operator=(const TemporalNetwork& other);
  TemporalNetwork& operator=(TemporalNetwork&& other);
  ~TemporalNetwork() = default;

  // Gives the point potential 0 unless it has one already.
  void add_time_point(std::uint32_t id);

  // Records the edge a -> b unless an edge a -> b at least as tight exists;
  // true if it was recorded. Both points must have potentials.
  bool add_constraint(std::uint32_t a, std::uint32_t b, const Bound<T>& bound);

  // Propagates the edge a -> b just recorded through the potentials; false if
  // it closed a negative cycle. Requires a network consistent before the edge.
  bool incremental_check(std::uint32_t a, std::uint32_t b, const Bound<T>& bound) const;

  // States t(a) - t(b) <= w: a is at most w after b.
  void add_le(Interpreter& interpreter, const L& a, const L& b, const T& w);

  // The earliest time of every point, by label; TemporalNetworkIsUnsat when
  // the network is inconsistent.
  Solution get_min_makespan_solution(const Interpreter& interpreter) const;

  T epsilon;    // read by the users: -epsilon puts one point strictly after another
  T tolerance;  // a constraint counts as violated only by more than this
  bool consistent = true;
  // Declared before the tables so that it outlives the nodes they hold.
  std::shared_ptr<TNNodePool> pool = std::make_shared<TNNodePool>();
  // Earliest time of every point; the const consistency check, which records
  // no edge, still raises them.
  mutable boost::container::flat_map<std::uint32_t, T> potentials;
  // Head of each point's outgoing edge list; no entry without outgoing edges.
  boost::container::flat_map<std::uint32_t, typename Neighbors::Ptr> neighbors;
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

extern template struct TNNeighbors<double>;
extern template struct TNNeighbors<rational>;
extern template class TNInterpreter<StepTimePoint>;
extern template class TNInterpreter<EventTimePoint>;
extern template class TemporalNetwork<StepTimePoint, rational>;
extern template class TemporalNetwork<EventTimePoint, double>;
extern template class TemporalNetwork<EventTimePoint, rational>;

// ---------------------------------------------------------------------------

template <typename L, typename T>
TemporalNetwork<L, T>::TemporalNetwork(const rational& epsilon)
    : epsilon(static_cast<T>(epsilon)), tolerance(static_cast<T>(epsilon / 100)) {}

template <typename L, typename T>
TemporalNetwork<L, T>::TemporalNetwork(const TemporalNetwork& other, std::size_t spare)
    : epsilon(other.epsilon),
      tolerance(other.tolerance),
      consistent(other.consistent),
      pool(other.pool) {
  potentials.reserve(other.potentials.size() + spare);
  potentials.insert(boost::container::ordered_unique_range, other.potentials.begin(),
                    other.potentials.end());
  neighbors.reserve(other.neighbors.size() + spare);
  neighbors.insert(boost::container::ordered_unique_range, other.neighbors.begin(),
                   other.neighbors.end());
}

template <typename L, typename T>
TemporalNetwork<L, T>& TemporalNetwork<L, T>::operator=(const TemporalNetwork& other) {
  if (this == &other) return *this;
  return *this = TemporalNetwork(other);
}

template <typename L, typename T>
TemporalNetwork<L, T>& TemporalNetwork<L, T>::operator=(TemporalNetwork&& other) {
  if (this == &other) return *this;
  std::shared_ptr<TNNodePool> old_pool = pool;
  epsilon = std::move(other.epsilon);
  tolerance = std::move(other.tolerance);
  consistent = other.consistent;
  potentials = std::move(other.potentials);
  neighbors = std::move(other.neighbors);
  pool = other.pool;
  return *this;
}

template <typename L, typename T>
void TemporalNetwork<L, T>::add_time_point(std::uint32_t id) {
  potentials.try_emplace(id);
}

template <typename L, typename T>
bool TemporalNetwork<L, T>::add_constraint(std::uint32_t a, std::uint32_t b,
                                           const Bound<T>& bound) {
  typename Neighbors::Ptr& head = neighbors[a];
  for (const Neighbors* node = head.get(); node != nullptr; node = node->next.get()) {
    if (node->target != b) continue;
    // The first edge to b is the tightest; keep it unless the new one is tighter.
    const Bound<T>& old = node->bound;
    if (old.value == bound.value && old.strict == bound.strict) return false;
    if (old.value < bound.value) return false;
    if (old.value == bound.value && old.strict && !bound.strict) return false;
    break;
  }
  head = Neighbors::make(*pool, b, bound, std::move(head));
  return true;
}

template <typename L, typename T>
bool TemporalNetwork<L, T>::incremental_check(std::uint32_t a, std::uint32_t b,
                                              const Bound<T>& bound) const {
  const T& w = bound.value;
  // Reading a point without a potential gives it 0, which moves the others:
  // values are copied out and positions found again after an insertion.
  T raised = potentials[a] - w;
  if (!(raised - potentials[b] > tolerance)) return true;
  potentials[b] = raised;

  // Number of edges of the path from a that last raised each point, by the
  // point's position among the potentials; entries of earlier calls carry an
  // older stamp. The buffers are kept from call to call: a check that raises
  // something runs for every step of the search.
  struct Scratch {
    std::vector<std::pair<std::uint64_t, std::size_t>> path_length;
    std::vector<std::uint32_t> queue;
    std::uint64_t stamp = 0;
  };
  static thread_local Scratch scratch;
  const std::uint64_t stamp = ++scratch.stamp;
  auto& path_length = scratch.path_length;
  if (path_length.size() < potentials.size()) path_length.resize(potentials.size());
  auto position = [&](typename decltype(potentials)::iterator point) {
    return static_cast<std::size_t>(point - potentials.begin());
  };
  auto length_of = [&](std::size_t at) {
    return path_length[at].first == stamp ? path_length[at].second : std::size_t{0};
  };
  path_length[position(potentials.find(b))] = {stamp, 1};
  std::vector<std::uint32_t>& queue = scratch.queue;
  queue.assign(1, b);
  for (std::size_t front = 0; front < queue.size(); ++front) {
    const std::uint32_t g = queue[front];
    const auto list = neighbors.find(g);
    if (list == neighbors.end()) continue;
    auto g_time = potentials.find(g);
    for (const Neighbors* node = list->second.get(); node != nullptr; node = node->next.get()) {
      const std::uint32_t t = node->target;
      const T& v = node->bound.value;
      auto t_time = potentials.find(t);
      if (t_time == potentials.end()) {
        // A new point moves the positions after it.
        t_time = potentials.emplace(t, T()).first;
        path_length.insert(path_length.begin() + static_cast<std::ptrdiff_t>(position(t_time)),
                           {0, 0});
        g_time = potentials.find(g);
      }
      T pushed = g_time->second - v;
      if (!(pushed - t_time->second > tolerance)) continue;
      if (g == a && t == b && v == w) return false;  // back at the new edge
      const std::size_t length = length_of(position(g_time)) + 1;
      if (length > potentials.size()) return false;  // the path went around a negative cycle
      t_time->second = std::move(pushed);
      path_length[position(t_time)] = {stamp, length};
      queue.push_back(t);
    }
  }
  return true;
}

template <typename L, typename T>
void TemporalNetwork<L, T>::add_le(Interpreter& interpreter, const L& a, const L& b,
                                   const T& w) {
  const std::uint32_t ia = interpreter.get_id(a);
  const std::uint32_t ib = interpreter.get_id(b);
  add_time_point(ia);
  add_time_point(ib);
  const Bound<T> bound{w, false};
  if (!consistent) return;
  if (add_constraint(ia, ib, bound)) consistent = incremental_check(ia, ib, bound);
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
