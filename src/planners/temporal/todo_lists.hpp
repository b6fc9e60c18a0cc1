#pragma once

// The todo lists of a forward search state: the event instances still to
// happen, one list per running action or problem-level group.
//
// Every successor copies the lists of its parent and changes one of them: it
// takes the head off a list or appends the list of a newly opened action. So
// a list is a range of a chunk of instances that the lists of a whole
// subtree of the search share: a copy counts one more holder of each chunk,
// taking the head moves the start of the range, and only a list whose middle
// changes gets a chunk of its own. A chunk is written only by its one holder,
// past the end of every range on it. Counts are not atomic: the states of a
// search are used by one thread at a time.
//
// Lists are read through List, a view of one list that stays valid until the
// lists change.
//
// A search opens the same action at the same instance numbers in many
// states, so a state made whole shares its new chunks with equal ones of
// other states (share_equal, through a TodoListsPool). A chunk in a pool is
// never written.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace dravo::tp {
class Event;
}

namespace dravo::tp::ftp {

using EventInstance = std::pair<Event*, unsigned long>;

class TodoListsPool;

class TodoLists {
 public:
  class List {
   public:
    List(const EventInstance* first, const EventInstance* last) : first(first), last(last) {}
    const EventInstance* begin() const { return first; }
    const EventInstance* end() const { return last; }
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
    bool empty() const { return first == last; }
    const EventInstance& front() const { return *first; }
    const EventInstance& back() const { return *(last - 1); }
    const EventInstance& operator[](std::size_t i) const { return first[i]; }
    std::vector<EventInstance> to_vector() const { return {first, last}; }

   private:
    const EventInstance* first;
    const EventInstance* last;
  };

  class Iterator {
   public:
    Iterator(const TodoLists* lists, std::size_t i) : lists(lists), i(i) {}
    List operator*() const { return (*lists)[i]; }
    Iterator& operator++() {
      ++i;
      return *this;
    }
    bool operator==(const Iterator& other) const { return i == other.i; }
    bool operator!=(const Iterator& other) const { return i != other.i; }

   private:
    const TodoLists* lists;
    std::size_t i;
  };

  TodoLists() = default;
  explicit TodoLists(const std::vector<std::vector<EventInstance>>& lists) {
    for (const auto& list : lists) push_back(list);
  }
  // Shares the chunks.
  TodoLists(const TodoLists& other);
  TodoLists(TodoLists&& other) noexcept : ranges(std::move(other.ranges)) {}
  TodoLists& operator=(const TodoLists& other);
  TodoLists& operator=(TodoLists&& other) noexcept;
  ~TodoLists() { release(); }

  std::size_t size() const { return ranges.size(); }
  bool empty() const { return ranges.empty(); }
  // The instances of every list.
  std::size_t instances() const {
    std::size_t count = 0;
    for (const Range& range : ranges) count += range.last - range.first;
    return count;
  }
  List operator[](std::size_t i) const {
    const Range& range = ranges[i];
    if (range.chunk == nullptr) return List(nullptr, nullptr);
    const EventInstance* items = range.chunk->items();
    return List(items + range.first, items + range.last);
  }
  // std::out_of_range beyond the last list, with the text std::vector::at
  // gives, which callers of the simulator see.
  List at(std::size_t i) const {
    if (i >= size()) {
      throw std::out_of_range("vector::_M_range_check: __n (which is " + std::to_string(i) +
                              ") >= this->size() (which is " + std::to_string(size()) + ")");
    }
    return (*this)[i];
  }
  List front() const { return (*this)[0]; }
  List back() const { return (*this)[size() - 1]; }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

  // Appends a list, empty or not.
  void push_back(const std::vector<EventInstance>& list) { push_back(list.data(), list.size()); }
  void push_back(const EventInstance* list, std::size_t size);
  // Appends an instance to the last list.
  void push_to_last(const EventInstance& instance);
  // These lists without the instances of `event`; lists left empty, and
  // those empty already, disappear.
  void assign_without(const TodoLists& other, const Event* event);
  // The same for lists that keep their owners apart, as the search's do:
  // each list holds the events of one running action or of the problem
  // (no action), each at most once, so only the list of the event's owner
  // can hold it, and it need not be searched where the event is its head.
  void assign_without_owned(const TodoLists& other, const Event* event);

