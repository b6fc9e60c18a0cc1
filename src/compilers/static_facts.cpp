/*
 * Works out which fluents only initial values set, what those values are, and whether such values
 * rule out a lifted action's finite-parameter combinations. The StaticFacts constructor first
 * marks every fluent that an action or simulated effect writes. It then reads each problem
 * statement: an untimed or start-time assignment of a constant to a fluent applied to constants
 * fills that fluent's InitialValueTable, and any other statement counts as a change. The closed
 * world's false atoms come last. StaticConditions keeps, per action, the literal conditions and
 * numeric reads on static fluents, and may_hold looks each of them up under one combination.
 */
#include "compilers/static_facts.hpp"

#include <vector>

#include "expressions/conjuncts.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/false_atom_statements.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "model/type_acceptance.hpp"

namespace dravo::model {

namespace {

// A value that names itself: an object or a number or truth value.
bool is_value(ExpressionFactory& factory, Node* e) {
  // Only these node kinds count as values; an argument or assigned value of any other kind, even
  // one that would fold to a constant, is not read as an initial value.
  return factory.is_instance_reference(e) || factory.is_boolean_constant(e) ||
         factory.is_integer_constant(e) || factory.is_rational_constant(e);
}

bool is_change(ExpressionFactory& factory, Node* e) {
  // Each of these kinds has its written target as children[0], which mark_assigned hands to
  // mark_changed.
  return factory.is_assign(e) || factory.is_increase(e) || factory.is_decrease(e);
}

// Only integer and rational fluents take part in never_defined; a Boolean or object fluent without
// an initial value prunes nothing.
bool is_numeric(const FluentImpl* fluent) {
  const auto type = fluent->type();
  return type->is_integer() || type->is_rational();
}

// Flat places for initial values: a few per statement of the problem, so
// that a fluent with many parameter values and few initial values is hashed.
constexpr std::uint64_t kFlatPlacesPerStatement = 4;
// Worked budget: with 1000 problem statements there are 4 * 1000 + 4096 = 8096 flat places, shared
// by every fluent's table as values_of creates the tables.
constexpr std::uint64_t kFlatPlacesAlways = 4096;

}  // namespace

// Actions are walked before the problem's statements. reading is set for the whole constructor
// because listed_values takes the objects of a type from it while tables are made.
StaticFacts::StaticFacts(ExpressionFactory& factory, const ProblemInstanceImpl& problem)
    : factory(factory),
      reading(&problem),
      flat_budget(kFlatPlacesPerStatement * problem.expressions.size() + kFlatPlacesAlways) {
  for (const auto& [name, action] : problem.actions) {
    // The whole statement is walked, conditions included, so an assignment nested at any depth
    // marks its fluent as changing.
    for (Node* statement : action->expressions) mark_assigned(statement);
    for (const auto& effect : action->simulated_effects()) {
      for (Node* target : effect->fluents) mark_changed(target);
    }
  }
  // The tables' entries do not depend on the order values come in: the
  // closed world's unmade statements are read after the others, in runs of
  // one fluent.
  problem.expressions.for_each_in_order([this](Node* statement) { read_statement(statement); },
                                        [](std::size_t) {});
  if (const FalseAtomStatements* unmade = problem.expressions.unmade()) read_false_atoms(*unmade);
  // Tables are only made while reading, so the problem pointer is not kept afterwards.
  reading = nullptr;
}

// Initial values are the assignments at the start, at time 0 or untimed;
// any other assignment is a timed effect.
void StaticFacts::read_statement(Node* statement) {
  Node* assignment = nullptr;
  if (factory.is_assign(statement)) {
    assignment = statement;
  } else if (factory.is_temporal_expression(statement) &&
             factory.is_assign(statement->children[1]) && is_initial_time(statement->children[0])) {
    assignment = statement->children[1];
  }
  // Anything but an initial value, such as an assignment at time 5 or one whose value is an
  // expression, counts as a change of every fluent it writes.
  if (assignment == nullptr ||
      !read_initial_value(assignment->children[0], assignment->children[1]))
    mark_assigned(statement);
}

bool StaticFacts::is_initial_time(Node* qualifier) {
  // Initial values share one qualifier node, so a pointer match with the last accepted qualifier
  // skips the checks below.
  if (qualifier == last_initial_time) return true;
  if (!factory.is_point_interval(qualifier) || (!factory.is_start_anchor(qualifier->children[0]) &&
                                                !factory.is_zero(qualifier->children[0]))) {
    return false;
  }
  last_initial_time = qualifier;
  return true;
}

bool StaticFacts::read_initial_value(Node* target, Node* value) {
  if (!factory.is_fluent_reference(target) || !is_value(factory, value)) return false;
  // Arguments with a flat place are values; others are checked.
  Values& values = values_for(target);
  // flat_entry is null when the arguments have no flat place; only then must each argument be a
  // value, and the entry goes to the hashed part.
  InitialValue* entry = values.flat_entry(target);
  if (entry == nullptr) {
    for (std::uint64_t i = 0; i < target->n; ++i) {
      if (!is_value(factory, target->children[i])) return false;
    }
    entry = &values.hashed_entry(target);
  }
  record(*entry, value);
  return true;
}

// Atoms of one fluent lie next to each other, so each pass takes the run [first, last) with one
// payload and hands it to that fluent's table at once.
void StaticFacts::read_false_atoms(const FalseAtomStatements& atoms) {
  Node* const false_value = atoms.false_value();
  Node* const* first = atoms.atoms().data();
  Node* const* const end = first + atoms.size();
  while (first != end) {
    const Payload* fluent = (*first)->payload;
    Node* const* last = first;
    while (last != end && (*last)->payload == fluent) ++last;
    values_for(*first).for_each_flat_entry(
        first, last, [false_value](InitialValue& entry, Node*) { record(entry, false_value); },
        [this, false_value](Node* atom) { read_initial_value(atom, false_value); });
    first = last;
  }
}

// A run of references to one fluent resolves the fluent only once; the cached pointer stays valid
// because unordered_map keeps element addresses across insertions.
StaticFacts::Values& StaticFacts::values_for(Node* target) {
  if (target->payload != last_payload) {
    last_values = &values_of(*factory.get_fluent_from_reference(target));
    last_payload = target->payload;
  }
  return *last_values;
}

// Values compare by node pointer. Example: 3 then 3 keeps 3; 3 then 5 leaves set true with a null
// value, and because null differs from any later value, the entry stays undecided.
void StaticFacts::record(InitialValue& entry, Node* value) {
  if (!entry.set) {
    entry = {value, true};
  } else if (entry.value != value) {
    // Two different initial values leave the application undecided.
    entry.value = nullptr;
  }
}

StaticFacts::Values& StaticFacts::values_of(const FluentImpl& fluent) {
  if (auto known = initial.find(&fluent); known != initial.end()) return known->second;
  std::vector<const std::vector<Node*>*> parameter_values;
  for (const auto& parameter : fluent.parameters()) {
    parameter_values.push_back(listed_values(parameter->type()));
  }
  // Each new table gets the budget still left, and its flat size is then taken off, so fluents met
  // first get flat places first.
  Values& values = initial.try_emplace(&fluent, parameter_values, flat_budget).first->second;
  flat_budget -= values.flat_size();
  return values;
}

const std::vector<Node*>* StaticFacts::listed_values(const std::shared_ptr<TypeBase>& type) {
  // Integer and rational parameter types list no values, so such a parameter gives no flat place.
  if (!type->is_user_defined() && !type->is_boolean()) return nullptr;
  auto [known, added] = domains.try_emplace(type.get());
  if (added) {
    if (type->is_boolean()) {
      known->second = {factory.make_boolean_constant(true), factory.make_boolean_constant(false)};
    } else {
      for (const auto& object : objects_of_type(reading->instances_by_name, type)) {
        known->second.push_back(factory.make_instance_reference(object));
      }
    }
  }
  return &known->second;
}

void StaticFacts::mark_assigned(Node* statement) {
  std::vector<Node*> stack{statement};
  std::unordered_set<Node*> seen;
  while (!stack.empty()) {
    Node* e = stack.back();
    stack.pop_back();
    if (!seen.insert(e).second) continue;
    if (is_change(factory, e)) mark_changed(e->children[0]);
    for (std::uint64_t i = 0; i < e->n; ++i) stack.push_back(e->children[i]);
  }
}

void StaticFacts::mark_changed(Node* target) {
  if (factory.is_fluent_reference(target)) {
    changing.insert(factory.get_fluent_from_reference(target).get());
  } else if (!factory.is_duration_anchor(target)) {
    anything_changes = true;
  }
}

bool StaticFacts::is_static(const FluentImpl* fluent) const {
  return !anything_changes && changing.count(fluent) == 0;
}

Node* StaticFacts::initial_value(const FluentImpl* fluent, const std::vector<Node*>& args) const {
  if (!is_static(fluent)) return nullptr;
  auto values = initial.find(fluent);
  if (values == initial.end()) return nullptr;
  const InitialValue* found = values->second.find(args.data(), args.size());
  return found == nullptr ? nullptr : found->value;
}

bool StaticFacts::never_defined(const FluentImpl* fluent, const std::vector<Node*>& args) const {
  if (!is_static(fluent) || !is_numeric(fluent)) return false;
  auto values = initial.find(fluent);
  // An entry with conflicting values still counts as defined, since find returns it; only a
  // missing table or a missing entry counts as never defined.
  return values == initial.end() || values->second.find(args.data(), args.size()) == nullptr;
}

StaticConditions::StaticConditions(ExpressionFactory& factory, const StaticFacts& facts,
                                   const ActionImpl& action, const std::vector<bool>& finite)
    : factory(factory), facts(facts) {
  const Parameters& parameters = action.parameters();
  // Example: finite = {true, false, true} maps parameter 0 to index 0 and parameter 2 to index 1;
  // positions past either vector's end are taken as false.
  for (std::size_t i = 0, v = 0; i < parameters.size() && i < finite.size(); ++i) {
    if (finite[i]) {
      finite_index[factory.make_parameter_reference(parameters[i])] = v++;
    }
  }
  for (Node* statement : action.expressions) {
    Node* condition = statement;
    if (factory.is_temporal_expression(statement)) condition = statement->children[1];
    collect(condition);
  }
  // One seen set serves all statements, so a subexpression shared between statements yields its
  // numeric reads once.
  std::unordered_set<Node*> seen;
  for (Node* statement : action.expressions) collect_numeric_reads(statement, seen);
}

void StaticConditions::collect(Node* condition) {
  for_each_conjunct(factory, condition, [this](Node* e) {
    if (factory.is_not(e)) {
      collect_literal(e->children[0], false);
    } else {
      collect_literal(e, true);
    }
    return true;
  });
}

void StaticConditions::collect_literal(Node* condition, bool truth) {
  if (!factory.is_fluent_reference(condition)) return;
  Requirement requirement{{factory.get_fluent_from_reference(condition).get(), {}}, truth, nullptr};
  if (!facts.is_static(requirement.application.fluent)) return;
  // Without initial values the fluent decides nothing.
  auto values = facts.initial.find(requirement.application.fluent);
  if (values == facts.initial.end()) return;
  requirement.values = &values->second;
  if (resolve(condition, requirement.application)) requirements.push_back(std::move(requirement));
}

// Every read counts, however deep: an effect's value and the duration too.
void StaticConditions::collect_numeric_reads(Node* statement, std::unordered_set<Node*>& seen) {
  std::vector<Node*> stack{statement};
  while (!stack.empty()) {
    Node* e = stack.back();
    stack.pop_back();
    if (!seen.insert(e).second) continue;
    // Children are pushed before the fluent check, so fluent references nested inside another
    // reference's arguments are read too.
    for (std::uint64_t i = 0; i < e->n; ++i) stack.push_back(e->children[i]);
    if (!factory.is_fluent_reference(e)) continue;
    Application read{factory.get_fluent_from_reference(e).get(), {}};
    if (facts.is_static(read.fluent) && is_numeric(read.fluent) && resolve(e, read)) {
      numeric_reads.push_back(std::move(read));
    }
  }
}

// Example: f(?x, b) with ?x at combination index 1 gives arguments {null, 1} and {b, 0}; an
// argument that is neither a value nor a finite parameter returns false, and the caller drops the
// application.
bool StaticConditions::resolve(Node* reference, Application& application) const {
  for (std::uint64_t i = 0; i < reference->n; ++i) {
    Node* arg = reference->children[i];
    if (is_value(factory, arg)) {
      application.args.push_back({arg, 0});
      continue;
    }
    auto finite = finite_index.find(arg);
    if (finite == finite_index.end()) return false;
    application.args.push_back({nullptr, finite->second});
  }
  return true;
}

const std::vector<Node*>& StaticConditions::arguments(const Application& application,
                                                      const std::vector<Node*>& values) const {
  // Results live in the shared scratch vector, so a returned reference holds only until the next
  // call.
  scratch.clear();
  for (const Argument& arg : application.args) {
    scratch.push_back(arg.constant != nullptr ? arg.constant : values[arg.index]);
  }
  return scratch;
}

bool StaticConditions::may_hold(const std::vector<Node*>& values) const {
  for (const Requirement& requirement : requirements) {
    const std::vector<Node*>& args = arguments(requirement.application, values);
    const InitialValue* found = requirement.values->find(args.data(), args.size());
    // A missing entry or an undecided (null) value refuses nothing; only the opposite truth
    // constant does. Example: at(?r, l1) required true fails for ?r = r1 when at(r1, l1) was
    // recorded false.
    if (found != nullptr && refuses(requirement, found->value)) return false;
  }
  for (const Application& read : numeric_reads) {
    if (facts.never_defined(read.fluent, arguments(read, values))) return false;
  }
  return true;
}

}  // namespace dravo::model
