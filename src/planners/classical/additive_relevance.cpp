// The backward half of the reachability analysis: which actions can
// contribute to the goal.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "model/action.hpp"
#include "model/simulated_effect.hpp"
#include "planners/classical/additive_heuristic.hpp"
#include "planners/classical/flat_lists.hpp"

namespace dravo {

std::vector<std::shared_ptr<model::FluentImpl>> HAdd::subgoals(
    model::ExpressionFreeVars& free_vars) {
  auto& f = env_.expression_factory;
  std::vector<std::shared_ptr<model::FluentImpl>> result;
  for (const auto& conjunct : goal_dnf) {
    for (Node* atom : conjunct) {
      for (Node* node : free_vars(atom)) {
        if (f.is_fluent_reference(node)) result.push_back(f.get_fluent_from_reference(node));
      }
    }
  }
  return result;
}

namespace {

// Fluents numbered as they are met.
class FluentNumbers {
 public:
  std::uint32_t operator()(const model::FluentImpl* fluent) {
    // try_emplace: a fluent met again costs a look-up, not a node made and dropped.
    return ids.try_emplace(fluent, static_cast<std::uint32_t>(ids.size())).first->second;
  }
  std::size_t size() const { return ids.size(); }

 private:
  std::unordered_map<const model::FluentImpl*, std::uint32_t> ids;
};

// Who writes what: the actions writing fluent i, in action order, in row i
// of `writers` (the fluents written are numbered first), and each action's
// assignments with the number of the fluent they assign, in the order of
// its effects, in its row of `assigned`. A large task writes hundreds of
// thousands of fluents: flat tables, not a list per fluent, and each
// reference numbered once rather than on every visit of its writer.
struct Writes {
  FlatLists<std::uint32_t> writers;
  FlatLists<std::pair<std::uint32_t, Node*>> assigned;
};

Writes writes_by_fluent(model::ExpressionFactory& f, const std::vector<ClassicalAction>& actions,
                        FluentNumbers& number) {
  Writes result;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;  // (fluent, action)
  std::vector<std::uint32_t> written;                           // an action's, each once
  auto write = [&](Node* reference) {
    std::uint32_t id = number(f.get_fluent_from_reference(reference).get());
    if (std::find(written.begin(), written.end(), id) == written.end()) written.push_back(id);
    return id;
  };
  for (std::size_t a = 0; a < actions.size(); ++a) {
    written.clear();
    for (const auto& [reference, effect] : actions[a].effects()) {
      result.assigned.push_back({write(reference), effect->value});
    }
    result.assigned.end_row();
    for (const auto& simulated : actions[a].simulated_effects()) {
      for (Node* reference : simulated->fluents) write(reference);
    }
    for (std::uint32_t id : written) writes.emplace_back(id, static_cast<std::uint32_t>(a));
  }
  result.writers = FlatLists<std::uint32_t>::gather(number.size(), [&](auto put) {
    for (const auto& [id, a] : writes) put(id, a);
  });
  return result;
}

}  // namespace

std::vector<std::shared_ptr<model::FluentImpl>> duration_fluents(Environment& env,
                                                                 const model::ActionImpl& action) {
  auto& f = env.expression_factory;
  model::ExpressionFreeVars free_vars(env);
  std::vector<std::shared_ptr<model::FluentImpl>> fluents;
  for (Node* statement : action.expressions) {
    // The environment's kinds: a statement walked once, whichever action asks.
    if (!env.node_kinds.contains(statement, DURATION_ANCHOR)) continue;
    for (Node* node : free_vars(statement)) {
      if (f.is_fluent_reference(node)) fluents.push_back(f.get_fluent_from_reference(node));
    }
  }
  return fluents;
}

namespace {

// The fluents the goal needs, worked through once each: a fluent joins the
// worklist when something needed reads it, and expanding it makes its
// writers needed. Fluents are numbered as they are met (fluents no action
// writes are numbered on the way).
class NeededFluents {
 public:
  NeededFluents(model::ExpressionFactory& f, model::ExpressionFreeVars& free_vars,
                std::vector<std::shared_ptr<model::FluentImpl>> goals, FluentNumbers& fluent_number)
      : f_(f), free_vars_(free_vars), worklist_(std::move(goals)), fluent_number_(fluent_number) {}

