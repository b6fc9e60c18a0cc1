#include "planners/classical/slot_relaxation.hpp"

#include "expressions/expression_factory.hpp"
#include "model/fluent.hpp"
#include "planners/classical/all_values_evaluator.hpp"

namespace dravo {

SlotRelaxation::AtomId SlotRelaxation::atom(unsigned long slot, Node* value) {
  for (const auto& [known, id] : atoms_of_slot[slot]) {
    if (known == value) return id;
  }
  atoms_of_slot[slot].emplace_back(value, atom_count);
  return atom_count++;
}

std::unique_ptr<SlotRelaxation> SlotRelaxation::of(model::ExpressionFactory& f,
                                                   const FluentIndex& index,
                                                   const std::vector<Node*>& goals,
                                                   const std::vector<ClassicalAction>& actions) {
  std::unique_ptr<SlotRelaxation> r(new SlotRelaxation(index.size()));
  std::vector<SlotTest> tests;
  for (Node* goal : goals) {
    tests.clear();
    if (!as_slot_tests(f, index, goal, tests)) return nullptr;
    for (const SlotTest& t : tests) r->goal_atoms.push_back(r->atom(t.slot, t.value));
  }
  for (const ClassicalAction& action : actions) {
    if (!action.simulated_effects().empty()) return nullptr;
    Action& own = r->actions.emplace_back();
    for (Node* condition : action.conditions()) {
      tests.clear();
      if (!as_slot_tests(f, index, condition, tests)) return nullptr;
      for (const SlotTest& t : tests) own.needs.push_back(r->atom(t.slot, t.value));
    }
    for (const auto& [reference, effect] : action.effects()) {
      SlotWrite write{};
      if (!as_slot_write(f, index, reference, *effect, write)) return nullptr;
      // A value outside the fluent's type is no value the relaxation adds.
      ValueSet value{write.value};
      prune_impossible_values(f, value, effect->fluent->type());
      if (!value.empty()) own.adds.push_back(r->atom(write.slot, write.value));
    }
  }
  return r;
}

bool SlotRelaxation::all_possible(const std::vector<AtomId>& atoms) const {
  for (AtomId a : atoms) {
    if (!possible[a]) return false;
  }
  return true;
}

double SlotRelaxation::layers(const SearchState& state) {
  const std::size_t slots = atoms_of_slot.size();
  if (slots == 0) return -1.0;
  possible.assign(atom_count, 0);
  for (std::size_t slot = 0; slot < slots; ++slot) {
    Node* value = state.value(slot);
    for (const auto& [known, id] : atoms_of_slot[slot]) {
      if (known == value) possible[id] = 1;
    }
  }
  double layers = 0.0;
  while (true) {
    if (all_possible(goal_atoms)) return layers;
    // Every action of a layer reads the atoms of the previous layer only.
    fresh.clear();
    for (const Action& action : actions) {
      if (!all_possible(action.needs)) continue;
      for (AtomId a : action.adds) {
        if (!possible[a]) fresh.push_back(a);
      }
    }
    bool grown = false;
    for (AtomId a : fresh) {
      grown = grown || !possible[a];
      possible[a] = 1;
    }
    layers += 1.0;
    if (!grown) return -1.0;
  }
}

}  // namespace dravo
