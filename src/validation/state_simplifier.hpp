#pragma once

// The simplifier of the simulated state: the validation simplifier with the
// values of the ground fluents read from the simulation's flat table.

#include "compilers/dur_simplifier.hpp"
#include "compilers/plan_events.hpp"

namespace dravo {

class StateSimplifier : public DurSimplifier {
 public:
  // The table is not owned; whoever changes it clears the memo.
  StateSimplifier(Environment& env, const FluentTable& state)
      : DurSimplifier(env, no_values()), state(state) {}

 protected:
  Node* known_value(Node* e) const override {
    Node* const* value = state.find(e);
    return value == nullptr ? e : *value;
  }

 private:
  static const Values& no_values() {
    static const Values none;
    return none;
  }

  const FluentTable& state;
};

}  // namespace dravo
