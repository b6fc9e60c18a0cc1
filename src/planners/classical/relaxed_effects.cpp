/*
 * Works out each action's effect targets and, where its conditions are all Boolean fluent
 * literals, those literals, once at construction. An exploration then asks condition_possible for
 * each action and calls contribute for the applicable ones, uniting the results with merge. merge
 * and over_limit report when a set of a fluent without a finite domain passes kValueLimit. Only a
 * pointer to the action vector is kept, so the vector must stay in place.
 */
#include "planners/classical/relaxed_effects.hpp"

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/simulated_effect.hpp"

namespace dravo {

RelaxedEffects::RelaxedEffects(Environment& env, std::vector<ClassicalAction>& actions)
    : env(env), actions(&actions) {
  auto& f = env.expression_factory;
  targets.resize(actions.size());
  for (std::size_t a = 0; a < actions.size(); ++a) {
    for (const auto& [key, effect] : actions[a].effects()) {
      // Fields in order: no ground reference yet, the value, the reference as written, the
      // fluent's type, not own value, not constant, no values.
      Target t{nullptr,
               effect->value,
               f.make_fluent_reference(effect->fluent, effect->args),
               effect->fluent->type(),
               false,
               false,
               {}};
      // A constant or object value is pruned here once. If it lies outside the type, `values` ends
      // up empty and the effect contributes nothing.
      if (f.is_constant(effect->value) || f.is_instance_reference(effect->value)) {
        t.constant = true;
        t.values = {effect->value};
        prune_impossible_values(f, t.values, t.type);
      }
      // Compared as nodes, so this holds for an effect whose value is the very reference it
      // writes, f := f. It is decided before `written` may be nulled below.
      t.own_value = t.written == effect->value;
      bool ground = true;
      const auto& parameters = effect->fluent->parameters();
      // The loop stops at the first argument that is neither a constant nor an object. Such an
      // effect is not ground and keeps a null reference.
      for (std::size_t i = 0; i < effect->args.size() && ground; ++i) {
        Node* arg = effect->args[i];
        if (!f.is_constant(arg) && !f.is_instance_reference(arg)) {
          ground = false;
          continue;
        }
        // A constant argument outside its parameter's bounds names no reference.
        ValueSet single{arg};
        prune_impossible_values(f, single, parameters[i]->type());
        // For example, a constant argument outside its parameter's range empties `single`. The
        // effect then writes no reference and is dropped below.
        if (single.empty()) t.written = nullptr;
      }
      // Only a ground effect gets a reference. The others keep it null, and contribute enumerates
      // what their arguments may name.
      if (ground) t.reference = t.written;
      if (ground && t.reference == nullptr) continue;
      targets[a].push_back(t);
    }
  }

  literals.resize(actions.size());
  // An action starts as literal-only. One without conditions stays so with an empty list, and
  // condition_possible then returns true for it.
  literal_only.assign(actions.size(), 1);
  auto boolean_reference = [&](Node* e) {
    return f.is_fluent_reference(e) && f.get_fluent_from_reference(e)->type()->is_boolean();
  };
  for (std::size_t a = 0; a < actions.size(); ++a) {
    for (Node* c : actions[a].conditions()) {
      if (boolean_reference(c)) {
        literals[a].push_back({c, f.make_boolean_constant(true)});
      } else if (f.is_not(c) && boolean_reference(c->children[0])) {
        literals[a].push_back({c->children[0], f.make_boolean_constant(false)});
      } else {
        // A single non-literal condition sends the whole action to the evaluator. Literals
        // gathered before it remain but are not read.
        literal_only[a] = 0;
        break;
      }
    }
  }
}

bool RelaxedEffects::condition_possible(std::size_t a, AllValuesEvaluator& evaluator,
                                        const ValueSetMap& values) const {
  if (literal_only[a]) {
    bool complete = true;
    for (const Literal& l : literals[a]) {
      // A literal whose reference has no set yet falls through to the evaluator rather than
      // counting as false.
      auto found = values.find(l.reference);
      if (found == values.end()) {
        complete = false;  // the evaluator names the missing fluent
        break;
      }
      if (found->second.count(l.needed) == 0) return false;
    }
    if (complete) return true;
  }
  const ValueSet& possible = evaluator((*actions)[a].condition());
  // Two or more values count as possibly true, and so does a set holding true.
  return possible.size() >= 2 ||
         possible.count(env.expression_factory.make_boolean_constant(true)) != 0;
}

// Reads the relaxed add list: a positive atom on `reference` allows true, its negation allows
// false, and an equality with `reference` on the left allows the right side.
void RelaxedEffects::add_list_values(std::size_t a, Node* reference, ValueSet& into) const {
  auto& f = env.expression_factory;
  for (Node* atom : (*actions)[a].predicates_added(true)) {
    if (atom == reference) {
      into.insert(f.make_boolean_constant(true));
    } else if (f.is_not(atom) && atom->children[0] == reference) {
      into.insert(f.make_boolean_constant(false));
    } else if (f.is_equals(atom) && atom->children[0] == reference) {
      into.insert(atom->children[1]);
    }
  }
}

void RelaxedEffects::contribute(std::size_t a, AllValuesEvaluator& evaluator, ValueSetMap& target,
                                bool own_value_widens) const {
  auto& f = env.expression_factory;
  for (const Target& t : targets[a]) {
    // The cases are tried in order: own value widened, constant ground, evaluated ground, then
    // non-ground.
    if (own_value_widens && t.own_value && t.reference != nullptr) {
      // With widening, f := f adds the add-list values of f instead of copying f's current values.
      add_list_values(a, t.reference, target[t.reference]);
      continue;
    }
    if (t.constant && t.reference != nullptr) {
      target[t.reference].insert(t.values.begin(), t.values.end());
      continue;
    }
    ValueSet values = t.constant ? t.values : evaluator(t.value);
    if (!t.constant) prune_impossible_values(f, values, t.type);
    if (t.reference != nullptr) {
      target[t.reference].insert(values.begin(), values.end());
      continue;
    }
    // Arguments that are expressions: every reference they may name.
    auto fluent = f.get_fluent_from_reference(t.written);
    const auto& parameters = fluent->parameters();
    std::vector<ValueSet> arguments;
    for (std::uint64_t i = 0; i < t.written->n; ++i) {
      arguments.push_back(evaluator(t.written->children[i]));
      prune_impossible_values(f, arguments.back(), parameters[i]->type());
    }
    for (const auto& tuple : cartesian_product(arguments)) {
      target[f.make_fluent_reference(fluent, tuple)].insert(values.begin(), values.end());
    }
  }
  // A simulated effect's fluents take every value the add list allows, whatever the effect
  // computes.
  for (const auto& simulated : (*actions)[a].simulated_effects()) {
    for (Node* reference : simulated->fluents) add_list_values(a, reference, target[reference]);
  }
}

bool RelaxedEffects::unbounded(Node* reference) const {
  return !env.expression_factory.get_fluent_from_reference(reference)->type()->is_finite_domain();
}

// Merging goes on after the limit is passed, so `values` always holds all of `added`.
// `values[reference]` creates an entry even for an empty set.
bool RelaxedEffects::merge(ValueSetMap& values, const ValueSetMap& added) const {
  bool over = false;
  for (const auto& [reference, set] : added) {
    auto& into = values[reference];
    into.insert(set.begin(), set.end());
    if (into.size() > kValueLimit && unbounded(reference)) over = true;
  }
  return over;
}

bool RelaxedEffects::over_limit(const ValueSetMap& values) const {
  for (const auto& [reference, set] : values) {
    if (set.size() > kValueLimit && unbounded(reference)) return true;
  }
  return false;
}

// The sum of the set sizes over all references, not the number of references.
std::size_t RelaxedEffects::count(const ValueSetMap& values) {
  std::size_t total = 0;
  for (const auto& [reference, set] : values) total += set.size();
  return total;
}

}  // namespace dravo
