#pragma once

// The statements of a scope, each once, ordered by node id (the order their
// nodes were first created), kept in one sorted array.
//
// A problem of tens of thousands of initial values is copied by every
// compiler step and read many more times than it is built; statements
// almost always arrive in id order, so adding one is an append, and a list
// out of order is sorted once.

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace dravo {
struct Node;
}

namespace dravo::model {

struct ExpressionLt {
  bool operator()(const Node* a, const Node* b) const;
};

class StatementSet {
 public:
  using value_type = Node*;
  using const_iterator = std::vector<Node*>::const_iterator;
  using iterator = const_iterator;

  StatementSet() = default;
  StatementSet(std::initializer_list<Node*> statements);

  // A statement already present is ignored.
  void insert(Node* statement);
  void insert(const std::vector<Node*>& statements);

  std::size_t count(const Node* statement) const;
  std::size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  const_iterator begin() const { return nodes_.begin(); }
  const_iterator end() const { return nodes_.end(); }
  // The first statement after `statement` in the order, which need not be
  // present: a walk that resumes here sees what was added since.
  const_iterator upper_bound(const Node* statement) const;

  bool operator==(const StatementSet& other) const { return nodes_ == other.nodes_; }

 private:
  std::vector<Node*> nodes_;
};

}  // namespace dravo::model
