// The additive heuristic's settle-once propagation (see additive_heuristic.hpp).
//
// Atoms leave the buckets in order of cost, each settling once; a disjunct is
// priced when the last of its atoms settles, with final costs, so every
// action is priced once per disjunct instead of once per pass that touches
// it. Pricing a disjunct gives its adds at least 1 more than the atom just
// settled (action costs are whole and at least 1), so a bucket never grows
// while it is emptied.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "planners/classical/additive_heuristic.hpp"
#include "planners/classical/additive_repair.hpp"

namespace dravo {

namespace {

constexpr double kUnpriced = std::numeric_limits<double>::infinity();
// A bucket per unit of cost up to here; an evaluation reaching a higher cost
// starts over in passes.
constexpr double kBucketLevels = 1 << 16;
// The pool's entry 0 is never used: 0 marks an empty bucket, as the heads'
// table holds where nothing was written.
constexpr std::uint32_t kEmpty = 0;
constexpr std::size_t kFirstEntry = 1;
// Up to this many disjuncts, a reset copies all their tallies.
constexpr std::size_t kCopiedCounts = 4096;
// A disjunct's tally: the number of its atoms not yet settled in the upper
// half, its action's cost plus the sum of the costs of those settled in the
// lower (the price it offers once complete). Costs stay below kBucketLevels,
// so that of the action and of fewer than kMaxDisjunctAtoms atoms fit the
// lower half.
constexpr unsigned kCountShift = 32;
constexpr std::uint64_t kOneAtom = std::uint64_t{1} << kCountShift;
constexpr std::size_t kMaxDisjunctAtoms = std::size_t{1} << 16;
static_assert(kBucketLevels * kMaxDisjunctAtoms <= double(kOneAtom));

}  // namespace

void HAdd::compile_settle_once() {
  number_disjuncts();
  size_settling_tables();
  mark_goal_atoms();
  offered_adds.clear();
  for (std::uint32_t a = 0; a < add_atoms.size(); ++a) offered_adds.push_back(add_atoms[a]);
}

void HAdd::number_disjuncts() {
  // Action costs must be whole and at least 1 for the buckets to keep costs
  // in order, each price landing in a later bucket than the one being
  // emptied (the unit costs are); otherwise every evaluation runs in passes.
  settle_once = true;
  for (std::uint32_t a = 0; a < action_costs.size(); ++a) {
    double cost = action_costs[a];
    if (!(cost >= 1.0) || cost != std::floor(cost) || cost >= kBucketLevels) settle_once = false;
    bool free = disjunct_begin[a] == disjunct_begin[a + 1];
    for (std::uint32_t d = disjunct_begin[a]; d < disjunct_begin[a + 1]; ++d) {
      if (dnf_atoms[d].empty()) {
        free = true;
        continue;
      }
      disjunct_action.push_back(a);
      disjunct_atoms.add_row(dnf_atoms[d]);
    }
    if (free) free_actions.push_back(a);
  }
  occurrences = FlatLists<std::uint32_t>::gather(atoms.size(), [&](auto put) {
    for (std::uint32_t d = 0; d < disjunct_action.size(); ++d) {
      for (AtomId atom : disjunct_atoms[d]) put(atom, d);
    }
  });
  base_tallies.resize(disjunct_action.size());
  for (std::uint32_t d = 0; d < disjunct_action.size(); ++d) {
    // Its partial sum stays below a whole count of the upper half.
    if (disjunct_atoms[d].size() >= kMaxDisjunctAtoms) settle_once = false;
    // (Whole costs below kBucketLevels only: otherwise settle-once never runs.)
    const auto action_cost =
        settle_once ? static_cast<std::uint64_t>(action_costs[disjunct_action[d]]) : 0;
    base_tallies[d] = disjunct_atoms[d].size() << kCountShift | action_cost;
  }
  tallies = base_tallies;
}

void HAdd::size_settling_tables() {
  // An evaluation enqueues each seed at most once and each atom a priced
  // disjunct adds (each disjunct is priced at most once); opens a disjunct
  // at most once per atom occurrence settled and once per standing atom
  // dropped.
  std::size_t entries = atoms.size();
  for (std::uint32_t d = 0; d < disjunct_action.size(); ++d) {
    entries += add_atoms[disjunct_action[d]].size();
  }
  for (std::uint32_t a : free_actions) entries += add_atoms[a].size();
  bucket_pool.resize(kFirstEntry + entries);
  // (One more: an entry is written before it is known to be kept.)
  opened.resize(2 * occurrences.values().size() + 1);
  bucket_head.grow_to_hold(static_cast<std::size_t>(kBucketLevels) - 1);
  level_bits.assign(static_cast<std::size_t>(kBucketLevels) / 64, 0);
}

void HAdd::mark_goal_atoms() {
  goal_atom.assign(atoms.size(), 0);
  goal_atom_list.clear();
  for (const auto& disjunct : goal_disjuncts) {
    for (AtomId atom : disjunct) {
      if (!goal_atom[atom]) goal_atom_list.push_back(atom);
      goal_atom[atom] = 1;
    }
  }
  goal_atom_count = goal_atom_list.size();
  awaited_goals = goal_atom_list;
  moving_goal_count = goal_atom_count;
}

void HAdd::set_standing_atoms(std::span<const AtomId> standing) {
  reset();
  repair.reset();
  std::vector<char> is_standing(atoms.size(), 0);
  standing_atoms.clear();
  standing_goals = 0;
  for (AtomId atom : standing) {
    if (is_standing[atom]) continue;
    is_standing[atom] = 1;
    standing_atoms.push_back(atom);
    if (goal_atom[atom]) ++standing_goals;
    for (std::uint32_t d : occurrences[atom]) base_tallies[d] -= kOneAtom;
  }
  standing_disjuncts.clear();
  for (std::uint32_t d = 0; d < base_tallies.size(); ++d) {
    if ((base_tallies[d] >> kCountShift) == 0) standing_disjuncts.push_back(d);
  }
  tallies = base_tallies;

  goal_rest.clear();
  for (const auto& disjunct : goal_disjuncts) {
    for (AtomId atom : disjunct) {
      if (!is_standing[atom]) goal_rest.push_back(atom);
    }
    goal_rest.end_row();
  }
  goal_of = FlatLists<std::uint32_t>::gather(atoms.size(), [&](auto put) {
    for (std::uint32_t k = 0; k < goal_disjuncts.size(); ++k) {
      for (AtomId atom : goal_disjuncts[k]) put(atom, k);
    }
  });
  goal_sums.assign(goal_disjuncts.size(), 0.0);
  list_moving_adds(is_standing);
  awaited_goals.clear();
  for (AtomId atom : goal_atom_list) {
    if (!is_standing[atom]) awaited_goals.push_back(atom);
  }
  moving_goal_count = awaited_goals.size();
}

void HAdd::list_moving_adds(const std::vector<char>& is_standing) {
  moving_adds.clear();
  for (std::uint32_t a = 0; a < add_atoms.size(); ++a) {
    for (AtomId atom : add_atoms[a]) {
      if (!is_standing[atom]) moving_adds.push_back(atom);
    }
    moving_adds.end_row();
  }
  standing_adders = FlatLists<std::uint32_t>::gather(atoms.size(), [&](auto put) {
    for (std::uint32_t a = 0; a < add_atoms.size(); ++a) {
      for (AtomId atom : add_atoms[a]) {
        if (is_standing[atom]) put(atom, a);
      }
    }
  });
  for (std::uint32_t a = 0; a < add_atoms.size(); ++a) offered_adds[a] = moving_adds[a];
  offering_to.clear();
}

void HAdd::offer_to_dropped() {
  // Kept from one evaluation to the next: redone only for a state that drops
  // other atoms than the last one settled.
  if (offering_to == dropped_atoms) return;
  for (AtomId atom : offering_to) {
    for (std::uint32_t a : standing_adders[atom]) offered_adds[a] = moving_adds[a];
  }
  for (AtomId atom : dropped_atoms) {
    for (std::uint32_t a : standing_adders[atom]) offered_adds[a] = add_atoms[a];
  }
  offering_to = dropped_atoms;
}

std::pair<unsigned long, double> HAdd::cheapest_goal() {
  // Whole costs: the order of the sums does not matter.
  for (std::uint32_t k = 0; k < goal_disjuncts.size(); ++k) {
    double sum = 0.0;
    for (AtomId atom : goal_rest[k]) {
      if (sum == kUnpriced) break;
      sum += costs[atom];
    }
    goal_sums[k] = sum;
  }
  for (AtomId atom : dropped_atoms) {
    for (std::uint32_t k : goal_of[atom]) goal_sums[k] += costs[atom];
  }
  std::pair<unsigned long, double> best{0, kUnpriced};
  for (std::uint32_t k = 0; k < goal_sums.size(); ++k) {
    if (goal_sums[k] < best.second) best = {k, goal_sums[k]};
  }
  return best;
}

// One settle-once evaluation. The tables are held as raw pointers in members
// of an object that lives in settle() only and whose steps are all forced
// inline there (left to itself, the compiler keeps the bucket loop apart,
// and 3 % more instructions reload members): the compiler then keeps them
// in registers, and the stores below cannot make it reload them. Whether it
// notes the disjuncts it opens is a parameter, not tested once per
// occurrence.
template <bool kNoteOpened>
class HAdd::Settling {
 public:
  explicit Settling(HAdd& heuristic)
      : heuristic(heuristic),
        cost(heuristic.costs.data()),
        is_goal(heuristic.goal_atom.data()),
        tally(heuristic.tallies.data()),
        base(heuristic.base_tallies.data()),
        occurrence(heuristic.occurrences.view()),
        action_of(heuristic.disjunct_action.data()),
        offered(heuristic.offered_adds.data()),
        action_cost(heuristic.action_costs.data()),
        used(heuristic.level_bits.data()),
        head(heuristic.bucket_head.data()),
        pool(heuristic.bucket_pool.data()),
        pool_size(heuristic.bucket_pool.size()),
        priced_out(heuristic.priced.data()),
        n_priced(heuristic.priced_count),
        opened_out(heuristic.opened.data()),
        n_opened(heuristic.opened_count),
        goal_list(heuristic.awaited_goals.data()),
        goal_count(heuristic.awaited_goals.size()),
        goals_left(heuristic.goal_atom_count) {}

