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
    // The first run queues them.
    if (offer[atom] != kNone) waiting.push_back(atom);
  }
  for (AtomId atom = 0; atom < n_atoms; ++atom) {
    std::size_t queued = 1;
    for (std::uint32_t d : task.occurrences[atom]) {
      queued += task.add_atoms[task.disjunct_action[d]].size();
    }
    most_queued = std::max(most_queued, queued);
  }
  head.assign(kLevels, ~std::uint32_t{0});
  is_goal.assign(n_atoms, 0);
  for (const auto& disjunct : task.goal_disjuncts) {
    for (AtomId atom : disjunct) is_goal[atom] = 1;
  }
  goals_unpriced = static_cast<std::size_t>(std::count(is_goal.begin(), is_goal.end(), 1));
  goals_at.assign(kLevels, 0);
  staged_seed.assign(n_atoms, kNone);
  stamp.assign(n_atoms, 0);
}

HAdd::Repair::Cost HAdd::Repair::action_price(std::uint32_t action) const {
  if (free_action[action]) return 0;
  Cost least = kNone;
  for (std::uint32_t d = first_disjunct[action]; d < first_disjunct[action + 1]; ++d) {
    // A disjunct with an atom without a cost has no price.
    if ((tally[d] >> kCountShift) == 0) least = std::min(least, tally[d] & kSumMask);
  }
  return least;
}

HAdd::Repair::Cost HAdd::Repair::best_offer(AtomId atom) const {
  Cost least = seed[atom];
  for (std::uint32_t a : adders[atom]) {
    if (price[a] != kNone) least = std::min(least, action_cost[a] + price[a]);
  }
  return least;
}

// One evaluation. As in settle-once, the tables are held as raw pointers in
// an object that lives in evaluate() only, whose steps are forced inline:
// they then stay in registers through the stores of the walk.
class HAdd::Repair::Run {
 public:
  explicit Run(Repair& repair)
      : repair(repair),
        cost(repair.cost.data()),
        offer(repair.offer.data()),
        seed(repair.seed.data()),
        price(repair.price.data()),
        tally(repair.tally.data()),
        goal_tally(repair.goal_tally.data()),
        action_cost(repair.action_cost.data()),
        first_disjunct(repair.first_disjunct.data()),
        free_action(repair.free_action.data()),
        adders(repair.adders.view()),
        goal_of(repair.goal_of.view()),
        occurrence(repair.task.occurrences.view()),
        action_of(repair.task.disjunct_action.data()),
        added(repair.task.add_atoms.view()),
        head(repair.head.data()),
        is_goal(repair.is_goal.data()),
        goals_at(repair.goals_at.data()),
        pool(repair.pool.data()),
        lowest(repair.lowest),
        highest(repair.highest) {}

  __attribute__((always_inline)) void requeue(AtomId atom) {
    if (offer[atom] != cost[atom]) queue(atom);
  }

  // Writes back what outlives the run.
  ~Run() {
    repair.lowest = lowest;
    repair.highest = highest;
  }

  __attribute__((always_inline)) void set_seed(AtomId atom, Cost value) {
    const Cost before = seed[atom];
    if (value == before) return;
    seed[atom] = value;
    if (value < offer[atom]) {
      offer[atom] = value;
    } else if (before == offer[atom]) {
      offer[atom] = repair.best_offer(atom);
    } else {
      return;
    }
    if (offer[atom] != cost[atom]) queue(atom);
  }

  // Moves the queued atoms in order of key until every goal atom's cost is
  // final; false when a key outgrows the buckets. What is left queued waits
  // for the next run.
  __attribute__((always_inline)) bool settle() {
    while (in_range && lowest <= highest) {
      const std::size_t level = lowest;
      if (goal_costs_final(level)) break;
      // Moving an atom may queue others at this level, at the list's head.
      while (in_range && head[level] != kEmpty) {
        const std::uint32_t entry = head[level];
        head[level] = pool[entry].second;
        settle_entry(pool[entry].first, level);
      }
      // (Keys only climb; should one fall below, the loop goes back to it.)
      if (lowest == level) lowest = level + 1;
    }
    if (in_range) keep_waiting();
    lowest = ~std::size_t{0};
    highest = 0;
    used = 0;
    return in_range;
  }

  std::size_t moved = 0;

