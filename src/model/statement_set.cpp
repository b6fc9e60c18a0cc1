/*
 * Keeps the statements of a scope as one vector sorted by node id without duplicates, plus an
 * optional block of closed-world statements held unmade until something needs iterators or
 * positions. Inserting appends in the usual in-order case, and otherwise sorts the new nodes and
 * merges them in. The kinds and hash are cached for a prefix of the order and extended as
 * statements are appended. forget_kinds resets both whenever a statement lands before the end. Any
 * step that needs the whole vector calls make_all first.
 */
#include "model/statement_set.hpp"

#include <algorithm>

#include "core/errors.hpp"
#include "core/hash.hpp"
#include "expressions/node.hpp"
#include "expressions/node_kinds.hpp"

namespace dravo::model {

StatementSet::StatementSet(std::initializer_list<Node*> statements) {
  insert(std::vector<Node*>(statements));
}

void StatementSet::insert(Node* statement) {
  make_all();
  // An append keeps the cached kinds and hash valid, because the prefix they cover has not
  // changed.
  if (nodes_.empty() || ExpressionLt()(nodes_.back(), statement)) {
    nodes_.push_back(statement);
    return;
  }
  auto position = std::lower_bound(nodes_.begin(), nodes_.end(), statement, ExpressionLt());
  // The fast path failed, so the last node is not below statement, and position never reaches end;
  // an equal pointer means the statement is already present.
  if (*position != statement) {
    nodes_.insert(position, statement);
    forget_kinds();
  }
}

void StatementSet::insert(const std::vector<Node*>& statements) {
  make_all();
  const std::size_t old_size = nodes_.size();
  nodes_.insert(nodes_.end(), statements.begin(), statements.end());
  auto first_new = nodes_.begin() + static_cast<std::ptrdiff_t>(old_size);
  // The usual case, a list in order after what is there, needs no sorting.
  auto start = old_size == 0 ? first_new : first_new - 1;
  if (std::adjacent_find(start, nodes_.end(), [](const Node* a, const Node* b) {
        return !ExpressionLt()(a, b);
      }) == nodes_.end()) {
    return;
  }
  forget_kinds();
  std::sort(first_new, nodes_.end(), ExpressionLt());
  std::inplace_merge(nodes_.begin(), first_new, nodes_.end(), ExpressionLt());
  // After the merge, a duplicate within the list or of a present statement sits next to its twin,
  // and std::unique drops it by pointer equality.
  nodes_.erase(std::unique(nodes_.begin(), nodes_.end()), nodes_.end());
}

void StatementSet::insert(const StatementSet& statements) {
  if (empty()) {
    *this = statements;
  } else {
    statements.make_all();
    insert(statements.nodes_);
  }
}

void StatementSet::add_unmade(const FalseAtomStatements* false_atoms) {
  make_all();
  if (false_atoms->size() == 0) return;
  // for_each_in_order interleaves by id, so every unmade id must follow the last made statement,
  // and statement_id(0) is the one checked.
  if (!nodes_.empty() && nodes_.back()->id > false_atoms->statement_id(0)) {
    throw InternalError("Closed-world statements come after the statements made");
  }
  unmade_ = false_atoms;
  forget_kinds();
}

void StatementSet::make_unmade() const {
  std::vector<Node*> all;
  all.reserve(size());
  for_each_in_order([&all](Node* statement) { all.push_back(statement); },
                    [&all, this](std::size_t k) { all.push_back(unmade_->statement(k)); });
  nodes_ = std::move(all);
  unmade_ = nullptr;
  // The kinds and hash cover a prefix of the same order: still true.
}

std::size_t StatementSet::count(const Node* statement) const {
  auto position = std::lower_bound(nodes_.begin(), nodes_.end(), statement, ExpressionLt());
  if (position != nodes_.end() && *position == statement) return 1;
  // An id set aside for a statement is given to that structure alone.
  return statement != nullptr && unmade_ != nullptr &&
                 unmade_->index_of_statement(statement->id) < unmade_->size()
             ? 1
             : 0;
}

std::uint64_t StatementSet::kinds(const NodeKinds& node_kinds) const {
  // The caches count unmade statements too, so after hash() on a set with an unmade block, kinds()
  // still makes that block.
  if (kinds_counted_ == size()) return kinds_;
  make_all();
  for (; kinds_counted_ < nodes_.size(); ++kinds_counted_) {
    kinds_ |= node_kinds.kinds(nodes_[kinds_counted_]);
  }
  return kinds_;
}

std::uint64_t StatementSet::hash() const {
  if (hashed_ == size()) return hash_;
  if (unmade_ == nullptr) {
    for (; hashed_ < nodes_.size(); ++hashed_) {
      hash_ = hash_combine(hash_, std::hash<Node*>()(nodes_[hashed_]));
    }
    return hash_;
  }
  // The hash of a node is its id, which an unmade statement has already.
  std::uint64_t hash = 0;
  for_each_in_order(
      [&hash](Node* statement) { hash = hash_combine(hash, std::hash<Node*>()(statement)); },
      [&hash, this](std::size_t k) { hash = hash_combine(hash, unmade_->statement_id(k)); });
  hash_ = hash;
  hashed_ = size();
  return hash_;
}

bool StatementSet::operator==(const StatementSet& other) const {
  if (size() != other.size()) return false;
  // With the same unmade block on both sides, or none, equal sizes leave only the made vectors to
  // compare, and nothing is made.
  if (unmade_ == other.unmade_) return nodes_ == other.nodes_;
  make_all();
  other.make_all();
  return nodes_ == other.nodes_;
}

StatementSet::const_iterator StatementSet::upper_bound(const Node* statement) const {
  make_all();
  return std::upper_bound(nodes_.begin(), nodes_.end(), statement, ExpressionLt());
}

}  // namespace dravo::model