  // False, leaving the costs incomplete, when a cost outgrows the buckets.
  __attribute__((always_inline)) bool run(const std::vector<AtomId>& seeds) {
    if (heuristic.standing_set) reopen_dropped();
    settle_seeds(seeds);
    if (!done) price_free_actions();
    settle_buckets();
    clear_buckets();
    heuristic.priced_count = n_priced;
    heuristic.opened_count = n_opened;
    heuristic.counts_copied = !kNoteOpened;
    return in_range;
  }

 private:
  // The standing atoms are settled, those the state drops are not: their
  // costs are awaited, and their adders offer them prices.
  __attribute__((always_inline)) void reopen_dropped() {
    heuristic.offer_to_dropped();
    goals_left -= heuristic.standing_goals;
    auto& awaited = heuristic.awaited_goals;
    awaited.resize(heuristic.moving_goal_count);
    for (AtomId atom : heuristic.dropped_atoms) {
      if (is_goal[atom]) {
        ++goals_left;
        awaited.push_back(atom);
      }
      for (std::uint32_t d : occurrence[atom]) {
        if (kNoteOpened && tally[d] == base[d]) opened_out[n_opened++] = d;
        tally[d] += kOneAtom;
      }
    }
    goal_list = awaited.data();
    goal_count = awaited.size();
    done = goals_left == 0;
  }

