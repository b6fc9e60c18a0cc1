/*
 * Lists what statements read and change, judges which pairs of those accesses interfere, and
 * gathers the per-instant happenings of actions and timed effects. statement_accesses splits a
 * statement into its point and body, and list_accesses walks the body, recording each (reference,
 * access) pair once. access_of classifies assignments as add, remove or assign. HappeningCollector
 * merges every statement of one owner at one time node into a single happening through places_,
 * and drops repeated accesses through noted_.
 */
#include "compilers/happenings.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>

#include "compilers/start_assignment.hpp"
#include "core/environment.hpp"
#include "core/hash.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"

namespace dravo {

// A read interferes only with a change, so two reads never interfere.
bool accesses_interfere(Access first, Access second, TwoChanges changes) {
  if (first == Access::read) return second != Access::read;
  if (second == Access::read) return true;
  // For two changes: two adds or two removes agree, while add against remove, or either against
  // assign, interferes; two assigns always interfere.
  if (changes == TwoChanges::always_interfere) return true;
  // Two changes of one fluent: only like additions and like deletions leave
  // the same state in either order.
  return !(first == second && first != Access::assign);
}

namespace {

Access access_of(model::ExpressionFactory& factory, const model::FluentImpl& fluent, Node* value) {
  // Only a boolean fluent given the literal true or false adds or removes. A boolean fluent set to
  // any other expression counts as an assign, which interferes with every change.
  if (fluent.type()->is_boolean() && factory.is_boolean_constant(value))
    return factory.get_boolean_constant(value) ? Access::add : Access::remove;
  return Access::assign;
}

}  // namespace

Access access_of(model::ExpressionFactory& factory, const Effect& effect) {
  return access_of(factory, *effect.fluent, effect.value);
}

Access access_of(model::ExpressionFactory& factory, Node* target, Node* value) {
  return access_of(factory, *factory.get_fluent_from_reference(target), value);
}

std::vector<Node*> reads_in(model::ExpressionFactory& factory, model::ExpressionFreeVars& free_vars,
                            Node* expression) {
  std::vector<Node*> references;
  for (Node* found : free_vars(expression)) {
    if (factory.is_fluent_reference(found)) references.push_back(found);
  }
  // Sorting by id, then erasing neighbours, leaves each reference once in an order that depends
  // only on the ids.
  std::sort(references.begin(), references.end(), [](Node* a, Node* b) { return a->id < b->id; });
  references.erase(std::unique(references.begin(), references.end()), references.end());
  return references;
}

namespace {

bool changes_fluent(model::ExpressionFactory& factory, Node* statement) {
  bool changes = factory.is_assign(statement) || factory.is_increase(statement) ||
                 factory.is_decrease(statement);
  // A change whose first child is not a fluent reference falls through to the read-only branch of
  // list_accesses.
  return changes && factory.is_fluent_reference(statement->children[0]);
}

}  // namespace

// Walks conjunctions with a stack of its own: a goal may be a chain of
// `and`s as deep as the text is long.
void list_accesses(model::ExpressionFactory& factory, model::ExpressionFreeVars& free_vars,
                   Node* statement, std::vector<FluentAccess>& into) {
  // Seeded from what is already in `into`, so accesses listed by earlier statements of the same
  // happening are not appended again.
  std::set<std::pair<Node*, Access>> listed;
  for (const FluentAccess& access : into) listed.emplace(access.reference, access.access);
  auto note = [&](Node* reference, Access access) {
    if (listed.emplace(reference, access).second) into.push_back({reference, access});
  };
  auto note_reads = [&](Node* expression) {
    for (Node* reference : reads_in(factory, free_vars, expression)) note(reference, Access::read);
  };
  std::vector<Node*> pending{statement};
  while (!pending.empty()) {
    Node* next = pending.back();
    pending.pop_back();
    if (factory.is_and(next)) {
      // Children last first, so that they are listed in the order written.
      for (std::uint64_t i = next->n; i-- > 0;) pending.push_back(next->children[i]);
    } else if (changes_fluent(factory, next)) {
      Node* target = next->children[0];
      Node* value = next->children[1];
      // An increase or decrease reads what it changes.
      if (!factory.is_assign(next)) note(target, Access::read);
      // An increase or decrease is noted as a read plus an assign. Two increases of one number
      // therefore meet as assign against assign and interfere, even under agree_when_alike.
      note(target, factory.is_assign(next) ? access_of(factory, target, value) : Access::assign);
      // The target's arguments are read too: for f(g(x)), the reference g(x) is noted as a read.
      for (std::uint64_t i = 0; i < target->n; ++i) note_reads(target->children[i]);
      note_reads(value);
    } else {
      note_reads(next);
    }
  }
}

bool is_time_zero(model::ExpressionFactory& factory, Node* time) {
  // Any time other than the start anchor or a literal 0 counts as nonzero, even one that would
  // evaluate to 0.
  if (factory.is_start_anchor(time)) return true;
  if (factory.is_integer_constant(time)) return factory.get_integer_constant(time) == integer(0);
  return factory.is_rational_constant(time) && factory.get_rational_constant(time) == rational(0);
}

std::vector<Contact> contacts_between(model::ExpressionFactory& factory, const Happening& first,
                                      const Happening& second) {
  auto arguments = [](Node* reference) {
    return std::vector<Node*>(reference->children, reference->children + reference->n);
  };
  std::vector<Contact> contacts;
  for (const FluentAccess& x : first.accesses) {
    auto fluent = factory.get_fluent_from_reference(x.reference);
    for (const FluentAccess& y : second.accesses) {
      // Matched by lifted fluent, so f(a) and f(b) make a contact. Whether they name the same
      // ground fluent is judged later from the copied argument lists.
      if (factory.get_fluent_from_reference(y.reference) == fluent &&
          accesses_interfere(x.access, y.access))
        contacts.push_back({fluent, arguments(x.reference), arguments(y.reference)});
    }
  }
  return contacts;
}

StatementAccesses statement_accesses(model::ExpressionFactory& factory,
                                     model::ExpressionFreeVars& free_vars, Node* statement) {
  // A statement without time keeps the start anchor as its point.
  StatementAccesses listed{factory.make_start_anchor(), {}};
  Node* body = statement;
  if (factory.is_temporal_expression(statement)) {
    Node* interval = statement->children[0];
    // A statement over a wider interval gets a null point, and add_action skips it.
    listed.point = factory.is_point_interval(interval) ? interval->children[0] : nullptr;
    body = statement->children[1];
  }
  list_accesses(factory, free_vars, body, listed.accesses);
  return listed;
}

HappeningCollector::HappeningCollector(Environment& env, ReadFilter counts)
    : factory_(env.expression_factory),
      free_vars_(std::make_unique<model::ExpressionFreeVars>(env)),
      counts_(std::move(counts)) {}

HappeningCollector::~HappeningCollector() = default;

std::size_t HappeningCollector::PlaceHash::operator()(const Place& place) const {
  // Keyed by owner address and time node identity: every timed effect has a null owner, so those
  // sharing one time node share one happening.
  return hash_combine(std::hash<const void*>()(place.first), std::hash<Node*>()(place.second));
}

std::size_t HappeningCollector::NotedHash::operator()(const Noted& noted) const {
  const auto& [at, reference, access] = noted;
  return hash_combine(hash_combine(at, std::hash<Node*>()(reference)),
                      static_cast<std::uint64_t>(access));
}

std::size_t HappeningCollector::happening_at(const std::shared_ptr<model::ActionImpl>& owner,
                                             Node* time) {
  // The new place is the current size, used only when the key was absent; otherwise the existing
  // place is returned and nothing is appended.
  const auto [found, added] =
      places_.emplace(std::make_pair(owner.get(), time), happenings_.size());
  if (added) happenings_.push_back({owner, time, {}});
  return found->second;
}

void HappeningCollector::note(std::size_t at, const std::vector<FluentAccess>& accesses) {
  for (const FluentAccess& access : accesses) {
    // Only reads go through counts_; changes are always kept.
    if (access.access == Access::read && counts_ &&
        !counts_(*factory_.get_fluent_from_reference(access.reference)))
      continue;
    // This filters across statements, since list_accesses only deduplicates within one call.
    if (noted_.emplace(at, access.reference, access.access).second)
      happenings_[at].accesses.push_back(access);
  }
}

void HappeningCollector::add_action(const std::shared_ptr<model::ActionImpl>& action,
                                    const std::vector<Node*>& statements) {
  for (Node* statement : statements) {
    StatementAccesses listed = statement_accesses(factory_, *free_vars_, statement);
    if (listed.point != nullptr) note(happening_at(action, listed.point), listed.accesses);
  }
}

void HappeningCollector::add_timed_effects(const std::vector<Node*>& statements) {
  for (Node* statement : statements) {
    if (!factory_.is_temporal_expression(statement)) continue;
    auto effect = get_effect(factory_, statement, nullptr);
    // An effect that is really an initial value, or a statement that yields no effect, makes no
    // happening.
    if (effect == nullptr ||
        sets_initial_value(factory_, effect->time, effect->value, /*from_pddl=*/true)) {
      continue;
    }
    StatementAccesses listed = statement_accesses(factory_, *free_vars_, statement);
    note(happening_at(nullptr, listed.point), listed.accesses);
  }
}

}  // namespace dravo
