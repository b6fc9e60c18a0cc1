#pragma once

// The closed world's statements "at start: atom := false", made only when
// someone lists them.
//
// A PDDL initial state closed under the closed world sets tens of thousands
// of atoms false, most of which no later step looks at one by one: the
// grounder reads them as a default, the planners leave out those nothing
// reads, the verdict starts from them. Their nodes are not made when the
// problem is read; their ids are set aside in the order the nodes would
// have been made (each atom's assignment, unless it exists, then its
// statement), and a node of their structure gets that id whenever it is
// first made, here or anywhere else. So every node, every set ordered by
// id and every hash keyed by id is what it would be had they all been made
// at once.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/zeroed_table.hpp"
#include "expressions/node.hpp"

namespace dravo::model {

class ExpressionFactory;

class FalseAtomStatements final : public IdReservations {
 public:
  // Sets the ids aside for the statements of `atoms`, in that order; none of
  // these statements may exist or have an id set aside yet. An atom of id
  // `first_new_id` or above was made after every node and reservation that
  // could hold it, so its assignment is not looked for.
  FalseAtomStatements(ExpressionFactory& factory, Node* at_start, std::vector<Node*> atoms,
                      std::uint64_t first_new_id);

  std::size_t size() const { return atoms_.size(); }
  Node* atom(std::size_t k) const { return atoms_[k]; }
  const std::vector<Node*>& atoms() const { return atoms_; }
  // The id the statement of atom k has, made or not; increasing in k.
  std::uint64_t statement_id(std::size_t k) const { return statement_ids_[k]; }
  // The statement of atom k, made (with its assignment) if it is not yet.
  Node* statement(std::size_t k) const;
  // The index of the atom whose statement has id `id`, or size().
  std::size_t index_of_statement(std::uint64_t id) const;
  // The index of `atom` among the atoms, or size(); any node may be asked.
  std::size_t index_of_atom(const Node* atom) const;
  Node* at_start() const { return at_start_; }
  Node* false_value() const { return false_value_; }

  std::uint64_t reserved_id(const Payload* payload, Node* const* children,
                            std::uint64_t n) const override;

 private:
  ExpressionFactory& factory_;
  Node* const at_start_;
  Node* const false_value_;
  std::vector<Node*> atoms_;
  // kNone where the assignment existed before.
  std::vector<std::uint64_t> assign_ids_;
  std::vector<std::uint64_t> statement_ids_;
  // Index + 1 of each atom by its id less the lowest atom id, 0 for none;
  // mapped zeroed, so the tens of thousands of entries are not cleared first.
  std::uint64_t lowest_atom_id_ = 0;
  ZeroedTable<std::uint32_t> index_by_atom_id_;
};

}  // namespace dravo::model
