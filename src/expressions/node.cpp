#include "expressions/node.hpp"

#include <new>

namespace dravo {

Payload::~Payload() = default;

namespace {

std::uint64_t structure_hash(const Payload* payload, Node* const* children, std::uint64_t n) {
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(payload);
  for (std::uint64_t i = 0; i < n; ++i) {
    h = hash_combine(h, std::hash<Node*>()(children[i]));
  }
  return h;
}

bool same_structure(const Node* node, const Payload* payload, Node* const* children,
                    std::uint64_t n) {
  if (node->payload != payload || node->n != n) return false;
  for (std::uint64_t i = 0; i < n; ++i) {
    if (node->children[i] != children[i]) return false;
  }
  return true;
}

}  // namespace

std::size_t NodeManager::NodeHash::operator()(const Node* node) const {
  return structure_hash(node->payload, node->children, node->n);
}

std::size_t NodeManager::NodeHash::operator()(const NodeProbe& probe) const {
  return structure_hash(probe.payload, probe.children, probe.n);
}

bool NodeManager::NodeEquality::operator()(const Node* a, const Node* b) const {
  return a == b || same_structure(a, b->payload, b->children, b->n);
}

bool NodeManager::NodeEquality::operator()(const NodeProbe& probe, const Node* node) const {
  return same_structure(node, probe.payload, probe.children, probe.n);
}

bool NodeManager::NodeEquality::operator()(const Node* node, const NodeProbe& probe) const {
  return same_structure(node, probe.payload, probe.children, probe.n);
}

NodeManager::NodeManager() {
  nodes_.max_load_factor(1.0f);
}

NodeManager::~NodeManager() {
  for (Node* node : nodes_) release(node);
  nodes_.clear();
}

Node* NodeManager::alloc(Payload* payload, std::uint64_t n) {
  void* block = ::operator new(sizeof(Node) + n * sizeof(Node*));
  return new (block) Node(payload, n);
}

void NodeManager::release(Node* node) {
  node->~Node();
  ::operator delete(static_cast<void*>(node));
}

Node* NodeManager::cache_node(Node* node) {
  auto [position, inserted] = nodes_.insert(node);
  if (!inserted) {
    release(node);
    return *position;
  }
  node->id = next_id_++;
  return node;
}

Node* NodeManager::make_node(Payload* payload, Node* const* children, std::uint64_t n) {
  auto found = nodes_.find(NodeProbe{payload, children, n});
  if (found != nodes_.end()) return *found;
  Node* node = alloc(payload, n);
  for (std::uint64_t i = 0; i < n; ++i) node->children[i] = children[i];
  // Known to be new: insert directly rather than searching again.
  nodes_.insert(node);
  node->id = next_id_++;
  return node;
}

Node* NodeManager::make_node(Payload* payload) {
  return make_node(payload, static_cast<Node* const*>(nullptr), 0);
}

Node* NodeManager::make_node(Payload* payload, Node* a) {
  Node* children[] = {a};
  return make_node(payload, children, 1);
}

Node* NodeManager::make_node(Payload* payload, Node* a, Node* b) {
  Node* children[] = {a, b};
  return make_node(payload, children, 2);
}

Node* NodeManager::make_node(Payload* payload, Node* a, Node* b, Node* c) {
  Node* children[] = {a, b, c};
  return make_node(payload, children, 3);
}

Node* NodeManager::make_node(Payload* payload, Node* a, Node* b, Node* c, Node* d) {
  Node* children[] = {a, b, c, d};
  return make_node(payload, children, 4);
}

}  // namespace dravo

std::size_t std::hash<std::vector<dravo::Node*>>::operator()(
    const std::vector<dravo::Node*>& nodes) const noexcept {
  std::uint64_t h = 0;
  for (dravo::Node* node : nodes) h = dravo::hash_combine(h, std::hash<dravo::Node*>()(node));
  return h;
}
