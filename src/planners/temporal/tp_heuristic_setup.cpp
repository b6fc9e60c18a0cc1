// The heuristics of a temporal planner's search, rebuilt before every search
// from "ftp-heuristic", and the narrowing of the actions it may open.

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "compilers/effect.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/to_dnf.hpp"
#include "expressions/to_nnf.hpp"
#include "model/problem_instance.hpp"
#include "planners/temporal/heuristic.hpp"
#include "planners/temporal/temporally_aware_relaxer.hpp"
#include "planners/temporal/tp_planner.hpp"

namespace dravo::tp {

namespace {

// The relaxed goals: the problem's goals at the end, and every action idle
// again (chaining fluent 1 true, the others false).
struct RelaxedGoals {
  std::vector<Node*> problem;
  std::vector<Node*> idle;

  std::vector<Node*> all() const {
    std::vector<Node*> goals = problem;
    goals.insert(goals.end(), idle.begin(), idle.end());
    return goals;
  }
};

RelaxedGoals relaxed_goals(Environment& env, const model::ProblemInstanceImpl& relaxed,
                           const ChainStages& stages) {
  auto& f = env.expression_factory;
  model::ToNNF nnf(env);
  model::ExpressionSimplifier simplify(env);
  RelaxedGoals goals;
  for (Node* statement : relaxed.expressions) {
    if (!may_be_condition(f, statement) || !f.is_temporal_expression(statement)) continue;
    Node* interval = statement->children[0];
    if (f.is_point_interval(interval) && f.is_end_anchor(interval->children[0])) {
      goals.problem.push_back(simplify(nnf(statement->children[1])));
    }
  }
  // Chaining fluents are Boolean references without arguments: these
  // literals are already simplified and in negation normal form.
  for (std::size_t a = 0; a < stages.size(); ++a) {
    const auto& chain = stages.chain(a);
    for (std::size_t k = 1; k <= chain.size(); ++k) {
      goals.idle.push_back(k == 1 ? chain[0] : f.make_not(chain[k - 1]));
    }
  }
  return goals;
}

// The DNF of the conjunction of all relaxed goals, as ToDNF gives it. The
// idle literals, a large task's hundreds of thousands, each join every
// disjunct of the problem's goals in turn, as ToDNF joins a conjunction's
// one-literal operands (joining a one-literal set inserts the literal),
// without a walk over them.
DnfCondition relaxed_goal_dnf(Environment& env, const RelaxedGoals& goals) {
  auto& f = env.expression_factory;
  if (goals.problem.empty()) return model::ToDNF(env)(f.make_and(goals.idle));
  DnfCondition dnf = model::ToDNF(env)(f.make_and(goals.problem));
  for (Node* literal : goals.idle) {
    for (auto& conjunct : dnf) conjunct.insert(literal);
  }
  return dnf;
}

// The relaxed task's actions, handed to every heuristic built on them: a
// large task has some 100,000, which take seconds to copy. Each user is
// counted up front, and the last one to take them gets them by move
// whatever order the heuristics are built in; reading or taking them once
// every user has had them is a fault, not an empty task.
class SharedActions {
 public:
  SharedActions(std::vector<ClassicalAction> actions, std::size_t users)
      : actions(std::move(actions)), users(users) {}

  // For a heuristic that keeps its own: moved to the last user, copied to
  // the others.
  std::vector<ClassicalAction> take() {
    if (leave()) return std::move(actions);
    return actions;
  }
  // For a heuristic that reads them while it is built: valid until the
  // next take().
  const std::vector<ClassicalAction>& read() {
    leave();
    return actions;
  }

 private:
  // One user fewer; whether it was the last.
  bool leave() {
    if (users == 0) throw InternalError("The relaxed actions were handed out once too often");
    return --users == 0;
  }

