#include "planners/classical/additive_heuristic.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "planners/classical/additive_repair.hpp"
#include "plans/expression_evaluator.hpp"

namespace dravo {

namespace {

constexpr double kUnpriced = std::numeric_limits<double>::infinity();
constexpr std::uint32_t kNoAction = ~std::uint32_t{0};

// A literal whose cost the state gives directly: f, not f, or f == object,
// over a single fluent reference.
bool is_simple(model::ExpressionFactory& f, model::ExpressionFreeVars& free_vars, Node* atom) {
  // The common case without a walk: a reference over objects reads itself
  // only.
  Node* reference = atom;
  if (f.is_not(atom)) {
    reference = atom->children[0];
  } else if (f.is_equals(atom) && f.is_instance_reference(atom->children[1])) {
    reference = atom->children[0];
  }
  if (f.is_fluent_reference(reference) &&
      std::all_of(reference->children, reference->children + reference->n,
                  [&](Node* argument) { return f.is_instance_reference(argument); })) {
    return true;
  }
  if (free_vars(atom).size() > 1) return false;
  if (f.is_fluent_reference(atom)) return true;
  if (f.is_not(atom)) return f.is_fluent_reference(atom->children[0]);
  return f.is_equals(atom) && f.is_fluent_reference(atom->children[0]) &&
         f.is_instance_reference(atom->children[1]);
}

// Index and price of the cheapest disjunct under `costs` (ties: the lower
// index); (0, 0) for no disjunct, a price of kUnpriced when none is priced.
std::pair<unsigned long, double> cheapest(const double* costs,
                                          const std::vector<std::vector<std::uint32_t>>& dnf) {
  std::pair<unsigned long, double> best{0, dnf.empty() ? 0.0 : kUnpriced};
  for (unsigned long k = 0; k < dnf.size(); ++k) {
    double sum = 0.0;
    for (std::uint32_t atom : dnf[k]) {
      sum += costs[atom];
      // An unpriced atom leaves the disjunct unpriced (and never cheaper).
      if (sum == kUnpriced) break;
    }
    if (sum < best.second) best = {k, sum};
  }
  return best;
}

}  // namespace

HAdd::HAdd(Environment& env, const FluentIndex& fluent_index, const DnfCondition& goal_dnf,
           std::vector<ClassicalAction> actions)
    : Heuristic(env), goal_dnf(goal_dnf), fluent_index(fluent_index), actions(std::move(actions)) {
  true_node = env.expression_factory.make_boolean_constant(true);
  false_node = env.expression_factory.make_boolean_constant(false);
  // The add lists first: they make the negations they list, the last nodes
  // any atom is (in the same order as compiling would). The table of atom
  // numbers is then sized once for every node.
  for (ClassicalAction& action : this->actions) action.predicates_added(false);
  if (env.expression_factory.node_count() != 0) {
    atom_by_node.grow_to_hold(env.expression_factory.node_count() - 1);
  }
  true_atom = atom_id(true_node);
  FlatLists<AtomId> adds = compile_actions();
  compile_reads(adds);
  list_complex_atoms();
  number_literals();
  // One more entry: the atom of cost 0 that pads short rows (four_wide.hpp).
  costs.assign(atoms.size() + 1, kUnpriced);
  costs.back() = 0.0;
  priced.resize(atoms.size());
  improved.assign(atoms.size(), kUnpriced);
  supporters.assign(atoms.size(), Supporter{kNoAction, 0});
  compile_settle_once();
  compile_passes();
  repairing = settle_once && Repair::fits(*this);
}

void HAdd::list_under(AtomId atom, std::uint32_t action) {
  if (actions_by_atom.size() <= atom) actions_by_atom.resize(atom + 1);
  auto& entry = actions_by_atom[atom];
  if (entry.empty() || entry.back() != action) entry.push_back(action);
}

FlatLists<HAdd::AtomId> HAdd::compile_actions() {
  disjunct_begin.push_back(0);
  FlatLists<AtomId> adds;
  for (std::uint32_t a = 0; a < actions.size(); ++a) {
    ClassicalAction& action = actions[a];
    action_costs.push_back(action.cost());
    if (action.predicates_conditions().empty()) list_under(atom_id(action.condition()), a);
    // An action that needs no atom (a condition like (or x (and))) is priced
    // from the first pass on, as the true constant wakes it.
    const auto& dnf = action.dnf_condition();
    if (dnf.empty() ||
        std::any_of(dnf.begin(), dnf.end(), [](const auto& c) { return c.empty(); })) {
      list_under(true_atom, a);
    }
    for (Node* atom : action.predicates_conditions()) list_under(atom_id(atom), a);
    // Costs are read from the DNF, so an improvement of any of its atoms must
    // wake the action too (not (x and y) is one condition atom but the DNF
    // reads not x and not y).
    for (const auto& conjunct : action.dnf_condition()) {
      for (Node* atom : conjunct) {
        AtomId id = atom_id(atom);
        dnf_atoms.push_back(id);
        list_under(id, a);
      }
      dnf_atoms.end_row();
    }
    disjunct_begin.push_back(static_cast<std::uint32_t>(dnf_atoms.size()));
    for (Node* atom : action.predicates_added(false)) adds.push_back(atom_id(atom));
    adds.end_row();
  }
  return adds;
}

void HAdd::compile_reads(const FlatLists<AtomId>& adds) {
  for (const auto& conjunct : goal_dnf) {
    auto& disjunct = goal_disjuncts.emplace_back();
    for (Node* atom : conjunct) disjunct.push_back(atom_id(atom));
  }
  actions_by_atom.resize(atoms.size());
  for (const auto& listed : actions_by_atom) wake_actions.add_row(listed);
  // An atom no condition and no goal reads (not x, where only x is ever
  // needed) decides no cost: evaluations neither seed it nor price it.
  atom_read.assign(atoms.size(), 0);
  for (AtomId atom = 0; atom < atoms.size(); ++atom) atom_read[atom] = !wake_actions[atom].empty();
  for (const auto& disjunct : goal_disjuncts) {
    for (AtomId atom : disjunct) atom_read[atom] = 1;
  }
  for (std::uint32_t a = 0; a < adds.size(); ++a) {
    for (AtomId atom : adds[a]) {
      if (atom_read[atom]) add_atoms.push_back(atom);
    }
    add_atoms.end_row();
  }
}

void HAdd::list_complex_atoms() {
  // Every atom a condition or the goal reads whose cost the state does not
  // give by itself is evaluated afresh on each state.
  model::ExpressionFactory& f = env_.expression_factory;
  model::ExpressionFreeVars free_vars(env_);
  // Every atom met here is numbered already: marks by number, not a set.
  std::vector<char> seen(atoms.size(), 0);
  auto note = [&](Node* atom) {
    char& met = seen[find_atom(atom)];
    if (met != 0) return;
    met = 1;
    if (!is_simple(f, free_vars, atom)) complex_atoms.push_back(atom);
  };
  for (const auto& action : actions) {
    for (Node* atom : action.predicates_conditions()) note(atom);
    for (const auto& conjunct : action.dnf_condition()) {
      for (Node* atom : conjunct) note(atom);
    }
  }
  for (const auto& conjunct : goal_dnf) {
    for (Node* atom : conjunct) note(atom);
  }
  for (Node* atom : complex_atoms) complex_ids.push_back(find_atom(atom));
}

void HAdd::number_literals() {
  literals.resize(fluent_index.size());
  for (const auto& [reference, slot] : fluent_index) {
    if (slot >= literals.size()) literals.resize(slot + 1);
    literals[slot] = {reference, env_.expression_factory.make_not(reference)};
  }
  literal_ids.reserve(literals.size());
  auto read_atom = [&](Node* atom) {
    AtomId id = atom ? find_atom(atom) : kNoAtom;
    return id != kNoAtom && atom_read[id] ? id : kNoAtom;
  };
  for (const auto& [reference, negation] : literals) {
    literal_ids.emplace_back(read_atom(reference), read_atom(negation));
  }
  list_giving_slots();
}

void HAdd::list_giving_slots() {
  // A slot seeds an atom only through its two literals or an equality with
  // an object that something reads. The others, such as the static facts of
  // a grounded task (tens of thousands on a peg board), are never looked at.
  model::ExpressionFactory& f = env_.expression_factory;
  std::vector<char> compared(literals.size(), 0);
  for (AtomId id = 0; id < atoms.size(); ++id) {
    Node* atom = atoms[id];
    if (!atom_read[id] || !f.is_equals(atom) || !f.is_instance_reference(atom->children[1])) {
      continue;
    }
    auto slot = fluent_index.find(atom->children[0]);
    if (slot != fluent_index.end()) compared[slot->second] = 1;
  }
  for (std::size_t slot = 0; slot < literals.size(); ++slot) {
    const auto& [holds, fails] = literal_ids[slot];
    if (literals[slot].first != nullptr &&
        (holds != kNoAtom || fails != kNoAtom || compared[slot])) {
      giving_slots.push_back(GivingSlot{static_cast<std::uint32_t>(slot), holds, fails});
    }
  }
}

HAdd::~HAdd() = default;

HAdd::AtomId HAdd::atom_id(Node* atom) {
  AtomId found = find_atom(atom);
  if (found != kNoAtom) return found;
  if (atom_by_node.size() <= atom->id) atom_by_node.grow_to_hold(atom->id);
  const auto id = static_cast<AtomId>(atoms.size());
  atom_by_node[atom->id] = id + 1;
  atoms.push_back(atom);
  return id;
}

HAdd::AtomId HAdd::find_atom(Node* atom) const {
  if (atom->id >= atom_by_node.size() || atom_by_node[atom->id] == 0) return kNoAtom;
  const AtomId found = atom_by_node[atom->id] - 1;
  // A node of another store may share the id.
  return atoms[found] == atom ? found : kNoAtom;
}

HAdd::AtomCosts HAdd::initial_predicates_cost(const SearchState& state,
                                              ExpressionEvaluator& evaluator) {
  auto& f = env_.expression_factory;
  AtomCosts result;
  result.reserve(literals.size() + complex_atoms.size());
  for (std::size_t slot = 0; slot < literals.size(); ++slot) {
    auto [reference, negation] = literals[slot];
    if (reference == nullptr) continue;
    Node* value = state.value(slot);
    if (f.is_boolean_constant(value)) {
      result[f.get_boolean_constant(value) ? reference : negation] = 0.0;
    } else if (f.is_instance_reference(value)) {
      result[f.make_equals(reference, value)] = 0.0;
    }
  }
  for (Node* atom : complex_atoms) {
    result[atom] = f.get_boolean_constant(evaluator(atom)) ? 0.0 : 1.0;
  }
  return result;
}

std::pair<unsigned long, double> HAdd::cost(const AtomCosts& costs, const DnfCondition& dnf) {
  if (dnf.empty()) return {0, 0.0};
  std::pair<unsigned long, double> best{0, -1.0};
  bool found = false;
  for (unsigned long k = 0; k < dnf.size(); ++k) {
    double sum = 0.0;
    bool supported = true;
    for (Node* atom : dnf[k]) {
      auto entry = costs.find(atom);
      if (entry == costs.end()) {
        supported = false;
        break;
      }
      sum += entry->second;
    }
    if (supported && (!found || sum < best.second)) {
      best = {k, sum};
      found = true;
    }
  }
  return best;
}

void HAdd::add_state_atoms(const SearchState&, std::vector<AtomId>&) {}

void HAdd::add_state_changes(const SearchState&, std::vector<AtomId>&, std::vector<AtomId>&) {}

void HAdd::reset(bool keep_standing) {
  for (std::size_t i = 0; i < priced_count; ++i) costs[priced[i]] = kUnpriced;
  // Only passes record supporters, and only for atoms they price.
  if (supporters_set) {
    for (std::size_t i = 0; i < priced_count; ++i) supporters[priced[i]] = Supporter{kNoAction, 0};
    supporters_set = false;
  }
  priced_count = 0;
  if (standing_set && keep_standing) {
    // Only the atoms the last state dropped moved (then maybe got priced).
    for (AtomId atom : dropped_atoms) costs[atom] = 0.0;
  } else if (standing_set) {
    for (AtomId atom : standing_atoms) costs[atom] = kUnpriced;
    standing_set = false;
  }
  if (counts_copied) {
    std::copy(base_tallies.begin(), base_tallies.end(), tallies.begin());
    counts_copied = false;
  }
  for (std::size_t i = 0; i < opened_count; ++i) tallies[opened[i]] = base_tallies[opened[i]];
  opened_count = 0;
}

template <typename Set>
void HAdd::visit_given_costs(const SearchState& state, ExpressionEvaluator& evaluator, Set set) {
  auto& f = env_.expression_factory;
  Node* const yes = true_node;
  Node* const no = false_node;
  for (const GivingSlot& giving : giving_slots) {
    Node* value = state.value(giving.slot);
    // Truth values are shared nodes: most slots are told apart by address.
    if (value == yes) {
      set(giving.holds, 0.0);
    } else if (value == no) {
      set(giving.fails, 0.0);
    } else if (f.is_boolean_constant(value)) {
      set(f.get_boolean_constant(value) ? giving.holds : giving.fails, 0.0);
    } else if (f.is_instance_reference(value)) {
      AtomId id = find_atom(f.make_equals(literals[giving.slot].first, value));
      if (id != kNoAtom && atom_read[id]) set(id, 0.0);
    }
  }
  for (std::size_t i = 0; i < complex_atoms.size(); ++i) {
    set(complex_ids[i], f.get_boolean_constant(evaluator(complex_atoms[i])) ? 0.0 : 1.0);
  }
  for (AtomId id : held_atoms) set(id, 0.0);
}

void HAdd::seed(const SearchState& state, ExpressionEvaluator& evaluator,
                std::vector<AtomId>& frontier, bool from_standing) {
  held_atoms.clear();
  if (from_standing) {
    dropped_atoms.clear();
    add_state_changes(state, held_atoms, dropped_atoms);
    if (!standing_set) {
      for (AtomId atom : standing_atoms) costs[atom] = 0.0;
      standing_set = true;
    }
    for (AtomId atom : dropped_atoms) costs[atom] = kUnpriced;
  } else {
    add_state_atoms(state, held_atoms);
  }
  // Each atom joins the frontier once, at the last cost it is given. Local
  // pointers: stores through members would make every slot reload them.
  // (The count of priced atoms stays a member: an evaluation that throws
  // leaves the reset all it priced.)
  double* const cost = costs.data();
  AtomId* const priced_out = priced.data();
  const std::size_t first = frontier.size();
  frontier.resize(first + giving_slots.size() + complex_ids.size() + held_atoms.size());
  AtomId* out = frontier.data() + first;
  visit_given_costs(state, evaluator, [&](AtomId id, double value) {
    if (id == kNoAtom) return;
    if (cost[id] == kUnpriced) {
      priced_out[priced_count++] = id;
      *out++ = id;
    }
    cost[id] = value;
  });
  frontier.resize(static_cast<std::size_t>(out - frontier.data()));
}

void HAdd::gather_repair_givens(const SearchState& state, ExpressionEvaluator& evaluator) {
  held_atoms.clear();
  repair_dropped.clear();
  if (standing_atoms.empty()) {
    add_state_atoms(state, held_atoms);
  } else {
    add_state_changes(state, held_atoms, repair_dropped);
  }
  repair_givens.clear();
  visit_given_costs(state, evaluator, [&](AtomId id, double value) {
    if (id != kNoAtom) repair_givens.emplace_back(id, value);
  });
}

std::optional<double> HAdd::value_of(std::optional<std::pair<unsigned long, double>> price) {
  if (!price) {
    // A cost outgrew the buckets: full evaluations from now on.
    repair.reset();
    repairing = false;
    anchored = false;
    return std::nullopt;
  }
  auto [k, c] = *price;
  best_goal_disjunct = c == kUnpriced ? 0 : k;
  return c == kUnpriced ? kDeadEnd : c;
}

std::optional<double> HAdd::anchor_at(const SearchState& state, ExpressionEvaluator& evaluator) {
  if (!repair) repair = std::make_unique<Repair>(*this);
  gather_repair_givens(state, evaluator);
  return value_of(repair->anchor(repair_givens, repair_dropped));
}

std::optional<double> HAdd::tried(const SearchState& state, ExpressionEvaluator& evaluator) {
  gather_repair_givens(state, evaluator);
  return value_of(repair->trial(repair_givens, repair_dropped));
}

void HAdd::expanding(const SearchState* parent) {
  anchored = false;
  pending_anchor = nullptr;
  if (parent == nullptr || goal_dnf.empty() || !repairing || needs_supporters()) return;
  // The parent's costs wait for the first successor evaluated: a memo may
  // give every successor's value.
  if (repair_ledger.repair_expansion()) pending_anchor = parent;
}

void HAdd::ready_anchor() {
  if (pending_anchor == nullptr) return;
  const SearchState& parent = *pending_anchor;
  pending_anchor = nullptr;
  ExpressionEvaluator evaluator(env_, fluent_index, parent);
  anchored = anchor_at(parent, evaluator).has_value();
  if (anchored) repair_ledger.note_anchor(repair->stores());
}

std::size_t HAdd::priced_occurrences() const {
  std::size_t sum = 0;
  for (std::size_t i = 0; i < priced_count; ++i) sum += occurrences[priced[i]].size();
  return sum;
}

double HAdd::operator()(const SearchState& state, bool collect) {
  if (goal_dnf.empty()) return 0.0;
  ExpressionEvaluator evaluator(env_, fluent_index, state);
  bool settling = settle_once && !collect && !needs_supporters();
  repaired_last = false;
  if (settling) ready_anchor();
  if (settling && anchored) {
    if (auto value = tried(state, evaluator)) {
      repaired_last = true;
      repair_ledger.note_repair(repair->stores());
      return *value;
    }
  }
  bool from_standing = settling && !standing_atoms.empty();
  reset(from_standing);
  frontier.clear();
  seed(state, evaluator, frontier, from_standing);
  if (!settling || !settle(frontier)) {
    if (settling) {
      // Costs outgrew the buckets: start over in passes.
      reset(false);
      frontier.clear();
      seed(state, evaluator, frontier, false);
    }
    propagate(frontier, collect);
  }
  if (settling && repairing) {
    repair_ledger.note_full(priced_count, repair_ledger.counting() ? priced_occurrences() : 0);
  }
  auto [k, c] = standing_set ? cheapest_goal() : cheapest(costs.data(), goal_disjuncts);
  best_goal_disjunct = c == kUnpriced ? 0 : k;
  return c == kUnpriced ? kDeadEnd : c;
}

void HAdd::anchor(const SearchState& state) {
  expanding(nullptr);
  if (goal_dnf.empty() || !repairing || needs_supporters()) return;
  ExpressionEvaluator evaluator(env_, fluent_index, state);
  anchored = anchor_at(state, evaluator).has_value();
}

double HAdd::repaired_value(const SearchState& state) {
  if (goal_dnf.empty() || !repairing || needs_supporters()) return (*this)(state, false);
  ExpressionEvaluator evaluator(env_, fluent_index, state);
  auto value = anchored ? tried(state, evaluator) : anchor_at(state, evaluator);
  return value ? *value : (*this)(state, false);
}

std::size_t HAdd::priced_atoms() const {
  return repaired_last ? repair->moved_atoms() : priced_count;
}

std::optional<std::pair<const ClassicalAction*, unsigned long>> HAdd::best_supporter(
    Node* atom) const {
  AtomId id = find_atom(atom);
  if (id == kNoAtom || id >= supporters.size() || supporters[id].action == kNoAction) {
    return std::nullopt;
  }
  return std::make_pair(&actions[supporters[id].action],
                        static_cast<unsigned long>(supporters[id].disjunct));
}

}  // namespace dravo
