#include "planners/classical/classical_action.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/expression_substituter.hpp"
#include "expressions/print_expression.hpp"
#include "expressions/to_dnf.hpp"
#include "expressions/to_nnf.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"

namespace dravo {

namespace {

// Appends the atoms of `condition`: breadth first through conjunctions and
// disjunctions, everything else (negations included) an atom.
void collect_atoms(model::ExpressionFactory& f, Node* condition, std::vector<Node*>& atoms) {
  std::vector<Node*> queue{condition};
  for (std::size_t next = 0; next < queue.size(); ++next) {
    Node* node = queue[next];
    if (!f.is_and(node) && !f.is_or(node)) {
      atoms.push_back(node);
      continue;
    }
    for (std::uint64_t i = 0; i < node->n; ++i) {
      Node* child = node->children[i];
      if (f.is_and(child) || f.is_or(child)) {
        queue.push_back(child);
      } else {
        atoms.push_back(child);
      }
    }
  }
}

// A condition checked once the start effects have taken place: every
// condition but one at the start point itself.
bool after_start_effects(model::ExpressionFactory& f, Node* statement) {
  if (!f.is_temporal_expression(statement)) return false;
  Node* qualifier = statement->children[0];
  return !(f.is_point_interval(qualifier) && f.is_start_anchor(qualifier->children[0]));
}

// A reference or its negation: ToNNF leaves it as it is, and ToDNF takes it
// as one literal.
bool is_plain_literal(model::ExpressionFactory& f, Node* node) {
  return f.is_fluent_reference(node) ||
         (f.is_not(node) && f.is_fluent_reference(node->children[0]));
}

// A plain literal, or a conjunction of at least one.
bool is_plain_conjunction(model::ExpressionFactory& f, Node* node) {
  if (is_plain_literal(f, node)) return true;
  if (!f.is_and(node) || node->n == 0) return false;
  return std::all_of(node->children, node->children + node->n,
                     [&](Node* child) { return is_plain_literal(f, child); });
}

// The one conjunct of a plain conjunction, made by ToDNF's own steps (the
// first operand's conjunct copied, each later operand's joined to it in
// turn), so its literals are iterated in the same order as ToDNF's.
model::Conjunct plain_conjunct(model::ExpressionFactory& f, Node* node) {
  if (!f.is_and(node)) return model::Conjunct{node};
  model::Conjunct joined = plain_conjunct(f, node->children[0]);
  for (std::uint64_t i = 1; i < node->n; ++i) {
    Node* child = node->children[i];
    // Joining a one-literal conjunct inserts that literal, no more.
    if (!f.is_and(child)) {
      joined.insert(child);
      continue;
    }
    const model::Conjunct operand = plain_conjunct(f, child);
    joined.insert(operand.begin(), operand.end());
  }
  return joined;
}

// The DNF of the precondition. Most are conjunctions of plain literals,
// nested at most once (the condition list's conjunction of the statements'
// own): their DNF, one conjunct, is made without the two walkers and their
// memos, and equals theirs conjunct for conjunct.
DnfCondition precondition_dnf(Environment& env, Node* precondition) {
  auto& f = env.expression_factory;
  const bool plain = is_plain_literal(f, precondition) ||
                     (f.is_and(precondition) && precondition->n != 0 &&
                      std::all_of(precondition->children, precondition->children + precondition->n,
                                  [&](Node* child) { return is_plain_conjunction(f, child); }));
  if (!plain) return model::ToDNF(env)(model::ToNNF(env)(precondition));
  DnfCondition dnf;
  dnf.push_back(plain_conjunct(f, precondition));
  return dnf;
}

}  // namespace

// What reading the action's statements gathers beyond the members: the
// fluents its ordinary effects assign (only with simulated effects, checked
// against them), the values its start effects give by assigned reference,
// and the conditions that see them.
struct ClassicalAction::Reading {
  explicit Reading(model::ExpressionFactory& f)
      : start(f.make_start_anchor()), end(f.make_end_anchor()) {}
  Node* start;
  Node* end;
  std::unordered_set<const model::FluentImpl*> assigned_fluents;
  model::ExpressionSubstituter::NodeMap start_values;
  std::vector<Node*> later_conditions;
};

ClassicalAction::ClassicalAction(std::shared_ptr<model::ProblemInstanceImpl> problem,
                                 std::shared_ptr<model::ActionImpl> action)
    : problem(std::move(problem)), ground_action(std::move(action)) {
  if (ground_action->has_parameters()) {
    throw InternalError("The ftp-based planner assumes a grounded model");
  }
  Environment& env = ground_action->environment();
  auto& f = env.expression_factory;
  Reading reading(f);
  read_statements(reading);
  refuse_simulated_writes_of_assigned(reading);
  add_conditions_after_start(reading);
  if (condition_list.empty()) {
    precondition = f.make_boolean_constant(true);
    return;
  }
  precondition = condition_list.size() == 1 ? condition_list.front() : f.make_and(condition_list);
  dnf = precondition_dnf(env, precondition);
}

void ClassicalAction::read_statements(Reading& reading) {
  Environment& env = ground_action->environment();
  auto& f = env.expression_factory;
  // The environment's kinds below each node: the statements of many actions
  // share their parts, so each is walked once for all of them.
  for (Node* statement : ground_action->expressions) {
    if (env.node_kinds.contains(statement, DURATION_ANCHOR)) {
      if (f.is_temporal_expression(statement)) {
        throw InternalError("Duration anchor cannot be used in temporal expression: ")
            << print_expression(statement);
      }
      continue;  // a constraint on the duration itself
    }
    auto effect = get_effect(f, statement, ground_action);
    Node* body = f.is_temporal_expression(statement) ? statement->children[1] : statement;
    if (effect) {
      add_effect(statement, body, std::move(effect), reading);
      continue;
    }
    condition_list.push_back(body);
    collect_atoms(f, body, precondition_atoms);
    if (after_start_effects(f, statement)) reading.later_conditions.push_back(body);
  }
}

void ClassicalAction::add_effect(Node* statement, Node* body, std::shared_ptr<Effect> effect,
                                 Reading& reading) {
  if (!ground_action->simulated_effects().empty()) {
    reading.assigned_fluents.insert(effect->fluent.get());
  }
  // The assigned reference itself: nodes are unique per structure.
  Node* key = body->children[0];
  if (effect->time == reading.start) reading.start_values.emplace(key, effect->value);
  auto [entry, inserted] = effect_map.emplace(key, effect);
  if (inserted) return;
  Node* earlier = entry->second->time;
  if (earlier == effect->time) {
    throw InternalError(
        "Found two contradicting effects of the same action at the same time: in action ")
        << ground_action->name();
  }
  if (earlier == reading.start && effect->time == reading.end) {
    entry->second = effect;
  } else if (!(earlier == reading.end && effect->time == reading.start)) {
    throw InternalError("Actions with complex self-interfering effects are not supported: ")
        << "in action " << ground_action->name() << " effect " << print_expression(statement);
  }
}

void ClassicalAction::refuse_simulated_writes_of_assigned(const Reading& reading) {
  auto& f = ground_action->environment().expression_factory;
  for (const auto& simulated : ground_action->simulated_effects()) {
    for (Node* reference : simulated->fluents) {
      if (reading.assigned_fluents.count(f.get_fluent_from_reference(reference).get()) != 0) {
        throw InternalError(
            "Actions with multiple normal and simulated effects on the same fluent are not "
            "supported in the didoror algorithm: in action ")
            << ground_action->name();
      }
    }
  }
}

// A condition checked after the action's own start effects must also hold
// in the state they leave: as a precondition, it reads the start values in
// place of the references they assign. One that can never hold becomes the
// false constant, and the action never applies.
void ClassicalAction::add_conditions_after_start(const Reading& reading) {
  if (reading.start_values.empty() || reading.later_conditions.empty()) return;
  Environment& env = ground_action->environment();
  auto& f = env.expression_factory;
  model::ExpressionSubstituter after_start(env, reading.start_values, {}, true);
  model::ExpressionSimplifier simplifier(env);
  for (Node* condition : reading.later_conditions) {
    Node* regressed = after_start(condition);
    if (regressed == condition) continue;
    regressed = simplifier(regressed);
    if (regressed == f.make_boolean_constant(true)) continue;
    condition_list.push_back(regressed);
    collect_atoms(f, regressed, precondition_atoms);
  }
}

const std::vector<std::shared_ptr<model::SimulatedEffectImpl>>& ClassicalAction::simulated_effects()
    const {
  return ground_action->simulated_effects();
}

}  // namespace dravo