  // Seeds are listed once each and cost 0 or 1, and every price adds at
  // least 1 to the costs it reads: the seeds at 0 settle first, as listed.
  __attribute__((always_inline)) void settle_seeds(const std::vector<AtomId>& seeds) {
    for (AtomId atom : seeds) {
      if (cost[atom] != 0.0) {
        enqueue(atom, cost[atom]);
      } else if (!done) {
        done = settle_atom(atom, 0);
      }
    }
  }

  __attribute__((always_inline)) void price_free_actions() {
    for (std::uint32_t a : heuristic.free_actions) offer(a, action_cost[a]);
    if (!heuristic.standing_set) return;
    for (std::uint32_t d : heuristic.standing_disjuncts) {
      if ((tally[d] >> kCountShift) == 0) offer_price(d);
    }
  }

  __attribute__((always_inline)) void enqueue(AtomId atom, double value) {
    // (The pool cannot run out; should it, the passes take over.)
    if (value >= kBucketLevels || pool_used == pool_size) {
      in_range = false;
      return;
    }
    // (Through a signed integer: one instruction, where an unsigned one
    // takes a test and a branch.)
    auto level = static_cast<std::size_t>(static_cast<std::int64_t>(value));
    pool[pool_used] = {atom, head[level]};
    head[level] = static_cast<std::uint32_t>(pool_used++);
    used[level >> 6] |= std::uint64_t{1} << (level & 63);
    if (words_end <= (level >> 6)) words_end = (level >> 6) + 1;
  }

  // Offers what complete disjunct d's action adds the price of its tally.
  __attribute__((always_inline)) void offer_price(std::uint32_t d) {
    offer(action_of[d], static_cast<double>(static_cast<std::uint32_t>(tally[d])));
  }

