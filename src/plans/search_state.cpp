/*
 * Implements the checked, fluent-indexed access of SearchState and the fixing and unfixing of
 * StateValues slots. slot_of turns a fluent into a slot before any read or write. Writes go
 * through StateValues::set, which may copy a shared block first.
 */
#include "plans/search_state.hpp"

#include <utility>

#include "core/errors.hpp"
#include "core/numbers.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"

namespace dravo {

namespace {

// Throws InternalError with the printed fluent when the index has no slot for it.
unsigned long slot_of(const FluentIndex& index, Node* fluent) {
  const auto entry = index.find(fluent);
  if (entry == index.end()) {
    throw InternalError("Found an unexpected fluent: ") << print_expression(fluent);
  }
  return entry->second;
}

}  // namespace

// Held values are gathered and every fixed slot checked before release, so a thrown error leaves
// the state as it was. The new block is held by this state alone.
void StateValues::fix(std::shared_ptr<const FixedSlots> table) {
  if (table->size() != size() || fixed() != nullptr) {
    throw InternalError("Found a table of fixed slots that does not fit the state");
  }
  std::vector<Node*> held;
  held.reserve(table->held_slots().size());
  for (std::size_t slot : table->held_slots()) held.push_back((*this)[slot]);
  for (std::size_t slot = 0; slot < size(); ++slot) {
    if (table->place(slot) == FixedSlots::kFixed && table->value(slot) != (*this)[slot]) {
      throw InternalError("Found a fixed slot with another value: ") << slot;
    }
  }
  release();
  block = new Block{1, std::move(held), std::move(table)};
}

// Reads every slot, from the table or the held values, before release drops the old block.
void StateValues::unfix() {
  std::vector<Node*> all(size());
  for (std::size_t slot = 0; slot < all.size(); ++slot) all[slot] = (*this)[slot];
  release();
  block = new Block{1, std::move(all)};
}

SearchState::SearchState(unsigned long n_values, unsigned long n_heuristics)
    : values_(n_values), f_(n_heuristics) {}

Node* SearchState::value(const FluentIndex& index, Node* fluent) const {
  Node* value = values_.at(slot_of(index, fluent));
  if (value == nullptr) {
    throw InternalError("Found an uninitialized fluent: ") << print_expression(fluent);
  }
  return value;
}

void SearchState::set_value(const FluentIndex& index, Node* fluent, Node* value) {
  const unsigned long slot = slot_of(index, fluent);
  if (values_.at(slot) != nullptr) {
    throw InternalError("Found a double-initialization of fluent: ") << print_expression(fluent);
  }
  values_.set(slot, value);
}

// A null value may be written too, after which value() reports the fluent as uninitialized.
void SearchState::override_value(const FluentIndex& index, Node* fluent, Node* value) {
  const unsigned long slot = slot_of(index, fluent);
  // Values shared with other states stay shared when nothing changes.
  if (values_.at(slot) != value) values_.set(slot, value);
}

std::uint64_t SearchState::hash() const {
  return hash_values(values_.held());
}

// Two fluents and n = 3 give and(f1 == v1, f2 == v2, 3 == 3). The reserve counts the extra
// conjunct.
Node* SearchState::as_expression(const FluentIndex& index, model::ExpressionFactory& factory,
                                 int n) const {
  std::vector<Node*> conjuncts;
  conjuncts.reserve(index.size() + 1);
  for (const auto& [fluent, slot] : index) {
    conjuncts.push_back(factory.make_equals(fluent, values_.at(slot)));
  }
  Node* counter = factory.make_integer_constant(integer(n));
  conjuncts.push_back(factory.make_equals(counter, counter));
  return factory.make_and(conjuncts);
}

}  // namespace dravo
