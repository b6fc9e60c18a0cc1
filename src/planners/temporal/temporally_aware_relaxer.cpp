#include "planners/temporal/temporally_aware_relaxer.hpp"

#include <unordered_set>

#include "compilers/problem_contents.hpp"
#include "compilers/problem_shape.hpp"
#include "compilers/start_assignment.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/to_nnf.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "planners/temporal/action_event_layout.hpp"

namespace dravo::model {

namespace {

// The assignments of an effect group's body (the body itself when it is one
// assignment); of two on one reference the later, as applying the group does.
std::vector<Node*> assignments(ExpressionFactory& f, Node* body) {
  std::vector<Node*> all{body};
  if (f.is_and(body)) all.assign(body->children, body->children + body->n);
  std::vector<Node*> kept;
  std::unordered_set<Node*> written;
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (written.insert((*it)->children[0]).second) kept.insert(kept.begin(), *it);
  }
  return kept;
}

}  // namespace

TemporallyAwareRelaxer::TemporallyAwareRelaxer(const std::shared_ptr<ProblemInstanceImpl>& problem,
                                               const tp::ActionLayouts* layouts, bool from_pddl)
    : BasicTransformer(problem), layouts(layouts), from_pddl(from_pddl) {}

TemporallyAwareRelaxer::~TemporallyAwareRelaxer() = default;

const std::string& TemporallyAwareRelaxer::get_action_fresh_name(
    const std::shared_ptr<ActionImpl>& action) {
  // Each try is the insertion itself: a fresh name is hashed once.
  auto tried = used_names.insert(action->name() + std::to_string(name_counter));
  while (!tried.second) tried = used_names.insert(action->name() + std::to_string(++name_counter));
  return *tried.first;
}

// One do_computation(): the relaxed problem's contents as they are made,
// with the chaining fluents and snap actions of every action.
class TemporallyAwareRelaxer::Relaxing {
 public:
  explicit Relaxing(TemporallyAwareRelaxer& relaxer)
      : relaxer(relaxer),
        env(relaxer.input->environment()),
        f(env.expression_factory),
        models(*env.model_factory),
        nnf(env),
        simplify(env),
        at_start(f.make_point_interval(f.make_start_anchor())),
        at_end(f.make_point_interval(f.make_end_anchor())),
        yes(f.make_boolean_constant(true)),
        no(f.make_boolean_constant(false)) {}

  void run() {
    const ProblemInstanceImpl& input = *relaxer.input;
    for (const auto& [name, fluent] : input.fluents) out.fluents.push_back(fluent);
    for (const auto& [name, constant] : input.constants) out.constants.push_back(constant);
    for (const auto& [name, instance] : input.instances_by_name) out.instances.push_back(instance);
    for (const auto& [name, type] : input.user_types) out.user_types.push_back(type);
    for (const auto& [action_name, action] : input.actions) relax_action(action_name, action);
    relax_statements();
    for (const auto& ordering : input.labels_ordering) out.label_orderings.push_back(ordering);
    auto relaxed = out.make_problem(models);
    relaxer.chaining_fluents = std::move(chains);
    relaxer.snap_actions = std::move(snaps);
    relaxer.result = relaxed;
  }

 private:
  // A chaining fluent per stage and a snap action advancing each stage to
  // the next (the last back to the first).
  void relax_action(const std::string& action_name, const std::shared_ptr<ActionImpl>& action) {
    tp::ActionEventLayout made;
    const tp::ActionEventLayout& layout = layout_of(*action, made);
    // The start, then one stage per happening the planner schedules.
    std::vector<const tp::PlannedEvent*> stages{nullptr};
    for (const auto& event : layout.events) {
      if (!event.held_from_start) stages.push_back(&event);
    }
    const std::vector<Node*> chain = make_chain(action_name, action, stages.size());
    chain_moves.assign(2 * chain.size(), nullptr);
    for (std::size_t k = 1; k <= stages.size(); ++k) {
      std::vector<Node*> body = snap_body(layout, stages[k - 1], chain, k);
      auto snap = models.make_action(relaxer.get_action_fresh_name(action), {},
                                     action->is_process(), {}, body, {});
      out.actions.push_back(snap);
      snaps[action].push_back(snap);
    }
  }

  // The planner's layout of the action when it has one, else one laid out
  // into `made`.
  const tp::ActionEventLayout& layout_of(const ActionImpl& action, tp::ActionEventLayout& made) {
    if (relaxer.layouts != nullptr) {
      auto found = relaxer.layouts->find(&action);
      if (found != relaxer.layouts->end()) return found->second;
    }
    made = tp::lay_out_action_events(env, action);
    return made;
  }

  std::vector<Node*> make_chain(const std::string& action_name,
                                const std::shared_ptr<ActionImpl>& action, std::size_t n) {
    std::vector<Node*> chain;
    auto& stages = chains[action];
    for (std::size_t k = 1; k <= n; ++k) {
      auto fluent = models.make_fluent("_f_" + std::to_string(k) + "_" + action_name,
                                       models.make_boolean_type(), {}, {});
      out.fluents.push_back(fluent);
      chain.push_back(f.make_fluent_reference(fluent, {}));
      stages[k] = chain.back();
    }
    return chain;
  }

