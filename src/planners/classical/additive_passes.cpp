// The additive heuristic's propagation in passes, and the relaxed plan its
// best supporters give (see additive_heuristic.hpp).
//
// A pass prices its candidates with the costs as they stood when it began
// and keeps, for each atom, the first candidate to offer the lowest cost:
// the candidates' order decides the supporters. An atom priced or lowered
// wakes the actions listed under it; most of those (all, in the first pass,
// but the applicable ones) still read an unpriced atom and offer nothing.
// Costs do not move between the wake and the pass, so an action whose
// condition is one short conjunction is priced as it wakes, and left out
// when unpriced: the others keep their order.

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "planners/classical/additive_heuristic.hpp"

namespace dravo {

namespace {

constexpr double kUnpriced = std::numeric_limits<double>::infinity();
constexpr std::uint32_t kNoAction = ~std::uint32_t{0};

}  // namespace

void HAdd::compile_passes() {
  // One more entry: a wake writes past the candidates before it decides.
  candidates.resize(actions.size() + 1);
  offers.resize(actions.size() + 1);
  touched.resize(atoms.size());
  listed.assign(actions.size(), 0);
  // An action whose condition is one conjunction is priced as it wakes.
  conjunctions.build(actions.size(), static_cast<AtomId>(atoms.size()), [&](std::size_t a) {
    std::optional<std::span<const AtomId>> row;
    if (disjunct_begin[a + 1] == disjunct_begin[a] + 1) row = dnf_atoms[disjunct_begin[a]];
    return row;
  });
  walk_stack.resize(atoms.size());
  atom_walked.assign(atoms.size(), 0);
  action_planned.assign(actions.size(), 0);
}

// One propagation in passes. The tables are held as raw pointers in members
// of an object that lives in propagate() only and whose steps are all forced
// inline there: members of an exported class, or of an object whose address
// escapes, are not kept in registers across the stores below.
class HAdd::Passes {
 public:
  explicit Passes(HAdd& heuristic)
      : heuristic(heuristic),
        cost(heuristic.costs.data()),
        better(heuristic.improved.data()),
        in_queue(heuristic.listed.data()),
        supporter(heuristic.supporters.data()),
        queue(heuristic.candidates.data()),
        offer(heuristic.offers.data()),
        action_cost(heuristic.action_costs.data()),
        first_disjunct(heuristic.disjunct_begin.data()),
        dnf(heuristic.dnf_atoms.view()),
        added(heuristic.add_atoms.view()),
        wakes(heuristic.wake_actions.view()),
        conjunction(heuristic.conjunctions.view()),
        lowered(heuristic.touched.data()),
        priced_atoms(heuristic.priced.data()),
        n_priced(heuristic.priced_count) {}

  // Within a pass, better[p] is the least of p's cost when the pass began
  // and what the pass offered so far; it equals the cost until the first
  // offer below it, which marks p lowered.
  __attribute__((always_inline)) void run(std::vector<AtomId>& frontier, bool collect) {
    for (std::size_t i = 0; i < n_priced; ++i) better[priced_atoms[i]] = cost[priced_atoms[i]];
    wake(heuristic.true_atom);
    for (AtomId atom : frontier) wake(atom);
    frontier.clear();
    const bool may_stop = heuristic.settle_once && !collect;
    for (;;) {
      const std::size_t n_lowered = price_queued(collect);
      const double least_lowered = lower_costs(n_lowered);
      if (n_lowered == 0 || (may_stop && heuristic.goal_final(least_lowered))) break;
      queued = 0;
      wake(heuristic.true_atom);
      // Waking each lowered atom once, in the order of its first improvement,
      // queues what waking every improvement in order would.
      for (std::size_t i = 0; i < n_lowered; ++i) wake(lowered[i]);
    }
    heuristic.priced_count = n_priced;
    for (std::size_t i = 0; i < n_priced; ++i) better[priced_atoms[i]] = kUnpriced;
  }

 private:
  // A wide action is written to the queue whatever its price and kept only
  // when priced and not queued yet: no branch on either.
  __attribute__((always_inline)) void wake(AtomId atom) {
    for (std::uint32_t a : wakes[atom]) {
      if (conjunction.wide(a)) {
        double price = conjunction.sum(cost, a);
        bool take = (in_queue[a] == 0) & (price != kUnpriced);
        queue[queued] = a;
        offer[queued] = price;
        in_queue[a] |= static_cast<char>(take);
        queued += take;
      } else if (!in_queue[a]) {
        in_queue[a] = 1;
        queue[queued++] = a;
      }
    }
  }

  // The cheapest disjunct of `a` under the costs of the pass (ties: the
  // lower index); (0, 0) for an action without disjuncts. An unpriced atom
  // makes its disjunct's sum infinite, never the cheapest.
  __attribute__((always_inline)) std::pair<std::uint32_t, double> cheapest_disjunct(
      std::uint32_t a) const {
    const std::uint32_t begin = first_disjunct[a], end = first_disjunct[a + 1];
    std::pair<std::uint32_t, double> best{0, begin == end ? 0.0 : kUnpriced};
    for (std::uint32_t d = begin; d < end; ++d) {
      double sum = 0.0;
      for (AtomId atom : dnf[d]) sum += cost[atom];
      if (sum < best.second) best = {d - begin, sum};
    }
    return best;
  }

