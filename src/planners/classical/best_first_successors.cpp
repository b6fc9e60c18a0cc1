// States of the best-first planner: the initial state, the goal test,
// successors, and novelty.

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "compilers/effect.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/step_duration_source.hpp"
#include "plans/expression_evaluator.hpp"

namespace dravo::didoror {

void DIdororPlanner::count_goals_and_landmarks(SearchState& state) const {
  auto& f = env_.expression_factory;
  // The evaluator only for conditions that are not slot tests.
  std::optional<ExpressionEvaluator> evaluator;
  auto holds = [&](const std::vector<DirectCondition>& direct, std::size_t i, Node* condition) {
    if (i < direct.size() && direct[i].direct) return all_hold(direct[i].tests, state);
    if (!evaluator) evaluator.emplace(env_, fluent_index, state);
    return f.get_boolean_constant((*evaluator)(condition));
  };
  for (std::size_t i = 0; i < landmarks.size(); ++i) {
    if (holds(direct_landmarks, i, landmarks[i])) state.set_landmark_achieved(i);
  }
  std::size_t holding = 0;
  for (std::size_t i = 0; i < goals.size(); ++i) {
    if (holds(direct_goals, i, goals[i])) ++holding;
  }
  state.set_achieved_goals(holding);
}

SearchState* DIdororPlanner::initial_state() {
  auto& f = env_.expression_factory;
  auto state = std::make_unique<SearchState>(fluent_index.size());
  {
    ExpressionEvaluator evaluator(env_, fluent_index, *state);
    // The timed literals at 0 of a PDDL problem, in force over the values at
    // the start of their atoms.
    std::vector<std::pair<Node*, Node*>> later;
    for (Node* statement : problem()->expressions) {
      auto effect = get_effect(f, statement, nullptr);
      if (!effect) continue;
      if (!f.is_start_anchor(effect->time) && !f.is_zero(evaluator(effect->time))) {
        throw InternalError("Search planner does not support TILs!");
      }
      std::vector<Node*> arguments;
      for (Node* argument : effect->args) arguments.push_back(evaluator(argument));
      Node* reference = f.make_fluent_reference(effect->fluent, arguments);
      if (literals_at_zero.count(reference) != 0 && !f.is_start_anchor(effect->time)) {
        later.emplace_back(reference, evaluator(effect->value));
        continue;
      }
      state->set_value(fluent_index, reference, evaluator(effect->value));
    }
    for (const auto& [reference, value] : later)
      state->override_value(fluent_index, reference, value);
  }
  count_goals_and_landmarks(*state);
  state->set_g(0);
  if (width > 0 &&
      !env_.configuration.get_boolean_value("iw-disable-tuple-computation-in-initial-states")) {
    add_all_tuple_combinations(state.get(), width, 0, nullptr);
  }
  return state.release();
}

bool DIdororPlanner::check(const SearchState& state) const {
  auto& f = env_.expression_factory;
  std::optional<ExpressionEvaluator> evaluator;
  for (std::size_t i = 0; i < goals.size(); ++i) {
    if (i < direct_goals.size() && direct_goals[i].direct) {
      if (!all_hold(direct_goals[i].tests, state)) return false;
      continue;
    }
    if (!evaluator) evaluator.emplace(env_, fluent_index, state);
    Node* value = (*evaluator)(goals[i]);
    if (!f.is_boolean_constant(value)) {
      throw InternalError("Unreachable code, a condition evaluates to ") << print_expression(value);
    }
    if (!f.get_boolean_constant(value)) return false;
  }
  return true;
}

bool DIdororPlanner::is_applicable(ClassicalAction& action, ExpressionEvaluator& evaluator) {
  auto& f = env_.expression_factory;
  try {
    for (Node* condition : action.conditions()) {
      if (!f.get_boolean_constant(evaluator(condition))) return false;
    }
  } catch (const OutOfBoundsValue&) {
    return false;
  }
  return true;
}

bool DIdororPlanner::lasts_a_while(Node* duration, ExpressionEvaluator& evaluator) {
  const std::optional<rational> value = number_of(env_.expression_factory, evaluator(duration));
  return value && *value > rational(0);
}

// The ordinary effects of `action`, evaluated in the state before it, written
// into `successor`; the slots written join `changed`. False when a value lies
// outside its integer fluent's bounds.
bool DIdororPlanner::write_effects(ClassicalAction& action, ExpressionEvaluator& evaluator,
                                   SearchState& successor) {
  auto& f = env_.expression_factory;
  for (const auto& [key, effect] : action.effects()) {
    Node* value = evaluator(effect->value);
    if (!f.is_fluent_reference(key)) throw InternalError("Found an effect over an unknown fluent");
    auto type = effect->fluent->type();
    if (type->is_integer()) {
      const auto& bounded = static_cast<const model::IntegerTypeBase&>(*type);
      rational v = f.is_integer_constant(value) ? rational(f.get_integer_constant(value))
                                                : f.get_rational_constant(value);
      if ((bounded.has_lower_bound() && v < rational(bounded.lower_bound())) ||
          (bounded.has_upper_bound() && v > rational(bounded.upper_bound()))) {
        return false;
      }
    }
    std::vector<Node*> arguments;
    for (std::uint64_t i = 0; i < key->n; ++i) arguments.push_back(evaluator(key->children[i]));
    Node* reference = f.make_fluent_reference(effect->fluent, arguments);
    auto slot = fluent_index.find(reference);
    if (slot != fluent_index.end()) changed.push_back(slot->second);
    successor.override_value(fluent_index, reference, value);
  }
  return true;
}

// Widths 1 to 3 with packed tuples: the same tuples as the general walk
// below, visited in another order (every one is registered either way). No
// result when the pair numbers are too large to pack.
std::optional<bool> DIdororPlanner::add_small_tuples(SearchState* state, std::size_t k,
                                                     std::size_t j, Node* v) {
  // Places in the variable list stand for the variables (same order).
  const std::vector<std::size_t>& variables = tuple_variables();
  const std::size_t n = variables.size();
  pair_atoms.resize(n);
  std::size_t place_of_j = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t variable = variables[i];
    if (v != nullptr && variable == j) place_of_j = i;
    pair_atoms[i] =
        novelty_table.atom(variable, v != nullptr && variable == j ? v : state->value(variable));
  }
  j = place_of_j;
  if (!novelty_table.small()) return std::nullopt;
  const auto& a = pair_atoms;
  bool novel = false;
  // Variables in ascending order.
  auto add = [&](std::size_t x, std::size_t y, std::size_t z) {
    novel = novelty_table.insert_small(k, a[x], k > 1 ? a[y] : 0, k > 2 ? a[z] : 0) || novel;
  };
  auto add_with_j = [&](std::size_t x, std::size_t y) {  // x < y, both other than j
    if (j < x) {
      add(j, x, y);
    } else if (j < y) {
      add(x, j, y);
    } else {
      add(x, y, j);
    }
  };
  if (v != nullptr) {
    for (std::size_t x = 0; x < n; ++x) {
      if (x == j) continue;
      if (k == 2) add(std::min(x, j), std::max(x, j), 0);
      if (k != 3) continue;
      for (std::size_t y = x + 1; y < n; ++y) {
        if (y != j) add_with_j(x, y);
      }
    }
    if (k == 1) add(j, 0, 0);
    return novel;
  }
  for (std::size_t x = 0; x < n; ++x) {
    if (k == 1) {
      add(x, 0, 0);
      continue;
    }
    for (std::size_t y = x + 1; y < n; ++y) {
      if (k == 2) {
        add(x, y, 0);
        continue;
      }
      for (std::size_t z = y + 1; z < n; ++z) add(x, y, z);
    }
  }
  return novel;
}

