#include "compilers/unread_atoms.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "compilers/problem_contents.hpp"
#include "core/zeroed_table.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/metrics.hpp"
#include "model/statement_set.hpp"

namespace dravo::model {

namespace {

bool is_value(const Node* e) {
  const auto kind = e->payload->kind;
  return kind == INSTANCE_REFERENCE || kind == TRUE_CONSTANT || kind == FALSE_CONSTANT ||
         kind == INTEGER_CONSTANT || kind == RATIONAL_CONSTANT;
}

// A fluent applied to values only: an atom.
bool is_atom(const Node* e) {
  if (e->payload->kind != FLUENT_REFERENCE) return false;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    if (!is_value(e->children[i])) return false;
  }
  return true;
}

// "at start: atom := false", as the closed world writes it. Such statements
// come by the tens of thousands and share their interval and value nodes:
// once one is recognised, the others are told by those nodes alone.
class FalseStartAtoms {
 public:
  explicit FalseStartAtoms(ExpressionFactory& f)
      : f(f), false_value(f.make_boolean_constant(false)) {}

  // The atom `statement` sets false at the start, or null.
  Node* atom_of(Node* statement) {
    if (statement->payload->kind != TEMPORAL_EXPRESSION || statement->n != 2) return nullptr;
    Node* body = statement->children[1];
    if (body->payload->kind != ASSIGN || body->children[1] != false_value ||
        !is_start(statement->children[0]) || !is_atom(body->children[0])) {
      return nullptr;
    }
    return body->children[0];
  }

 private:
  bool is_start(Node* interval) {
    if (interval == start) return true;
    if (!f.is_point_interval(interval) || !f.is_start_anchor(interval->children[0])) return false;
    start = interval;
    return true;
  }

  ExpressionFactory& f;
  Node* const false_value;
  Node* start = nullptr;
};

// The atoms and the fluents that some expression mentions. Nodes are marked
// by id (ids are dense), so a walk costs no hashing per node; the marks lie
// in memory mapped zeroed, which the store's hundreds of thousands of ids
// need neither cleared nor copied as they grow.
class Mentions {
 public:
  explicit Mentions(ExpressionFactory& f) : f(f) {}

  void add(Node* expression) {
    stack.push_back(expression);
    while (!stack.empty()) {
      Node* e = stack.back();
      stack.pop_back();
      if (e == nullptr || seen(e)) continue;
      mark(e);
      if (e->payload->kind == FLUENT_REFERENCE && !is_atom(e))
        whole_fluents.insert(f.get_fluent_from_reference(e).get());
      for (std::uint64_t i = 0; i < e->n; ++i) stack.push_back(e->children[i]);
    }
  }
  bool mentions(Node* atom) const {
    if (seen(atom)) return true;
    return !whole_fluents.empty() &&
           whole_fluents.count(f.get_fluent_from_reference(atom).get()) != 0;
  }

 private:
  bool seen(const Node* e) const { return e->id < marks.size() && marks[e->id] != 0; }
  void mark(const Node* e) {
    if (e->id >= marks.size()) marks.grow_to_hold(e->id);
    marks[e->id] = 1;
  }

  ExpressionFactory& f;
  ZeroedTable<std::uint8_t> marks;
  std::vector<Node*> stack;
  std::unordered_set<const FluentImpl*> whole_fluents;
};

void add_metric(Mentions& mentions, const PlanQualityMetric& metric) {
  switch (metric.kind) {
    case MINIMIZE_ACTION_COST:
      for (const auto& [action, cost] : static_cast<const MinimizeActionCost&>(metric).costs)
        mentions.add(cost);
      break;
    case MINIMIZE_EXPRESSION_ON_FINAL_VALUE:
      mentions.add(static_cast<const MinimizeExpressionOnFinalValue&>(metric).expression);
      break;
    case MAXIMIZE_EXPRESSION_ON_FINAL_VALUE:
      mentions.add(static_cast<const MaximizeExpressionOnFinalValue&>(metric).expression);
      break;
    default:
      break;
  }
}

}  // namespace

std::vector<Node*> without_unread_false_atoms(ExpressionFactory& f, const StatementSet& statements,
                                              const ProblemContents& contents) {
  // The atom each made statement sets false at the start, if it does that;
  // the closed world's unmade statements all do, and are read as its atoms.
  const FalseAtomStatements* unmade = statements.unmade();
  const std::size_t unmade_count = unmade == nullptr ? 0 : unmade->size();
  std::vector<Node*> made_atoms;
  made_atoms.reserve(statements.size() - unmade_count);
  FalseStartAtoms false_start_atoms(f);
  statements.for_each_in_order(
      [&](Node* statement) { made_atoms.push_back(false_start_atoms.atom_of(statement)); },
      [](std::size_t) {});
  const auto made_candidates = std::count_if(made_atoms.begin(), made_atoms.end(),
                                             [](const Node* atom) { return atom != nullptr; });
  const std::size_t candidates = unmade_count + static_cast<std::size_t>(made_candidates);
  // An atom left out spares work in every state; finding the unread ones
  // reads every statement of the ground actions once. That pays where the
  // atoms are at least a tenth as many as those statements (pegsol-2008 1:
  // 35,894 atoms, 836 statements), not where the actions are many and the
  // atoms few (parking-2011 1: 202 atoms, 32,186 statements).
  std::size_t action_statements = 0;
  bool keep_all = false;
  for (const auto& action : contents.actions) {
    // A simulated effect's callback may read any fluent of a state.
    if (!action->simulated_effects().empty()) keep_all = true;
    action_statements += action->expressions.size();
  }
  if (keep_all || candidates == 0 || 10 * candidates < action_statements) {
    return {statements.begin(), statements.end()};
  }

  Mentions mentions(f);
  for (const auto& action : contents.actions) {
    for (Node* statement : action->expressions) mentions.add(statement);
  }
  std::size_t i = 0;
  statements.for_each_in_order(
      [&](Node* statement) {
        if (made_atoms[i++] == nullptr) mentions.add(statement);
      },
      [](std::size_t) {});
  for (const auto& [first, second] : contents.label_orderings) {
    mentions.add(first);
    mentions.add(second);
  }
  for (const auto& metric : contents.metrics) add_metric(mentions, *metric);

  // An unmade statement is made only when it is kept, with the id it was
  // given, so the kept ones keep their order.
  std::vector<Node*> kept;
  kept.reserve(statements.size());
  i = 0;
  statements.for_each_in_order(
      [&](Node* statement) {
        Node* atom = made_atoms[i++];
        if (atom == nullptr || mentions.mentions(atom)) kept.push_back(statement);
      },
      [&](std::size_t k) {
        if (mentions.mentions(unmade->atom(k))) kept.push_back(unmade->statement(k));
      });
  return kept;
}

}  // namespace dravo::model
