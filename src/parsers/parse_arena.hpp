#pragma once

// ParseArena: owns every heap value that one run of a generated grammar makes
// (token texts, lists, statements) and the grammar's own stacks once they
// outgrow their first, local block. Everything is released together by
// clear(), which the reader calls when the run ends, normally or by an
// exception: an exception thrown from a grammar action or the scanner unwinds
// straight through the generated parser, which would otherwise leak whatever
// its stacks still held.
//
// A bison grammar (yacc.c skeleton) whose parse parameter `reader` offers
// values() and handle_error() plugs it in with two macros in its %code block,
// as anml_grammar.y does: yylex, redefined to call the scanner and adopt the
// text of text tokens, and yyoverflow, defined to call grow_parser_stacks and
// report its "memory exhausted" through handle_error. The stacks then grow in
// the arena, bounded by memory only instead of bison's fixed depth.

#include <cstddef>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace dravo {

class ParseArena {
 public:
  ParseArena() = default;
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;
  ~ParseArena() { clear(); }

  // A new T owned by the arena.
  template <typename T, typename... Args>
  T* make(Args&&... args) {
    values_.emplace_back(nullptr, &destroy<T>);
    T* value = new T(std::forward<Args>(args)...);
    values_.back().reset(value);
    return value;
  }

  // Takes over a value made with new elsewhere (a scanner's token text).
  template <typename T>
  T* adopt(T* value) {
    std::unique_ptr<T> owned(value);
    values_.emplace_back(nullptr, &destroy<T>);
    values_.back().reset(owned.release());
    return value;
  }

  // Grows one parser stack of `count` live elements to `capacity` elements:
  // a new block owned by the arena receives the live elements, and the old
  // block, when the arena owns it, is released. The grammar's elements are
  // trivially copyable.
  template <typename T>
  void grow_stack(T** stack, std::size_t count, std::size_t capacity) {
    T* grown = static_cast<T*>(allocate(capacity * sizeof(T)));
    std::memcpy(static_cast<void*>(grown), static_cast<const void*>(*stack), count * sizeof(T));
    release(*stack);
    *stack = grown;
  }

  // Doubles the three stacks of a bison parser (states, values, locations)
  // that hold `count` live entries; false when they cannot grow any more.
  template <typename State, typename Value, typename Location, typename Size>
  bool grow_parser_stacks(State** states, Value** values, Location** locations, std::size_t count,
                          Size* capacity) {
    constexpr Size limit =
        std::numeric_limits<Size>::max() /
        static_cast<Size>(4 * (sizeof(State) + sizeof(Value) + sizeof(Location)));
    if (*capacity >= limit) return false;
    const Size grown = *capacity * 2;
    try {
      grow_stack(states, count, static_cast<std::size_t>(grown));
      grow_stack(values, count, static_cast<std::size_t>(grown));
      grow_stack(locations, count, static_cast<std::size_t>(grown));
    } catch (const std::bad_alloc&) {
      return false;
    }
    *capacity = grown;
    return true;
  }

  // Releases every value and stack block.
  void clear();

 private:
  using Holder = std::unique_ptr<void, void (*)(void*)>;

  template <typename T>
  static void destroy(void* value) {
    delete static_cast<T*>(value);
  }

  void* allocate(std::size_t bytes);
  // Does nothing for a block the arena does not own (the parser's first stack).
  void release(void* block);

  // A deque: a run adopts one value per token, and growing never moves the
  // ones held.
  std::deque<Holder> values_;
  std::vector<std::unique_ptr<char[]>> blocks_;
};

}  // namespace dravo
