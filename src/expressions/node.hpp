#pragma once

// Hash-consed expression nodes and the store that creates them.
//
// A node is an operator or leaf value (its payload) plus an ordered list of
// children. A NodeManager keeps exactly one node per structure: asking for a
// node whose payload pointer and children equal those of a known node returns
// the known node. Structural equality is therefore pointer equality, and the
// hash of a node pointer is its creation number, so hash containers keyed by
// nodes iterate in an order fixed by creation, never by memory addresses.
//
// The store compares payloads by pointer and never looks inside them: whoever
// creates payloads must create one object per distinct value.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/hash.hpp"

namespace dravo {

// Polymorphic base of every payload family (model expressions, temporal logic
// formulas, SMT formulas). `kind` is the node kind of the family.
class Payload {
 public:
  explicit Payload(std::int32_t kind) : kind(kind) {}
  virtual ~Payload();

  std::int32_t kind;
};

// The kinds of model expression nodes: the value of Payload::kind for the
// payloads of the expression factory.
enum NodeType : std::int32_t {
  AND = 0,
  OR = 1,
  NOT = 2,
  IMPLY = 3,
  EQUALS = 4,
  IFF = 5,
  LT = 6,
  LE = 7,
  GT = 8,
  GE = 9,
  TIMES = 10,
  PLUS = 11,
  DIV = 12,
  MINUS = 13,
  SQRT = 14,
  ASSIGN = 15,
  INCREASE = 16,
  DECREASE = 17,
  IN_ASSIGN = 18,
  INTERVAL = 19,
  TEMPORAL_EXPRESSION = 20,
  START_ANCHOR = 21,
  END_ANCHOR = 22,
  DURATION_ANCHOR = 23,
  TIME_ANCHOR = 24,
  SCOPING = 25,
  TRUE_CONSTANT = 26,
  FALSE_CONSTANT = 27,
  RATIONAL_CONSTANT = 28,
  INTEGER_CONSTANT = 29,
  UNRESOLVED_SYMBOL = 30,
  FLUENT_REFERENCE = 31,
  CONSTANT_REFERENCE = 32,
  PARAMETER_REFERENCE = 33,
  INSTANCE_REFERENCE = 34,
  LABEL_REFERENCE = 35,
  ACTION_STATUS_IS = 36,
  CONTAINS = 37,
  IN = 38,
  SUBSET = 39,
  UNION = 40,
  INTERSECTION = 41,
  DIFFERENCE = 42,
  SET_CONSTANT = 43,
  FORALL = 44,
};

// Number of model node kinds; a kind outside [0, NODE_TYPE_COUNT) is a bug.
inline constexpr std::uint32_t NODE_TYPE_COUNT = 45;

// Immutable once returned by a store. Allocated as one raw block together with
// its children (a trailing array of `n` pointers), so it is never copied,
// moved or created on the stack.
struct Node {
  Node(Payload* payload, std::uint64_t n) : payload(payload), n(n) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::uint64_t id = 0;
  Payload* payload;
  std::uint64_t n;
  Node* children[];  // n entries (GNU flexible array member)
};

// A structure looked up without building a node first.
struct NodeProbe {
  Payload* payload;
  Node* const* children;
  std::uint64_t n;
};

// Ids set aside for nodes not made yet: a node of a structure that a
// reservation knows gets the id it was given when the reservation was made,
// whenever and by whomever it is first asked for. So a store can leave
// nodes unmade that most runs never look at, and still number every node
// as if it had made them all in order.
class IdReservations {
 public:
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};
  virtual ~IdReservations();
  // The id set aside for a node of that structure, or kNone.
  virtual std::uint64_t reserved_id(const Payload* payload, Node* const* children,
                                    std::uint64_t n) const = 0;
};

// The node store. Owns every node it returns; nodes die with the store.
//
// Nodes are carved from large blocks (a node is never freed alone), and the
// canonical set is an open-addressing table of (structure hash, node) slots:
// a lookup touches one array, a new node costs no allocation of its own, and
// teardown releases a handful of blocks whatever the number of nodes.
class NodeManager {
 public:
  // Hash of a node's structure by the library's combining rule: the payload
  // address combined with the ids of the children (0 for a null child). The
  // table does not use it: the rule gives equal codes to nodes over nearby
  // ids (two-argument facts over objects made one after another), so the
  // table hashes structures its own way.
  struct NodeHash {
    using is_transparent = void;
    std::size_t operator()(const Node* node) const;
    std::size_t operator()(const NodeProbe& probe) const;
  };
  struct NodeEquality {
    using is_transparent = void;
    bool operator()(const Node* a, const Node* b) const;
    bool operator()(const NodeProbe& probe, const Node* node) const;
    bool operator()(const Node* node, const NodeProbe& probe) const;
  };

  NodeManager();
  NodeManager(const NodeManager&) = delete;
  NodeManager& operator=(const NodeManager&) = delete;
  virtual ~NodeManager();

  // Allocates a node with room for n children; the caller fills the children
  // and hands the node to cache_node. Not canonical until then.
  Node* alloc(Payload* payload, std::uint64_t n);

