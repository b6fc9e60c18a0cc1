#pragma once

// Small ground tasks for the classical heuristics and planners: Boolean and
// numeric fluents without parameters, actions built from statements, and
// states filled from a fluent -> value list.

#include "compilers/compilers_test_support.hpp"

#include <deque>
#include <utility>
#include <vector>

#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "planners/classical/classical_action.hpp"
#include "plans/search_state.hpp"

namespace dravo::testing {

class ClassicalTest : public CompilerTest {
 protected:
  // A ground reference to a new fluent without parameters.
  Node* boolean_fluent(const std::string& name) { return fluent(name, mf.make_boolean_type()); }
  Node* fluent(const std::string& name, const std::shared_ptr<model::TypeBase>& type) {
    auto declared = mf.make_fluent(name, type, {}, {});
    fluents.push_back(declared);
    Node* reference = ef.make_fluent_reference(declared, {});
    index.emplace(reference, index.size());
    return reference;
  }
  Node* yes() { return ef.make_boolean_constant(true); }
  Node* no() { return ef.make_boolean_constant(false); }
  Node* assign(Node* target, Node* value) { return ef.make_assign(target, value); }
  Node* set_true(Node* target) { return at_end(assign(target, yes())); }

  ActionPtr action(const std::string& name, const std::vector<Node*>& statements) {
    auto made = mf.make_action(name, {}, false, {}, statements, {});
    actions.push_back(made);
    return made;
  }
  ProblemPtr task() { return problem(actions, fluents, {}, {}); }
  std::vector<ClassicalAction> classical_actions() {
    auto p = task();
    std::vector<ClassicalAction> result;
    for (const auto& a : actions) result.emplace_back(p, a);
    return result;
  }
  // Every indexed fluent must be given a value.
  SearchState state(const std::vector<std::pair<Node*, Node*>>& values) {
    SearchState s(index.size(), 0);
    set_values(s, values);
    return s;
  }
  // The same values written into a new state at the end of `states`, built
  // in place (g++ 12 sees a moved state's inline storage overread).
  void add_state(std::deque<SearchState>& states,
                 const std::vector<std::pair<Node*, Node*>>& values) {
    set_values(states.emplace_back(index.size(), 0), values);
  }
  void set_values(SearchState& s, const std::vector<std::pair<Node*, Node*>>& values) {
    for (const auto& [reference, value] : values) s.set_value(index, reference, value);
  }

  std::vector<std::shared_ptr<model::FluentImpl>> fluents;
  std::vector<ActionPtr> actions;
  FluentIndex index;
};

}  // namespace dravo::testing
