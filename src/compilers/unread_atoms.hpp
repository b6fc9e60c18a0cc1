#pragma once

// The initial values of a ground problem that nothing can ever read.
//
// A PDDL initial state closed under the closed world sets every atom it does
// not list false: tens of thousands of them in a problem with many objects,
// most of which no ground action mentions once the actions that ask for them
// are pruned. An atom that is set false at the start and that no other
// statement, action or metric mentions keeps its value for ever and is never
// looked at; its initial value can go from the planners'
// copy of the problem without changing a state they compare, a condition
// they test or a plan they find. A fluent that is mentioned with arguments
// that are not all values keeps all of its initial values; a problem with a
// simulated effect, whose callback may read any fluent, keeps them all.

#include <vector>

#include "expressions/node.hpp"

namespace dravo::model {

class ExpressionFactory;
struct ProblemContents;
class StatementSet;

// `statements` without the initial values that set an unread atom false, in
// their order, as mentioned by `contents` (its actions, label orderings and
// metrics) and by the other statements. Of the closed world's unmade
// statements only those kept are made.
std::vector<Node*> without_unread_false_atoms(ExpressionFactory& f, const StatementSet& statements,
                                              const ProblemContents& contents);

}  // namespace dravo::model
