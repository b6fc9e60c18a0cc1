/*
 * Sets up the best-first planner before any search. The constructor compiles the problem and then
 * runs its steps in a fixed order. It reads the caller's PDDL rules and refuses actions without a
 * duration. It splits the top-level conditions into goals and landmarks and numbers the fluents
 * that are given a value. It then builds the action list and the heuristic, which can prune that
 * list. Last, it precomputes slot-level views of the actions, goals and landmarks. That last step
 * needs the final `actions` and `fluent_index`, and its `direct_actions` run parallel to `actions`
 * by position.
 */
#include "planners/classical/best_first_planner.hpp"

#include <functional>
#include <optional>

#include "compilers/consumer_chains.hpp"
#include "compilers/effect.hpp"
#include "compilers/start_assignment.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/print_expression.hpp"
#include "expressions/to_dnf.hpp"
#include "expressions/to_nnf.hpp"
#include "model/problem_instance.hpp"
#include "planners/classical/best_first_landmarks.hpp"
#include "planners/classical/best_first_max.hpp"
#include "planners/classical/ff_heuristic.hpp"
#include "planners/classical/own_instant.hpp"
#include "planners/classical/step_duration_source.hpp"

namespace dravo::didoror {

DIdororPlanner::DIdororPlanner(Environment& env,
                               std::shared_ptr<model::ProblemInstanceImpl> problem,
                               std::size_t width, CustomHeuristic custom,
                               const model::ProblemInstanceImpl* caller)
    : Planner(env, problem), width(width) {
  // The shape of the compilation chain depends on whether a custom heuristic was supplied.
  compile(model::best_first_planner_chain(problem, static_cast<bool>(custom)));
  // PDDL rules come from the problem the caller started from, when given; otherwise from
  // caller_problem().
  pddl_rules = (caller != nullptr ? *caller : caller_problem()).from_pddl;
  refuse_actions_without_duration();
  collect_goals_and_landmarks();
  index_fluents();
  // Fills and possibly prunes `actions`, so view_directly must come after it.
  choose_heuristic(std::move(custom));
  view_directly();
}

DIdororPlanner::~DIdororPlanner() = default;

void DIdororPlanner::collect_goals_and_landmarks() {
  auto& f = env_.expression_factory;
  model::ExpressionSimplifier simplifier(env_);
  model::ToNNF nnf(env_);
  for (Node* statement : problem()->expressions) {
    // Statements that cannot be conditions are skipped.
    if (!may_be_condition(f, statement)) continue;
    if (f.is_temporal_expression(statement)) {
      Node* qualifier = statement->children[0];
      Node* body = statement->children[1];
      // A point at the end anchor marks a goal, which is stored in negation normal form and
      // simplified.
      if (f.is_point_interval(qualifier) && f.is_end_anchor(qualifier->children[0])) {
        goals.push_back(simplifier(nnf(body)));
        continue;
      }
      // A contains statement marks a landmark, kept unnormalised.
      if (f.is_contains(qualifier)) {
        landmarks.push_back(body);
        continue;
      }
    }
    // A plan could break a condition the search never looks at.
    throw InternalError("Search planner does not support this top-level condition: ")
        << print_expression(statement);
  }
}

void DIdororPlanner::index_fluents() {
  auto& f = env_.expression_factory;
  model::ExpressionSimplifier simplifier(env_);
  for (Node* statement : problem()->expressions) {
    // Only effect statements define state variables; other statements are skipped.
    auto effect = get_effect(f, statement, nullptr);
    if (!effect) continue;
    // The start anchor is kept as it is; any other time is simplified first, so that an expression
    // equal to 0 passes the zero test below.
    Node* time = f.is_start_anchor(effect->time) ? effect->time : simplifier(effect->time);
    if (!f.is_start_anchor(time) && !f.is_zero(time)) {
      throw InternalError("Search planner does not support TILs!");
    }
    std::vector<Node*> arguments;
    for (Node* argument : effect->args) arguments.push_back(simplifier(argument));
    Node* reference = f.make_fluent_reference(effect->fluent, arguments);
    fluent_index.emplace(reference, fluent_index.size());
    // An effect at 0 that does not count as an initial value under the caller's rules is a timed
    // literal; build_plan delays steps touching its reference by plan-epsilon.
    if (!sets_initial_value(f, time, effect->value, pddl_rules)) literals_at_zero.insert(reference);
  }
}

void DIdororPlanner::view_directly() {
  auto& f = env_.expression_factory;
  // A list is direct only if every condition converts to slot tests. The `&&` stops converting
  // after the first failure, and a failed list keeps no tests.
  auto view = [&](const std::vector<Node*>& conditions) {
    DirectCondition d;
    d.direct = true;
    for (Node* c : conditions) d.direct = d.direct && as_slot_tests(f, fluent_index, c, d.tests);
    if (!d.direct) d.tests.clear();
    return d;
  };
  direct_actions.clear();
  for (const ClassicalAction& action : actions) {
    DirectAction& d = direct_actions.emplace_back();
    d.conditions = view(action.conditions());
    d.direct_effects = true;
    Node* evaluated = find_duration_source(env_, *action.action()).assigned;
    // A duration evaluated per state is checked for being above 0 only where start and end
    // interfere; otherwise positive_duration stays null.
    if (evaluated != nullptr && start_and_end_interfere(env_, action.action(), pddl_rules))
      d.positive_duration = evaluated;
    for (const auto& [key, effect] : action.effects()) {
      SlotWrite write{};
      // One effect that is not a slot write sends the whole action through the evaluator, and the
      // writes gathered so far are discarded.
      if (!as_slot_write(f, fluent_index, key, *effect, write)) {
        d.direct_effects = false;
        d.writes.clear();
        break;
      }
      d.writes.push_back(write);
    }
  }
  SuccessorGenerator::ActionTests tests;
  for (const DirectAction& d : direct_actions) {
    // An action without direct conditions still gets an empty test list at its place, so the
    // generator's indices match `actions`.
    if (d.conditions.direct) {
      tests.emplace_back(d.conditions.tests);
    } else {
      tests.emplace_back();
    }
  }
  successor_generator = SuccessorGenerator(tests);
  for (Node* goal : goals) direct_goals.push_back(view({goal}));
  for (Node* landmark : landmarks) direct_landmarks.push_back(view({landmark}));
}

// Without an HAdd (including null), rebuilds the list from all the problem's actions that may take
// steps. With one, it keeps only the actions the heuristic found reachable and useful.
void DIdororPlanner::build_actions(const Heuristic* reachability) {
  const auto* h = dynamic_cast<const HAdd*>(reachability);
  if (h == nullptr) {
    actions.clear();
    for (const auto& [name, action] : problem()->actions) {
      if (may_take_steps(action)) actions.emplace_back(problem(), action);
    }
    return;
  }
  // Keeps the actions in both sets, in name order. They are built already:
  // a copy is the same view as a new one.
  HAdd::ExtraReads duration_reads;
  // Actions whose duration reads fluents report those reads, so the usefulness analysis counts
  // them.
  for (const auto& action : actions) {
    auto fluents = duration_fluents(environment(), *action.action());
    if (!fluents.empty()) duration_reads[action.action().get()] = std::move(fluents);
  }
  HAdd::ActionSet useful = const_cast<HAdd*>(h)->useful_actions(duration_reads);
  std::vector<ClassicalAction> kept;
  for (auto& action : actions) {
    if (h->reachable().count(action.action()) != 0 && useful.count(action.action()) != 0) {
      kept.push_back(std::move(action));
    }
  }
  actions = std::move(kept);
}

// With a fixed duration of -1 the action is dropped and with 2 it is kept. With 0 it is kept only
// when its start and end do not interfere.
bool DIdororPlanner::may_take_steps(const std::shared_ptr<model::ActionImpl>& action) const {
  const std::optional<rational> fixed = find_duration_source(env_, *action).fixed;
  if (!fixed) return true;  // evaluated in each state (view_directly)
  if (*fixed < rational(0)) return false;
  return *fixed > rational(0) || !start_and_end_interfere(env_, action, pddl_rules);
}

void DIdororPlanner::choose_heuristic(CustomHeuristic custom) {
  // Every heuristic is built over the full, unpruned action list.
  build_actions(nullptr);
  if (custom) {
    heuristic = std::make_shared<HCustom>(env_, fluent_index, std::move(custom));
    return;
  }
  const std::string& choice = env_.configuration.get_string_value("didoror-heuristic");
  auto& f = env_.expression_factory;
  DnfCondition goal_dnf = model::ToDNF(env_)(f.make_and(goals));
  // Blind leaves `heuristic` null; the search then uses h = 0 and weight 0.
  if (choice == "blind") return;
  if (choice == "hadd" || choice == "hff") {
    std::shared_ptr<HAdd> relaxed =
        choice == "hadd" ? std::make_shared<HAdd>(env_, fluent_index, goal_dnf, actions)
                         : std::make_shared<HFF>(env_, fluent_index, goal_dnf, actions);
    // The relaxed heuristic is run once on the initial state, which is freed at the end of the
    // scope, before its results prune the actions.
    std::unique_ptr<SearchState> s0(initial_state());
    (*relaxed)(*s0, true);
    heuristic = relaxed;
    build_actions(relaxed.get());
    return;
  }
  if (choice == "hlandmarks") {
    heuristic =
        std::make_shared<HLandmarks>(env_, fluent_index, goal_dnf, actions, initial_state());
    return;
  }
  if (choice == "hmax") {
    // HMax keeps a reference to this planner's `landmarks`.
    heuristic = std::make_shared<HMax>(env_, fluent_index, goals, landmarks, actions);
    return;
  }
  // Any other option value is refused.
  throw InternalError("Heuristic not implemented!");
}

}  // namespace dravo::didoror
