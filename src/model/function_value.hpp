#pragma once

// The values of one constant (or of one object's copy of it): a table from
// argument tuples to value expressions, plus an optional default stored under
// the empty tuple. A lookup falls back from a missing tuple of ground values
// to ever shorter prefixes of it, down to the default.

#include <memory>
#include <unordered_map>
#include <vector>

#include "expressions/node.hpp"

namespace dravo {
class Environment;
}

namespace dravo::model {

class FunctionValueImpl {
 public:
  using Tuple = std::vector<Node*>;
  using Assignments = std::unordered_map<Tuple, Node*>;

  FunctionValueImpl() = default;
  explicit FunctionValueImpl(Node* default_value);

  bool has_assignments() const { return !table.empty(); }
  const Assignments& assignments() const { return table; }
  bool has_assignments(const Tuple& args) const { return table.count(args) != 0; }

  // Exact entry, else (for ground values only) the longest entry for a prefix;
  // null when there is none.
  Node* assignment(const Tuple& args) const;

  Node* default_value() const;
  void default_value(Node* value) { table[Tuple{}] = value; }
  void add_assignment(const Tuple& args, Node* value) { table[args] = value; }

 private:
  Assignments table;
};

// A copy of `value` with `substitution` applied to every tuple and value; an
// empty reference stays empty.
std::shared_ptr<FunctionValueImpl> substitute_function_value(
    Environment& env, const std::shared_ptr<FunctionValueImpl>& value,
    const std::unordered_map<Node*, Node*>& substitution);

}  // namespace dravo::model
