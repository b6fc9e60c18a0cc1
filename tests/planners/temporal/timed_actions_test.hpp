/*
 * Builds Boolean fluents, point-timed statements and parameterless actions through the fixture's
 * factories, so temporal tests write actions in a line. Members initialise in declaration order:
 * the anchors come first, then the fluents list, then c1, c2, e0, e1 and x, each made by boolean.
 * Every helper returns factory nodes, and the tests compare those nodes by pointer.
 */
#pragma once

// Short ways to write flat, ground temporal actions for the temporal planner
// tests: Boolean fluents c1, c2, e0, e1, x, timed statements and simulated
// effects.

#include <memory>
#include <string>
#include <vector>

#include "compilers/compilers_test_support.hpp"
#include "model/simulated_effect.hpp"

namespace dravo::testing {

class TimedActionsTest : public CompilerTest {
 protected:
  // Appends to fluents, so each fluent made here joins any problem built from that list. The calls
  // in member initialisers below need fluents to be declared above them.
  std::shared_ptr<model::FluentImpl> boolean(const std::string& name) {
    auto fluent = mf.make_fluent(name, mf.make_boolean_type(), {}, {});
    fluents.push_back(fluent);
    return fluent;
  }
  Node* ref(const std::shared_ptr<model::FluentImpl>& fluent) {
    return ef.make_fluent_reference(fluent, {});
  }
  Node* at(Node* time, Node* body) {
    // Wraps body in a point interval at time.
    return ef.make_temporal_expression(ef.make_point_interval(time), body);
  }
  Node* set(Node* fluent, bool value) {
    return ef.make_assign(fluent, ef.make_boolean_constant(value));
  }
  // Offsets from the start anchor, e.g. start_plus(2) is start + 2.
  Node* start_plus(long c) { return ef.make_plus(start, number(c)); }
  Node* end_minus(long c) { return ef.make_minus(end, number(c)); }
  ActionPtr action(const std::string& name, const std::vector<Node*>& body,
                   const std::vector<std::shared_ptr<model::SimulatedEffectImpl>>& effects = {}) {
    return mf.make_action(name, {}, false, {}, body, effects);
  }
  std::shared_ptr<model::SimulatedEffectImpl> simulated(Node* timing, std::vector<Node*> written) {
    // The written references are moved in, and the third field is left empty.
    return std::make_shared<model::SimulatedEffectImpl>(
        model::SimulatedEffectImpl{timing, std::move(written), {}});
  }

  Node* start = ef.make_start_anchor();
  Node* end = ef.make_end_anchor();
  Node* d = ef.make_duration_anchor();
  std::vector<std::shared_ptr<model::FluentImpl>> fluents;
  std::shared_ptr<model::FluentImpl> c1 = boolean("c1"), c2 = boolean("c2"), e0 = boolean("e0"),
                                     e1 = boolean("e1"), x = boolean("x");
};

}  // namespace dravo::testing
