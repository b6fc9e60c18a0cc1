// The additive value repaired from the previous evaluation (see
// additive_repair.hpp).

#include "planners/classical/additive_repair.hpp"

#include <algorithm>
#include <limits>

namespace dravo {

namespace {

// Keys up to here; a cost beyond gives up, as settle-once does.
constexpr std::size_t kLevels = std::size_t{1} << 16;
// A tally: the atoms without a cost in the upper half, the sum of the
// others' costs (each below kLevels, fewer than kLevels of them) in the lower.
constexpr unsigned kCountShift = 32;
constexpr std::uint64_t kOneAtom = std::uint64_t{1} << kCountShift;
constexpr std::uint64_t kSumMask = kOneAtom - 1;

}  // namespace

bool HAdd::Repair::fits(const HAdd& heuristic) {
  return std::all_of(heuristic.goal_disjuncts.begin(), heuristic.goal_disjuncts.end(),
                     [](const auto& disjunct) { return disjunct.size() < kLevels; });
}

HAdd::Repair::Repair(const HAdd& heuristic) : task(heuristic) {
  const std::size_t n_atoms = task.atoms.size();
  const std::size_t n_actions = task.action_costs.size();
  // Settle-once runs only with whole action costs below its buckets.
  for (double c : task.action_costs) action_cost.push_back(static_cast<Cost>(c));
  // Settle-once numbers the disjuncts action after action.
  first_disjunct.assign(n_actions + 1, 0);
  for (std::uint32_t action : task.disjunct_action) ++first_disjunct[action + 1];
  for (std::size_t a = 0; a < n_actions; ++a) first_disjunct[a + 1] += first_disjunct[a];
  free_action.assign(n_actions, 0);
  for (std::uint32_t a : task.free_actions) free_action[a] = 1;
  adders = FlatLists<std::uint32_t>::gather(n_atoms, [&](auto put) {
    for (std::uint32_t a = 0; a < n_actions; ++a) {
      for (AtomId atom : task.add_atoms[a]) put(atom, a);
    }
  });
  goal_of = FlatLists<std::uint32_t>::gather(n_atoms, [&](auto put) {
    for (std::uint32_t k = 0; k < task.goal_disjuncts.size(); ++k) {
      for (AtomId atom : task.goal_disjuncts[k]) put(atom, k);
    }
  });

  // Nothing has a cost yet; the standing atoms hold, the free actions cost
  // nothing to apply.
  cost.assign(n_atoms, kNone);
  seed.assign(n_atoms, kNone);
  standing.assign(n_atoms, 0);
  for (AtomId atom : task.standing_atoms) {
    standing[atom] = 1;
    seed[atom] = 0;
  }
  tally.resize(task.disjunct_action.size());
  for (std::size_t d = 0; d < tally.size(); ++d) {
    tally[d] = task.disjunct_atoms[d].size() << kCountShift;
  }
  goal_tally.resize(task.goal_disjuncts.size());
  for (std::size_t k = 0; k < goal_tally.size(); ++k) {
    goal_tally[k] = task.goal_disjuncts[k].size() << kCountShift;
  }
  price.resize(n_actions);
  for (std::uint32_t a = 0; a < n_actions; ++a) price[a] = action_price(a);
  offer.resize(n_atoms);
  for (AtomId atom = 0; atom < n_atoms; ++atom) {
    offer[atom] = best_offer(atom);
    if (offer[atom] != kNone) queue(atom);
  }
  staged_seed.assign(n_atoms, kNone);
  stamp.assign(n_atoms, 0);
}

namespace {

std::uint64_t in_tally(std::uint64_t cost, std::uint64_t none) {
  return cost == none ? kOneAtom : cost;
}

}  // namespace

inline HAdd::Repair::Cost HAdd::Repair::action_price(std::uint32_t action) const {
  if (free_action[action]) return 0;
  Cost least = kNone;
  for (std::uint32_t d = first_disjunct[action]; d < first_disjunct[action + 1]; ++d) {
    // A disjunct with an atom without a cost has no price.
    if ((tally[d] >> kCountShift) == 0) least = std::min(least, tally[d] & kSumMask);
  }
  return least;
}

inline HAdd::Repair::Cost HAdd::Repair::best_offer(AtomId atom) const {
  Cost least = seed[atom];
  for (std::uint32_t a : adders[atom]) least = std::min(least, offered(a, price[a]));
  return least;
}

inline void HAdd::Repair::queue(AtomId atom) {
  const Cost key = std::min(cost[atom], offer[atom]);
  if (key >= kLevels) {
    in_range = false;
    return;
  }
  if (buckets.size() <= key) buckets.resize(std::max<std::size_t>(key + 1, 2 * buckets.size()));
  buckets[key].push_back(atom);
  lowest = std::min<std::size_t>(lowest, key);
  highest = std::max<std::size_t>(highest, key);
}

void HAdd::Repair::set_seed(AtomId atom, Cost value) {
  const Cost before = seed[atom];
  if (value == before) return;
  seed[atom] = value;
  if (value < offer[atom]) {
    offer[atom] = value;
  } else if (before == offer[atom]) {
    offer[atom] = best_offer(atom);
  } else {
    return;
  }
  if (offer[atom] != cost[atom]) queue(atom);
}

std::optional<std::pair<unsigned long, double>> HAdd::Repair::evaluate(
    const std::vector<std::pair<AtomId, double>>& seeds, const std::vector<AtomId>& dropped) {
  // Stamps restart after a wrap: none may look current.
  if (++evaluation == 0) {
    std::fill(stamp.begin(), stamp.end(), 0);
    evaluation = 1;
  }
  staged.clear();
  auto stage = [&](AtomId atom, Cost value) {
    if (stamp[atom] != evaluation) {
      stamp[atom] = evaluation;
      staged.push_back(atom);
    }
    staged_seed[atom] = value;
  };
  // Seeds cost 0 or 1.
  for (const auto& [atom, value] : seeds) stage(atom, static_cast<Cost>(value));
  for (AtomId atom : dropped) stage(atom, kNone);
  moved = 0;
  for (AtomId atom : varied) {
    if (stamp[atom] != evaluation) set_seed(atom, standing[atom] ? 0 : kNone);
  }
  for (AtomId atom : staged) set_seed(atom, staged_seed[atom]);
  varied.swap(staged);
  if (!in_range || !settle_queue()) return std::nullopt;
  return cheapest_goal();
}

bool HAdd::Repair::settle_queue() {
  while (lowest <= highest) {
    const std::size_t level = lowest;
    // Moving an atom may queue others at this level, and grow the buckets:
    // the bucket is looked up anew each time.
    for (std::size_t i = 0; i < buckets[level].size(); ++i) {
      const AtomId atom = buckets[level][i];
      const Cost now = cost[atom];
      const Cost best = offer[atom];
      // Met again, or queued since at another key.
      if (now == best || std::min(now, best) != level) continue;
      ++moved;
      if (best < now) {
        move(atom, best);
      } else {
        move(atom, kNone);
        if (offer[atom] != kNone) queue(atom);
      }
      if (!in_range) return false;
    }
    buckets[level].clear();
    // (Keys only climb; should one fall below, the loop goes back to it.)
    if (lowest == level) lowest = level + 1;
  }
  lowest = ~std::size_t{0};
  highest = 0;
  return true;
}

void HAdd::Repair::move(AtomId atom, Cost value) {
  const std::uint64_t change = in_tally(value, kNone) - in_tally(cost[atom], kNone);
  cost[atom] = value;
  for (std::uint32_t k : goal_of[atom]) goal_tally[k] += change;
  for (std::uint32_t d : task.occurrences[atom]) {
    tally[d] += change;
    reprice(task.disjunct_action[d]);
  }
}

inline void HAdd::Repair::reprice(std::uint32_t action) {
  const Cost before = price[action];
  const Cost now = action_price(action);
  if (now == before) return;
  price[action] = now;
  const Cost was = offered(action, before);
  const Cost is = offered(action, now);
  for (AtomId atom : task.add_atoms[action]) {
    if (is < offer[atom]) {
      offer[atom] = is;
    } else if (was == offer[atom] && is > was) {
      offer[atom] = best_offer(atom);
    } else {
      continue;
    }
    if (offer[atom] != cost[atom]) queue(atom);
  }
}

std::pair<unsigned long, double> HAdd::Repair::cheapest_goal() const {
  std::pair<unsigned long, double> best{0, std::numeric_limits<double>::infinity()};
  for (std::size_t k = 0; k < goal_tally.size(); ++k) {
    if ((goal_tally[k] >> kCountShift) != 0) continue;
    const auto sum = static_cast<double>(goal_tally[k] & kSumMask);
    if (sum < best.second) best = {k, sum};
  }
  return best;
}

}  // namespace dravo
