// The size, max and landmark heuristics of the temporal planner.

#include "planners/temporal/heuristic.hpp"

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "planners/classical/slot_relaxation.hpp"
#include "planners/temporal/search_state.hpp"

namespace dravo::tp {

namespace {

// Casts the temporal state to the forward search state over doubles and throws InternalError if it
// is any other kind. Because of this check, the landmark record code below can use the returned
// state's path without testing it.
const ftp::SearchState<double>& forward_state(const dravo::SearchState& state) {
  const auto* forward = dynamic_cast<const ftp::SearchState<double>*>(&temporal_state(state));
  if (forward == nullptr) throw InternalError("A forward search state was expected");
  return *forward;
}

// Calls set(j, value) for the chaining fluents j + 1 a running action at
// stage k changes from idle: fluent k true and fluent 1 false (so at stage 1
// false).
template <typename Set>
void running_chain_values(std::size_t k, Node* yes, Node* no, Set set) {
  set(k - 1, yes);
  set(0, no);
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
  // No list ends with a point relative to the end.
  return true;
}

HSize::~HSize() = default;

double HSize::operator()(const dravo::SearchState& state) {
  // Counts the open actions and converts the count through uint64 to a double.
  return static_cast<double>(static_cast<std::uint64_t>(temporal_state(state).open_actions()));
}

// Builds the stages from the chaining fluents and delegates to the ChainStages constructor.
HMax::HMax(Environment& env, const ChainingFluents& chains, const FluentIndex& fluent_index,
           const std::vector<Node*>& goals, const std::vector<ClassicalAction>& actions)
    : HMax(env, ChainStages(chains), fluent_index, goals, actions) {}

// The base class receives every chaining fluent as an extra slot. seed_chains runs in the body
// because it needs both the base's relaxation and the moved stages.
HMax::HMax(Environment& env, ChainStages chain_stages, const FluentIndex& fluent_index,
           const std::vector<Node*>& goals, const std::vector<ClassicalAction>& actions)
    : dravo::HMax(env, fluent_index, goals, actions, chain_stages.all_fluents()),
      stages(std::move(chain_stages)) {
  seed_chains();
}

HMax::~HMax() = default;

// The chaining fluents are the extra slots, in the order of all_fluents().
void HMax::seed_chains() {
  SlotRelaxation* flags = literal_relaxation();
  // Without a literal relaxation there is nothing to seed.
  if (flags == nullptr) return;
  Node* yes = env_.expression_factory.make_boolean_constant(true);
  Node* no = env_.expression_factory.make_boolean_constant(false);
  std::vector<SlotRelaxation::AtomId> standing;
  // Extra slots follow the interpretation, one slot per stage, chain by chain. For example, with
  // 10 interpreted slots and chains of length 2 and 3, chain 0 uses slots 10 and 11 and chain 1
  // uses slots 12 to 14.
  std::size_t slot = interpretation().size();
  for (std::size_t a = 0; a < stages.size(); ++a) {
    for (std::size_t k = 1; k <= stages.chain(a).size(); ++k, ++slot) {
      // The idle value is true at stage 1 and false at later stages. Its atom, if the relaxation
      // has one, holds from the start.
      SlotRelaxation::AtomId idle = flags->find(slot, k == 1 ? yes : no);
      if (idle != SlotRelaxation::kNoAtom) standing.push_back(idle);
      // Records the "stage fluent true" atom in one row per action, and end_row closes that
      // action's row.
      stage_true.push_back(flags->find(slot, yes));
    }
    stage_true.end_row();
  }
  flags->set_standing(standing);
}

void HMax::add_literal_seeds(const dravo::SearchState& state, std::vector<std::uint32_t>& seeds) {
  // running_stages holds pairs of an action index and its 1-based stage k.
  stages.read_running(state, running_stages);
  for (const auto& [a, k] : running_stages) {
    // Seeds the atom saying the fluent of the running stage is true.
    SlotRelaxation::AtomId atom = stage_true[a][k - 1];
    if (atom != SlotRelaxation::kNoAtom) seeds.push_back(atom);
  }
}

double HMax::operator()(const dravo::SearchState& state) {
  // Once past the plan end the estimate is 0 and the relaxation is skipped.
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
    // Every chain fluent first gets its idle value. For a chain of length 3 running at stage 2,
    // the sets end up as fluent 1 {true}, fluent 2 {false, true} and fluent 3 {false}.
    for (std::size_t k = 1; k <= chain.size(); ++k) values[chain[k - 1]].insert(k == 1 ? yes : no);
    // A running action keeps fluent 1 and may be at its stage or not yet.
    if (running[a]) values[chain[stage_of[a] - 1]].insert(yes);
  }
  return values;
}

HLandmarks::HLandmarks(Environment& env, const ChainingFluents& chains,
                       const FluentIndex& fluent_index, const DnfCondition& goal_dnf,
                       const std::vector<ClassicalAction>& actions, SearchState* initial_state)
    : HLandmarks(env, ChainStages(chains), fluent_index, goal_dnf, actions,
                 std::unique_ptr<SearchState>(initial_state)) {}

// The initial state is owned here and released once its fluent values are read. initialize runs
// last, after the chain offsets and idle values exist.
HLandmarks::HLandmarks(Environment& env, ChainStages chain_stages, const FluentIndex& fluent_index,
                       const DnfCondition& goal_dnf, const std::vector<ClassicalAction>& actions,
                       std::unique_ptr<SearchState> initial)
    : dravo::HLandmarks(env, fluent_index, goal_dnf, actions, chain_stages.all_fluents()),
      stages(std::move(chain_stages)) {
  Node* yes = env.expression_factory.make_boolean_constant(true);
  Node* no = env.expression_factory.make_boolean_constant(false);
  for (std::size_t a = 0; a < stages.size(); ++a) {
    // chain_begin[a] is the offset of chain a in the flat slot vectors. With chain lengths 2 and
    // 3, chain_begin is {0, 2} and idle_values is {true, false, true, false, false}.
    chain_begin.push_back(idle_values.size());
    for (std::size_t k = 1; k <= stages.chain(a).size(); ++k) {
      idle_values.push_back(k == 1 ? yes : no);
    }
  }
  chain_values = idle_values;
  FluentValues values = fluents_value(*initial);
  initial.reset();
  initialize(values);
}

void HLandmarks::set_chain(std::size_t slot, Node* value) {
  // Logs each changed slot so that the next call to extra_values resets only those slots instead
  // of copying the whole vector.
  chain_values_changed.push_back(slot);
  chain_values[slot] = value;
}

const std::vector<Node*>& HLandmarks::extra_values(const dravo::SearchState& state) {
  // Undoes the previous state's running values before applying this state's running values.
  for (std::size_t slot : chain_values_changed) chain_values[slot] = idle_values[slot];
  chain_values_changed.clear();
  stages.read_running(state, running_stages);
  auto& f = env_.expression_factory;
  Node* yes = f.make_boolean_constant(true);
  Node* no = f.make_boolean_constant(false);
  for (const auto& [a, k] : running_stages) {
    const std::size_t begin = chain_begin[a];
    // For stage k=3 this sets offset 2 to true and offset 0 to false. For k=1, offset 0 is set to
    // true and then to false, so it ends false.
    running_chain_values(k, yes, no, [&](std::size_t j, Node* v) { set_chain(begin + j, v); });
  }
  // The returned reference is overwritten by the next call.
  return chain_values;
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
    // Sets the same values as extra_values, but writes them straight into a full fluent map and
    // keeps no log of changes.
    for (std::size_t k = 1; k <= chain.size(); ++k) values[chain[k - 1]] = k == 1 ? yes : no;
    if (!running[a]) continue;
    running_chain_values(stage_of[a], yes, no,
                         [&](std::size_t j, Node* v) { values[chain[j]] = v; });
  }
  return values;
}

bool HLandmarks::is_initial_state(const dravo::SearchState& state) const {
  // Only the initial state has no path.
  return forward_state(state).path == nullptr;
}

HLandmarks::Record HLandmarks::parent_reached(const dravo::SearchState& state) const {
  const auto& path = forward_state(state).path;
  // The search starts at the parent, not at the state itself, and returns the nearest ancestor's
  // record.
  for (auto node = path ? path->parent() : nullptr; node; node = node->parent()) {
    auto found = reached_records.find(node);
    if (found != reached_records.end()) return found->second;
  }
  // Falls back to the record stored under the null path, which is the initial state's key, and
  // otherwise returns kNoRecord.
  auto initial = reached_records.find(nullptr);
  return initial == reached_records.end() ? kNoRecord : initial->second;
}

void HLandmarks::set_reached(const dravo::SearchState& state, Record reached) {
  // Records are keyed by path pointer, so the initial state is stored under null.
  reached_records[forward_state(state).path] = reached;
}

}  // namespace dravo::tp
