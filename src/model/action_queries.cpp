// The structural queries with which scopes, compilers and planners decide
// which compilations an action needs.

#include "expressions/node.hpp"
#include "model/action.hpp"

namespace dravo::model {

namespace {

// A top-level duration constraint, bare or under a temporal qualifier.
Node* duration_constraint(Node* statement) {
  if (statement->payload->kind == IN_ASSIGN) return statement;
  if (statement->payload->kind == TEMPORAL_EXPRESSION && statement->n > 1 &&
      statement->children[1]->payload->kind == IN_ASSIGN) {
    return statement->children[1];
  }
  return nullptr;
}

bool is_anchor(const Node* node) {
  return node->payload->kind == START_ANCHOR || node->payload->kind == END_ANCHOR;
}

bool first_bound_is_intermediate(const Node* qualifier) {
  return qualifier->n > 0 && !is_anchor(qualifier->children[0]);
}

bool second_bound_is_intermediate(const Node* qualifier) {
  return qualifier->n > 1 && !is_anchor(qualifier->children[1]);
}

}  // namespace

bool ActionImpl::is_temporally_uncertain(bool strict) const {
  for (Node* statement : expressions) {
    Node* constraint = duration_constraint(statement);
    if (constraint == nullptr) continue;
    if (!strict) return true;
    // A point interval [d] has a single bound and so is certain.
    const Node* interval = constraint->children[1];
    return interval->n > 1 && interval->children[0] != interval->children[1];
  }
  return false;
}

bool ActionImpl::has_intermediate_effects() const {
  for (Node* statement : expressions) {
    if (statement->payload->kind != TEMPORAL_EXPRESSION) continue;
    const Node* qualifier = statement->children[0];
    if (first_bound_is_intermediate(qualifier) || second_bound_is_intermediate(qualifier)) {
      return true;
    }
  }
  return false;
}

std::unordered_set<Node*> ActionImpl::intermediate_expressions() const {
  std::unordered_set<Node*> result;
  for (Node* statement : expressions) {
    if (statement->payload->kind != TEMPORAL_EXPRESSION) continue;
    const Node* qualifier = statement->children[0];
    // An assignment happens at the first bound of its qualifier only.
    bool is_assignment = statement->children[1]->payload->kind == ASSIGN;
    if (first_bound_is_intermediate(qualifier) ||
        (!is_assignment && second_bound_is_intermediate(qualifier))) {
      result.insert(statement);
    }
  }
  return result;
}

bool ActionImpl::has_continuous_change() const {
  return has_statement_with(TIME_ANCHOR);
}

bool ActionImpl::has_forall() const {
  return has_statement_with(FORALL);
}

}  // namespace dravo::model
