#include "model/statement_set.hpp"

#include <algorithm>

#include "core/hash.hpp"
#include "expressions/node.hpp"
#include "expressions/node_kinds.hpp"

namespace dravo::model {

StatementSet::StatementSet(std::initializer_list<Node*> statements) {
  insert(std::vector<Node*>(statements));
}

void StatementSet::insert(Node* statement) {
  if (nodes_.empty() || ExpressionLt()(nodes_.back(), statement)) {
    nodes_.push_back(statement);
    return;
  }
  auto position = std::lower_bound(nodes_.begin(), nodes_.end(), statement, ExpressionLt());
  if (*position != statement) {
    nodes_.insert(position, statement);
    forget_kinds();
  }
}

void StatementSet::insert(const std::vector<Node*>& statements) {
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
  nodes_.erase(std::unique(nodes_.begin(), nodes_.end()), nodes_.end());
}

void StatementSet::insert(const StatementSet& statements) {
  if (empty()) {
    *this = statements;
  } else {
    insert(statements.nodes_);
  }
}

std::size_t StatementSet::count(const Node* statement) const {
  auto position = std::lower_bound(nodes_.begin(), nodes_.end(), statement, ExpressionLt());
  return position != nodes_.end() && *position == statement ? 1 : 0;
}

std::uint64_t StatementSet::kinds(const NodeKinds& node_kinds) const {
  for (; kinds_counted_ < nodes_.size(); ++kinds_counted_) {
    kinds_ |= node_kinds.kinds(nodes_[kinds_counted_]);
  }
  return kinds_;
}

std::uint64_t StatementSet::hash() const {
  for (; hashed_ < nodes_.size(); ++hashed_) {
    hash_ = hash_combine(hash_, std::hash<Node*>()(nodes_[hashed_]));
  }
  return hash_;
}

StatementSet::const_iterator StatementSet::upper_bound(const Node* statement) const {
  return std::upper_bound(nodes_.begin(), nodes_.end(), statement, ExpressionLt());
}

}  // namespace dravo::model
