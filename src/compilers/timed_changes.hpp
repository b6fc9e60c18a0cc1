#pragma once

// The changes that a problem's own timed effects make, by the instant they
// take place at. Two of them that change one fluent at one instant in ways
// that do not agree break every plan at that instant: the problem has no
// valid plan, and the planners say so before they search. The forward
// planner gathers the changes from its events, the SMT planner from the
// problem's effects; both judge them here.

#include <map>
#include <utility>
#include <vector>

#include "compilers/happenings.hpp"
#include "core/numbers.hpp"
#include "expressions/node.hpp"

namespace dravo {

namespace model {
class ExpressionFactory;
}

class TimedChanges {
 public:
  // An instant pinned to the plan's start (true) or end (false), and a key
  // that tells the instants of one anchor apart (timing() gives one).
  using Instant = std::pair<bool, rational>;

  // An assignment of `value` to the fluent reference `target` at `at`.
  void add(const Instant& at, Node* target, Node* value);

  // Whether two assignments to one reference at one instant disagree, two
  // changes judged as `changes` says: under PDDL 2.1 two additions, or two
  // deletions, of one atom agree; any other two clash.
  bool clash(model::ExpressionFactory& f, TwoChanges changes);

 private:
  std::map<Instant, std::vector<std::pair<Node*, Node*>>> at_instant_;
};

}  // namespace dravo
