#include "compilers/happenings.hpp"

#include <algorithm>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"

namespace dravo {

bool accesses_interfere(Access first, Access second) {
  if (first == Access::read) return second != Access::read;
  if (second == Access::read) return true;
  // Two changes of one fluent: only like additions, like deletions and
  // increases or decreases leave the same state in either order.
  const bool alike = first == second;
  return !(alike && first != Access::assign);
}

Access access_of(model::ExpressionFactory& factory, const Effect& effect) {
  if (effect.fluent->type()->is_boolean() && factory.is_boolean_constant(effect.value))
    return factory.get_boolean_constant(effect.value) ? Access::add : Access::remove;
  return Access::assign;
}

bool is_time_zero(model::ExpressionFactory& factory, Node* time) {
  if (factory.is_start_anchor(time)) return true;
  if (factory.is_integer_constant(time)) return factory.get_integer_constant(time) == integer(0);
  return factory.is_rational_constant(time) && factory.get_rational_constant(time) == rational(0);
}

std::vector<Contact> contacts_between(model::ExpressionFactory& factory, const Happening& first,
                                      const Happening& second) {
  auto arguments = [](Node* reference) {
    return std::vector<Node*>(reference->children, reference->children + reference->n);
  };
  auto fluent_of = [&](Node* reference) { return factory.get_fluent_from_reference(reference); };
  std::vector<Contact> contacts;
  for (Node* r : first.reads) {
    for (const auto& w : second.writes)
      if (fluent_of(r) == w->fluent) contacts.push_back({w->fluent, arguments(r), w->args});
  }
  for (const auto& w : first.writes) {
    for (Node* r : second.reads)
      if (fluent_of(r) == w->fluent) contacts.push_back({w->fluent, w->args, arguments(r)});
  }
  for (const auto& v : first.writes) {
    for (const auto& w : second.writes) {
      if (v->fluent == w->fluent &&
          accesses_interfere(access_of(factory, *v), access_of(factory, *w)))
        contacts.push_back({v->fluent, v->args, w->args});
    }
  }
  return contacts;
}

HappeningCollector::HappeningCollector(Environment& env, ReadFilter counts)
    : factory_(env.expression_factory),
      free_vars_(std::make_unique<model::ExpressionFreeVars>(env)),
      counts_(std::move(counts)) {}

HappeningCollector::~HappeningCollector() = default;

Happening& HappeningCollector::happening_at(const std::shared_ptr<model::ActionImpl>& owner,
                                            Node* time) {
  for (auto& known : happenings_) {
    if (known.action == owner && known.time == time) return known;
  }
  happenings_.push_back({owner, time, {}, {}});
  return happenings_.back();
}

void HappeningCollector::note_reads(Happening& at, Node* expression) {
  const auto& found = (*free_vars_)(expression);
  std::vector<Node*> references(found.begin(), found.end());
  std::sort(references.begin(), references.end(), [](Node* a, Node* b) { return a->id < b->id; });
  for (Node* reference : references) {
    if (!factory_.is_fluent_reference(reference)) continue;
    if (counts_ && !counts_(*factory_.get_fluent_from_reference(reference))) continue;
    if (std::find(at.reads.begin(), at.reads.end(), reference) == at.reads.end())
      at.reads.push_back(reference);
  }
}

void HappeningCollector::note_write(Happening& at, const std::shared_ptr<Effect>& effect) {
  at.writes.push_back(effect);
  note_reads(at, effect->value);
  for (Node* argument : effect->args) note_reads(at, argument);
}

void HappeningCollector::add_action(const std::shared_ptr<model::ActionImpl>& action,
                                    const std::vector<Node*>& statements) {
  for (Node* statement : statements) {
    if (auto effect = get_effect(factory_, statement, action)) {
      note_write(happening_at(action, effect->time), effect);
    } else if (!factory_.is_temporal_expression(statement)) {
      note_reads(happening_at(action, factory_.make_start_anchor()), statement);
    } else if (factory_.is_point_interval(statement->children[0])) {
      note_reads(happening_at(action, statement->children[0]->children[0]), statement->children[1]);
    }
  }
}

void HappeningCollector::add_timed_effects(const std::vector<Node*>& statements) {
  for (Node* statement : statements) {
    if (!factory_.is_temporal_expression(statement)) continue;
    auto effect = get_effect(factory_, statement, nullptr);
    if (effect != nullptr && !is_time_zero(factory_, effect->time))
      note_write(happening_at(nullptr, effect->time), effect);
  }
}

}  // namespace dravo
