// The additive and FF heuristics over the relaxation's snap actions.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_free_vars.hpp"
#include "planners/temporal/heuristic.hpp"

namespace dravo::tp {

HAdd::HAdd(Environment& env, const ChainingFluents& chains, const FluentIndex& fluent_index,
           const DnfCondition& goal_dnf, std::vector<ClassicalAction> actions,
           std::uint32_t memo_window)
    : dravo::HAdd(env, fluent_index, goal_dnf, std::move(actions)),
      stages(chains),
      ledger(memo_window) {
  auto& f = env.expression_factory;
  for (std::size_t a = 0; a < stages.size(); ++a) {
    auto& ids = chain_ids.emplace_back();
    for (Node* fluent : stages.chain(a)) {
      ids.emplace_back(find_atom(fluent), find_atom(f.make_not(fluent)));
    }
  }
  std::vector<AtomId> idle;
  for (std::size_t a = 0; a < stages.size(); ++a) {
    idle.clear();
    held_at(a, 1, false, idle);
    idle_atoms.add_row(idle);
  }
  set_standing_atoms(idle_atoms.values());
  stage_changes.resize(stages.size());
}

HAdd::~HAdd() = default;

double HAdd::operator()(const dravo::SearchState& state) {
  if (past_plan_end(env_.expression_factory, state)) return 0.0;
  // The FF value reads the supporters an evaluation leaves behind.
  if (needs_supporters()) return dravo::HAdd::operator()(state, false);
  if (!ledger.open()) {
    ledger.note_closed_evaluation();
    return dravo::HAdd::operator()(state, false);
  }
  return evaluate_through_memo(state);
}

double HAdd::evaluate_through_memo(const dravo::SearchState& state) {
  read_key(state);
  const std::uint64_t hash = ValueMemo::hash(key_words());
  const std::size_t values_read = state.assignments().size();
  if (auto known = values_met.find(key_words(), hash)) {
    ledger.note_hit(values_read, key_size);
    return *known;
  }
  const double h = evaluate_reading_stages(state);
  values_met.add(key_words(), hash, h);
  ledger.note_miss(values_read, key_size, priced_atoms());
  return h;
}

// The evaluation reads the stages read_key just read.
double HAdd::evaluate_reading_stages(const dravo::SearchState& state) {
  // The parent's costs read its own stages.
  ready_anchor();
  stages_read = true;
  double h;
  try {
    h = dravo::HAdd::operator()(state, false);
  } catch (...) {
    stages_read = false;
    throw;
  }
  stages_read = false;
  return h;
}

namespace {

// A changed value's index and pointer in one word: the index above the
// pointer's bits, where every index fits beside every pointer.
constexpr unsigned kPointerBits = 48;
constexpr std::size_t kPackedIndices = std::size_t{1} << (64 - kPointerBits);

// Writes from `out` the values that differ from `first` (every value past
// its end), each as (index, pointer) or packed in one word; the end of what
// it wrote, or null where a pointer does not fit a packed word.
template <bool kPacked>
ValueMemo::Word* put_changes(std::span<Node* const> values, std::span<Node* const> first,
                             ValueMemo::Word* out) {
  std::uintptr_t pointer_bits = 0;
  auto put = [&](std::size_t i, Node* value) {
    const auto pointer = reinterpret_cast<std::uintptr_t>(value);
    if constexpr (kPacked) {
      pointer_bits |= pointer;
      *out++ = ValueMemo::Word{i} << kPointerBits | pointer;
    } else {
      out[0] = i;
      out[1] = pointer;
      out += 2;
    }
  };
  Node* const* const value = values.data();
  Node* const* const before = first.data();
  const std::size_t shared = std::min(values.size(), first.size());
  for (std::size_t i = 0; i < shared; ++i) {
    if (value[i] != before[i]) put(i, value[i]);
  }
  for (std::size_t i = shared; i < values.size(); ++i) put(i, value[i]);
  return pointer_bits >> kPointerBits == 0 ? out : nullptr;
}

}  // namespace

// An evaluation reads the values (those the table fixes are the same in
// every state of one table, which lives as long as the planner) and the
// running actions' stages, nothing else. The words are written through a
// pointer into room made first: stores through the vector would make every
// value's read reload its members. A changed value takes one word where
// every index and pointer fits it, two otherwise: a shorter key is cheaper
// to hash, compare and keep, and the memo keeps more of them.
void HAdd::read_key(const dravo::SearchState& state) {
  const auto& values = state.assignments();
  if (first_values.empty()) first_values.assign(values.begin(), values.end());
  stages.read_running(state, running_stages);
  constexpr std::size_t kHead = 3;
  const std::size_t room = kHead + 2 * values.size() + running_stages.size();
  if (key.size() < room) key.resize(room);
  ValueMemo::Word* const words = key.data();
  words[0] = reinterpret_cast<std::uintptr_t>(state.fixed_slots());
  words[1] = values.size();
  ValueMemo::Word* const changes = words + kHead;
  ValueMemo::Word* out = nullptr;
  if (values.size() <= kPackedIndices) out = put_changes<true>(values, first_values, changes);
  const bool packed = out != nullptr;
  if (!packed) out = put_changes<false>(values, first_values, changes);
  // The words of the changed values and their form: the key unambiguous.
  words[2] = static_cast<ValueMemo::Word>(out - changes) << 1 | (packed ? 1 : 0);
  for (const auto& [a, k] : running_stages) *out++ = std::uint64_t{a} << 32 | k;
  key_size = static_cast<std::size_t>(out - words);
}

namespace {

// Calls hold(j, positive) for every chaining atom an action with n stages
// holds at stage k: fluent k, and the negation of every other one.
template <typename Hold>
void stage_atoms(std::size_t n, std::size_t k, bool running, Hold hold) {
  for (std::size_t j = 1; j <= n; ++j) {
    if (j == k) hold(j, true);
    // A running action has left stage 1, even when its list is as long as
    // its chain.
    if (j != k || (running && k == 1)) hold(j, false);
  }
}

}  // namespace

template <typename Hold>
void HAdd::chaining_atoms(const dravo::SearchState& state, Hold hold) {
  stages.read(state, stage_of, running);
  for (std::size_t a = 0; a < stages.size(); ++a) {
    stage_atoms(stages.chain(a).size(), stage_of[a], running[a],
                [&](std::size_t j, bool positive) { hold(a, j, positive); });
  }
}

void HAdd::held_at(std::size_t a, std::size_t k, bool running, std::vector<AtomId>& held) const {
  const auto& ids = chain_ids[a];
  stage_atoms(ids.size(), k, running, [&](std::size_t j, bool positive) {
    AtomId id = positive ? ids[j - 1].first : ids[j - 1].second;
    if (id != kNoAtom) held.push_back(id);
  });
}

// The same atoms, in the same order, as chaining_atoms gives: the idle
// actions' part copied, the running actions' made anew.
void HAdd::add_state_atoms(const dravo::SearchState& state, std::vector<AtomId>& held) {
  stages.read_running(state, running_stages);
  std::size_t from = 0;
  for (const auto& [a, k] : running_stages) {
    const auto before = idle_atoms.joined(from, a);
    held.insert(held.end(), before.begin(), before.end());
    held_at(a, k, true, held);
    from = a + 1;
  }
  const auto rest = idle_atoms.joined(from, idle_atoms.size());
  held.insert(held.end(), rest.begin(), rest.end());
}

void HAdd::add_state_changes(const dravo::SearchState& state, std::vector<AtomId>& held,
                             std::vector<AtomId>& dropped) {
  // Another state than the one whose stages were read (a parent's costs
  // made ready for its successor) reads its own.
  if (!stages_read) stages.read_running(state, other_stages);
  for (const auto& [a, k] : stages_read ? running_stages : other_stages) {
    const StageChange& change = stage_change(a, k);
    held.insert(held.end(), change.held.begin(), change.held.end());
    dropped.insert(dropped.end(), change.dropped.begin(), change.dropped.end());
  }
}

const HAdd::StageChange& HAdd::stage_change(std::size_t a, std::size_t k) {
  auto& changes = stage_changes[a];
  if (changes.size() < k) changes.resize(k);
  StageChange& change = changes[k - 1];
  if (change.known) return change;
  stage_held.clear();
  held_at(a, k, true, stage_held);
  const auto idle = idle_atoms[a];
  for (AtomId id : stage_held) {
    if (std::find(idle.begin(), idle.end(), id) == idle.end()) change.held.push_back(id);
  }
  for (AtomId id : idle) {
    if (std::find(stage_held.begin(), stage_held.end(), id) == stage_held.end()) {
      change.dropped.push_back(id);
    }
  }
  change.known = true;
  return change;
}

HAdd::AtomCosts HAdd::initial_predicates_cost(const dravo::SearchState& state,
                                              ExpressionEvaluator& evaluator) {
  auto& f = env_.expression_factory;
  AtomCosts costs = dravo::HAdd::initial_predicates_cost(state, evaluator);
  chaining_atoms(state, [&](std::size_t a, std::size_t k, bool positive) {
    Node* fluent = stages.chain(a)[k - 1];
    costs[positive ? fluent : f.make_not(fluent)] = 0.0;
  });
  return costs;
}

// The goal holds every action's idle chaining literals: they are skipped
// without a walk, and only the problem's own goal atoms are looked into.
std::vector<std::shared_ptr<model::FluentImpl>> HAdd::subgoals(
    model::ExpressionFreeVars& free_vars) {
  auto& f = env_.expression_factory;
  std::unordered_set<Node*> chaining;
  for (std::size_t a = 0; a < stages.size(); ++a) {
    chaining.insert(stages.chain(a).begin(), stages.chain(a).end());
  }
  auto is_chaining = [&](Node* node) {
    return f.is_fluent_reference(node) && chaining.count(node) != 0;
  };
  std::vector<std::shared_ptr<model::FluentImpl>> result;
  for (const auto& conjunct : goal()) {
    for (Node* atom : conjunct) {
      if (is_chaining(atom) || (f.is_not(atom) && is_chaining(atom->children[0]))) continue;
      for (Node* node : free_vars(atom)) {
        if (f.is_fluent_reference(node) && !is_chaining(node)) {
          result.push_back(f.get_fluent_from_reference(node));
        }
      }
    }
  }
  return result;
}

HFF::~HFF() = default;

double HFF::operator()(const dravo::SearchState& state) {
  double h = HAdd::operator()(state);
  if (h == 0.0 || h == kDeadEnd) return h;
  return relaxed_plan_cost();
}

}  // namespace dravo::tp