  std::vector<ClassicalAction> actions;
  std::size_t users;
};

// The names "ftp-heuristic" lists, each once. A misspelt name must not plan
// with another heuristic than asked.
std::set<std::string> heuristic_names(Configuration& options) {
  const auto listed = options.get_vector_string_value("ftp-heuristic");
  std::set<std::string> names(listed.begin(), listed.end());
  // The learned heuristics add nothing here: the simulator adds them itself.
  static const std::set<std::string> kKnown{"blind",      "hsize", "hff",     "hadd",
                                            "hlandmarks", "hmax",  "rlvalue", "rldistance"};
  for (const auto& name : names) {
    if (kKnown.count(name) == 0) throw InternalError("Heuristic not implemented!");
  }
  return names;
}

// The fluents each action's duration bounds read, given to its start snap:
// an action whose bounds are empty now may open once other steps change
// them, so the actions writing those fluents are useful too.
HAdd::ExtraReads duration_reads(Environment& env, const model::ProblemInstanceImpl& problem,
                                const model::TemporallyAwareRelaxer& relaxer) {
  HAdd::ExtraReads reads;
  for (const auto& [name, action] : problem.actions) {
    auto fluents = duration_fluents(env, *action);
    if (!fluents.empty()) reads[relaxer.get_new_action().at(action).front().get()] = fluents;
  }
  return reads;
}

}  // namespace

void TpPlanner::initialize_heuristic() {
  heuristics.clear();
  Environment& env = environment();
  const std::set<std::string> names = heuristic_names(env.configuration);
  auto named = [&](const char* name) { return names.count(name) != 0; };
  if (custom_heuristic) {
    heuristics.push_back(std::make_shared<HCustom>(env, fluent_index, custom_heuristic));
  }
  if (named("blind")) heuristics.push_back(nullptr);
  if (named("hsize")) heuristics.push_back(std::make_shared<HSize>(env));
  if (named("hadd") || named("hff") || named("hmax") || named("hlandmarks")) {
    add_relaxed_heuristics(names);
  }
}

void TpPlanner::add_relaxed_heuristics(const std::set<std::string>& names) {
  Environment& env = environment();
  auto named = [&](const char* name) { return names.count(name) != 0; };
  model::TemporallyAwareRelaxer relaxer(problem(), action_layouts(), caller_problem().from_pddl);
  auto relaxed = relaxer.get_problem();
  const auto& chains = relaxer.get_new_fluent();
  const RelaxedGoals goals = relaxed_goals(env, *relaxed, ChainStages(chains));
  std::vector<ClassicalAction> relaxed_actions;
  relaxed_actions.reserve(relaxed->actions.size());
  for (const auto& [name, action] : relaxed->actions) relaxed_actions.emplace_back(relaxed, action);
  SharedActions actions(std::move(relaxed_actions),
                        named("hff") + named("hadd") + named("hlandmarks") + named("hmax"));

  if (named("hadd") || named("hff")) {
    DnfCondition goal_dnf = relaxed_goal_dnf(env, goals);
    std::shared_ptr<HAdd> reachability;
    if (named("hff")) {
      reachability = std::make_shared<HFF>(env, chains, fluent_index, goal_dnf, actions.take());
      heuristics.push_back(reachability);
    }
    if (named("hadd")) {
      reachability = std::make_shared<HAdd>(env, chains, fluent_index, goal_dnf, actions.take());
      heuristics.push_back(reachability);
    }
    // Only actions whose snap actions are all reachable, and one of them
    // useful for the goals, are worth opening.
    keep_reachable_useful_actions(relaxer, *reachability);
  }
  if (named("hlandmarks")) {
    const auto& landmark_actions = actions.read();
    // Without an initial state there are no landmarks to extract, and the
    // search finds no plan anyway.
    if (SearchState* initial = _initial_state()) {
      DnfCondition goal_dnf = relaxed_goal_dnf(env, goals);
      heuristics.push_back(std::make_shared<HLandmarks>(env, chains, fluent_index, goal_dnf,
                                                        landmark_actions, initial));
    }
  }
  if (named("hmax")) {
    heuristics.push_back(
        std::make_shared<HMax>(env, chains, fluent_index, goals.all(), actions.read()));
  }
}

void TpPlanner::keep_reachable_useful_actions(const model::TemporallyAwareRelaxer& relaxer,
                                              HAdd& reachability) {
  std::unique_ptr<SearchState> initial{_initial_state()};
  if (!initial) return;
  reachability(*initial, true);
  const auto& reachable = reachability.reachable();
  const auto useful =
      reachability.useful_actions(duration_reads(environment(), *problem(), relaxer));
  sorted_actions.clear();
  for (const auto& [name, action] : problem()->actions) {
    const auto& snaps = relaxer.get_new_action().at(action);
    bool all_reachable = std::all_of(snaps.begin(), snaps.end(),
                                     [&](const auto& snap) { return reachable.count(snap) != 0; });
    bool some_useful = std::any_of(snaps.begin(), snaps.end(),
                                   [&](const auto& snap) { return useful.count(snap) != 0; });
    if (all_reachable && some_useful) sorted_actions.insert(action);
  }
}

}  // namespace dravo::tp
