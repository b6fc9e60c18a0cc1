#pragma once

// The additive value repaired from the previous evaluation (see
// additive_heuristic.hpp).
//
// The costs of the atoms are kept from one evaluation to the next. An
// evaluation compares the state's seeds with the last ones and moves only
// what the changes reach, as incremental shortest paths do: each atom has
// its cost and the best offer its seed and its adders make (its offer); an
// atom whose two differ is queued at the lesser, and the queue is emptied in
// order of that key. An atom whose offer is below its cost takes the offer;
// one whose offer rose above its cost loses its cost and is queued again at
// its offer. Every action cost is a whole number of at least 1, so keys only
// climb and each atom moves at most twice per evaluation.
//
// Once every key below L is emptied, every atom that costs (or would cost,
// in a full evaluation) less than L costs what a full evaluation gives it.
// An evaluation stops as soon as every goal atom costs less than the next
// key; the atoms still queued wait for the next one. The costs are whole
// numbers and the sums exact, so the goal's price is the one a full
// evaluation gives, bit for bit.
//
// What the costs give is kept as it changes: per disjunct the count of its
// atoms without a cost and the sum of the others' (a tally, as settle-once
// packs it), per action its price (its cheapest disjunct), per goal disjunct
// a tally. A cost beyond the buckets (which a full evaluation reaches only
// in passes) gives up: the caller evaluates in full from then on.

#include <cstdint>
#include <optional>
#include <vector>

#include "planners/classical/additive_heuristic.hpp"

namespace dravo {

class HAdd::Repair {
 public:
  // The relaxed task's tables are the heuristic's; the standing atoms hold
  // (at cost 0) until a state drops them.
  explicit Repair(const HAdd& heuristic);

  // The cheapest goal disjunct and its price (kUnpriced for none) once the
  // costs are those of `seeds` (each atom once, its seed cost) and of the
  // standing atoms but `dropped`; none when a cost outgrows the buckets.
  std::optional<std::pair<unsigned long, double>> evaluate(
      const std::vector<std::pair<AtomId, double>>& seeds, const std::vector<AtomId>& dropped);
  // The atoms the last evaluation moved.
  std::size_t moved_atoms() const { return moved; }

  // Whether the relaxed task fits: every goal disjunct's tally too.
  static bool fits(const HAdd& heuristic);

 private:
  // Costs, offers and prices are whole numbers: kept as such, kNone for none.
  using Cost = std::uint64_t;
  static constexpr Cost kNone = ~Cost{0};

  // One evaluation's walk over the tables (additive_repair.cpp).
  class Run;
  // The least of the atom's seed and its adders' offers.
  Cost best_offer(AtomId atom) const;
  Cost action_price(std::uint32_t action) const;
  std::pair<unsigned long, double> cheapest_goal() const;

  const HAdd& task;
  // Per action, its cost, its disjuncts (numbered as settle-once numbers
  // them: an action has one in most tasks) and whether it needs no atom;
  // per atom, the actions adding it and the goal disjuncts holding it.
  std::vector<Cost> action_cost;
  std::vector<std::uint32_t> first_disjunct;
  std::vector<char> free_action;
  FlatLists<std::uint32_t> adders;
  FlatLists<std::uint32_t> goal_of;

  std::vector<Cost> cost, offer, seed;
  std::vector<char> standing;
  std::vector<std::uint64_t> tally, goal_tally;
  std::vector<Cost> price;

  // The atoms whose seed is not their standing one, as the last evaluation
  // left them; those of the evaluation under way, marked with its number.
  std::vector<AtomId> varied, staged;
  // The atoms the last run left queued (some met again since, or settled).
  std::vector<AtomId> waiting;
  // The goal's atoms, how many of them have no cost and how many each cost;
  // the highest cost among them, or more.
  std::vector<char> is_goal;
  std::size_t goals_unpriced = 0;
  std::vector<std::uint32_t> goals_at;
  std::size_t goal_top = 0;
  std::vector<Cost> staged_seed;
  std::vector<std::uint32_t> stamp;
  std::uint32_t evaluation = 0;

  // The queue: per key, a list of atoms through the pool's entries (the
  // atom, the next entry); the keys from `lowest` to `highest` in use. Room
  // is made for the most one move can queue before each move.
  std::vector<std::uint32_t> head;
  std::vector<std::pair<AtomId, std::uint32_t>> pool;
  std::size_t most_queued = 1;
  std::size_t lowest = ~std::size_t{0};
  std::size_t highest = 0;
  std::size_t moved = 0;
};

}  // namespace dravo