SearchState* DIdororPlanner::apply(ClassicalAction& action, SearchState* state,
                                   ExpressionEvaluator& evaluator) {
  auto successor = std::make_unique<SearchState>(state->assignments().size());
  if (!fill_successor(action, state, evaluator, *successor, true)) return nullptr;
  return successor.release();
}

bool DIdororPlanner::fill_successor(ClassicalAction& action, SearchState* state,
                                    ExpressionEvaluator& evaluator, SearchState& successor,
                                    bool count) {
  const DirectAction* direct = direct_view(action);
  if (direct != nullptr && direct->conditions.direct) {
    if (!all_hold(direct->conditions.tests, *state)) return false;
  } else if (!is_applicable(action, evaluator)) {
    return false;
  }
  if (direct != nullptr && direct->positive_duration != nullptr &&
      !lasts_a_while(direct->positive_duration, evaluator)) {
    return false;
  }
  successor = *state;
  changed.clear();
  if (direct != nullptr && direct->direct_effects) {
    for (const SlotWrite& write : direct->writes) {
      changed.push_back(write.slot);
      successor.set_slot(write.slot, write.value);
    }
  } else if (!write_effects(action, evaluator, successor)) {
    return false;
  }
  simulated_changes.clear();
  for (const auto& simulated : action.simulated_effects()) {
    auto values = simulated->callback(state, fluent_index, {});
    for (std::size_t i = 0; i < simulated->fluents.size() && i < values.size(); ++i) {
      successor.override_value(fluent_index, simulated->fluents[i], values[i]);
      simulated_changes.push_back(fluent_index.find(simulated->fluents[i])->second);
    }
  }
  successor.set_last_action(action.action());
  successor.set_parent(state);
  successor.set_g(state->g() + 1);
  if (count) count_goals_and_landmarks(successor);
  if (width > 0) {
    bool novel = false;
    for (std::size_t j : changed) {
      novel = add_all_tuple_combinations(&successor, width, j, successor.value(j)) || novel;
    }
    if (!novel) return false;
  }
  return true;
}