  // The number of the next fluent to expand, each once; nothing at the end.
  std::optional<std::uint32_t> next_to_expand() {
    while (next_ < worklist_.size()) {
      const std::uint32_t fluent = number(worklist_[next_++].get());
      if (expanded_[fluent] != 0) continue;
      expanded_[fluent] = 1;
      return fluent;
    }
    return std::nullopt;
  }

  void queue(std::shared_ptr<model::FluentImpl> needed) {
    const std::uint32_t id = number(needed.get());
    if (queued_[id] != 0) return;
    queued_[id] = 1;
    worklist_.push_back(std::move(needed));
  }

  // The fluents `expression` reads join the worklist. A value (a truth
  // value, a number, an object) reads none, and a reference over objects,
  // or its negation, only its own: their walk would find just that.
  void queue_read(Node* expression) {
    if (f_.is_constant(expression) || f_.is_instance_reference(expression)) return;
    Node* reference = f_.is_not(expression) ? expression->children[0] : expression;
    if (f_.is_fluent_reference(reference) &&
        std::all_of(reference->children, reference->children + reference->n,
                    [&](Node* argument) { return f_.is_instance_reference(argument); })) {
      queue(f_.get_fluent_from_reference(reference));
      return;
    }
    for (Node* node : free_vars_(expression)) {
      if (f_.is_fluent_reference(node)) queue(f_.get_fluent_from_reference(node));
    }
  }

 private:
  std::uint32_t number(const model::FluentImpl* fluent) {
    const std::uint32_t id = fluent_number_(fluent);
    if (expanded_.size() <= id) {
      expanded_.resize(fluent_number_.size(), 0);
      queued_.resize(fluent_number_.size(), 0);
    }
    return id;
  }

  model::ExpressionFactory& f_;
  model::ExpressionFreeVars& free_vars_;
  std::vector<std::shared_ptr<model::FluentImpl>> worklist_;
  std::size_t next_ = 0;
  FluentNumbers& fluent_number_;
  std::vector<char> expanded_;  // by fluent number
  std::vector<char> queued_;    // by fluent number
};

// Every fluent the action's condition or extra reads read is needed.
void queue_needed(NeededFluents& needed, const ClassicalAction& action,
                  const HAdd::ExtraReads& extra_reads) {
  for (const auto& conjunct : action.dnf_condition()) {
    for (Node* atom : conjunct) needed.queue_read(atom);
  }
  const auto extra = extra_reads.find(action.action().get());
  if (extra == extra_reads.end()) return;
  for (const auto& fluent : extra->second) needed.queue(fluent);
}

// The values action `a` assigns to `fluent` read what they read: those
// fluents are needed too (an effect's value read nowhere else is not).
void queue_values_read(NeededFluents& needed, const Writes& writes, std::uint32_t a,
                       std::uint32_t fluent) {
  for (const auto& [assigned, value] : writes.assigned[a]) {
    if (assigned == fluent) needed.queue_read(value);
  }
}

}  // namespace

HAdd::ActionSet HAdd::useful_actions(const ExtraReads& extra_reads) {
  auto& f = env_.expression_factory;
  model::ExpressionFreeVars free_vars(env_);
  auto goals = subgoals(free_vars);
  FluentNumbers fluent_number;
  const Writes writes = writes_by_fluent(f, actions, fluent_number);
  const std::size_t written_fluents = fluent_number.size();
  NeededFluents needed(f, free_vars, std::move(goals), fluent_number);
  ActionSet result;
  while (const auto fluent = needed.next_to_expand()) {
    if (*fluent >= written_fluents) continue;
    for (const std::uint32_t a : writes.writers[*fluent]) {
      queue_values_read(needed, writes, a, *fluent);
      auto action = actions[a].action();
      if (result.count(action) != 0) continue;
      queue_needed(needed, actions[a], extra_reads);
      result.insert(std::move(action));
    }
  }
  return result;
}

}  // namespace dravo