 private:
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};

  // Once every key below `level` is settled, an atom that costs less than
  // `level` costs what a full evaluation gives it (and so does one that
  // would). The goal's price is final when all its atoms cost less.
  __attribute__((always_inline)) bool goal_costs_final(std::size_t level) {
    if (repair.goals_unpriced != 0) return false;
    std::size_t& top = repair.goal_top;
    while (top > 0 && goals_at[top] == 0) --top;
    return top < level;
  }

  // The queued atoms, listed for the next run.
  void keep_waiting() {
    for (std::size_t level = lowest; level <= highest; ++level) {
      for (std::uint32_t e = head[level]; e != kEmpty; e = pool[e].second) {
        repair.waiting.push_back(pool[e].first);
      }
      head[level] = kEmpty;
    }
  }

  __attribute__((always_inline)) void settle_entry(AtomId atom, std::size_t level) {
    const Cost now = cost[atom];
    const Cost best = offer[atom];
    // Met again, or queued since at another key.
    if (now == best || std::min(now, best) != level) return;
    ++moved;
    make_room();
    if (best < now) {
      move(atom, best);
    } else {
      move(atom, kNone);
      if (offer[atom] != kNone) queue(atom);
    }
  }

  // Room in the pool for what one move may queue.
  __attribute__((always_inline)) void make_room() {
    if (used + repair.most_queued <= repair.pool.size()) return;
    repair.pool.resize(2 * repair.pool.size() + repair.most_queued);
    pool = repair.pool.data();
  }

  __attribute__((always_inline)) void queue(AtomId atom) {
    const Cost key = std::min(cost[atom], offer[atom]);
    if (key >= kLevels) {
      in_range = false;
      return;
    }
    pool[used] = {atom, head[key]};
    head[key] = static_cast<std::uint32_t>(used++);
    lowest = std::min<std::size_t>(lowest, key);
    highest = std::max<std::size_t>(highest, key);
  }

  __attribute__((always_inline)) void move(AtomId atom, Cost value) {
    const std::uint64_t change = in_tally(value) - in_tally(cost[atom]);
    if (is_goal[atom]) count_goal(cost[atom], value);
    cost[atom] = value;
    for (std::uint32_t k : goal_of[atom]) goal_tally[k] += change;
    for (std::uint32_t d : occurrence[atom]) {
      tally[d] += change;
      reprice(action_of[d]);
    }
  }

  void count_goal(Cost before, Cost after) {
    if (before == kNone) {
      --repair.goals_unpriced;
    } else {
      --goals_at[before];
    }
    if (after == kNone) {
      ++repair.goals_unpriced;
    } else {
      ++goals_at[after];
      repair.goal_top = std::max<std::size_t>(repair.goal_top, after);
    }
  }

  __attribute__((always_inline)) static std::uint64_t in_tally(Cost value) {
    return value == kNone ? kOneAtom : value;
  }

  __attribute__((always_inline)) Cost action_price(std::uint32_t action) const {
    if (free_action[action]) return 0;
    Cost least = kNone;
    for (std::uint32_t d = first_disjunct[action]; d < first_disjunct[action + 1]; ++d) {
      if ((tally[d] >> kCountShift) == 0) least = std::min(least, tally[d] & kSumMask);
    }
    return least;
  }

  __attribute__((always_inline)) void reprice(std::uint32_t action) {
    const Cost before = price[action];
    const Cost now = action_price(action);
    if (now == before) return;
    price[action] = now;
    const Cost was = before == kNone ? kNone : action_cost[action] + before;
    const Cost is = now == kNone ? kNone : action_cost[action] + now;
    for (AtomId atom : added[action]) {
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

  __attribute__((always_inline)) Cost best_offer(AtomId atom) const {
    Cost least = seed[atom];
    for (std::uint32_t a : adders[atom]) {
      if (price[a] != kNone) least = std::min(least, action_cost[a] + price[a]);
    }
    return least;
  }

  Repair& repair;
  Cost* const cost;
  Cost* const offer;
  Cost* const seed;
  Cost* const price;
  std::uint64_t* const tally;
  std::uint64_t* const goal_tally;
  const Cost* const action_cost;
  const std::uint32_t* const first_disjunct;
  const char* const free_action;
  const FlatLists<std::uint32_t>::View adders;
  const FlatLists<std::uint32_t>::View goal_of;
  const FlatLists<std::uint32_t>::View occurrence;
  const std::uint32_t* const action_of;
  const FlatLists<AtomId>::View added;
  std::uint32_t* const head;
  const char* const is_goal;
  std::uint32_t* const goals_at;
  std::pair<AtomId, std::uint32_t>* pool;
  std::size_t used = 0;
  std::size_t lowest;
  std::size_t highest;
  bool in_range = true;
};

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
  // Each changed seed queues its atom at most once, and so does each atom
  // left waiting.
  const std::size_t seeding = waiting.size() + varied.size() + staged.size() + most_queued;
  if (pool.size() < seeding) pool.resize(seeding);
  Run run(*this);
  for (AtomId atom : waiting) run.requeue(atom);
  waiting.clear();
  for (AtomId atom : varied) {
    if (stamp[atom] != evaluation) run.set_seed(atom, standing[atom] ? 0 : kNone);
  }
  for (AtomId atom : staged) run.set_seed(atom, staged_seed[atom]);
  varied.swap(staged);
  const bool settled = run.settle();
  moved = run.moved;
  if (!settled) return std::nullopt;
  return cheapest_goal();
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
