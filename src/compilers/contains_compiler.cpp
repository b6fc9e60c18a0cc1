/*
 * Replaces each contains statement with a pair of Boolean fluents, timed effects and a one-unit
 * achieving action, then rewrites label-bounded intervals over those fluents. A ContainsRun holds
 * the factories, the output ProblemContents and the maps between statements, their fluents and
 * their labels; do_computation fills it in passes over input->expressions, which visit contains
 * statements in the same order so counters i and j agree. The added fluent references and actions
 * stay on the compiler so map_back can drop the steps and post-condition parts that speak of them.
 */
#include "compilers/contains_compiler.hpp"

#include <string>
#include <unordered_map>

#include "compilers/plan_rebuilding.hpp"
#include "compilers/problem_contents.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::model {

namespace {

struct ContainsRun {
  explicit ContainsRun(const ProblemInstanceImpl& input)
      : factory(input.environment().expression_factory),
        models(*input.environment().model_factory) {}

  // A contains statement is a temporal expression whose interval part is a contains node; that
  // node's first child is the window, and the statement's second child is the body.
  bool is_contains(Node* statement) const {
    return factory.is_temporal_expression(statement) && factory.is_contains(statement->children[0]);
  }

  // Throws InternalError for a label no contains statement declared; used both for label-bounded
  // intervals and label orderings.
  Node* goal_of_label(const std::string& label) const {
    auto found = goal_by_label.find(label);
    if (found == goal_by_label.end()) throw InternalError("Unknown label: ") << label;
    return found->second;
  }

  ExpressionFactory& factory;
  ModelFactory& models;
  ProblemContents contents;
  std::unordered_map<Node*, Node*> active;  // contains statement -> activity fluent
  std::unordered_map<Node*, Node*> goal;    // contains statement -> achievement fluent
  // label_of gives each contains statement its label and goal_by_label gives a label its
  // achievement fluent; together they turn a statement ordering into a fluent ordering.
  std::unordered_map<Node*, std::string> label_of;
  std::unordered_map<std::string, Node*> goal_by_label;
};

}  // namespace

ContainsCompiler::ContainsCompiler(const std::shared_ptr<ProblemInstanceImpl>& problem)
    : BasicTransformer(problem) {}

ContainsCompiler::~ContainsCompiler() = default;