  // Prices the queued actions and offers their adds; the number of atoms
  // the pass lowered.
  __attribute__((always_inline)) std::size_t price_queued(bool collect) {
    std::size_t n_lowered = 0;
    for (std::size_t i = 0; i < queued; ++i) {
      const std::uint32_t a = queue[i];
      in_queue[a] = 0;
      auto [k, c] = conjunction.wide(a) ? std::pair<std::uint32_t, double>{0, offer[i]}
                                        : cheapest_disjunct(a);
      if (c == kUnpriced) continue;
      if (collect) heuristic.reachable_actions.insert(heuristic.actions[a].action());
      double v = action_cost[a] + c;
      for (AtomId p : added[a]) {
        if (!(v < better[p])) continue;
        if (better[p] == cost[p]) lowered[n_lowered++] = p;
        better[p] = v;
        supporter[p] = {a, k};
      }
    }
    return n_lowered;
  }

  // The lowered atoms take their new costs; the least of them.
  __attribute__((always_inline)) double lower_costs(std::size_t n_lowered) {
    double least_lowered = kUnpriced;
    for (std::size_t i = 0; i < n_lowered; ++i) {
      AtomId p = lowered[i];
      if (cost[p] == kUnpriced) priced_atoms[n_priced++] = p;
      cost[p] = better[p];
      least_lowered = std::min(least_lowered, better[p]);
    }
    return least_lowered;
  }

  HAdd& heuristic;
  double* cost;
  double* better;
  char* in_queue;
  Supporter* supporter;
  std::uint32_t* queue;
  double* offer;
  const double* action_cost;
  const std::uint32_t* first_disjunct;
  const FlatLists<AtomId>::View dnf;
  const FlatLists<AtomId>::View added;
  const FlatLists<std::uint32_t>::View wakes;
  const FourWide::View conjunction;
  // Room for every atom.
  AtomId* lowered;
  AtomId* priced_atoms;
  std::size_t n_priced;
  std::size_t queued = 0;
};

void HAdd::propagate(std::vector<AtomId>& frontier, bool collect) {
  supporters_set = true;
  Passes(*this).run(frontier, collect);
}

bool HAdd::goal_final(double least_lowered) const {
  // Costs are whole and every action costs at least 1. An improvement in a
  // pass comes from a disjunct holding an atom the previous pass lowered, so
  // it costs at least 1 more than the least cost that pass gave: after this
  // pass, no atom will cost less than least_lowered + 1 any more than it
  // does now. An atom costing at most that is final, and any other will cost
  // at least that. (Each pass's least new cost is at least the number of
  // passes run.)
  const double last = least_lowered + 1.0;
  std::size_t best = goal_disjuncts.size();
  double best_sum = kUnpriced;
  for (std::size_t k = 0; k < goal_disjuncts.size(); ++k) {
    double sum = 0.0;
    bool final = true;
    for (AtomId atom : goal_disjuncts[k]) {
      sum += costs[atom];
      final = final && costs[atom] <= last;
    }
    if (final && sum < best_sum) {
      best = k;
      best_sum = sum;
    }
  }
  if (best == goal_disjuncts.size()) return false;
  // No other disjunct may end up cheaper, or as cheap with a lower index.
  for (std::size_t k = 0; k < goal_disjuncts.size(); ++k) {
    double least = 0.0;
    for (AtomId atom : goal_disjuncts[k]) least += std::min(costs[atom], last);
    if (least < best_sum || (least == best_sum && k < best)) {
      if (k != best) return false;
    }
  }
  return true;
}

double HAdd::relaxed_plan_cost() {
  if (goal_disjuncts.empty()) return 0.0;
  // The value is a sum over a set, so the walk may go in any order. Atoms
  // and actions met are marked with this walk's number, which spares
  // clearing the marks; each atom is stacked at most once.
  if (++walk_mark == 0) {
    std::fill(atom_walked.begin(), atom_walked.end(), 0);
    std::fill(action_planned.begin(), action_planned.end(), 0);
    walk_mark = 1;
  }
  const std::uint32_t mark = walk_mark;
  std::uint32_t* atom_mark = atom_walked.data();
  std::uint32_t* action_mark = action_planned.data();
  AtomId* stack = walk_stack.data();
  std::size_t depth = 0;
  auto visit = [&](AtomId atom) {
    if (atom_mark[atom] == mark) return;
    atom_mark[atom] = mark;
    stack[depth++] = atom;
  };
  for (AtomId atom : goal_disjuncts[best_goal_disjunct]) visit(atom);
  const Supporter* supporter = supporters.data();
  const auto dnf = dnf_atoms.view();
  double total = 0.0;
  while (depth > 0) {
    const Supporter s = supporter[stack[--depth]];
    if (s.action == kNoAction) continue;
    if (action_mark[s.action] != mark) {
      action_mark[s.action] = mark;
      total += action_costs[s.action];
    }
    if (disjunct_begin[s.action] != disjunct_begin[s.action + 1]) {
      for (AtomId atom : dnf[disjunct_begin[s.action] + s.disjunct]) visit(atom);
    }
  }
  return total;
}

}  // namespace dravo
