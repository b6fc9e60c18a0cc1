#pragma once

// The additive value repaired from an anchor state's costs (see
// additive_heuristic.hpp).
//
// The costs of the atoms are kept for one state, the anchor: a search sets
// it to the state it expands, whose successors it then evaluates one after
// the other. A trial compares a state's given costs with the anchor's and moves
// only what the changes reach, as incremental shortest paths do: each atom
// has its cost and the best offer its given cost and its adders make (its offer);
// an atom whose two differ is queued at the lesser, and the queue is emptied
// in order of that key. An atom whose offer is below its cost takes the
// offer; one whose offer rose above its cost loses its cost and is queued
// again at its offer. Every action cost is a whole number of at least 1, so
// keys only climb and each atom moves at most twice per run. Every store of
// a trial is logged, and undone once its value is read: the next trial
// starts from the anchor again, one step away rather than two.
//
// Once every key below L is emptied, every atom that costs (or would cost,
// in a full evaluation) less than L costs what a full evaluation gives it.
// A run stops as soon as every goal atom costs less than the next key; the
// atoms still queued wait in the queue, which outlives the run. The costs
// are whole numbers and the sums exact, so the goal's price is the one a
// full evaluation gives, bit for bit.
//
// What the costs give is kept as it changes: per disjunct the count of its
// atoms without a cost and its action's cost plus the sum of the others' (a
// tally, packed as settle-once packs its own), per action what it offers its
// adds (its cheapest disjunct's: for the many with one disjunct, that
// disjunct's tally), per goal disjunct a tally of its atoms. A cost beyond
// the buckets (which a full evaluation reaches only in passes) gives up: the
// caller evaluates in full from then on.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/zeroed_table.hpp"
#include "planners/classical/additive_heuristic.hpp"

namespace dravo {

class HAdd::Repair {
 public:
  using Givens = std::vector<std::pair<AtomId, double>>;
  // The cheapest goal disjunct and its price (kUnpriced for none).
  using GoalPrice = std::pair<unsigned long, double>;

  // The relaxed task's tables are the heuristic's; the standing atoms hold
  // (at cost 0) until a state drops them.
  explicit Repair(const HAdd& heuristic);
  ~Repair();

  // The state of `givens` (each atom once, its given cost) and of the standing
  // atoms but `dropped` becomes the anchor; its goal price. None when a cost
  // outgrows the buckets (the costs are then of no use).
  std::optional<GoalPrice> anchor(const Givens& givens, const std::vector<AtomId>& dropped);
  // The goal price of such a state, the costs then back at the anchor's;
  // none when a cost outgrows the buckets.
  std::optional<GoalPrice> trial(const Givens& givens, const std::vector<AtomId>& dropped);
  // The atoms the last run moved, and its stores to the tables (its work).
  std::size_t moved_atoms() const { return moved; }
  std::size_t stores() const { return stored; }

  // Whether the relaxed task fits: every goal disjunct's tally too.
  static bool fits(const HAdd& heuristic);

 private:
  // Costs, offers and prices are whole numbers: kept as such, kNone for none.
  using Cost = std::uint64_t;
  static constexpr Cost kNone = ~Cost{0};
  static constexpr std::uint32_t kEmpty = 0;
  static constexpr std::uint32_t kNoLevel = ~std::uint32_t{0};
  static constexpr std::uint32_t kShared = std::uint32_t{1} << 31;

  // One run's walk over the tables, whose stores a trial logs
  // (additive_repair_run.hpp).
  template <bool kLogged>
  class Run;
  // The givens of a run marked and kept by atom, in `staged`.
  void stage(const Givens& givens, const std::vector<AtomId>& dropped);
  template <bool kLogged>
  void set_givens(Run<kLogged>& run);
  // The queue as an anchor leaves it: its live entries only, from the
  // pool's start, their lists' heads kept for the trials to return to.
  void keep_queue();
  // Queues `atoms` (those whose offer is not their cost), for the trials.
  void queue_again(const std::vector<AtomId>& atoms);
  void restore_queue(std::size_t least_touched, std::size_t highest_touched);
  GoalPrice cheapest_goal() const;

  const HAdd& task;
  // Per action, its cost, its disjuncts (numbered as settle-once numbers
  // them: an action has one in most tasks) and whether it needs no atom;
  // per atom, the actions adding it and the goal disjuncts holding it.
  std::vector<Cost> action_cost;
  std::vector<std::uint32_t> first_disjunct;
  // Per disjunct, its action; kShared marks an action with other disjuncts.
  std::vector<std::uint32_t> owner;
  std::vector<char> free_action;
  FlatLists<std::uint32_t> adders;
  FlatLists<std::uint32_t> goal_of;

  std::vector<Cost> cost, offer, given;
  std::vector<char> standing;
  // Per action, its adds that are not standing atoms and those that are;
  // how many of the latter are not held (given a cost other than 0).
  FlatLists<AtomId> fluent_adds, standing_adds;
  std::vector<std::uint64_t> open_standing;
  std::size_t most_standing_adders = 0;
  // Per disjunct its tally; then, as tallies too, the offers of the actions
  // that have more than one disjunct or need no atom (price_cell: per
  // action, the entry holding its offer, its disjunct's when it has one).
  std::vector<std::uint64_t> tally, goal_tally;
  std::vector<std::uint32_t> price_cell;

  // The atoms whose given is not their standing one at the anchor; those of
  // the run under way, marked with its number.
  std::vector<AtomId> varied, staged;
  // The goal's atoms, how many of them have no cost and how many each cost;
  // the highest cost among them, or more.
  std::vector<char> is_goal;
  std::uint64_t goals_unpriced = 0;
  // By key, of which a run reaches few: the pages it never writes take no
  // memory.
  ZeroedTable<std::uint64_t> goals_at;
  std::uint64_t goal_top = 0;
  std::vector<Cost> staged_given;
  std::vector<std::uint32_t> stamp;
  std::uint32_t evaluation = 0;

  // The queue: per key, a list of atoms through the pool's entries (the
  // atom, the next entry), up to entry `queued`; the keys from `lowest` to
  // `highest` in use. Room is made for the most one move can queue (and
  // log) before each move. The anchor's lists begin at anchor_heads. Entry 0
  // is never used, so that kEmpty is 0 and the heads' table, by key like
  // goals_at, takes memory only where written.
  ZeroedTable<std::uint32_t> head;
  std::vector<std::pair<AtomId, std::uint32_t>> pool;
  static constexpr std::uint32_t kFirstEntry = 1;
  std::uint32_t queued = kFirstEntry;
  std::uint32_t lowest = kNoLevel;
  std::uint32_t highest = 0;
  std::vector<std::uint32_t> anchor_heads;
  std::size_t most_queued = 1;
  // A trial's stores, each with the value it replaced.
  std::vector<std::pair<std::uint64_t*, std::uint64_t>> undo;
  std::size_t most_logged = 1;
  std::size_t moved = 0;
  std::size_t stored = 0;
};

}  // namespace dravo
