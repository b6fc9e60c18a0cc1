#pragma once

// The statements of a scope, each once, ordered by node id (the order their
// nodes were first created), kept in one sorted array.
//
// A PDDL problem's set may also hold the closed world's statements unmade
// (model/false_atom_statements.hpp): they count, hash, compare and are found
// by their reserved ids, and a walk that knows them (for_each_in_order)
// takes them as atoms. Iterating the set in any other way makes them, once.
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
#include "model/false_atom_statements.hpp"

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
  std::size_t size() const { return nodes_.size() + unmade_count(); }
  bool empty() const { return size() == 0; }
  const_iterator begin() const {
    make_all();
    return nodes_.begin();
  }
  const_iterator end() const {
    make_all();
    return nodes_.end();
  }
  // The first statement after `statement` in the order, which need not be
  // present: a walk that resumes here sees what was added since.
  const_iterator upper_bound(const Node* statement) const;

  // Adds the closed world's statements `false_atoms` unmade, after every
  // statement of the set: for the reader, on a set of made statements.
  void add_unmade(const FalseAtomStatements* false_atoms);
  // The closed world's statements still unmade, or null.
  const FalseAtomStatements* unmade() const { return unmade_; }
  // Calls made(statement) for each made statement and unmade(k) for each
  // unmade statement k of unmade(), in the order of the set, making none.
  template <class Made, class Unmade>
  void for_each_in_order(Made&& made, Unmade&& unmade) const {
    std::size_t k = 0;
    const std::size_t unmade_size = unmade_count();
    for (Node* statement : nodes_) {
      for (; k < unmade_size && unmade_->statement_id(k) < statement->id; ++k) unmade(k);
      made(statement);
    }
    for (; k < unmade_size; ++k) unmade(k);
  }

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
    kinds_counted_ = size();
  }

  // The node hashes of the statements combined in order from 0. A problem
  // is hashed whenever the model factory meets one; kept like the kinds.
  std::uint64_t hash() const;

  bool operator==(const StatementSet& other) const;

 private:
  std::size_t unmade_count() const { return unmade_ == nullptr ? 0 : unmade_->size(); }
  // Makes the unmade statements and takes them in.
  void make_all() const {
    if (unmade_ != nullptr) make_unmade();
  }
  void make_unmade() const;

  void forget_kinds() {
    kinds_ = 0;
    kinds_counted_ = 0;
    hash_ = 0;
    hashed_ = 0;
  }

  // The made statements; with unmade_, the others by reserved id.
  mutable std::vector<Node*> nodes_;
  mutable const FalseAtomStatements* unmade_ = nullptr;
  // The kinds of the first `kinds_counted_` statements.
  mutable std::uint64_t kinds_ = 0;
  mutable std::size_t kinds_counted_ = 0;
  // The hash of the first `hashed_` statements.
  mutable std::uint64_t hash_ = 0;
  mutable std::size_t hashed_ = 0;
};

}  // namespace dravo::model
