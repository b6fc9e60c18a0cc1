#pragma once

// One run of the additive repair (additive_repair.hpp): the givens set, the
// queue emptied in order of key until the goal's costs are final. A trial's
// run (kLogged) logs every store to the costs, offers and tallies with the
// value it replaced.
//
// As in settle-once, the tables are held as raw pointers in an object that
// lives in one run only, whose steps are forced inline and which is handed
// to no function out of line: they then stay in registers through the
// stores of the walk. The run's own counters are 32-bit: a store to the
// 64-bit tables cannot alias them, so they are not read again after each.

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "planners/classical/additive_repair.hpp"

namespace dravo {

namespace repair_tally {

// Keys up to here; a cost beyond gives up, as settle-once does.
constexpr std::size_t kLevels = std::size_t{1} << 16;
// A tally: the atoms without a cost in the upper half, the sum of the
// others' costs (each below kLevels, fewer than kLevels of them) in the lower.
constexpr unsigned kCountShift = 32;
constexpr std::uint64_t kOneAtom = std::uint64_t{1} << kCountShift;
constexpr std::uint64_t kSumMask = kOneAtom - 1;

}  // namespace repair_tally

template <bool kLogged>
class HAdd::Repair::Run {
 public:
  explicit Run(Repair& repair)
      : repair(repair),
        cost(repair.cost.data()),
        offer(repair.offer.data()),
        given(repair.given.data()),
        price_cell(repair.price_cell.data()),
        tally(repair.tally.data()),
        goal_tally(repair.goal_tally.data()),
        action_cost(repair.action_cost.data()),
        first_disjunct(repair.first_disjunct.data()),
        free_action(repair.free_action.data()),
        adders(repair.adders.view()),
        goal_of(repair.goal_of.view()),
        occurrence(repair.task.occurrences.view()),
        owner(repair.owner.data()),
        fluent_adds(repair.fluent_adds.view()),
        standing_adds(repair.standing_adds.view()),
        open_standing(repair.open_standing.data()),
        head(repair.head.data()),
        is_goal(repair.is_goal.data()),
        goals_at(repair.goals_at.data()),
        pool(repair.pool.data()),
        log(repair.undo.data()),
        log_limit(log_limit_of(repair)),
        used(repair.queued),
        pool_limit(pool_limit_of(repair)),
        lowest(repair.lowest),
        highest(repair.highest) {}