bool DIdororPlanner::add_all_tuple_combinations(SearchState* state, std::size_t k, std::size_t j,
                                                Node* v) {
  const std::vector<std::size_t>& variables = tuple_variables();
  k = std::min(k, variables.size());
  if (k == 0) return false;
  if (k <= 3) {
    if (auto novel = add_small_tuples(state, k, j, v)) return *novel;
  }
  // Free positions: k of all n variables, or k - 1 of those other than j;
  // each with the number of its pair in the state.
  std::vector<std::size_t> pool;
  std::vector<NoveltyTable::Atom> atoms;
  for (std::size_t i : variables) {
    if (v != nullptr && i == j) continue;
    pool.push_back(i);
    atoms.push_back(novelty_table.atom(i, state->value(i)));
  }
  const NoveltyTable::Atom given = v == nullptr ? 0 : novelty_table.atom(j, v);
  const std::size_t q = v == nullptr ? k : k - 1;
  const std::size_t m = pool.size();
  if (q > m) return false;
  std::vector<std::size_t> positions(q);
  for (std::size_t p = 0; p < q; ++p) positions[p] = p;
  bool novel = false;
  std::vector<NoveltyTable::Atom> tuple;
  while (true) {
    // The pairs in ascending variable order, (j, v) in its place.
    tuple.clear();
    bool placed = v == nullptr;
    for (std::size_t p : positions) {
      if (!placed && pool[p] > j) {
        tuple.push_back(given);
        placed = true;
      }
      tuple.push_back(atoms[p]);
    }
    if (!placed) tuple.push_back(given);
    novel = novelty_table.insert(tuple) || novel;
    // The next set in lexicographic order.
    std::size_t p = q;
    while (p > 0 && positions[p - 1] == m - q + (p - 1)) --p;
    if (p == 0) break;
    ++positions[p - 1];
    for (std::size_t r = p; r < q; ++r) positions[r] = positions[r - 1] + 1;
  }
  return novel;
}

// Tuples are registered for the initial state (all of them) and, for a
// successor, those holding a variable its action changed. A variable no
// action can change keeps its initial value in every state and is never the
// changed one, so every tuple that holds it is registered exactly when the
// same tuple with another such variable in its place is: k of them (enough
// to fill a tuple) decide every novelty test the others would. Without
// this, width 2 on a problem with tens of thousands of static facts makes
// hundreds of millions of tuples for the initial state alone.
const std::vector<std::size_t>& DIdororPlanner::tuple_variables() {
  if (novelty_variables_known) return novelty_variables;
  auto& f = env_.expression_factory;
  std::unordered_set<const model::FluentImpl*> changing;
  for (const ClassicalAction& action : actions) {
    for (const auto& [target, effect] : action.effects()) changing.insert(effect->fluent.get());
    for (const auto& simulated : action.simulated_effects()) {
      for (Node* reference : simulated->fluents) {
        changing.insert(f.get_fluent_from_reference(reference).get());
      }
    }
  }
  std::vector<bool> kept(fluent_index.size(), false);
  std::vector<std::size_t> unchanging;
  for (const auto& [reference, slot] : fluent_index) {
    if (changing.count(f.get_fluent_from_reference(reference).get()) != 0) {
      kept[slot] = true;
    } else {
      unchanging.push_back(slot);
    }
  }
  std::sort(unchanging.begin(), unchanging.end());
  for (std::size_t i = 0; i < unchanging.size() && i < width; ++i) kept[unchanging[i]] = true;
  for (std::size_t slot = 0; slot < kept.size(); ++slot) {
    if (kept[slot]) novelty_variables.push_back(slot);
  }
  novelty_variables_known = true;
  return novelty_variables;
}

}  // namespace dravo::didoror