  // Offers what action `a` adds the cost v.
  __attribute__((always_inline)) void offer(std::uint32_t a, double v) {
    for (AtomId p : offered[a]) {
      if (v < cost[p]) {
        if (cost[p] == kUnpriced) priced_out[n_priced++] = p;
        cost[p] = v;
        enqueue(p, v);
      }
    }
  }

  // Settles an atom at its cost; true once every goal atom is settled.
  // A disjunct it completes is priced at once: pricing reads no tally, and
  // gathering them first (without a branch) took more instructions and, by
  // a simulated predictor, more mispredicted branches.
  __attribute__((always_inline)) bool settle_atom(AtomId atom, std::uint64_t settled_cost) {
    if (is_goal[atom] && --goals_left == 0) return true;
    for (std::uint32_t d : occurrence[atom]) {
      if constexpr (kNoteOpened) {
        // Noted for the reset when first opened.
        opened_out[n_opened] = d;
        n_opened += tally[d] == base[d];
      }
      // One atom fewer to wait for, its cost added to the sum.
      const std::uint64_t t = tally[d] + settled_cost - kOneAtom;
      tally[d] = t;
      if ((t >> kCountShift) == 0) offer_price(d);
    }
    return false;
  }

  // Emptying a level L prices atoms at L + 1 or more: as it starts, every
  // cost up to L + 1 is final, and once all goal atoms are there the goal's
  // sums are too. The goal atoms before the cursor are known to be there
  // (costs only fall and L only climbs).
  __attribute__((always_inline)) bool goal_costs_final(std::size_t level) {
    const double bound = static_cast<double>(level) + 1.0;
    while (goals_final < goal_count && cost[goal_list[goals_final]] <= bound) ++goals_final;
    return goals_final == goal_count;
  }

  __attribute__((always_inline)) void settle_buckets() {
    for (std::size_t word = 0; word < words_end && !done && in_range; ++word) {
      // Settling a level only fills higher ones, here or in later words.
      while (used[word] != 0 && !done && in_range) {
        std::size_t level = word * 64 + static_cast<std::size_t>(std::countr_zero(used[word]));
        if (goal_costs_final(level)) {
          done = true;
          break;
        }
        settle_level(level);
        head[level] = kEmpty;
        used[word] &= ~(std::uint64_t{1} << (level & 63));
      }
    }
  }

  __attribute__((always_inline)) void settle_level(std::size_t level) {
    for (std::uint32_t e = head[level]; e != kEmpty && !done; e = pool[e].second) {
      // Costs only fall, each time to a higher bucket than the one being
      // emptied: an atom whose cost is not this level was settled lower.
      AtomId atom = pool[e].first;
      if (cost[atom] == static_cast<double>(level)) done = settle_atom(atom, level);
    }
  }

  // What an early stop left behind.
  __attribute__((always_inline)) void clear_buckets() {
    for (std::size_t word = 0; word < words_end; ++word) {
      for (; used[word] != 0; used[word] &= used[word] - 1) {
        head[word * 64 + static_cast<std::size_t>(std::countr_zero(used[word]))] = kEmpty;
      }
    }
  }

  HAdd& heuristic;
  double* cost;
  const char* is_goal;
  std::uint64_t* tally;
  const std::uint64_t* base;
  const FlatLists<std::uint32_t>::View occurrence;
  const std::uint32_t* action_of;
  std::span<const AtomId>* const offered;
  const double* action_cost;
  // A bit per level with a non-empty bucket: costs climb to hundreds with
  // few levels in use.
  std::uint64_t* used;
  std::uint32_t* head;
  std::pair<AtomId, std::uint32_t>* pool;
  std::size_t pool_used = kFirstEntry;
  const std::size_t pool_size;
  AtomId* priced_out;
  std::size_t n_priced;
  std::uint32_t* opened_out;
  std::size_t n_opened;
  const AtomId* goal_list;
  std::size_t goal_count;
  std::size_t goals_left;
  std::size_t goals_final = 0;
  std::size_t words_end = 0;
  bool in_range = true;
  bool done = false;
};

bool HAdd::settle(const std::vector<AtomId>& seeds) {
  if (goal_atom_count == 0) return true;
  // Few disjuncts: the reset copies every count back, cheaper than noting
  // the ones opened.
  if (tallies.size() > kCopiedCounts) return Settling<true>(*this).run(seeds);
  return Settling<false>(*this).run(seeds);
}

}  // namespace dravo
