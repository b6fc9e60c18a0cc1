#include "planners/temporal/todo_lists.hpp"

#include "core/hash.hpp"
#include "planners/temporal/event.hpp"

#include <algorithm>
#include <new>

namespace dravo::tp::ftp {

// Each range's chunk gains a reference; a null chunk stands for an empty list.
TodoLists::TodoLists(const TodoLists& other) : ranges(other.ranges) {
  for (const Range& range : ranges) {
    if (range.chunk != nullptr) ++range.chunk->references;
  }
}

TodoLists& TodoLists::operator=(const TodoLists& other) {
  if (this != &other) {
    // Copying first gives other's chunks their extra references before release() drops this one's,
    // so a chunk both hold is never freed in between.
    TodoLists copy(other);
    *this = std::move(copy);
  }
  return *this;
}

TodoLists& TodoLists::operator=(TodoLists&& other) noexcept {
  if (this != &other) {
    release();
    ranges = std::move(other.ranges);
  }
  return *this;
}

TodoLists::Chunk* TodoLists::make_chunk(const EventInstance* first, const EventInstance* last,
                                        std::size_t capacity) {
  // The items follow the header in the same block, with room for `capacity` of them.
  void* memory = ::operator new(sizeof(Chunk) + capacity * sizeof(EventInstance));
  const auto size = static_cast<std::uint32_t>(last - first);
  auto* chunk = new (memory) Chunk{1, size, static_cast<std::uint32_t>(capacity)};
  std::uninitialized_copy(first, last, chunk->items());
  return chunk;
}

void TodoLists::release(Chunk* chunk) noexcept {
  // A pooled chunk leaves the pool before it is destroyed, so the pool never keeps a freed
  // pointer.
  if (chunk == nullptr || --chunk->references != 0) return;
  if (chunk->pool != nullptr) chunk->pool->chunks.erase(chunk);
  chunk->~Chunk();
  ::operator delete(chunk);
}

void TodoLists::release() noexcept {
  for (const Range& range : ranges) release(range.chunk);
  ranges.clear();
}

void TodoLists::push_back(const EventInstance* list, std::size_t size) {
  if (size == 0) {
    ranges.push_back(Range{nullptr, 0, 0});
    return;
  }
  Chunk* chunk = make_chunk(list, list + size, size);
  ranges.push_back(Range{chunk, 0, chunk->size});
}

void TodoLists::push_to_last(const EventInstance& instance) {
  Range& range = ranges.back();
  Chunk* chunk = range.chunk;
  // Grows in place only when no other range or pool can see the change: the chunk is unshared and
  // unpooled (its content is a pool key), this range ends at its last item, and there is room
  // left.
  if (chunk != nullptr && chunk->references == 1 && chunk->pool == nullptr &&
      range.last == chunk->size && chunk->size < chunk->capacity) {
    new (chunk->items() + chunk->size) EventInstance(instance);
    range.last = ++chunk->size;
    return;
  }
  const List list = (*this)[ranges.size() - 1];
  // Otherwise the list is copied with doubled room, e.g. 3 items give capacity 6; an empty list
  // gets 4.
  Chunk* grown = make_chunk(list.begin(), list.end(), std::max<std::size_t>(2 * list.size(), 4));
  new (grown->items() + grown->size) EventInstance(instance);
  ++grown->size;
  release(chunk);
  range = Range{grown, 0, grown->size};
}

void TodoLists::assign_without(const TodoLists& other, const Event* event) {
  release();
  ranges.reserve(other.size());
  for (std::size_t i = 0; i < other.size(); ++i) {
    const Range& range = other.ranges[i];
    const List list = other[i];
    // The instances of one event usually lead their list: the range starts
    // after them and shares the chunk.
    const EventInstance* kept = list.begin();
    while (kept != list.end() && kept->first == event) ++kept;
    if (std::none_of(kept, list.end(), [&](const EventInstance& e) { return e.first == event; })) {
      // A list that held only the event's instances is dropped rather than kept empty, as is an
      // already empty list.
      if (kept == list.end()) continue;
      // Only leading instances went, so the new range starts later in the same chunk.
      ++range.chunk->references;
      ranges.push_back(Range{
          range.chunk, range.first + static_cast<std::uint32_t>(kept - list.begin()), range.last});
      continue;
    }
    // The event also occurs further in, so the remaining instances are copied into a chunk of
    // their own.
    std::vector<EventInstance> rest;
    std::copy_if(kept, list.end(), std::back_inserter(rest),
                 [&](const EventInstance& e) { return e.first != event; });
    push_back(rest);
  }
}

void TodoLists::assign_without_owned(const TodoLists& other, const Event* event) {
  release();
  ranges.reserve(other.size());
  for (std::size_t i = 0; i < other.size(); ++i) {
    const Range& range = other.ranges[i];
    const List list = other[i];
    if (list.empty()) continue;
    const Event* head = list.front().first;
    // Only lists led by an instance of the event's own action are trimmed; the others are shared
    // whole.
    const bool owned = head->action() == event->action();
    if (owned && head != event && std::any_of(list.begin(), list.end(), [&](const auto& pending) {
          return pending.first == event;
        })) {
      std::vector<EventInstance> rest;
      std::copy_if(list.begin(), list.end(), std::back_inserter(rest),
                   [&](const EventInstance& e) { return e.first != event; });
      push_back(rest);
      continue;
    }
    // When the head is the event, it alone is skipped; a list of just that one instance
    // disappears.
    const std::uint32_t taken = owned && head == event ? 1 : 0;
    if (taken == list.size()) continue;
    ++range.chunk->references;
    ranges.push_back(Range{range.chunk, range.first + taken, range.last});
  }
}

void TodoLists::share_equal(TodoListsPool& pool) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    Range& range = ranges[i];
    Chunk* chunk = range.chunk;
    // Only chunks that this object alone holds and that are not yet pooled are interned.
    if (chunk == nullptr || chunk->references != 1 || chunk->pool != nullptr) continue;
    const auto [entered, added] = pool.chunks.insert(chunk);
    if (added) {
      chunk->pool = &pool;
      continue;
    }
    // An equal chunk holds the same instances at the same places.
    ++(*entered)->references;
    // The equal chunk takes this range's reference and the duplicate is freed; first and last stay
    // valid.
    release(chunk);
    range.chunk = *entered;
  }
}

bool TodoLists::operator==(const TodoLists& other) const {
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < size(); ++i) {
    const List a = (*this)[i], b = other[i];
    // Contents are compared, not chunks, so equal lists in different chunks are equal.
    if (!std::equal(a.begin(), a.end(), b.begin(), b.end())) return false;
  }
  return true;
}

TodoListsPool::~TodoListsPool() {
  // Pooled chunks forget this pool, so a later release() does not erase from a destroyed set.
  for (Chunk* chunk : chunks) chunk->pool = nullptr;
}

std::size_t TodoListsPool::ByContent::operator()(const Chunk* chunk) const {
  // Seeded with the size, then each instance's event address and second are folded in, in order.
  std::size_t hash = chunk->size;
  const EventInstance* items = chunk->items();
  for (std::uint32_t i = 0; i < chunk->size; ++i) {
    hash = hash_combine(hash_combine(hash, reinterpret_cast<std::uintptr_t>(items[i].first)),
                        items[i].second);
  }
  return hash;
}

bool TodoListsPool::ByContent::operator()(const Chunk* a, const Chunk* b) const {
  return a->size == b->size && std::equal(a->items(), a->items() + a->size, b->items());
}

}  // namespace dravo::tp::ftp
