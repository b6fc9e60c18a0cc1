/*
 * Implements lazy closed-world statements. The constructor sets ids aside for each atom's false
 * assignment and its at-start statement. statement builds the nodes on demand and checks that they
 * took the reserved id. reserved_id answers, for a node about to be made, the id set aside for its
 * structure. Lookups from an id back to an atom use a sorted id vector for statements and a dense
 * table, offset by the lowest atom id, for atoms.
 */
#include "model/false_atom_statements.hpp"

#include <algorithm>
#include <utility>

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"

namespace dravo::model {

FalseAtomStatements::FalseAtomStatements(ExpressionFactory& factory, Node* at_start,
                                         std::vector<Node*> atoms, std::uint64_t first_new_id)
    : factory_(factory),
      at_start_(at_start),
      false_value_(factory.make_boolean_constant(false)),
      atoms_(std::move(atoms)) {
  assign_ids_.reserve(atoms_.size());
  statement_ids_.reserve(atoms_.size());
  std::uint64_t highest_atom_id = 0;
  lowest_atom_id_ = atoms_.empty() ? 0 : atoms_.front()->id;
  for (Node* atom : atoms_) {
    // An existing assignment is possible only for an atom older than first_new_id, so newer atoms
    // skip the lookup.
    const bool assigned = atom->id < first_new_id && factory.knows_assign(atom, false_value_);
    // Reserving the assignment before the statement keeps the order the nodes would have if all
    // were made at once, and keeps statement_ids_ increasing for the binary search.
    assign_ids_.push_back(assigned ? kNone : factory.reserve_node_ids(1));
    statement_ids_.push_back(factory.reserve_node_ids(1));
    lowest_atom_id_ = std::min(lowest_atom_id_, atom->id);
    highest_atom_id = std::max(highest_atom_id, atom->id);
  }
  if (!atoms_.empty()) index_by_atom_id_.grow_to_hold(highest_atom_id - lowest_atom_id_);
  for (std::size_t k = 0; k < atoms_.size(); ++k) {
    // The table stores k + 1 so that zero, its initial value, means that no atom has that id.
    index_by_atom_id_[atoms_[k]->id - lowest_atom_id_] = static_cast<std::uint32_t>(k + 1);
  }
}

Node* FalseAtomStatements::statement(std::size_t k) const {
  Node* statement =
      factory_.make_temporal_expression(at_start_, factory_.make_assign(atoms_[k], false_value_));
  if (statement->id != statement_ids_[k]) {
    throw InternalError("A closed-world statement was made apart from its reserved id");
  }
  return statement;
}

std::size_t FalseAtomStatements::index_of_statement(std::uint64_t id) const {
  auto at = std::lower_bound(statement_ids_.begin(), statement_ids_.end(), id);
  if (at == statement_ids_.end() || *at != id) return size();
  return static_cast<std::size_t>(at - statement_ids_.begin());
}

std::size_t FalseAtomStatements::index_of_atom(const Node* atom) const {
  const std::uint64_t at = atom->id - lowest_atom_id_;  // wraps round below the lowest
  if (at >= index_by_atom_id_.size() || index_by_atom_id_[at] == 0) return size();
  const std::size_t k = index_by_atom_id_[at] - 1;
  return atoms_[k] == atom ? k : size();
}

std::uint64_t FalseAtomStatements::reserved_id(const Payload* payload, Node* const* children,
                                               std::uint64_t n) const {
  if (n != 2) return kNone;
  const auto kind = payload->kind;
  if (kind == ASSIGN) {
    if (children[1] != false_value_) return kNone;
    const std::size_t k = index_of_atom(children[0]);
    return k < size() ? assign_ids_[k] : kNone;
  }
  // A statement matches only with the same at_start node and an assignment of one of the atoms to
  // the shared false node.
  if (kind == TEMPORAL_EXPRESSION && children[0] == at_start_) {
    const Node* assignment = children[1];
    if (assignment->payload->kind != ASSIGN || assignment->children[1] != false_value_) {
      return kNone;
    }
    const std::size_t k = index_of_atom(assignment->children[0]);
    return k < size() ? statement_ids_[k] : kNone;
  }
  return kNone;
}

}  // namespace dravo::model
