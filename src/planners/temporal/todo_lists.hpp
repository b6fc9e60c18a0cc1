#pragma once

// The todo lists of a forward search state: the event instances still to
// happen, one list per running action or problem-level group, kept back to
// back in one buffer with the end of each list beside it. Every successor
// copies them; a handful of short lists fit in the state itself, so the copy
// seldom allocates. Lists are read through List, a view of one list that
// stays valid until the lists change.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

namespace dravo::tp {
class Event;
}

namespace dravo::tp::ftp {

using EventInstance = std::pair<Event*, unsigned long>;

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

  std::size_t size() const { return ends.size(); }
  bool empty() const { return ends.empty(); }
  List operator[](std::size_t i) const {
    const EventInstance* base = items.data();
    return List(base + (i == 0 ? 0 : ends[i - 1]), base + ends[i]);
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
  void push_back(const std::vector<EventInstance>& list) {
    items.insert(items.end(), list.begin(), list.end());
    ends.push_back(static_cast<std::uint32_t>(items.size()));
  }
  // Appends an instance to the last list.
  void push_to_last(const EventInstance& instance) {
    items.push_back(instance);
    ++ends.back();
  }
  // These lists without the instances of `event`; lists left empty, and
  // those empty already, disappear.
  void assign_without(const TodoLists& other, const Event* event) {
    items.clear();
    ends.clear();
    items.reserve(other.items.size());
    for (const List list : other) {
      const std::size_t before = items.size();
      for (const auto& instance : list) {
        if (instance.first != event) items.push_back(instance);
      }
      if (items.size() != before) ends.push_back(static_cast<std::uint32_t>(items.size()));
    }
  }

  bool operator==(const TodoLists& other) const {
    return ends == other.ends && items == other.items;
  }
  bool operator!=(const TodoLists& other) const { return !(*this == other); }

 private:
  boost::container::small_vector<EventInstance, 8> items;
  boost::container::small_vector<std::uint32_t, 4> ends;
};

}  // namespace dravo::tp::ftp