  // An anchor's run leaves its queue for the trials.
  ~Run() {
    if constexpr (!kLogged) {
      repair.lowest = lowest;
      repair.highest = highest;
      repair.queued = used;
    }
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  __attribute__((always_inline)) void set_given(AtomId atom, Cost value) {
    const Cost before = given[atom];
    if (value == before) return;
    put(given[atom], value);
    if (repair.standing[atom] && (before == 0) != (value == 0)) open_to_offers(atom, value != 0);
    if (value < offer[atom]) {
      put(offer[atom], value);
    } else if (before == offer[atom]) {
      put(offer[atom], best_offer(atom));
    } else {
      return;
    }
    if (offer[atom] != cost[atom]) queue_given(atom);
  }

  // Moves the queued atoms in order of key until every goal atom's cost is
  // final; false when a key outgrows the buckets. What is left queued stays
  // in the queue.
  __attribute__((always_inline)) bool settle() {
    while (in_range && lowest <= highest) {
      const std::uint32_t level = lowest;
      if (goal_costs_final(level)) break;
      if constexpr (kLogged) popped_to = level;
      // Moving an atom may queue others at this level, at the list's head.
      while (in_range && head[level] != kEmpty) {
        const std::uint32_t entry = head[level];
        head[level] = pool[entry].second;
        settle_entry(pool[entry].first, level);
      }
      // (Keys only climb; should one fall below, the loop goes back to it.)
      if (lowest == level) lowest = level + 1;
    }
    ceiling = std::max(ceiling, highest);
    if (lowest > highest) {
      lowest = kNoLevel;
      highest = 0;
    }
    return in_range;
  }

  // Queues an atom whose offer is not its cost.
  __attribute__((always_inline)) void requeue(AtomId atom) {
    if (offer[atom] != cost[atom]) queue_given(atom);
  }

  // Puts back every store this run logged, the last first; two at a time,
  // which halves the loop's own steps.
  void undo() {
    auto* const first = repair.undo.data();
    auto* entry = log;
    if ((entry - first) % 2 != 0) {
      --entry;
      *entry->first = entry->second;
    }
    while (entry != first) {
      entry -= 2;
      *entry[1].first = entry[1].second;
      *entry[0].first = entry[0].second;
    }
  }

  // The lists this run touched lie between the least key it queued (or the
  // anchor's least) and the highest it queued or emptied.
  std::size_t least_touched() const { return floor; }
  std::size_t highest_touched() const { return std::max(ceiling, popped_to); }

  std::uint32_t moved = 0;
  // The stores so far: the run's work, for a caller weighing it. An action's
  // offer moved counts as one: a one-disjunct action's lives in its tally,
  // but the offers of its adds are worked through all the same.
  std::size_t stores() const {
    return (kLogged ? static_cast<std::size_t>(log - repair.undo.data()) : unlogged) + repriced -
           bookkeeping;
  }

  __attribute__((always_inline)) static std::uint64_t in_tally(Cost value) {
    return value == kNone ? repair_tally::kOneAtom : value;
  }

  __attribute__((always_inline)) static Cost tally_price(std::uint64_t tally) {
    return (tally >> repair_tally::kCountShift) == 0 ? tally & repair_tally::kSumMask : kNone;
  }

  // What an action offers its adds: its cost and the least sum of a disjunct
  // whose atoms all have a cost (a disjunct's tally holds both), its cost
  // alone for one that needs no atom.
  __attribute__((always_inline)) Cost action_offer(std::uint32_t action) const {
    if (free_action[action]) return action_cost[action];
    Cost least = kNone;
    for (std::uint32_t d = first_disjunct[action]; d < first_disjunct[action + 1]; ++d) {
      if ((tally[d] >> repair_tally::kCountShift) == 0) {
        least = std::min(least, tally[d] & repair_tally::kSumMask);
      }
    }
    return least;
  }

  __attribute__((always_inline)) Cost offer_of(std::uint32_t action) const {
    return tally_price(tally[price_cell[action]]);
  }

  // The least of the atom's given and its adders' offers.
  __attribute__((always_inline)) Cost best_offer(AtomId atom) const {
    Cost least = given[atom];
    for (std::uint32_t a : adders[atom]) least = std::min(least, offer_of(a));
    return least;
  }

 private:
  __attribute__((always_inline)) void put(std::uint64_t& at, std::uint64_t value) {
    if constexpr (kLogged) {
      *log++ = {&at, at};
    } else {
      ++unlogged;
    }
    at = value;
  }

  // A standing atom held (given 0) takes no offer: an action's standing adds
  // are read only while one of them is not held. Stores of no weight to a
  // caller (kept apart from the run's work).
  void open_to_offers(AtomId atom, bool open) {
    for (std::uint32_t a : adders[atom]) {
      put(open_standing[a], open ? open_standing[a] + 1 : open_standing[a] - 1);
      ++bookkeeping;
    }
  }

  // Once every key below `level` is settled, an atom that costs less than
  // `level` costs what a full evaluation gives it (and so does one that
  // would). The goal's price is final when all its atoms cost less.
  __attribute__((always_inline)) bool goal_costs_final(std::uint32_t level) {
    if (repair.goals_unpriced != 0) return false;
    std::uint64_t& top = repair.goal_top;
    while (top > 0 && goals_at[top] == 0) --top;
    return top < level;
  }

  __attribute__((always_inline)) void settle_entry(AtomId atom, std::uint32_t level) {
    const Cost now = cost[atom];
    const Cost best = offer[atom];
    // Met again, or queued since at another key.
    if (now == best || std::min(now, best) != level) return;
    ++moved;
    make_room();
    if (best < now) {
      lower(atom, now, best);
    } else {
      lose(atom, now);
      if (offer[atom] != kNone) queue(atom);
    }
  }

  // Room in the pool and the log for what one move may queue and store.
  __attribute__((always_inline)) void make_room() {
    if (used >= pool_limit) [[unlikely]] {
      repair.pool.resize(2 * repair.pool.size() + repair.most_queued);
      pool = repair.pool.data();
      pool_limit = pool_limit_of(repair);
    }
    if constexpr (kLogged) {
      if (log >= log_limit) [[unlikely]] {
        const auto logged = static_cast<std::size_t>(log - repair.undo.data());
        repair.undo.resize(2 * repair.undo.size() + repair.most_logged);
        log = repair.undo.data() + logged;
        log_limit = log_limit_of(repair);
      }
    }
  }

  // The first pool entry, and log entry, from which one move may lack room.
  static std::uint32_t pool_limit_of(const Repair& repair) {
    const std::size_t size = repair.pool.size();
    return size < repair.most_queued ? 0
                                     : static_cast<std::uint32_t>(size - repair.most_queued + 1);
  }
  static std::pair<std::uint64_t*, std::uint64_t>* log_limit_of(Repair& repair) {
    const std::size_t size = repair.undo.size();
    return repair.undo.data() + (size < repair.most_logged ? 0 : size - repair.most_logged + 1);
  }

  // Queues an atom at its key: a given's key may lie below those queued.
  __attribute__((always_inline)) void queue_given(AtomId atom) {
    queue(atom);
    if (!in_range) return;
    const auto level = static_cast<std::uint32_t>(std::min(cost[atom], offer[atom]));
    lowest = std::min(lowest, level);
    if constexpr (kLogged) floor = std::min(floor, level);
  }

  // Queues an atom while the queue is emptied: its key is not below the
  // level being emptied (costs below it are final, and so are their offers).
  __attribute__((always_inline)) void queue(AtomId atom) {
    queue_at(atom, std::min(cost[atom], offer[atom]));
  }

  __attribute__((always_inline)) void queue_at(AtomId atom, Cost key) {
    if (key >= repair_tally::kLevels) [[unlikely]] {
      in_range = false;
      return;
    }
    const auto level = static_cast<std::uint32_t>(key);
    push(atom, level);
    highest = std::max(highest, level);
  }

  __attribute__((always_inline)) void push(AtomId atom, std::uint32_t level) {
    pool[used] = {atom, head[level]};
    head[level] = used++;
  }

  // An atom's cost falls from `from` (kNone for none) to `to`: the offers of
  // the actions whose disjuncts now have every atom's cost fall with it.
  __attribute__((always_inline)) void lower(AtomId atom, Cost from, Cost to) {
    const std::uint64_t change = to - in_tally(from);
    set_cost(atom, from, to, change);
    for (std::uint32_t d : occurrence[atom]) {
      const std::uint64_t now = tally[d] + change;
      put(tally[d], now);
      // Most actions have one disjunct: its tally is their offer.
      const std::uint32_t action = owner[d];
      if ((action & kShared) != 0) {
        reprice_shared(action & ~kShared);
      } else if ((now >> repair_tally::kCountShift) == 0) {
        ++repriced;
        offer_less(action, now);
      }
    }
  }

  // An atom loses its cost `from`: the actions offering through it stop.
  __attribute__((always_inline)) void lose(AtomId atom, Cost from) {
    const std::uint64_t change = repair_tally::kOneAtom - from;
    set_cost(atom, from, kNone, change);
    for (std::uint32_t d : occurrence[atom]) {
      const std::uint64_t before = tally[d];
      put(tally[d], before + change);
      const std::uint32_t action = owner[d];
      if ((action & kShared) != 0) {
        reprice_shared(action & ~kShared);
      } else if ((before >> repair_tally::kCountShift) == 0) {
        ++repriced;
        offer_more(action, before);
      }
    }
  }

  __attribute__((always_inline)) void set_cost(AtomId atom, Cost from, Cost to,
                                               std::uint64_t change) {
    if (is_goal[atom]) {
      count_goal(from, to);
      for (std::uint32_t k : goal_of[atom]) put(goal_tally[k], goal_tally[k] + change);
    }
    put(cost[atom], to);
  }

  __attribute__((always_inline)) void count_goal(Cost before, Cost after) {
    if (before == kNone) {
      --repair.goals_unpriced;
    } else {
      put(goals_at[before], goals_at[before] - 1);
    }
    if (after == kNone) {
      ++repair.goals_unpriced;
    } else {
      put(goals_at[after], goals_at[after] + 1);
      repair.goal_top = std::max<std::uint64_t>(repair.goal_top, after);
    }
  }

  __attribute__((always_inline)) void reprice_shared(std::uint32_t action) {
    const Cost before = offer_of(action);
    const Cost now = action_offer(action);
    if (now == before) return;
    put(tally[price_cell[action]], in_tally(now));
    reprice(action, before, now);
  }

  // The offers of the adds of an action whose offer moved. An atom's offer is
  // never above what any of its adders offers: an offer that fell lowers
  // those above it, one that rose raises those it made.
  __attribute__((always_inline)) void reprice(std::uint32_t action, Cost before, Cost now) {
    if (now == before) return;
    ++repriced;
    if (now < before) {
      offer_less(action, now);
    } else {
      offer_more(action, before);
    }
  }

  __attribute__((always_inline)) void offer_less(std::uint32_t action, Cost is) {
    offer_less(fluent_adds[action], is);
    if (open_standing[action] != 0) offer_less(standing_adds[action], is);
  }

  __attribute__((always_inline)) void offer_less(std::span<const AtomId> adds, Cost is) {
    for (AtomId atom : adds) {
      if (is >= offer[atom]) continue;
      put(offer[atom], is);
      const Cost now = cost[atom];
      if (is != now) queue_at(atom, std::min(now, is));
    }
  }

  // Only an offer the action made moves: to the next best.
  __attribute__((always_inline)) void offer_more(std::uint32_t action, Cost was) {
    offer_more(fluent_adds[action], was);
    if (open_standing[action] != 0) offer_more(standing_adds[action], was);
  }

  __attribute__((always_inline)) void offer_more(std::span<const AtomId> adds, Cost was) {
    for (AtomId atom : adds) {
      if (was != offer[atom]) continue;
      const Cost best = best_offer(atom);
      put(offer[atom], best);
      const Cost now = cost[atom];
      if (best != now) queue_at(atom, std::min(now, best));
    }
  }

  Repair& repair;
  Cost* const cost;
  Cost* const offer;
  Cost* const given;
  const std::uint32_t* const price_cell;
  std::uint64_t* const tally;
  std::uint64_t* const goal_tally;
  const Cost* const action_cost;
  const std::uint32_t* const first_disjunct;
  const char* const free_action;
  const FlatLists<std::uint32_t>::View adders;
  const FlatLists<std::uint32_t>::View goal_of;
  const FlatLists<std::uint32_t>::View occurrence;
  // Per disjunct, its action, marked kShared when the action has others.
  const std::uint32_t* const owner;
  // Per action, the atoms it adds: those not standing, and those standing,
  // read only while one of them is open (the others take no offer).
  const FlatLists<AtomId>::View fluent_adds;
  const FlatLists<AtomId>::View standing_adds;
  std::uint64_t* const open_standing;
  std::uint32_t* const head;
  const char* const is_goal;
  std::uint64_t* const goals_at;
  std::pair<AtomId, std::uint32_t>* pool;
  std::pair<std::uint64_t*, std::uint64_t>* log;
  std::pair<std::uint64_t*, std::uint64_t>* log_limit;
  std::uint32_t used;
  std::uint32_t pool_limit;
  std::uint32_t lowest;
  std::uint32_t highest;
  std::uint32_t floor = kNoLevel;
  std::uint32_t ceiling = 0;
  std::uint32_t popped_to = 0;
  std::uint32_t unlogged = 0;
  std::uint32_t repriced = 0;
  std::uint32_t bookkeeping = 0;
  bool in_range = true;
};

}  // namespace dravo
