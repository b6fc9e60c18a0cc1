#include "planners/classical/landmarks_heuristic.hpp"

#include <algorithm>
#include <deque>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "plans/expression_evaluator.hpp"

namespace dravo {

namespace {

bool has_operand(Node* disjunction, Node* atom) {
  return std::find(disjunction->children, disjunction->children + disjunction->n, atom) !=
         disjunction->children + disjunction->n;
}

bool share_operand(Node* a, Node* b) {
  for (std::uint64_t i = 0; i < a->n; ++i) {
    if (has_operand(b, a->children[i])) return true;
  }
  return false;
}

}  // namespace

HLandmarks::HLandmarks(Environment& env, const FluentIndex& fluent_index,
                       const DnfCondition& goal_dnf, const std::vector<ClassicalAction>& actions)
    : Heuristic(env),
      fluent_index(fluent_index),
      goal_dnf(goal_dnf),
      actions(actions),
      effects(env, this->actions) {}

HLandmarks::~HLandmarks() = default;

HLandmarks::FluentValues HLandmarks::fluents_value(const SearchState& state) const {
  FluentValues values;
  values.reserve(fluent_index.size());
  for (const auto& [reference, slot] : fluent_index) values[reference] = state.value(slot);
  return values;
}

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

bool HLandmarks::can_be_true(AllValuesEvaluator& evaluator, Node* condition) const {
  const ValueSet& values = evaluator(condition);
  return values.size() >= 2 ||
         values.count(env_.expression_factory.make_boolean_constant(true)) != 0;
}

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
    if (grown == previous) break;
    previous = grown;
  }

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
      ordering_set.emplace(c, n);
    }
  }
  index_orderings();
}

void HLandmarks::index_orderings() {
  before.clear();
  after.clear();
  for (const auto& [x, y] : ordering_set) {
    before[y].push_back(x);
    after[x].push_back(y);
  }
  from_goal.clear();
  from_goal.insert(goal_landmark_list.begin(), goal_landmark_list.end());
}

double HLandmarks::operator()(const SearchState& state) {
  FluentValues values = fluents_value(state);
  ExpressionEvaluatorFromMap evaluator(env_, values);
  auto& f = env_.expression_factory;
  Node* yes = f.make_boolean_constant(true);
  Node* no = f.make_boolean_constant(false);
  static const std::vector<Node*> kNone;
  auto list = [](const std::unordered_map<Node*, std::vector<Node*>>& m,
                 Node* l) -> const std::vector<Node*>& {
    auto found = m.find(l);
    return found == m.end() ? kNone : found->second;
  };

  LandmarkSet reached;
  if (is_initial_state(state)) {
    for (Node* l : landmark_set) {
      if (evaluator(l) == yes && list(before, l).empty()) reached.insert(l);
    }
  } else {
    const LandmarkSet& parent = parent_reached(state);
    reached = parent;
    for (Node* l : landmark_set) {
      if (evaluator(l) != yes) continue;
      const auto& xs = list(before, l);
      if (std::all_of(xs.begin(), xs.end(), [&](Node* x) { return parent.count(x) != 0; })) {
        reached.insert(l);
      }
    }
  }
  set_reached(state, reached);

  std::size_t count = 0;
  for (Node* l : landmark_set) {
    if (reached.count(l) == 0) {
      ++count;
      continue;
    }
    if (evaluator(l) != no) continue;
    const auto& ys = list(after, l);
    bool needed = from_goal.count(l) != 0 ||
                  std::any_of(ys.begin(), ys.end(), [&](Node* y) { return reached.count(y) == 0; });
    if (needed) ++count;
  }
  return static_cast<double>(count);
}

}  // namespace dravo
