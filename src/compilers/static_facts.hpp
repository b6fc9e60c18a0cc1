#pragma once

// What the initial state alone decides for the grounder's pruning.
//
// A fluent is static when only initial values set it: no action assigns,
// increases or decreases it (timed or not, however deep in a statement), no
// simulated effect names it, and the problem has no timed effect on it after
// the start. A static fluent keeps its initial value at every time, so a
// ground action with a condition that asks it for another value can never be
// applied. A static numeric fluent that has no initial value for some
// arguments has no value at any time there: as in PDDL 2.1, a ground action
// that reads it anywhere (duration, condition or effect) cannot be applied.
//
// StaticFacts reads the problem once. StaticConditions picks out, per lifted
// action, the conditions that are applications of static fluents to its
// finite-domain parameters and constants, plain or negated, under any number
// of conjunctions and one temporal qualifier, and every application of a
// static numeric fluent to such arguments anywhere in its statements. Each
// combination of the parameters' values is then tested with one table
// look-up per such application, before anything of the action is
// instantiated. Whatever is not understood (a non-constant argument or
// initial value) decides nothing, so nothing is pruned for it; an
// application of another kind than numeric without initial value neither.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "compilers/initial_value_table.hpp"
#include "expressions/node.hpp"

namespace dravo::model {

class ActionImpl;
class ExpressionFactory;
class FalseAtomStatements;
class FluentImpl;
class ParameterCombinations;
class ProblemInstanceImpl;
class TypeBase;

class StaticFacts {
 public:
  StaticFacts(ExpressionFactory& factory, const ProblemInstanceImpl& problem);

  bool is_static(const FluentImpl* fluent) const;
  // The initial value of a static fluent applied to `args`; null when the
  // fluent is not static or the value is not a known constant.
  Node* initial_value(const FluentImpl* fluent, const std::vector<Node*>& args) const;
  // True when the static numeric fluent applied to `args` never has a value:
  // no initial assignment names these arguments.
  bool never_defined(const FluentImpl* fluent, const std::vector<Node*>& args) const;

 private:
  // A fluent's initial values, in a flat table where its parameters' types
  // list their values (a problem may hold tens of thousands of them).
  using Values = InitialValueTable;

  void read_statement(Node* statement);
  // Whether `qualifier` is the start or the instant 0.
  bool is_initial_time(Node* qualifier);
  // Records the initial assignment of `value` to `target`; false when it is
  // not one of constants.
  bool read_initial_value(Node* target, Node* value);
  // Records the closed world's atoms (Boolean fluents applied to values) as
  // false, each straight at its flat place where it has one.
  void read_false_atoms(const FalseAtomStatements& atoms);
  // The table of the fluent `target` applies, kept from the last call.
  Values& values_for(Node* target);
  static void record(InitialValue& entry, Node* value);
  // Marks the fluents assigned anywhere in `statement` as changing.
  void mark_assigned(Node* statement);
  void mark_changed(Node* target);
  // The table of `fluent`, made on first use.
  Values& values_of(const FluentImpl& fluent);
  // The values of a parameter of type `type`, null when they are not listed.
  const std::vector<Node*>* listed_values(const std::shared_ptr<TypeBase>& type);

  // Tests each combination against the tables directly.
  friend class StaticConditions;

  ExpressionFactory& factory;
  // A change whose target is not a fluent application: nothing is static.
  bool anything_changes = false;
  std::unordered_set<const FluentImpl*> changing;
  std::unordered_map<const FluentImpl*, Values> initial;
  // The values of each parameter type met, which the tables list.
  std::unordered_map<const TypeBase*, std::vector<Node*>> domains;
  // While reading: the problem, and the flat places still to be had (a few
  // per statement).
  const ProblemInstanceImpl* reading = nullptr;
  std::uint64_t flat_budget = 0;
  // The table of the fluent whose payload came last: initial values come in
  // runs of one fluent.
  const Payload* last_payload = nullptr;
  Values* last_values = nullptr;
  // The qualifier that was last found to be the start or the instant 0:
  // initial values share one.
  Node* last_initial_time = nullptr;
};

class StaticConditions {
 public:
  // `finite[i]` tells whether parameter i of `action` takes its value from
  // those that `may_hold` is given, in parameter order; missing entries are
  // false (a ground action passes none).
  StaticConditions(ExpressionFactory& factory, const StaticFacts& facts, const ActionImpl& action,
                   const std::vector<bool>& finite);

  // False when, with these values of the finite-domain parameters, a
  // condition asks a static fluent for a value other than its initial one,
  // or the action reads a static numeric fluent that has no value.
  bool may_hold(const std::vector<Node*>& values) const;
  // Marks, by index, combinations of `combinations` (those of the parameters
  // `finite` told of) that may_hold refuses, found from the initial values
  // of the conditions that name every finite-domain parameter; may_hold
  // refuses only those of any other combination. Empty when nothing is
  // marked this way. A problem's initial state makes most combinations
  // contradict such a condition: each is then passed over without being
  // decoded or looked up.
  std::vector<bool> ruled_out(const ParameterCombinations& combinations) const;

 private:
  // An argument is a constant node, or the value at `index` of a combination.
  struct Argument {
    Node* constant;
    std::size_t index;
  };
  struct Application {
    const FluentImpl* fluent;
    std::vector<Argument> args;
  };
  struct Requirement {
    Application application;
    bool truth;
    // The initial values of the application's fluent.
    const StaticFacts::Values* values;
  };

  // Marks the combinations `requirement` refuses, walking them and its flat
  // table side by side; false when its application does not name each
  // finite parameter once over the very values the parameter takes.
  static bool mark_by_places(const Requirement& requirement,
                             const ParameterCombinations& combinations, std::vector<bool>& marks);
  // Collects the requirements of the conjuncts and negated conjuncts of
  // `condition` on static fluents.
  void collect(Node* condition);
  void collect_literal(Node* condition, bool truth);
  void collect_numeric_reads(Node* statement, std::unordered_set<Node*>& seen);
  // False when an argument is neither a value nor a finite-domain parameter.
  bool resolve(Node* reference, Application& application) const;
  // Whether the requirement's value for an application refuses it.
  static bool refuses(const Requirement& requirement, const Node* value) {
    return value != nullptr &&
           value->payload->kind == (requirement.truth ? FALSE_CONSTANT : TRUE_CONSTANT);
  }
  // The application's arguments under a combination, in `scratch`.
  const std::vector<Node*>& arguments(const Application& application,
                                      const std::vector<Node*>& values) const;

  ExpressionFactory& factory;
  const StaticFacts& facts;
  // The combination index of each finite-domain parameter's reference.
  std::unordered_map<Node*, std::size_t> finite_index;
  std::vector<Requirement> requirements;
  std::vector<Application> numeric_reads;
  mutable std::vector<Node*> scratch;
};

}  // namespace dravo::model