  // Takes ownership of a freshly allocated node and returns the canonical node
  // equal to it. The argument is released when an equal node exists already.
  Node* cache_node(Node* node);

  Node* make_node(Payload* payload) {
    return make_node(payload, static_cast<Node* const*>(nullptr), 0);
  }
  Node* make_node(Payload* payload, Node* a) {
    Node* children[] = {a};
    return make_node(payload, children, 1);
  }
  Node* make_node(Payload* payload, Node* a, Node* b) {
    Node* children[] = {a, b};
    return make_node(payload, children, 2);
  }
  Node* make_node(Payload* payload, Node* a, Node* b, Node* c) {
    Node* children[] = {a, b, c};
    return make_node(payload, children, 3);
  }
  Node* make_node(Payload* payload, Node* a, Node* b, Node* c, Node* d) {
    Node* children[] = {a, b, c, d};
    return make_node(payload, children, 4);
  }

  // The canonical node with `payload` and the n children at `children`. Looks
  // the structure up once, and allocates only on a miss.
  Node* make_node(Payload* payload, Node* const* children, std::uint64_t n);

  // The node of that structure, or null: nothing is made.
  Node* find(const Payload* payload, Node* const* children, std::uint64_t n) const;

  // Number of distinct nodes kept so far, with the ids reserved (also the
  // id of the next new node).
  std::uint64_t size() const { return next_id_; }

  // Sets `count` ids aside; returns the first.
  std::uint64_t reserve_ids(std::uint64_t count) {
    const std::uint64_t first = next_id_;
    next_id_ += count;
    return first;
  }
  // Keeps `reservations` for the store's life: every new node is given the
  // id they set aside for it, if any.
  const IdReservations* keep_reservations(std::unique_ptr<const IdReservations> reservations);
  // The id some reservation sets aside for a node of that structure, or
  // IdReservations::kNone.
  std::uint64_t reserved_id(const Payload* payload, Node* const* children, std::uint64_t n) const;

  // Makes room for `count` more nodes at once: making them then moves the
  // table at most this once, rather than at every doubling on the way.
  void reserve(std::uint64_t count);

 private:
  struct Slot {
    std::uint64_t hash;
    Node* node;  // null for an empty slot
  };
  struct Block {
    Block* previous;
    std::size_t size;     // bytes, this header included
    std::size_t padding;  // keeps the nodes after the header 16-byte aligned
  };

  // Zeroed, so that every slot is empty.
  static Slot* empty_slots(std::uint64_t count);
  // The slot holding the node of that structure, or the empty slot where it
  // belongs.
  Slot& find_slot(std::uint64_t hash, Payload* payload, Node* const* children, std::uint64_t n);
  // Stores a new node in the empty slot `slot` and gives it its id.
  Node* keep(Slot& slot, std::uint64_t hash, Node* node);
  // The id reserved for `node`, or the next one.
  std::uint64_t new_id(const Node& node) {
    const std::uint64_t id = reserved_id(node.payload, node.children, node.n);
    return id != IdReservations::kNone ? id : next_id_++;
  }
  // Kept below seven tenths full, so probe runs stay short.
  // Ids set aside count for nothing here: most of them never become nodes.
  bool full() const { return kept_ >= room_; }
  // Moves every node to a new table of `count` slots (a power of two).
  void rehash(std::uint64_t count);
  // Room for one node of `bytes` bytes.
  void* allocate(std::size_t bytes);
  // A block of its own for a node too big for the shared blocks.
  void* big_block(std::size_t bytes);
  // Makes a fresh or spare block the one that nodes are carved from.
  void open_block();
  // Gives back a block that `allocate` returned last and that was not kept.
  void give_back(Node* node);

  std::uint64_t next_id_ = 0;
  std::uint64_t kept_ = 0;  // nodes in the table
  Slot* slots_ = nullptr;
  std::uint64_t mask_ = 0;         // slot count - 1; the count is a power of two
  std::uint64_t room_ = 0;         // nodes the table takes before it moves
  Block* blocks_ = nullptr;        // shared blocks, newest first
  Block* big_blocks_ = nullptr;    // blocks of one node each, newest first
  Block* spare_blocks_ = nullptr;  // outgrown tables, taken as blocks when needed
  char* free_ = nullptr;           // the unused rest of the newest block
  char* end_ = nullptr;
  std::vector<std::unique_ptr<const IdReservations>> reservations_;
};

}  // namespace dravo

// The hash of a node pointer is the node's id (0 for a null pointer).
template <>
struct std::hash<dravo::Node*> {
  std::size_t operator()(const dravo::Node* node) const noexcept {
    return node == nullptr ? 0 : static_cast<std::size_t>(node->id);
  }
};

// A tuple of nodes: the node hashes combined from 0. Keys function values and
// every other hash container of node tuples.
template <>
struct std::hash<std::vector<dravo::Node*>> {
  std::size_t operator()(const std::vector<dravo::Node*>& nodes) const noexcept;
};
