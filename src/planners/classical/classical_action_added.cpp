// The relaxed add list of a classical action.

#include <vector>

#include "compilers/finite_domains.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "planners/classical/classical_action.hpp"

namespace dravo {

namespace {

// The ground references an assigned reference may stand for, and the atoms
// each of them can be made true with.
class AddedAtoms {
 public:
  // Every atom goes into the caller's `out`, which must outlive this object. One FiniteDomains
  // object serves every reference expanded through it.
  AddedAtoms(Environment& env, const model::InstancesByName& instances, bool with_numeric,
             std::unordered_set<Node*>& out)
      : env(env),
        f(env.expression_factory),
        domains(f, instances),
        with_numeric(with_numeric),
        out(out) {}

  // `value` null: unknown (a simulated effect).
  void expand(Node* reference, Node* value) {
    auto fluent = f.get_fluent_from_reference(reference);
    // An entry holds the domain of an argument that is neither a constant nor an instance
    // reference; null marks a fixed argument.
    std::vector<const model::FiniteDomain*> open(reference->n, nullptr);
    std::uint64_t combinations = 1;
    bool ground = true;
    for (std::uint64_t i = 0; i < reference->n; ++i) {
      Node* argument = reference->children[i];
      if (f.is_constant(argument) || f.is_instance_reference(argument)) continue;
      ground = false;
      open[i] = &domains.of(env.type_checker(argument));
      // The count is the product of the open domains' sizes: open arguments of 3 and 4 values give
      // 12 references. It throws instead of wrapping; an empty domain makes it 0, so nothing is
      // added.
      if (__builtin_mul_overflow(combinations, open[i]->size(), &combinations)) {
        throw InternalError("Too many ground references to relax the effect on ") << fluent->name();
      }
    }
    // A ground reference stands for itself (nodes are unique per structure).
    if (ground) {
      add(*fluent, reference, value);
      return;
    }
    std::vector<Node*> arguments(reference->children, reference->children + reference->n);
    // j is read as a mixed-radix number, with the first open argument as the lowest digit. With
    // sizes 3 and 4, j = 7 gives digits 7 % 3 = 1, then (7 / 3) % 4 = 2. Fixed arguments keep
    // their nodes from the copy.
    for (std::uint64_t j = 0; j < combinations; ++j) {
      std::uint64_t rest = j;
      for (std::uint64_t i = 0; i < reference->n; ++i) {
        if (open[i] == nullptr) continue;
        arguments[i] = open[i]->value(rest % open[i]->size());
        rest /= open[i]->size();
      }
      add(*fluent, f.make_fluent_reference(fluent, arguments), value);
    }
  }

 private:
  // A Boolean fluent adds only the literal that its known constant value makes true. A null value,
  // or any value that is not a Boolean constant, adds both the reference and its negation.
  void add(const model::FluentImpl& fluent, Node* ground, Node* value) {
    auto type = fluent.type();
    if (type->is_boolean()) {
      bool known = value != nullptr && f.is_boolean_constant(value);
      if (!known || f.get_boolean_constant(value)) out.insert(ground);
      if (!known || !f.get_boolean_constant(value)) out.insert(f.make_not(ground));
      return;
    }
    // Fluents whose type is not Boolean and not user-defined add nothing unless `with_numeric`.
    if (!type->is_user_defined() && !with_numeric) return;
    if (value != nullptr && (f.is_constant(value) || f.is_instance_reference(value))) {
      out.insert(f.make_equals(ground, value));
      return;
    }
    // An unknown value may be any value of its type, or of the fluent's type for a simulated
    // effect; that type must be a finite domain, otherwise InternalError.
    auto value_type = value != nullptr ? env.type_checker(value) : type;
    if (!value_type->is_finite_domain()) {
      throw InternalError("")
          << value_type << " is not a finite domain type: heuristic value can not be computed!";
    }
    const auto& domain = domains.of(value_type);
    for (std::uint64_t k = 0; k < domain.size(); ++k) {
      out.insert(f.make_equals(ground, domain.value(k)));
    }
  }

  Environment& env;
  model::ExpressionFactory& f;
  model::FiniteDomains domains;
  bool with_numeric;
  std::unordered_set<Node*>& out;
};

}  // namespace

const std::unordered_set<Node*>& ClassicalAction::predicates_added(bool with_numeric) {
  // Only an empty set is recomputed; a non-empty one is returned whatever `with_numeric` asks.
  if (!added_atoms.empty()) return added_atoms;
  AddedAtoms atoms(ground_action->environment(), problem->instances_by_name, with_numeric,
                   added_atoms);
  // Simulated effects pass no value, so each of their fluents adds every value its type allows.
  for (const auto& [reference, effect] : effect_map) atoms.expand(reference, effect->value);
  for (const auto& simulated : ground_action->simulated_effects()) {
    for (Node* reference : simulated->fluents) atoms.expand(reference, nullptr);
  }
  return added_atoms;
}

}  // namespace dravo
