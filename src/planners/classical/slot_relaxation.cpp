/*
 * While of() reads goals, conditions and effects, each (slot, value) pair that is tested or
 * written is numbered as an atom. compile() then builds each atom's testers and each action's
 * count of missing tests. layers() marks the state's atoms and, layer by layer, wakes the actions
 * whose counts reach zero and marks their writes. The per-evaluation arrays are put back in
 * reset() through the `marked` and `counted` lists, not cleared in full.
 */
#include "planners/classical/slot_relaxation.hpp"

#include "expressions/expression_factory.hpp"
#include "model/fluent.hpp"
#include "planners/classical/all_values_evaluator.hpp"

namespace dravo {

// A linear search of the slot's few values. Ids are dense, in the order atoms are first met.
SlotRelaxation::AtomId SlotRelaxation::atom(std::size_t slot, Node* value) {
  AtomId known = find(slot, value);
  if (known != kNoAtom) return known;
  atoms_of_slot[slot].emplace_back(value, atom_count);
  return atom_count++;
}

SlotRelaxation::AtomId SlotRelaxation::find(std::size_t slot, Node* value) const {
  for (const auto& [known, id] : atoms_of_slot[slot]) {
    if (known == value) return id;
  }
  return kNoAtom;
}

std::unique_ptr<SlotRelaxation> SlotRelaxation::of(model::ExpressionFactory& f,
                                                   const FluentIndex& index,
                                                   const std::vector<Node*>& goals,
                                                   const std::vector<ClassicalAction>& actions,
                                                   const std::vector<Node*>& extra) {
  std::unique_ptr<SlotRelaxation> r(new SlotRelaxation(index.size(), extra.size()));
  // The extra references read as slots after the index's.
  FluentIndex extended;
  const FluentIndex* named = &index;
  if (!extra.empty()) {
    // The index is copied only when extra references must be added to it.
    extended = index;
    for (std::size_t i = 0; i < extra.size(); ++i) extended.emplace(extra[i], index.size() + i);
    named = &extended;
  }
  std::vector<SlotTest> tests;
  std::vector<AtomId> goal_atoms;
  for (Node* goal : goals) {
    tests.clear();
    // One goal that is not slot literals makes the whole relaxation unavailable.
    if (!as_slot_tests(f, *named, goal, tests)) return nullptr;
    for (const SlotTest& t : tests) goal_atoms.push_back(r->atom(t.slot, t.value));
  }
  std::vector<std::vector<AtomId>> needs;
  for (const ClassicalAction& action : actions) {
    if (!action.simulated_effects().empty()) return nullptr;
    auto& own = needs.emplace_back();
    for (Node* condition : action.conditions()) {
      tests.clear();
      if (!as_slot_tests(f, *named, condition, tests)) return nullptr;
      for (const SlotTest& t : tests) own.push_back(r->atom(t.slot, t.value));
    }
    for (const auto& [reference, effect] : action.effects()) {
      SlotWrite write{};
      if (!as_slot_write(f, *named, reference, *effect, write)) return nullptr;
      // A value outside the fluent's type is no value the relaxation adds.
      ValueSet value{write.value};
      prune_impossible_values(f, value, effect->fluent->type());
      if (!value.empty()) r->writes.push_back(r->atom(write.slot, write.value));
    }
    // Ends a row for every action, even one without writes, so row a of `writes` belongs to action
    // a.
    r->writes.end_row();
  }
  r->goal_atom.assign(r->atom_count, 0);
  for (AtomId a : goal_atoms) r->goal_atom[a] = 1;
  r->compile(needs);
  return r;
}

void SlotRelaxation::compile(const std::vector<std::vector<AtomId>>& needs) {
  // An action that tests an atom twice is listed twice and counts 2, and waking that atom takes
  // both off.
  testers = FlatLists<std::uint32_t>::gather(atom_count, [&](auto put) {
    for (std::uint32_t a = 0; a < needs.size(); ++a) {
      for (AtomId atom : needs[a]) put(atom, a);
    }
  });
  for (const auto& own : needs) base_missing.push_back(static_cast<std::uint32_t>(own.size()));
  standing.assign(atom_count, 0);
  // Computes goal_count and free_writes with nothing standing yet.
  set_standing({});
  possible.assign(atom_count, 0);
  missing = base_missing;
}

void SlotRelaxation::set_standing(std::span<const AtomId> atoms) {
  for (AtomId atom : atoms) {
    // Repeated atoms are skipped, so a count is never taken twice.
    if (standing[atom]) continue;
    standing[atom] = 1;
    possible[atom] = 1;
    // Standing atoms are never woken: their tests are not counted.
    for (std::uint32_t a : testers[atom]) --base_missing[a];
  }
  goal_count = 0;
  for (AtomId atom = 0; atom < atom_count; ++atom) goal_count += goal_atom[atom] && !standing[atom];
  gather_free_writes();
  missing = base_missing;
}

void SlotRelaxation::gather_free_writes() {
  // In the order the actions would mark them: the same layers, atom by atom.
  free_writes.clear();
  // Starts from `standing`, so standing atoms never enter free_writes.
  std::vector<char> gathered(standing);
  for (std::uint32_t a = 0; a < base_missing.size(); ++a) {
    if (base_missing[a] != 0) continue;
    for (AtomId atom : writes[a]) {
      if (!gathered[atom]) free_writes.push_back(atom);
      gathered[atom] = 1;
    }
  }
}

void SlotRelaxation::reset() {
  for (AtomId atom : marked) possible[atom] = 0;
  marked.clear();
  for (std::uint32_t a : counted) missing[a] = base_missing[a];
  counted.clear();
}

void SlotRelaxation::mark(AtomId atom) {
  if (possible[atom]) return;
  possible[atom] = 1;
  marked.push_back(atom);
  layer.push_back(atom);
  if (goal_atom[atom]) --goals_missing;
}

void SlotRelaxation::wake(AtomId atom) {
  for (std::uint32_t a : testers[atom]) {
    // The first drop below the base value records the action for reset().
    if (missing[a] == base_missing[a]) counted.push_back(a);
    if (--missing[a] == 0) applicable.push_back(a);
  }
}

double SlotRelaxation::layers(const SearchState& state, std::span<const AtomId> seeds) {
  reset();
  // With no slots at all there are no atoms, so no goal can be reached.
  if (atoms_of_slot.empty()) return -1.0;
  goals_missing = goal_count;
  layer.clear();
  for (std::size_t slot = 0; slot < slots; ++slot) {
    // State values that nothing tests or writes have no atom and are passed over.
    AtomId atom = find(slot, state.value(slot));
    if (atom != kNoAtom) mark(atom);
  }
  for (AtomId atom : seeds) mark(atom);
  // 0 when the state, the seeds and the standing atoms already cover every goal.
  if (goals_missing == 0) return 0.0;
  applicable.clear();
  std::size_t woken = 0;  // the atoms of `layer` that woke their testers
  double depth = 0.0;
  while (true) {
    // The atoms of this layer make actions applicable, whose writes make
    // the next layer; the free actions' make the first.
    const std::size_t end = layer.size();
    // `woken` keeps its place across iterations, so each atom wakes its testers once.
    for (; woken < end; ++woken) wake(layer[woken]);
    if (depth == 0.0) {
      // Actions whose tests all stand are never woken, because standing atoms are never marked.
      // Their writes enter here. For example, a goal written by such an action gives depth 1.
      for (AtomId atom : free_writes) mark(atom);
    }
    for (std::uint32_t a : applicable) {
      for (AtomId atom : writes[a]) mark(atom);
    }
    applicable.clear();
    depth += 1.0;
    if (goals_missing == 0) return depth;
    // A layer that adds no atom is a fixpoint before the goals, so -1.
    if (layer.size() == end) return -1.0;
  }
}

}  // namespace dravo
