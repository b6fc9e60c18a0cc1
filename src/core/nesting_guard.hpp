#pragma once

// NestingGuard: bounds the depth of a walk that recurses on the call stack.
//
// Most walks over expressions keep their own stack on the heap; the few that
// recurse (printers, converters, analyses whose structure follows the
// expression) put one guard on the stack per level. All guards of a thread
// share one count, so walks that call each other are bounded together. Past
// kMaxNestingDepth levels the guard throws InvalidParameterError("expression
// nested too deeply"): the expression came from the caller or a reader, and
// no walk may overflow the stack on it. The bound leaves the largest frames
// of the recursive walks room on a default 8 MB stack even with the
// sanitizers' larger frames.

#include <cstddef>

namespace dravo {

inline constexpr std::size_t kMaxNestingDepth = 4000;
// The levels a statement may nest; a flat chain of one operator, such as a
// long sum, counts as one level (expressions/flat_chain.hpp).
inline constexpr std::size_t kMaxStatementDepth = 2000;

// The text of the error every bounded walk and reader throws.
inline constexpr const char* kNestedTooDeeply = "expression nested too deeply";

// Throws InvalidParameterError(kNestedTooDeeply).
[[noreturn]] void throw_nested_too_deeply();

class NestingGuard {
 public:
  NestingGuard();
  ~NestingGuard() { --depth_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  static thread_local std::size_t depth_;
};

}  // namespace dravo
