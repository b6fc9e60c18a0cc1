/*
 * Tests NodeManager's hash-consing. make_node returns one node for each payload address and
 * ordered child list, and ids are dense in order of first creation. alloc followed by cache_node
 * makes a hand-filled node canonical and releases a duplicate. reserve and very wide nodes leave
 * the store canonical, and destroying the store frees every node. It also pins std::hash of a node
 * to its id and the hash of a vector of nodes to a hash_combine fold from zero, with null counted
 * as 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "expressions/node.hpp"

namespace dravo {
namespace {

class NodeStoreTest : public ::testing::Test {
 protected:
  NodeManager store;
  Payload leaf{0};
  // Equal contents to leaf but a different address, so it keys a different node.
  Payload other_leaf{0};  // same contents, another object
  Payload op{1};
};

TEST_F(NodeStoreTest, IdsAreDenseInOrderOfFirstCreation) {
  Node* a = store.make_node(&leaf);
  EXPECT_EQ(a->id, 0u);
  // Repeating a request returns the existing node and takes no new id, so b gets 1 and ab 2, and
  // the store holds 3 nodes.
  EXPECT_EQ(store.make_node(&leaf), a);
  Node* b = store.make_node(&other_leaf);
  EXPECT_EQ(b->id, 1u);
  Node* ab = store.make_node(&op, a, b);
  EXPECT_EQ(ab->id, 2u);
  EXPECT_GT(ab->id, a->id);
  EXPECT_EQ(store.size(), 3u);
}

TEST_F(NodeStoreTest, EqualPayloadAndChildrenGiveOneNode) {
  Node* a = store.make_node(&leaf);
  Node* b = store.make_node(&other_leaf);
  EXPECT_NE(a, b) << "payloads are compared by identity, not contents";
  EXPECT_EQ(store.make_node(&op, a, b), store.make_node(&op, a, b));
  EXPECT_NE(store.make_node(&op, a, b), store.make_node(&op, b, a)) << "order matters";
  // arity 0 and arity 1 over the same payload are different nodes.
  EXPECT_NE(store.make_node(&op), store.make_node(&op, a)) << "arity matters";
  std::vector<Node*> four{a, b, a, b};
  // The array form and the variadic form build the same key and so the same node.
  EXPECT_EQ(store.make_node(&op, four.data(), four.size()), store.make_node(&op, a, b, a, b));
  Node* three = store.make_node(&op, a, b, a);
  EXPECT_EQ(three->n, 3u);
  EXPECT_EQ(three->children[2], a);
}

TEST_F(NodeStoreTest, AllocatedNodeIsCanonicalOnlyThroughCacheNode) {
  Node* a = store.make_node(&leaf);
  Node* first = store.alloc(&op, 1);
  first->children[0] = a;
  // The first cache_node keeps its argument; a later equal node yields that one, and only a and it
  // are counted.
  Node* canonical = store.cache_node(first);
  EXPECT_EQ(canonical, first);
  Node* duplicate = store.alloc(&op, 1);
  duplicate->children[0] = a;
  EXPECT_EQ(store.cache_node(duplicate), canonical);  // the duplicate block is released
  EXPECT_EQ(store.size(), 2u);
  EXPECT_EQ(store.make_node(&op, a), canonical);
}

TEST_F(NodeStoreTest, WideNodesAndTheirDuplicatesAmongManySmallOnes) {
  // Nodes too wide for the shared blocks get blocks of their own; a duplicate
  // given to cache_node is released whichever kind of block it took, and the
  // nodes kept before and after it stay intact (run under AddressSanitizer).
  std::vector<Node*> leaves;
  for (int i = 0; i < 5000; ++i)
    leaves.push_back(store.make_node(&leaf, leaves.empty() ? nullptr : leaves.back()));
  auto wide = [&] {
    // A node with 5000 children, one per leaf.
    Node* node = store.alloc(&op, leaves.size());
    std::copy(leaves.begin(), leaves.end(), node->children);
    return store.cache_node(node);
  };
  Node* first = wide();
  Node* small = store.make_node(&op, leaves[0], leaves[1]);
  EXPECT_EQ(wide(), first);
  Node* small_duplicate = store.alloc(&op, 2);
  small_duplicate->children[0] = leaves[0];
  small_duplicate->children[1] = leaves[1];
  EXPECT_EQ(store.cache_node(small_duplicate), small);
  EXPECT_EQ(store.make_node(&op, leaves.data(), leaves.size()), first);
  EXPECT_EQ(first->n, leaves.size());
  EXPECT_EQ(first->children[4999], leaves.back());
  // 5000 leaves plus the wide node and the small node; both duplicates were dropped.
  EXPECT_EQ(store.size(), leaves.size() + 2);
  // The chain links of the earlier leaves are intact, so releasing duplicates freed no kept node.
  for (std::size_t i = 1; i < leaves.size(); ++i) EXPECT_EQ(leaves[i]->children[0], leaves[i - 1]);
}

TEST_F(NodeStoreTest, NullChildrenAreAccepted) {
  Node* with_null = store.make_node(&op, nullptr);
  EXPECT_EQ(with_null->children[0], nullptr);
  EXPECT_EQ(store.make_node(&op, nullptr), with_null);
  // Null is part of the key, and one null child differs from two.
  EXPECT_NE(store.make_node(&op, nullptr, nullptr), with_null);
}

TEST_F(NodeStoreTest, ManyNodesSurviveRehashing) {
  std::vector<Node*> chain{store.make_node(&leaf)};
  // 10001 nodes, each over the previous one; remaking each must find it again after the table has
  // grown.
  for (int i = 0; i < 10000; ++i) chain.push_back(store.make_node(&op, chain.back()));
  for (std::size_t i = 1; i < chain.size(); ++i) {
    EXPECT_EQ(store.make_node(&op, chain[i - 1]), chain[i]);
  }
  EXPECT_EQ(store.size(), chain.size());
}

TEST_F(NodeStoreTest, RoomMadeAheadAndHugeNodesKeepTheStoreCanonical) {
  // Room for many nodes and a node of some megabytes take memory mapped from
  // the system rather than the allocator's; a duplicate of the huge node is
  // given back all the same (run under AddressSanitizer).
  Node* a = store.make_node(&leaf);
  store.reserve(200000);
  EXPECT_EQ(store.make_node(&leaf), a);
  // reserve only makes room: a is still found and no node is added.
  EXPECT_EQ(store.size(), 1u);
  std::vector<Node*> chain{a};
  for (int i = 0; i < 100000; ++i) chain.push_back(store.make_node(&op, chain.back()));
  for (std::size_t i = 1; i < chain.size(); i += 997) {
    EXPECT_EQ(store.make_node(&op, chain[i - 1]), chain[i]);
    // a took id 0 and each chain node was created in order, so the i-th has id i.
    EXPECT_EQ(chain[i]->id, i);
  }
  auto huge = [&] {
    Node* node = store.alloc(&op, 300000);
    // 300000 children taken in turn from the 100001-node chain.
    for (std::uint64_t i = 0; i < node->n; ++i) node->children[i] = chain[i % chain.size()];
    return store.cache_node(node);
  };
  Node* first = huge();
  EXPECT_EQ(huge(), first);
  EXPECT_EQ(first->children[299999], chain[299999 % chain.size()]);
  // The second huge node was a duplicate, so only one node was added.
  EXPECT_EQ(store.size(), chain.size() + 1);
}

TEST_F(NodeStoreTest, NodeHashIsTheId) {
  Node* a = store.make_node(&leaf);
  Node* b = store.make_node(&op, a);
  std::hash<Node*> hash;
  EXPECT_EQ(hash(a), 0u);
  EXPECT_EQ(hash(b), 1u);
  // A null node hashes to 0 like a; the set still keeps a and b apart because it compares
  // pointers.
  EXPECT_EQ(hash(nullptr), 0u);
  std::unordered_set<Node*> set{b, a};
  EXPECT_EQ(set.size(), 2u);
}

TEST_F(NodeStoreTest, TupleHashCombinesIdsFromZero) {
  Node* a = store.make_node(&leaf);
  Node* b = store.make_node(&op, a);
  std::hash<std::vector<Node*>> hash;
  // The empty vector hashes to 0; each element is folded in by its id, with null contributing 0,
  // as the nullptr case shows.
  EXPECT_EQ(hash({}), 0u);
  std::uint64_t h = hash_combine(0, 0);
  EXPECT_EQ(hash({a}), h);
  EXPECT_EQ(hash({a, b}), hash_combine(h, 1));
  EXPECT_EQ(hash({a, nullptr}), hash_combine(h, 0));
  // Pins the value of hash_combine(0, 0), which the fold above starts from for a node of id 0.
  EXPECT_EQ(hash_combine(0, 0), 0x9e3779b9u);
}

TEST(NodeStoreLifetime, DestroyingTheStoreReleasesEveryNode) {
  // Run under AddressSanitizer's leak check: nodes never referenced again
  // after their creation must be released too.
  Payload leaf{0};
  auto store = std::make_unique<NodeManager>();
  Node* last = store->make_node(&leaf);
  // 101 nodes, each referenced only by the next; reset must release them all.
  for (int i = 0; i < 100; ++i) last = store->make_node(&leaf, last);
  store.reset();
  SUCCEED();
}

}  // namespace
}  // namespace dravo
