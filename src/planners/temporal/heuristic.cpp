// The size, max and landmark heuristics of the temporal planner.

#include "planners/temporal/heuristic.hpp"

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "planners/temporal/search_state.hpp"

namespace dravo::tp {

namespace {

const ftp::SearchState<double>& forward_state(const dravo::SearchState& state) {
  const auto* forward = dynamic_cast<const ftp::SearchState<double>*>(&temporal_state(state));
  if (forward == nullptr) throw InternalError("A forward search state was expected");
  return *forward;
}

}  // namespace

bool past_plan_end(model::ExpressionFactory& f, const dravo::SearchState& state) {
  const auto* forward = dynamic_cast<const ftp::SearchState<double>*>(&temporal_state(state));
  if (forward == nullptr) return false;
  for (const auto& list : forward->todo) {
    // A list of the plan's end holds only points relative to the end.
    if (list.empty() || list.back().first->action() || !list.back().first->expression()) continue;
    Node* point = list.back().first->expression()->children[0]->children[0];
    if (f.is_end_anchor(point) || (f.is_minus(point) && f.is_end_anchor(point->children[0]))) {
      return false;
    }
  }
  return true;
}

HSize::~HSize() = default;

double HSize::operator()(const dravo::SearchState& state) {
  return static_cast<double>(static_cast<std::uint64_t>(temporal_state(state).open_actions()));
}

HMax::HMax(Environment& env, const ChainingFluents& chains, const FluentIndex& fluent_index,
           const std::vector<Node*>& goals, const std::vector<ClassicalAction>& actions)
    : dravo::HMax(env, fluent_index, goals, actions), stages(chains) {}

HMax::~HMax() = default;

double HMax::operator()(const dravo::SearchState& state) {
  if (past_plan_end(env_.expression_factory, state)) return 0.0;
  return dravo::HMax::operator()(state);
}

ValueSetMap HMax::initial_assignments(const dravo::SearchState& state) {
  auto& f = env_.expression_factory;
  Node* yes = f.make_boolean_constant(true);
  Node* no = f.make_boolean_constant(false);
  ValueSetMap values = dravo::HMax::initial_assignments(state);
  stages.read(state, stage_of, running);
  for (std::size_t a = 0; a < stages.size(); ++a) {
    const auto& chain = stages.chain(a);
    for (std::size_t k = 1; k <= chain.size(); ++k) values[chain[k - 1]].insert(k == 1 ? yes : no);
    // A running action keeps fluent 1 and may be at its stage or not yet.
    if (running[a]) values[chain[stage_of[a] - 1]].insert(yes);
  }
  return values;
}

HLandmarks::HLandmarks(Environment& env, const ChainingFluents& chains,
                       const FluentIndex& fluent_index, const DnfCondition& goal_dnf,
                       const std::vector<ClassicalAction>& actions, SearchState* initial_state)
    : dravo::HLandmarks(env, fluent_index, goal_dnf, actions), stages(chains) {
  std::unique_ptr<SearchState> initial(initial_state);
  FluentValues values = fluents_value(*initial);
  initial.reset();
  initialize(values);
}

HLandmarks::~HLandmarks() = default;

HLandmarks::FluentValues HLandmarks::fluents_value(const dravo::SearchState& state) const {
  auto& f = env_.expression_factory;
  Node* yes = f.make_boolean_constant(true);
  Node* no = f.make_boolean_constant(false);
  FluentValues values = dravo::HLandmarks::fluents_value(state);
  std::vector<std::size_t> stage_of;
  std::vector<char> running;
  stages.read(state, stage_of, running);
  for (std::size_t a = 0; a < stages.size(); ++a) {
    const auto& chain = stages.chain(a);
    for (std::size_t k = 1; k <= chain.size(); ++k) values[chain[k - 1]] = k == 1 ? yes : no;
    if (!running[a]) continue;
    values[chain[stage_of[a] - 1]] = yes;
    values[chain[0]] = no;
  }
  return values;
}

bool HLandmarks::is_initial_state(const dravo::SearchState& state) const {
  return forward_state(state).path == nullptr;
}

const HLandmarks::LandmarkSet& HLandmarks::parent_reached(const dravo::SearchState& state) const {
  static const LandmarkSet kNone;
  const auto& path = forward_state(state).path;
  for (auto node = path ? path->parent() : nullptr; node; node = node->parent()) {
    auto found = reached_sets.find(node);
    if (found != reached_sets.end()) return found->second;
  }
  auto initial = reached_sets.find(nullptr);
  return initial == reached_sets.end() ? kNone : initial->second;
}

void HLandmarks::set_reached(const dravo::SearchState& state, LandmarkSet& reached) {
  reached_sets[forward_state(state).path] = reached;
}

}  // namespace dravo::tp