  // Stage k: its chaining fluent and what its happening needs, then its
  // effects and the chaining fluents moved on to stage k % n + 1.
  std::vector<Node*> snap_body(const tp::ActionEventLayout& layout, const tp::PlannedEvent* event,
                               const std::vector<Node*>& chain, std::size_t k) {
    Node* condition = chain[k - 1];
    std::vector<Node*> effects;
    if (event == nullptr) {
      if (layout.start_expression) {
        condition = simplify(nnf(f.make_and(condition, layout.start_expression->children[1])));
      }
    } else if (event->kind == tp::CONDITION) {
      condition = simplify(nnf(f.make_and(condition, event->expression->children[1])));
    } else {
      effects = stage_effects(*event);
    }
    const std::size_t n = chain.size();
    std::vector<Node*> body;
    body.reserve(1 + effects.size() + n);
    body.push_back(f.make_temporal_expression(at_start, condition));
    for (Node* effect : effects) body.push_back(f.make_temporal_expression(at_end, effect));
    for (std::size_t j = 1; j <= n; ++j) body.push_back(chain_move(chain, j, j == k % n + 1));
    return body;
  }

  // [end] chaining fluent j := value. Each of the action's 2n is made once,
  // at its first use, as it was by the first snap asking for it: later
  // snaps reuse the node rather than look it up.
  Node* chain_move(const std::vector<Node*>& chain, std::size_t j, bool value) {
    Node*& made = chain_moves[2 * (j - 1) + (value ? 1 : 0)];
    if (made == nullptr) {
      made = f.make_temporal_expression(at_end, f.make_assign(chain[j - 1], value ? yes : no));
    }
    return made;
  }

  std::vector<Node*> stage_effects(const tp::PlannedEvent& event) {
    std::vector<Node*> effects;
    // An assignment over an interval is not relaxed: the stage only advances.
    if (event.expression && f.is_point_interval(event.expression->children[0])) {
      effects = assignments(f, event.expression->children[1]);
    }
    if (!event.simulated_effect) return effects;
    // What the callback writes, each reference once and none an assignment
    // of the group already writes.
    std::unordered_set<Node*> written;
    for (Node* effect : effects) written.insert(effect->children[0]);
    for (Node* reference : event.simulated_effect->fluents) {
      if (written.insert(reference).second) effects.push_back(f.make_assign(reference, reference));
    }
    return effects;
  }

  // A timed initial literal becomes an action; other statements are kept.
  void relax_statements() {
    int til = 0;
    for (Node* statement : relaxer.input->expressions) {
      if (f.is_temporal_expression(statement) && f.is_assign(statement->children[1])) {
        Node* interval = statement->children[0];
        if (f.is_point_interval(interval) && !f.is_start_anchor(interval->children[0]) &&
            !sets_initial_value(f, simplify(interval->children[0]),
                                statement->children[1]->children[1], relaxer.from_pddl)) {
          out.actions.push_back(
              models.make_action("_action_til_" + std::to_string(til++), {}, false, {},
                                 {f.make_temporal_expression(at_end, statement->children[1])}, {}));
          continue;
        }
      }
      out.statements.push_back(statement);
    }
  }

  TemporallyAwareRelaxer& relaxer;
  Environment& env;
  ExpressionFactory& f;
  ModelFactory& models;
  ToNNF nnf;
  ExpressionSimplifier simplify;
  Node* at_start;
  Node* at_end;
  Node* yes;
  Node* no;
  ProblemContents out;
  // The current action's chain_move statements, two per chaining fluent.
  std::vector<Node*> chain_moves;
  ChainingFluents chains;
  SnapActions snaps;
};

void TemporallyAwareRelaxer::do_computation() {
  if (!is_flat(*input)) throw InternalError("This phase can be only applied to flattened models!");
  Relaxing(*this).run();
}

std::shared_ptr<Plan> TemporallyAwareRelaxer::map_back(const std::shared_ptr<Plan>&) const {
  throw InternalError("Map back not implemented!");
}

ActionInstance TemporallyAwareRelaxer::map_back(const std::shared_ptr<InstanceImpl>&,
                                                const std::shared_ptr<ActionImpl>&,
                                                const std::vector<Node*>&) const {
  throw InternalError("Map back not implemented!");
}

std::vector<ConditionalActionInstance> TemporallyAwareRelaxer::map_forward(
    const std::shared_ptr<InstanceImpl>&, const std::shared_ptr<ActionImpl>&,
    const std::vector<Node*>&) const {
  throw InternalError("Map forward not implemented!");
}

std::shared_ptr<TimeTriggeredPlan> TemporallyAwareRelaxer::map_forward(
    const std::shared_ptr<TimeTriggeredPlan>&) const {
  throw InternalError("Not supported!");
}

}  // namespace dravo::model
