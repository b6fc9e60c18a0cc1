#pragma once

// Objects of the command that live until the process ends.
//
// The command ends soon after its search and verdict; the process then gives
// all its memory back at once, where destroying the planner and the
// environment would free their tables and nodes one by one (a twentieth of a
// small problem's run). Only objects whose destructors release memory and
// nothing else may be kept so: nothing is flushed or closed by them. The
// pointers kept here leave them reachable, so leak checks stay clean.

#include <memory>
#include <utility>
#include <vector>

namespace dravo::tool {

// `object`, never destroyed.
template <typename T>
T& kept_to_exit(std::unique_ptr<T> object) {
  static auto* const kept = new std::vector<const void*>();
  kept->push_back(object.get());
  return *object.release();
}

// A new T made of `arguments`, never destroyed.
template <typename T, typename... Arguments>
T& made_to_exit(Arguments&&... arguments) {
  return kept_to_exit(std::make_unique<T>(std::forward<Arguments>(arguments)...));
}

}  // namespace dravo::tool
