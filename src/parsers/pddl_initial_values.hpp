#pragma once

// The facts of a PDDL initial state at its start (and the numbers it gives at
// time 0), as the reader takes them: each sets a predicate true or false, or a function to a
// number, and none sets one twice to different values. Otherwise the type
// checker or the planners' initial state would refuse the problem naming
// neither file nor line ("Found a double-initialization of fluent: ...").
// Timed literals, those at time 0 too, are left as they are read.

#include <unordered_map>
#include <utility>

#include "expressions/node.hpp"

namespace dravo {

class PddlParser;

class InitialValues {
 public:
  // Refuses at `line` the assignment `fact` (target := value) that the
  // initial state makes at its start, when it does not fit its fluent or
  // gives a fluent a second, different value.
  void add(PddlParser& reader, Node* fact, int line);
  void clear() { values_.clear(); }
  // The value that `target` has from the start; null if none was read.
  Node* value_of(Node* target) const {
    const auto found = values_.find(target);
    return found == values_.end() ? nullptr : found->second.first;
  }

 private:
  // The value and line of each target set so far.
  std::unordered_map<Node*, std::pair<Node*, int>> values_;
};

}  // namespace dravo
