/*
 * Estimates the cost still to pay as the number of landmarks still missing in a state. initialize
 * fills the landmarks and orderings that every evaluation reads. It derives landmarks backward
 * from the goal DNF, through the first achievers found by a relaxed exploration, and orders each
 * one before the landmark it was derived for. compile then numbers the landmarks, lists each one's
 * predecessors and successors, and, when every atom is a single slot test, builds tests that
 * compare slots directly. Each evaluation sets a truth value per landmark and passes it to count.
 * count starts from the reached set stored for the state's parent and stores the state's own set
 * for its successors.
 */
#include "planners/classical/landmarks_heuristic.hpp"

#include <algorithm>
#include <deque>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "plans/expression_evaluator.hpp"

namespace dravo {

namespace {

// Compares by node identity, and looks only at the direct operands of `disjunction`.
bool has_operand(Node* disjunction, Node* atom) {
  return std::find(disjunction->children, disjunction->children + disjunction->n, atom) !=
         disjunction->children + disjunction->n;
}

// True when some direct operand of `a` is also a direct operand of `b`.
bool share_operand(Node* a, Node* b) {
  for (std::uint64_t i = 0; i < a->n; ++i) {
    if (has_operand(b, a->children[i])) return true;
  }
  return false;
}

}  // namespace

// The full constructor with no extra nodes.
HLandmarks::HLandmarks(Environment& env, const FluentIndex& fluent_index,
                       const DnfCondition& goal_dnf, const std::vector<ClassicalAction>& actions)
    : HLandmarks(env, fluent_index, goal_dnf, actions, {}) {}

// `effects` is built from the member copy `this->actions`, not from the argument, so it reads
// vectors that live as long as this heuristic. The `extra` nodes get test slots numbered after the
// fluent index's in compile.
HLandmarks::HLandmarks(Environment& env, const FluentIndex& fluent_index,
                       const DnfCondition& goal_dnf, const std::vector<ClassicalAction>& actions,
                       std::vector<Node*> extra)
    : Heuristic(env),
      fluent_index(fluent_index),
      goal_dnf(goal_dnf),
      actions(actions),
      effects(env, this->actions),
      extra(std::move(extra)) {}

HLandmarks::~HLandmarks() = default;

// Maps each indexed fluent reference to the state's value in its slot.
HLandmarks::FluentValues HLandmarks::fluents_value(const SearchState& state) const {
  FluentValues values;
  values.reserve(fluent_index.size());
  for (const auto& [reference, slot] : fluent_index) values[reference] = state.value(slot);
  return values;
}

// Atom k visited in each disjunct goes to group k, in the sets' iteration order. A one-atom group
// yields that atom; a larger group yields a disjunction of its atoms. For example, the single
// disjunct {p, q} gives p and q, while the disjuncts {p} and {q} give (or p q).
std::vector<Node*> HLandmarks::landmarks_from_dnf(const DnfCondition& dnf) const {
  std::vector<std::unordered_set<Node*>> groups;
  for (const auto& disjunct : dnf) {
    std::size_t position = 0;
    for (Node* atom : disjunct) {
      if (groups.size() <= position) groups.emplace_back();
      groups[position++].insert(atom);
    }
  }
  std::vector<Node*> candidates;
  for (const auto& group : groups) {
    if (group.size() == 1) {
      candidates.push_back(*group.begin());
    } else {
      candidates.push_back(
          env_.expression_factory.make_or(std::vector<Node*>(group.begin(), group.end())));
    }
  }
  return candidates;
}

// Two or more possible values count as possibly true whatever they are; a single value counts only
// when it is the true constant.
bool HLandmarks::can_be_true(AllValuesEvaluator& evaluator, Node* condition) const {
  const ValueSet& values = evaluator(condition);
  return values.size() >= 2 ||
         values.count(env_.expression_factory.make_boolean_constant(true)) != 0;
}

// Possible when some disjunct has all its atoms possibly true; an empty DNF gives false.
bool HLandmarks::can_be_true(AllValuesEvaluator& evaluator, const DnfCondition& dnf) const {
  for (const auto& disjunct : dnf) {
    bool possible = true;
    for (Node* atom : disjunct) {
      if (!can_be_true(evaluator, atom)) {
        possible = false;
        break;
      }
    }
    if (possible) return true;
  }
  return false;
}

// Runs a relaxed exploration from `values`, where each reference holds a set of values. Each layer
// applies every action whose condition may hold and merges what they add. The result is the last
// layer's actions that add the landmark. It is empty when the landmark never becomes possible, and
// also when it is possible from the start, since the layer is still empty then.
std::vector<ClassicalAction> HLandmarks::first_achievers(Node* landmark,
                                                         const FluentValues& values) {
  auto& f = env_.expression_factory;
  ValueSetMap sets;
  for (const auto& [reference, value] : values) sets[reference] = {value};
  std::size_t previous = values.size();
  std::vector<std::size_t> layer;
  std::vector<ClassicalAction> result;
  AllValuesEvaluator evaluator(env_, sets);
  ValueSetMap added;
  while (!sets.empty()) {
    evaluator.clear_memoization();
    if (can_be_true(evaluator, landmark)) {
      for (std::size_t a : layer) {
        const auto& adds = actions[a].predicates_added(true);
        if (f.is_or(landmark)) {
          for (std::uint64_t i = 0; i < landmark->n; ++i) {
            // An action that adds several operands of a disjunctive landmark is pushed once per
            // operand.
            if (adds.count(landmark->children[i]) != 0) result.push_back(actions[a]);
          }
        } else if (adds.count(landmark) != 0) {
          result.push_back(actions[a]);
        }
      }
      break;  // nothing changed since the last layer
    }
    layer.clear();
    added.clear();
    for (std::size_t a = 0; a < actions.size(); ++a) {
      if (!effects.condition_possible(a, evaluator, sets)) continue;
      layer.push_back(a);
      effects.contribute(a, evaluator, added, false);
    }
    // Past the limit the exploration ends as at a fixpoint.
    if (effects.merge(sets, added)) break;
    std::size_t grown = RelaxedEffects::count(sets);
    // No new value anywhere means no later layer can differ.
    if (grown == previous) break;
    previous = grown;
  }

  // A recorded landmark that still cannot be true when the exploration stops is ordered after this
  // one, as the pair (landmark, other).
  AllValuesEvaluator final_sets(env_, sets);
  Node* yes = f.make_boolean_constant(true);
  for (Node* other : landmark_set) {
    if (final_sets(other).count(yes) == 0) ordering_set.emplace(landmark, other);
  }
  return result;
}

void HLandmarks::initialize(FluentValues& values) {
  auto& f = env_.expression_factory;
  ExpressionEvaluatorFromMap evaluator(env_, values);
  Node* no = f.make_boolean_constant(false);
  // Only a landmark that evaluates to false in the initial values gets achievers; true or
  // undecided ones are left as they are.
  auto false_initially = [&](Node* n) { return evaluator(n) == no; };

  std::deque<Node*> queue;
  for (Node* candidate : landmarks_from_dnf(goal_dnf)) {
    goal_landmark_list.push_back(candidate);
    queue.push_back(candidate);
    landmark_set.insert(candidate);
  }
  while (!queue.empty()) {
    Node* n = queue.front();
    queue.pop_front();
    if (!false_initially(n)) continue;
    // Concatenating the achievers' DNFs gives the disjunction of all their preconditions, and its
    // candidates become new landmarks.
    DnfCondition achiever_dnf;
    for (const auto& achiever : first_achievers(n, values)) {
      const auto& dnf = achiever.dnf_condition();
      achiever_dnf.insert(achiever_dnf.end(), dnf.begin(), dnf.end());
    }
    for (Node* c : landmarks_from_dnf(achiever_dnf)) {
      if (!false_initially(c)) continue;
      bool found = false;
      bool overlaps = false;
      std::vector<Node*> replaced;
      // An atomic candidate replaces every recorded disjunction that contains it. A disjunctive
      // candidate that contains a recorded atom, or shares an operand with a recorded disjunction,
      // is dropped and gets no ordering. This includes a disjunction equal to one already
      // recorded.
      for (Node* l : landmark_set) {
        if (l == c) found = true;
        if (!f.is_or(c)) {
          if (f.is_or(l) && has_operand(l, c)) replaced.push_back(l);
        } else if ((!f.is_or(l) && has_operand(c, l)) || (f.is_or(l) && share_operand(c, l))) {
          overlaps = true;
          break;
        }
      }
      if (overlaps) continue;
      // A replaced disjunction loses its orderings with every landmark still recorded. It may
      // remain in the queue or the goal list, and compile skips it there.
      for (Node* r : replaced) {
        landmark_set.erase(r);
        for (Node* l : landmark_set) {
          ordering_set.erase({l, r});
          ordering_set.erase({r, l});
        }
      }
      if (!found) {
        queue.push_back(c);
        landmark_set.insert(c);
      }
      // The pair (c, n) orders c before n; count reads it as c being in n's list of predecessors.
      ordering_set.emplace(c, n);
    }
  }
  compile();
}

void HLandmarks::compile() {
  auto& f = env_.expression_factory;
  // Numbers follow the set's iteration order. A node no longer recorded, which an ordering may
  // still name, gets the number `outsider`, one past the last landmark.
  numbered.assign(landmark_set.begin(), landmark_set.end());
  std::unordered_map<Node*, std::uint32_t> number;
  for (std::uint32_t l = 0; l < numbered.size(); ++l) number.emplace(numbered[l], l);
  const auto outsider = static_cast<std::uint32_t>(numbered.size());
  auto number_of = [&](Node* n) {
    auto found = number.find(n);
    return found == number.end() ? outsider : found->second;
  };
  // Only pairs whose key side is numbered are kept. before[y] lists the x of every pair (x, y),
  // and after[x] lists every y.
  before = FlatLists<std::uint32_t>::gather(numbered.size(), [&](auto put) {
    for (const auto& [x, y] : ordering_set) {
      if (number.count(y) != 0) put(number_of(y), number_of(x));
    }
  });
  after = FlatLists<std::uint32_t>::gather(numbered.size(), [&](auto put) {
    for (const auto& [x, y] : ordering_set) {
      if (number.count(x) != 0) put(number_of(x), number_of(y));
    }
  });
  from_goal.assign(numbered.size(), 0);
  for (Node* l : goal_landmark_list) {
    if (number.count(l) != 0) from_goal[number_of(l)] = 1;
  }
  // One bit per landmark plus one for `outsider`, so reading its bit stays inside the row. For
  // example, 100 landmarks give (101 + 63) / 64 = 2 words. The outsider bit is never set.
  row_words = (numbered.size() + 1 + 63) / 64;

  FluentIndex slots = fluent_index;
  // Each extra node takes a slot after the fluent slots, in list order.
  for (std::size_t i = 0; i < extra.size(); ++i) slots.emplace(extra[i], fluent_index.size() + i);
  std::vector<SlotTest> literal;
  compiled = true;
  tests.clear();
  for (Node* l : numbered) {
    const bool disjunction = f.is_or(l);
    // One test per operand of a disjunction, or one for an atom. A landmark whose atom does not
    // become exactly one test clears `compiled`; later rows stay empty, and evaluations then use
    // evaluate_truths.
    for (std::uint64_t i = 0; compiled && i < (disjunction ? l->n : 1); ++i) {
      literal.clear();
      compiled =
          as_slot_tests(f, slots, disjunction ? l->children[i] : l, literal) && literal.size() == 1;
      if (compiled) tests.push_back(literal[0]);
    }
    tests.end_row();
  }
}

// Returns one shared empty list. A test on an extra slot reads this list at the slot minus the
// number of fluent slots.
const std::vector<Node*>& HLandmarks::extra_values(const SearchState&) {
  static const std::vector<Node*> kNone;
  return kNone;
}

// A landmark holds (1) when any of its tests finds its value node in the slot; otherwise it gets
// 0. This path never gives 2.
void HLandmarks::read_truths(const SearchState& state) {
  const std::vector<Node*>& extra_now = extra_values(state);
  const std::size_t slots = fluent_index.size();
  truth.resize(numbered.size());
  for (std::size_t l = 0; l < numbered.size(); ++l) {
    char holds = 0;
    for (const SlotTest& t : tests[l]) {
      Node* value = t.slot < slots ? state.value(t.slot) : extra_now[t.slot - slots];
      if (value == t.value) {
        holds = 1;
        break;
      }
    }
    truth[l] = holds;
  }
}

void HLandmarks::evaluate_truths(const SearchState& state) {
  FluentValues values = fluents_value(state);
  ExpressionEvaluatorFromMap evaluator(env_, values);
  Node* yes = env_.expression_factory.make_boolean_constant(true);
  Node* no = env_.expression_factory.make_boolean_constant(false);
  truth.resize(numbered.size());
  for (std::size_t l = 0; l < numbered.size(); ++l) {
    Node* value = evaluator(numbered[l]);
    // A value that is neither Boolean constant gives 2, which count treats as neither true nor
    // false.
    truth[l] = value == yes ? 1 : value == no ? 0 : 2;
  }
}

double HLandmarks::operator()(const SearchState& state) {
  if (compiled) {
    read_truths(state);
  } else {
    evaluate_truths(state);
  }
  return count(state);
}

// Always evaluates the expressions, whatever `compiled` is.
double HLandmarks::value_by_expressions(const SearchState& state) {
  evaluate_truths(state);
  return count(state);
}

// A landmark true in the state is reached once every landmark ordered
// before it was reached by the parent (in the initial state: has none).
double HLandmarks::count(const SearchState& state) {
  // The initial state reaches only the true landmarks with no predecessor.
  reached.assign(row_words, 0);
  const auto landmarks = static_cast<std::uint32_t>(numbered.size());
  if (is_initial_state(state)) {
    for (std::uint32_t l = 0; l < landmarks; ++l) {
      if (truth[l] == 1 && before[l].empty()) reached[l / 64] |= std::uint64_t{1} << (l % 64);
    }
  } else {
    // A state without a parent record starts from nothing reached. Otherwise it inherits the
    // parent's row, and a true landmark is added once all its predecessors are reached in the
    // parent's row, not in this one.
    const Record parent = parent_reached(state);
    const std::uint64_t* row = parent == kNoRecord ? nullptr : &reached_rows[parent * row_words];
    if (row != nullptr) std::copy(row, row + row_words, reached.begin());
    for (std::uint32_t l = 0; l < landmarks; ++l) {
      if (truth[l] != 1) continue;
      const auto xs = before[l];
      if (std::all_of(xs.begin(), xs.end(), [&](std::uint32_t x) { return is_reached(row, x); })) {
        reached[l / 64] |= std::uint64_t{1} << (l % 64);
      }
    }
  }
  // Every evaluation appends one row, and its index becomes the state's record that its successors
  // look up.
  reached_rows.insert(reached_rows.end(), reached.begin(), reached.end());
  set_reached(state, static_cast<Record>(reached_rows.size() / row_words - 1));

  // The rest: unreached landmarks, and reached ones false again that a goal
  // or an unreached landmark still needs.
  const std::uint64_t* now = reached.data();
  std::size_t missing = 0;
  // For example, with a before b, b a goal landmark, and only a reached: if a is now false it
  // still counts, since b is unreached, so the value is 2; if a is true, the value is 1. A reached
  // landmark with truth 2 is not counted.
  for (std::uint32_t l = 0; l < landmarks; ++l) {
    if (!is_reached(now, l)) {
      ++missing;
      continue;
    }
    if (truth[l] != 0) continue;
    const auto ys = after[l];
    if (from_goal[l] ||
        std::any_of(ys.begin(), ys.end(), [&](std::uint32_t y) { return !is_reached(now, y); })) {
      ++missing;
    }
  }
  return static_cast<double>(missing);
}

}  // namespace dravo
