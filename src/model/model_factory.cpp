/*
 * Creates and caches the model's types, declarations, objects and problems so that equal requests
 * return one shared object. Unbounded builtin types and the root object type are members made on
 * first use. Bounded numeric types, unresolved names and most set types sit in maps keyed by their
 * defining values. User types, fluents, constants, actions, instances, user-type set types and
 * problems go through intern, which returns an equal registered object or else registers the
 * candidate and marks it shared. Declarations adopt their parameters only when their own candidate
 * is kept.
 */
#include "model/model_factory.hpp"

#include "core/environment.hpp"
#include "core/number_value_hash.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/node.hpp"

namespace dravo::model {

// Hashes a (lower, upper) bound pair by combining the hashes of both values, for the bounded type
// caches.
template <typename Number>
std::size_t ModelFactory::BoundsHash<Number>::operator()(
    const std::pair<Number, Number>& key) const {
  return hash_combine(NumberValueHash()(key.first), NumberValueHash()(key.second));
}

template <typename Number>
std::size_t ModelFactory::BoundHash<Number>::operator()(const std::pair<Number, bool>& key) const {
  // The bool joins the hash as 1 or 0; the key pair itself keeps a lower bound of 5 apart from an
  // upper bound of 5.
  return hash_combine(NumberValueHash()(key.first), key.second ? 1 : 0);
}

ModelFactory::ModelFactory(Environment& env) : EnvObject(env) {}

ModelFactory::~ModelFactory() = default;

// Made on first request and kept for the factory's lifetime; every later call returns the same
// pointer, so these types can be compared by identity.
std::shared_ptr<BooleanTypeBase> ModelFactory::make_boolean_type() {
  if (!boolean_type) boolean_type = std::make_shared<BooleanTypeBase>();
  return boolean_type;
}

std::shared_ptr<IntegerTypeBase> ModelFactory::make_integer_type() {
  if (!integer_type) integer_type = std::make_shared<IntegerTypeBase>();
  return integer_type;
}

std::shared_ptr<RationalTypeBase> ModelFactory::make_rational_type() {
  if (!rational_type) rational_type = std::make_shared<RationalTypeBase>();
  return rational_type;
}

std::shared_ptr<IntegerTypeBase> ModelFactory::make_integer_type(const integer& lower,
                                                                 const integer& upper) {
  // operator[] inserts an empty pointer for a new pair, which the next line fills; asking again
  // for bounds 0 and 10 returns that same type.
  auto& type = bounded_integer_types[{lower, upper}];
  if (!type) type = std::make_shared<IntegerTypeBase>(lower, upper);
  return type;
}

std::shared_ptr<RationalTypeBase> ModelFactory::make_rational_type(const rational& lower,
                                                                   const rational& upper) {
  auto& type = bounded_rational_types[{lower, upper}];
  if (!type) type = std::make_shared<RationalTypeBase>(lower, upper);
  return type;
}

std::shared_ptr<IntegerTypeBase> ModelFactory::make_half_bounded_integer_type(const integer& bound,
                                                                              bool is_lower) {
  auto& type = half_bounded_integer_types[{bound, is_lower}];
  if (!type) type = std::make_shared<IntegerTypeBase>(bound, is_lower);
  return type;
}

std::shared_ptr<RationalTypeBase> ModelFactory::make_half_bounded_rational_type(
    const rational& bound, bool is_lower) {
  auto& type = half_bounded_rational_types[{bound, is_lower}];
  if (!type) type = std::make_shared<RationalTypeBase>(bound, is_lower);
  return type;
}

std::shared_ptr<UserTypeImpl> ModelFactory::make_object_type() {
  // Unlike make_user_type, the root "object" type is cached in a member and never passes through
  // the user type registry.
  if (!object_type) object_type = std::make_shared<UserTypeImpl>(env_, "object", false);
  return object_type;
}

std::shared_ptr<UnresolvedType> ModelFactory::make_unresolved_type(const std::string& name) {
  // Each name maps to one placeholder, so every request for the same name gets the same object.
  auto& type = unresolved_types[name];
  if (!type) type = std::make_shared<UnresolvedType>(env_, name);
  return type;
}

template <typename T, typename Registry>
std::shared_ptr<T> ModelFactory::intern(Registry& registry, std::shared_ptr<T> candidate) {
  // An equal candidate is dropped unregistered, so its destructor leaves the
  // registry alone.
  if (auto found = registry.find_equal(candidate.get())) return found;
  registry.insert(candidate);
  candidate->set_shared();
  return candidate;
}

std::shared_ptr<UserTypeImpl> ModelFactory::make_user_type(const std::string& name) {
  return intern(user_type_registry, std::make_shared<UserTypeImpl>(env_, name, false));
}

std::shared_ptr<SetTypeBase> ModelFactory::make_set_type(const std::shared_ptr<TypeBase>& element) {
  // Set types are cached three ways by element kind; a placeholder element is keyed by its name
  // rather than its pointer.
  if (auto placeholder = std::dynamic_pointer_cast<UnresolvedType>(element)) {
    auto& type = set_types_by_name[placeholder->name];
    if (!type) type = std::make_shared<SetTypeBase>(env_, element);
    return type;
  }
  // A set over a user type goes through the registry, so it is matched by the registry's equality
  // rather than by the element pointer.
  if (std::dynamic_pointer_cast<UserTypeImpl>(element)) {
    return intern(set_type_registry, std::make_shared<SetTypeBase>(env_, element));
  }
  // Any other element, such as a builtin type, is keyed by its shared pointer, so two distinct
  // element objects give two set types.
  auto& type = set_types_by_element[element];
  if (!type) type = std::make_shared<SetTypeBase>(env_, element);
  return type;
}

namespace {

// A newly registered declaration becomes the owner of its parameters.
template <typename T>
void adopt_parameters(const std::shared_ptr<T>& object) {
  // Converting to a weak_ptr of the base lets each parameter point back at its declaration without
  // keeping it alive.
  std::weak_ptr<ParametricObject> owner = object;
  for (const auto& parameter : object->parameters()) parameter->set_owner(owner);
}

}  // namespace

std::shared_ptr<FluentImpl> ModelFactory::make_fluent(const std::string& name,
                                                      const std::shared_ptr<TypeBase>& type,
                                                      const Path& path, const Parameters& params) {
  auto candidate = std::make_shared<FluentImpl>(*this, name, type, path);
  // Parameters are added before interning because hashing and equality include parameter names;
  // adding them afterwards would leave a registered fluent under its old hash.
  for (const auto& parameter : params) candidate->add_parameter(parameter);
  auto fluent = intern(fluent_registry, candidate);
  // When an equal fluent was already registered, the candidate is discarded and the existing
  // fluent keeps its parameters' owner; adopting here would point these parameters at an object
  // about to expire.
  if (fluent == candidate) adopt_parameters(fluent);
  return fluent;
}

std::shared_ptr<ConstantImpl> ModelFactory::make_constant(const std::string& name,
                                                          const std::shared_ptr<TypeBase>& type,
                                                          const Path& path,
                                                          const Parameters& params,
                                                          const ConstantImpl::Values& values) {
  auto candidate = std::make_shared<ConstantImpl>(*this, name, type, path);
  for (const auto& parameter : params) candidate->add_parameter(parameter);
  // Values are set on the candidate before interning; if the registry finds an equal constant,
  // these values go with the dropped candidate and the existing constant's stay.
  for (const auto& [object_name, value] : values) candidate->set_value(object_name, value);
  auto constant = intern(constant_registry, candidate);
  if (constant == candidate) adopt_parameters(constant);
  return constant;
}

std::shared_ptr<ActionImpl> ModelFactory::make_action(
    const std::string& name, const Path& path, bool is_process, const Parameters& params,
    const std::vector<Node*>& body,
    const std::vector<std::shared_ptr<SimulatedEffectImpl>>& simulated_effects) {
  auto candidate = std::make_shared<ActionImpl>(env_, name, path, is_process);
  for (const auto& parameter : params) candidate->add_parameter(parameter);
  // The body and simulated effects are added before interning, so the action registry compares the
  // complete action.
  candidate->add_expressions(body);
  for (const auto& effect : simulated_effects) candidate->add_simulated_effect(effect);
  auto action = intern(action_registry, candidate);
  if (action == candidate) adopt_parameters(action);
  return action;
}

std::shared_ptr<InstanceImpl> ModelFactory::make_instance(
    const std::string& name, const std::shared_ptr<UserTypeImpl>& type) {
  return intern(instance_registry, std::make_shared<InstanceImpl>(*this, name, type));
}

namespace {

void add_declarations(ModelFactory& models, ProblemInstanceImpl& problem,
                      const std::vector<std::shared_ptr<ActionImpl>>& actions,
                      const std::vector<std::shared_ptr<FluentImpl>>& fluents,
                      const std::vector<std::shared_ptr<ConstantImpl>>& constants,
                      const std::vector<std::shared_ptr<InstanceImpl>>& instances,
                      const std::vector<std::shared_ptr<UserTypeImpl>>& user_types,
                      const std::vector<std::pair<Node*, Node*>>& label_orderings) {
  // Each user type is added together with a set type over it from this factory, so the problem has
  // the set type of each of its user types.
  for (const auto& action : actions) problem.add_action(action);
  for (const auto& fluent : fluents) problem.add_fluent(fluent);
  for (const auto& constant : constants) problem.add_constant(constant);
  for (const auto& instance : instances) problem.add_instance(instance);
  for (const auto& type : user_types) {
    problem.add_user_type(type);
    problem.add_set_type(models.make_set_type(type));
  }
  // Label orderings are recorded before the caller adds the statements and labels they refer to.
  for (const auto& [first, second] : label_orderings) problem.add_labels_ordering(first, second);
}

// The labels of `statements` in their order, then the metrics.
template <typename Statements>
void add_labels_and_metrics(ExpressionFactory& expressions, ProblemInstanceImpl& problem,
                            const Statements& statements,
                            const std::vector<std::shared_ptr<PlanQualityMetric>>& metrics) {
  for (Node* statement : statements) {
    // A labelled contains qualifier names its statement.
    if (statement->payload->kind != TEMPORAL_EXPRESSION) continue;
    // children[0] of a temporal expression is read as its qualifier; a label is taken only from a
    // contains qualifier with a non-empty name.
    Node* qualifier = statement->children[0];
    if (qualifier->payload->kind != CONTAINS) continue;
    const std::string& label = expressions.get_label_from_contains(qualifier);
    if (!label.empty()) problem.add_label(label, statement);
  }
  for (const auto& metric : metrics) problem.add_metric(metric);
}

}  // namespace

std::shared_ptr<ProblemInstanceImpl> ModelFactory::make_problem_instance(
    const std::vector<std::shared_ptr<ActionImpl>>& actions,
    const std::vector<std::shared_ptr<FluentImpl>>& fluents,
    const std::vector<std::shared_ptr<ConstantImpl>>& constants,
    const std::vector<std::shared_ptr<InstanceImpl>>& instances,
    const std::vector<std::shared_ptr<UserTypeImpl>>& user_types,
    const std::vector<Node*>& statements,
    const std::vector<std::pair<Node*, Node*>>& label_orderings,
    const std::vector<std::shared_ptr<PlanQualityMetric>>& metrics, bool from_pddl,
    NameSpellings pddl_spellings) {
  // The problem is filled completely before interning, so the registry compares a finished
  // problem; an equal one already registered is returned instead and this one is dropped.
  auto problem = std::make_shared<ProblemInstanceImpl>(env_);
  problem->from_pddl = from_pddl;
  problem->pddl_spellings = std::move(pddl_spellings);
  add_declarations(*this, *problem, actions, fluents, constants, instances, user_types,
                   label_orderings);
  problem->add_expressions(statements);
  add_labels_and_metrics(env_.expression_factory, *problem, statements, metrics);
  return intern(problem_registry, problem);
}

std::shared_ptr<ProblemInstanceImpl> ModelFactory::make_problem_instance_keeping(
    const std::vector<std::shared_ptr<ActionImpl>>& actions,
    const std::vector<std::shared_ptr<FluentImpl>>& fluents,
    const std::vector<std::shared_ptr<ConstantImpl>>& constants,
    const std::vector<std::shared_ptr<InstanceImpl>>& instances,
    const std::vector<std::shared_ptr<UserTypeImpl>>& user_types, const StatementSet& statements,
    const std::vector<std::pair<Node*, Node*>>& label_orderings,
    const std::vector<std::shared_ptr<PlanQualityMetric>>& metrics, bool from_pddl,
    NameSpellings pddl_spellings) {
  auto problem = std::make_shared<ProblemInstanceImpl>(env_);
  problem->from_pddl = from_pddl;
  problem->pddl_spellings = std::move(pddl_spellings);
  add_declarations(*this, *problem, actions, fluents, constants, instances, user_types,
                   label_orderings);
  problem->add_expressions_of(statements);
  // The set mostly knows its kinds already: without a contains qualifier no
  // statement has a label, and none is read.
  const StatementSet no_statements;
  add_labels_and_metrics(env_.expression_factory, *problem,
                         problem->has_statement_with(CONTAINS) ? statements : no_statements,
                         metrics);
  return intern(problem_registry, problem);
}

}  // namespace dravo::model
