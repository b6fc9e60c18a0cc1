#pragma once

// The statements of a scope, each once, ordered by node id (the order their
// nodes were first created), kept in one sorted array.
//
// A problem of tens of thousands of initial values is copied by every
// compiler step and read many more times than it is built; statements
// almost always arrive in id order, so adding one is an append, and a list
// out of order is sorted once.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "expressions/node.hpp"

namespace dravo::model {

class NodeKinds;

struct ExpressionLt {
  // Null sorts first; it never occurs in a well-formed scope.
  bool operator()(const Node* a, const Node* b) const {
    if (a == nullptr || b == nullptr) return a == nullptr && b != nullptr;
    return a->id < b->id;
  }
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
  // Into an empty set, the other set as it is, with what it keeps of its
  // kinds and hash: a compiler step that passes tens of thousands of
  // statements on unchanged asks nothing of them again.
  void insert(const StatementSet& statements);

  std::size_t count(const Node* statement) const;
  std::size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  const_iterator begin() const { return nodes_.begin(); }
  const_iterator end() const { return nodes_.end(); }
  // The first statement after `statement` in the order, which need not be
  // present: a walk that resumes here sees what was added since.
  const_iterator upper_bound(const Node* statement) const;

  // Every node kind in some statement, as NodeKinds::KindSet. Each compiler
  // step and check asks this of the same statements again: the answer is
  // kept with the statements (a copy keeps it too) and only statements
  // appended since are looked at; one added out of order starts it anew.
  // `node_kinds` must be the environment's the statements belong to.
  std::uint64_t kinds(const NodeKinds& node_kinds) const;
  // Keeps `kinds` as the kinds of every statement now in the set, which
  // must be what kinds() would find: for a builder that knows them.
  void know_kinds(std::uint64_t kinds) const {
    kinds_ = kinds;
    kinds_counted_ = nodes_.size();
  }

  // The node hashes of the statements combined in order from 0. A problem
  // is hashed whenever the model factory meets one; kept like the kinds.
  std::uint64_t hash() const;

  bool operator==(const StatementSet& other) const { return nodes_ == other.nodes_; }

 private:
  void forget_kinds() {
    kinds_ = 0;
    kinds_counted_ = 0;
    hash_ = 0;
    hashed_ = 0;
  }

  std::vector<Node*> nodes_;
  // The kinds of the first `kinds_counted_` statements.
  mutable std::uint64_t kinds_ = 0;
  mutable std::size_t kinds_counted_ = 0;
  // The hash of the first `hashed_` statements.
  mutable std::uint64_t hash_ = 0;
  mutable std::size_t hashed_ = 0;
};

}  // namespace dravo::model
