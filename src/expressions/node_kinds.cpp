#include "expressions/node_kinds.hpp"

#include <algorithm>
#include <vector>

#include "core/errors.hpp"
#include "core/zeroed_table.hpp"

namespace dravo::model {

namespace {

using KindSet = NodeKinds::KindSet;

static_assert(NODE_TYPE_COUNT <= 64, "one bit per node kind");

// Leaves, and unresolved symbols, whose arguments are not consulted.
constexpr KindSet kLeafKinds =
    NodeKinds::bit(START_ANCHOR) | NodeKinds::bit(END_ANCHOR) | NodeKinds::bit(DURATION_ANCHOR) |
    NodeKinds::bit(TIME_ANCHOR) | NodeKinds::bit(TRUE_CONSTANT) | NodeKinds::bit(FALSE_CONSTANT) |
    NodeKinds::bit(RATIONAL_CONSTANT) | NodeKinds::bit(INTEGER_CONSTANT) |
    NodeKinds::bit(UNRESOLVED_SYMBOL) | NodeKinds::bit(PARAMETER_REFERENCE) |
    NodeKinds::bit(INSTANCE_REFERENCE) | NodeKinds::bit(LABEL_REFERENCE) |
    NodeKinds::bit(ACTION_STATUS_IS);

// `kind` is below NODE_TYPE_COUNT.
bool is_leaf_kind(std::uint32_t kind) {
  return (kLeafKinds >> kind) & 1U;
}

}  // namespace

// The sets by node id, in one array: the walks over whole problems ask about
// hundreds of thousands of nodes, most of them shared. A node's set is never
// empty (its own kind is in it), so 0 marks a node not worked out yet.
// Expressions are shallow, so a node is worked out by recursion, children
// first; below a depth that could exhaust the stack the walk goes on with a
// stack of its own, like the expression walkers'.
class NodeKinds::Walker {
 public:
  KindSet operator()(Node* root) {
    if (root != nullptr && known(root) != 0) return known(root);
    return work_out(root, 0);
  }

  // The set kept for `root` alone, 0 when there is none.
  KindSet kept(const Node* root) const { return root != nullptr ? known(root) : 0; }
  void keep(const Node* root, KindSet kinds) { slot(root) = kinds; }

 private:
  static constexpr unsigned kMaxRecursion = 256;

  KindSet work_out(Node* node, unsigned depth) {
    if (node == nullptr) throw InternalError("Null expression encountered in walking");
    if (const KindSet kinds = known(node); kinds != 0) return kinds;
    if (depth == kMaxRecursion) return walk_with_own_stack(node);
    // A leaf's children are worked out too, though its set leaves them out.
    for (std::uint64_t i = 0; i < node->n; ++i) work_out(node->children[i], depth + 1);
    return slot(node) = own_and_below(node);
  }

  KindSet walk_with_own_stack(Node* root) {
    constexpr std::uintptr_t kExpanded = 1;
    stack_.clear();
    stack_.push_back(reinterpret_cast<std::uintptr_t>(root));
    while (!stack_.empty()) {
      const std::uintptr_t top = stack_.back();
      Node* node = reinterpret_cast<Node*>(top & ~kExpanded);
      if (node == nullptr) throw InternalError("Null expression encountered in walking");
      if (known(node) != 0) {
        stack_.pop_back();
      } else if ((top & kExpanded) == 0 && !children_known(node)) {
        stack_.back() = top | kExpanded;
        for (std::uint64_t i = 0; i < node->n; ++i) {
          stack_.push_back(reinterpret_cast<std::uintptr_t>(node->children[i]));
        }
      } else {
        slot(node) = own_and_below(node);
        stack_.pop_back();
      }
    }
    return known(root);
  }

 private:
  KindSet known(const Node* e) const { return e->id < sets_.size() ? sets_[e->id] : 0; }

  // Mostly so for a new statement, whose parts other statements share.
  bool children_known(const Node* e) const {
    for (std::uint64_t i = 0; i < e->n; ++i) {
      if (e->children[i] == nullptr || known(e->children[i]) == 0) return false;
    }
    return true;
  }

  KindSet& slot(const Node* e) {
    if (e->id >= sets_.size()) sets_.grow_to_hold(e->id);
    return sets_[e->id];
  }

  // The children are worked out already.
  KindSet own_and_below(const Node* e) const {
    const auto kind = static_cast<std::uint32_t>(e->payload->kind);
    if (kind >= NODE_TYPE_COUNT) {
      throw InternalError(
          "Unknown node type encountered in walking (bug in expression_walker.template)");
    }
    KindSet kinds = KindSet{1} << kind;
    if (is_leaf_kind(kind)) return kinds;
    for (std::uint64_t i = 0; i < e->n; ++i) kinds |= known(e->children[i]);
    return kinds;
  }

  ZeroedTable<KindSet> sets_;
  std::vector<std::uintptr_t> stack_;
};

NodeKinds::NodeKinds(Environment&) : walker_(std::make_unique<Walker>()) {}

NodeKinds::~NodeKinds() = default;

namespace {

// Nodes read at most for one expression without keeping their sets.
constexpr unsigned kSmallExpression = 16;

// Adds the kinds of `root` to `kinds`, reading its nodes one by one; false
// when it has more than kSmallExpression nodes, or one the walker refuses or
// a leaf with children, which the walker checks. Most of a large problem's
// statements are small initial values, each with nodes of its own that no
// other statement shares: keeping the sets of all their nodes would cost
// more than reading them; only the statement's own set is kept, for the
// statements asked about again (an action's, in each copy of the action).
// The kinds are those the walker finds, so no answer changes.
bool read_small(const Node* root, KindSet& kinds) {
  const Node* pending[kSmallExpression];
  unsigned count = 0;
  // Every node of the expression is pending once, so `pending` never fills.
  std::uint64_t seen = 1;
  pending[count++] = root;
  while (count != 0) {
    const Node* e = pending[--count];
    if (e == nullptr) return false;
    const auto kind = static_cast<std::uint32_t>(e->payload->kind);
    if (kind >= NODE_TYPE_COUNT) return false;
    kinds |= KindSet{1} << kind;
    if (is_leaf_kind(kind)) {
      if (e->n != 0) return false;
      continue;
    }
    if (e->n > kSmallExpression - seen) return false;
    seen += e->n;
    for (std::uint64_t i = 0; i < e->n; ++i) pending[count++] = e->children[i];
  }
  return true;
}

}  // namespace

NodeKinds::KindSet NodeKinds::kinds(Node* expression) const {
  if (const KindSet kept = walker_->kept(expression); kept != 0) return kept;
  KindSet kinds = 0;
  if (!read_small(expression, kinds)) return (*walker_)(expression);
  walker_->keep(expression, kinds);
  return kinds;
}

bool NodeKinds::contains(Node* expression, std::int32_t kind) const {
  if (kind < 0 || static_cast<std::uint32_t>(kind) >= NODE_TYPE_COUNT) return false;
  return (kinds(expression) >> kind) & 1U;
}

}  // namespace dravo::model