  // Each chunk these lists alone hold is replaced by an equal one of
  // `pool`, or entered in it when it has none.
  void share_equal(TodoListsPool& pool);

  bool operator==(const TodoLists& other) const;
  bool operator!=(const TodoLists& other) const { return !(*this == other); }

 private:
  friend class TodoListsPool;

  // The instances, held by `references` ranges; the first `size` are set.
  // The malloc block of a chunk of one to three instances has room for the
  // pool pointer beside the counts.
  struct alignas(EventInstance) Chunk {
    std::uint32_t references;
    std::uint32_t size;
    std::uint32_t capacity;
    TodoListsPool* pool = nullptr;  // the pool the chunk is entered in
    EventInstance* items() { return reinterpret_cast<EventInstance*>(this + 1); }
    const EventInstance* items() const { return reinterpret_cast<const EventInstance*>(this + 1); }
  };
  // One list: items first ... last - 1 of its chunk; no chunk for an empty list.
  struct Range {
    Chunk* chunk;
    std::uint32_t first;
    std::uint32_t last;
  };

  // A chunk held once, with `first ... last` copied into it and room for
  // `capacity` instances in all.
  static Chunk* make_chunk(const EventInstance* first, const EventInstance* last,
                           std::size_t capacity);
  static void release(Chunk* chunk) noexcept;
  void release() noexcept;

  // The ranges in an array of just the room asked for: a search holds its
  // open states' lists for long, and a vector's spare room or inline slots
  // would cost every one of them.
  class Ranges {
   public:
    Ranges() = default;
    Ranges(const Ranges& other) : Ranges() {
      reserve(other.count);
      std::copy_n(other.items, other.count, items);
      count = other.count;
    }
    Ranges(Ranges&& other) noexcept
        : items(std::exchange(other.items, nullptr)),
          count(std::exchange(other.count, 0)),
          room(std::exchange(other.room, 0)) {}
    Ranges& operator=(Ranges other) noexcept {
      std::swap(items, other.items);
      std::swap(count, other.count);
      std::swap(room, other.room);
      return *this;
    }
    ~Ranges() { delete[] items; }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Range& operator[](std::size_t i) { return items[i]; }
    const Range& operator[](std::size_t i) const { return items[i]; }
    Range& back() { return items[count - 1]; }
    const Range* begin() const { return items; }
    const Range* end() const { return items + count; }
    // Room for `n` ranges in all.
    void reserve(std::size_t n) {
      if (n <= room) return;
      auto* larger = new Range[n];
      std::copy_n(items, count, larger);
      delete[] items;
      items = larger;
      room = static_cast<std::uint32_t>(n);
    }
    void push_back(const Range& range) {
      reserve(count + std::size_t{1});
      items[count++] = range;
    }
    void clear() { count = 0; }

   private:
    Range* items = nullptr;
    std::uint32_t count = 0;
    std::uint32_t room = 0;
  };

  Ranges ranges;
};

// The chunks of the todo lists of one search that other states may share.
class TodoListsPool {
 public:
  TodoListsPool() = default;
  TodoListsPool(const TodoListsPool&) = delete;
  TodoListsPool& operator=(const TodoListsPool&) = delete;
  // The chunks still alive go on without a pool.
  ~TodoListsPool();

  std::size_t size() const { return chunks.size(); }

 private:
  friend class TodoLists;
  using Chunk = TodoLists::Chunk;
  struct ByContent {
    std::size_t operator()(const Chunk* chunk) const;
    bool operator()(const Chunk* a, const Chunk* b) const;
  };

  std::unordered_set<Chunk*, ByContent, ByContent> chunks;
};

}  // namespace dravo::tp::ftp