void ContainsCompiler::do_computation() {
  ContainsRun run(*input);
  ExpressionFactory& f = run.factory;
  ProblemContents& out = run.contents;
  std::vector<std::shared_ptr<ActionImpl>> actions;
  std::vector<Node*> achievement_fluents;

  // Checked before anything is built: label orderings may relate contains statements only.
  for (const auto& [first, second] : input->labels_ordering) {
    for (Node* statement : {first, second}) {
      if (!run.is_contains(statement)) {
        throw InternalError("Label ordering over a statement that is not a contains statement: ")
            << print_expression(statement);
      }
    }
  }

  // Two fluents per contains statement, numbered in statement order.
  int i = 0;
  for (Node* statement : input->expressions) {
    if (!run.is_contains(statement)) continue;
    // A point window is refused before its fluents are made.
    if (f.is_point_interval(statement->children[0]->children[0])) {
      throw InternalError("Contains statement over a point interval is not supported: ")
          << print_expression(statement);
    }
    // Each call makes a parameterless Boolean fluent named base plus i, e.g. __contains_active_0
    // and __contains_goal_0 for the first statement, and records its reference as added.
    auto add_fluent = [&](const char* base) {
      auto fluent =
          run.models.make_fluent(base + std::to_string(i), run.models.make_boolean_type(), {}, {});
      out.fluents.push_back(fluent);
      Node* reference = f.make_fluent_reference(fluent, {});
      added_fluents.insert(reference);
      return reference;
    };
    run.active[statement] = add_fluent("__contains_active_");
    run.goal[statement] = add_fluent("__contains_goal_");
    ++i;
  }

  // The window's effects and the achieving action of each contains statement.
  auto at = [&](Node* time, Node* body) {
    return f.make_temporal_expression(f.make_point_interval(time), body);
  };
  Node* yes = f.make_boolean_constant(true);
  Node* no = f.make_boolean_constant(false);
  // Counts contains statements like i above, so action j works with the fluents of statement j.
  int j = 0;
  for (Node* statement : input->expressions) {
    if (!run.is_contains(statement)) continue;
    Node* contains = statement->children[0];
    Node* window = contains->children[0];
    Node* a = window->children[0];
    Node* b = window->children[1];
    Node* act = run.active[statement];
    Node* goal = run.goal[statement];
    const std::string& label = f.get_label_from_contains(contains);
    // A repeated label maps to the goal fluent of the last statement carrying it.
    run.goal_by_label[label] = goal;
    run.label_of[statement] = label;

    // Active turns true at a and false at b; when a is neither the start anchor nor zero, it is
    // also set false at the start, so it stays false before the window opens.
    out.statements.push_back(at(a, f.make_assign(act, yes)));
    out.statements.push_back(at(b, f.make_assign(act, no)));
    if (!f.is_start_anchor(a) && !f.is_zero(a)) {
      out.statements.push_back(at(f.make_start_anchor(), f.make_assign(act, no)));
    }
    // The goal starts false and must hold at the end, so every contains statement has to be
    // achieved.
    out.statements.push_back(at(f.make_start_anchor(), f.make_assign(goal, no)));
    out.statements.push_back(at(f.make_end_anchor(), goal));

    // The action needs the window open, the statement not yet achieved and the body; for each
    // ordering whose second entry is this statement, the first's goal is added, e.g. ordering (s0,
    // s1) makes s1's action also need __contains_goal_0.
    std::vector<Node*> conditions{act, f.make_not(goal), statement->children[1]};
    for (const auto& [first, second] : input->labels_ordering) {
      if (second == statement) conditions.push_back(run.goal[first]);
    }
    auto action = run.models.make_action(
        "__contains_action_" + std::to_string(j), {}, false, {},
        {at(f.make_start_anchor(), f.make_and(conditions)),
         at(f.make_start_anchor(), f.make_assign(goal, yes)),
         f.make_assign(f.make_duration_anchor(), f.make_integer_constant(integer(1)))},
        {});
    added_actions.insert(action);
    actions.push_back(action);
    ++j;
  }

  // Intervals bounded by labels span the plan, guarded by the achievements.
  for (Node* statement : input->expressions) {
    // Third pass: contains statements are already replaced; others are copied unless they are
    // non-point intervals with a label bound.
    if (run.is_contains(statement)) continue;
    Node* interval = f.is_temporal_expression(statement) ? statement->children[0] : nullptr;
    if (!interval || f.is_point_interval(interval)) {
      out.statements.push_back(statement);
      continue;
    }
    Node* lo = interval->children[0];
    Node* hi = interval->children[1];
    std::vector<Node*> disjuncts;
    // A label lower bound becomes the start anchor with the disjunct "label not yet achieved",
    // e.g. [L, end] with body p becomes [start, end] with not goal_L or p.
    if (f.is_label_reference(lo)) {
      disjuncts.push_back(f.make_not(run.goal_of_label(f.get_name_from_label_reference(lo))));
      lo = f.make_start_anchor();
    }
    // A label upper bound becomes the end anchor with the disjunct "label already achieved", so
    // the body need only hold until achievement.
    if (f.is_label_reference(hi)) {
      disjuncts.push_back(run.goal_of_label(f.get_name_from_label_reference(hi)));
      hi = f.make_end_anchor();
    }
    if (disjuncts.empty()) {
      out.statements.push_back(statement);
      continue;
    }
    disjuncts.push_back(statement->children[1]);
    // The rewritten interval is always closed, whatever the openness of the input interval.
    out.statements.push_back(
        f.make_temporal_expression(f.make_closed_interval(lo, hi), f.make_or(disjuncts)));
  }

  // Added achieving actions come first, then the input's in the order of its map.
  for (const auto& [name, action] : input->actions) actions.push_back(action);
  out.actions = std::move(actions);
  for (const auto& [name, fluent] : input->fluents) out.fluents.push_back(fluent);
  for (const auto& [name, constant] : input->constants) out.constants.push_back(constant);
  for (const auto& [name, instance] : input->instances_by_name) out.instances.push_back(instance);
  for (const auto& [name, type] : input->user_types) out.user_types.push_back(type);
  // label_of holds every contains statement, and the check at the start guarantees both sides of
  // each ordering are contains statements.
  for (const auto& [first, second] : input->labels_ordering) {
    out.label_orderings.emplace_back(run.goal_of_label(run.label_of[first]),
                                     run.goal_of_label(run.label_of[second]));
  }
  out.metrics = input->metrics;
  result = out.make_problem(run.models);
}

std::shared_ptr<Plan> ContainsCompiler::map_back(const std::shared_ptr<Plan>& plan) const {
  ExpressionFactory& f = input->environment().expression_factory;
  auto map_step = [&](const StepMapping& step) -> std::optional<StepMapping> {
    // Steps of the added achieving actions vanish from the plan.
    if (added_actions.count(step.action)) return std::nullopt;
    Node* post_condition = nullptr;
    if (step.post_condition) {
      std::vector<Node*> kept;
      for (std::uint64_t k = 0; k < step.post_condition->n; ++k) {
        Node* part = step.post_condition->children[k];
        // Only a conjunct's first child is compared, by pointer, with the added fluent references;
        // childless conjuncts are always kept.
        if (part->n == 0 || !added_fluents.count(part->children[0])) kept.push_back(part);
      }
      post_condition = f.make_and(kept);
    }
    bool time_triggered = std::dynamic_pointer_cast<TimeTriggeredPlan>(plan) != nullptr;
    // Time-triggered steps come back with a duration and without an object.
    if (time_triggered) {
      return StepMapping{nullptr, step.action, step.parameters, post_condition,
                         StepDuration::always};
    }
    return StepMapping{step.instance, step.action, step.parameters, post_condition};
  };
  // map_step returns nullopt for the steps that are to be dropped.
  return rebuild_plan(plan, map_step, "the transformer");
}

ActionInstance ContainsCompiler::map_back(const std::shared_ptr<InstanceImpl>&,
                                          const std::shared_ptr<ActionImpl>&,
                                          const std::vector<Node*>&) const {
  throw InternalError("Not implemented yet!");
}

std::vector<ConditionalActionInstance> ContainsCompiler::map_forward(
    const std::shared_ptr<InstanceImpl>&, const std::shared_ptr<ActionImpl>&,
    const std::vector<Node*>&) const {
  throw InternalError("Not implemented yet!");
}

std::shared_ptr<TimeTriggeredPlan> ContainsCompiler::map_forward(
    const std::shared_ptr<TimeTriggeredPlan>&) const {
  throw InternalError("Not supported!");
}

}  // namespace dravo::model
