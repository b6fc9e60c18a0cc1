#pragma once

// The simplifier of the simulated state: the validation simplifier with the
// values of the ground fluents read from the simulation's flat table, and
// the closed world's atoms the table leaves out false (see listed_value).

#include "compilers/dur_simplifier.hpp"
#include "compilers/plan_events.hpp"

namespace dravo {

class StateSimplifier : public DurSimplifier {
 public:
  // Neither the table nor the pointer to the atoms it leaves out is owned;
  // whoever changes the table's values clears the memo.
  StateSimplifier(Environment& env, const FluentTable& state,
                  const model::FalseAtomStatements* const& unlisted)
      : DurSimplifier(env, no_values()), state(state), unlisted(unlisted) {}

 protected:
  Node* known_value(Node* e) const override {
    Node* value = listed_value(state, unlisted, e);
    return value == nullptr ? e : value;
  }

 private:
  static const Values& no_values() {
    static const Values none;
    return none;
  }

  const FluentTable& state;
  const model::FalseAtomStatements* const& unlisted;
};

}  // namespace dravo
