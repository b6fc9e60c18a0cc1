// Construction of the expression factory, payload interning and the builders
// of value and reference leaves.

#include "expressions/expression_factory.hpp"

#include "core/errors.hpp"
#include "expressions/payload_caches.hpp"

namespace dravo::model {

namespace {

// owner_before compares control blocks, so a key keeps its place in the order after its model
// object dies; all empty references are equivalent to each other.
template <typename T>
bool owner_before(const std::weak_ptr<T>& a, const std::weak_ptr<T>& b) {
  return a.owner_before(b);
}

template <typename Map>
void delete_payloads(Map& cache) {
  // Payloads in the caches were created with new and are owned only here; the fixed member
  // payloads never enter a cache and are not deleted.
  for (auto& entry : cache) delete entry.second;
  cache.clear();
}

// The payload interned for `key` in `cache`, created by `create` on first use.
template <typename Map, typename Key, typename Create>
auto* intern(Map& cache, const Key& key, Create create) {
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  auto* payload = create();
  cache.emplace(key, payload);
  return payload;
}

}  // namespace

bool ActionStatusIsLess::operator()(const ActionStatusIsKey& a, const ActionStatusIsKey& b) const {
  // Lexicographic on instance, then action, then status. Example: two status tests of the same
  // action and status with no instance both have empty instances, so they compare equivalent and
  // share one payload.
  if (owner_before(a.instance, b.instance)) return true;
  if (owner_before(b.instance, a.instance)) return false;
  if (owner_before(a.action, b.action)) return true;
  if (owner_before(b.action, a.action)) return false;
  return a.status < b.status;
}

bool ParameterListLess::operator()(const std::vector<std::shared_ptr<ParameterImpl>>& a,
                                   const std::vector<std::shared_ptr<ParameterImpl>>& b) const {
  // Element-wise by owner; a list that is a strict prefix of another sorts first, and lists of the
  // same parameter objects in the same order are equivalent.
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](const auto& x, const auto& y) { return x.owner_before(y); });
}

ExpressionFactory::PayloadCaches::~PayloadCaches() {
  delete_payloads(unresolved_symbol_payloads);
  delete_payloads(rational_payloads);
  delete_payloads(integer_payloads);
  delete_payloads(fluent_payloads);
  delete_payloads(constant_payloads);
  delete_payloads(parameter_payloads);
  delete_payloads(instance_payloads);
  delete_payloads(forall_payloads);
  delete_payloads(contains_payloads);
  delete_payloads(label_payloads);
  delete_payloads(action_status_payloads);
}

ExpressionFactory::ExpressionFactory(Environment& env)
    : EnvObject(env), caches_(std::make_unique<PayloadCaches>()) {}

ExpressionFactory::~ExpressionFactory() = default;

Node* ExpressionFactory::make_rational_constant(const rational& value) {
  // operator[] inserts a null slot on first use of `value`, which is then filled in place; the
  // effect matches intern with a single lookup.
  RationalPayload*& payload = caches_->rational_payloads[value];
  if (payload == nullptr) payload = new RationalPayload(value);
  return manager_.make_node(payload);
}

Node* ExpressionFactory::make_integer_constant(const integer& value) {
  auto* payload =
      intern(caches_->integer_payloads, value, [&] { return new IntegerPayload(value); });
  return manager_.make_node(payload);
}

Node* ExpressionFactory::make_boolean_constant(bool value) {
  // Truth values use the two fixed payloads, so they need no cache.
  return manager_.make_node(value ? &true_ : &false_);
}

Node* ExpressionFactory::make_unresolved_symbol(const std::string& name,
                                                const std::vector<Node*>& args) {
  auto* payload = intern(caches_->unresolved_symbol_payloads, name,
                         [&] { return new IdentifierPayload(UNRESOLVED_SYMBOL, name); });
  return make(payload, args);
}

Node* ExpressionFactory::make_unresolved_symbol_like(Node* symbol, const std::vector<Node*>& args) {
  if (!is_unresolved_symbol(symbol)) {
    throw InvalidParameterError("An unresolved symbol was expected");
  }
  // Reusing the payload skips the string map lookup.
  return make(symbol->payload, args);  // one payload per name
}

Node* ExpressionFactory::make_label_reference(const std::string& label) {
  auto* payload = intern(caches_->label_payloads, label,
                         [&] { return new IdentifierPayload(LABEL_REFERENCE, label); });
  return manager_.make_node(payload);
}

Node* ExpressionFactory::make_contains(Node* interval, Node* expression, const std::string& label) {
  // The payload depends only on the label, so nodes with and without an expression share it. They
  // differ in child count: one child (the interval) or two (the interval, then the expression).
  auto* payload = intern(caches_->contains_payloads, label,
                         [&] { return new IdentifierPayload(CONTAINS, label); });
  if (expression == nullptr) return manager_.make_node(payload, interval);
  return manager_.make_node(payload, interval, expression);
}

Node* ExpressionFactory::make_fluent_reference(const std::shared_ptr<FluentImpl>& fluent,
                                               const std::vector<Node*>& args) {
  std::weak_ptr<FluentImpl> key = fluent;
  // The cache is keyed by a weak reference, so the interned payload does not keep the fluent
  // alive.
  auto* payload = intern(caches_->fluent_payloads, key, [&] { return new FluentPayload(key); });
  return make(payload, args);
}

Node* ExpressionFactory::make_fluent_reference_like(Node* reference,
                                                    const std::vector<Node*>& args) {
  if (!is_fluent_reference(reference)) {
    throw InvalidParameterError("A fluent reference was expected");
  }
  return make(reference->payload, args);  // one payload per fluent
}

Node* ExpressionFactory::make_constant_reference(const std::shared_ptr<ConstantImpl>& constant,
                                                 const std::vector<Node*>& args) {
  std::weak_ptr<ConstantImpl> key = constant;
  auto* payload = intern(caches_->constant_payloads, key, [&] { return new ConstantPayload(key); });
  return make(payload, args);
}

Node* ExpressionFactory::make_parameter_reference(const std::shared_ptr<ParameterImpl>& parameter) {
  std::weak_ptr<ParameterImpl> key = parameter;
  auto* payload =
      intern(caches_->parameter_payloads, key, [&] { return new ParameterPayload(key); });
  // Parameter and instance references are leaves: they take no arguments.
  return manager_.make_node(payload);
}

Node* ExpressionFactory::make_instance_reference(const std::shared_ptr<InstanceImpl>& instance) {
  std::weak_ptr<InstanceImpl> key = instance;
  auto* payload = intern(caches_->instance_payloads, key, [&] { return new InstancePayload(key); });
  return manager_.make_node(payload);
}

Node* ExpressionFactory::make_action_status_is(const std::shared_ptr<InstanceImpl>& instance,
                                               const std::shared_ptr<ActionImpl>& action,
                                               const std::string& status) {
  // Example: the two-argument overload passes a null instance, whose use_count is 0, so the
  // payload records has_instance as false.
  ActionStatusIsKey key{instance, action, status};
  auto* payload = intern(caches_->action_status_payloads, key, [&] {
    // Emptiness of the reference, not its pointer value, tells whether an instance was given.
    return new ActionStatusIsPayload(key.instance, key.action, status, instance.use_count() != 0);
  });
  return manager_.make_node(payload);
}

Node* ExpressionFactory::make_action_status_is(const std::shared_ptr<ActionImpl>& action,
                                               const std::string& status) {
  // Delegating with a null instance keeps both overloads on one cache, with one payload per action
  // and status.
  return make_action_status_is(nullptr, action, status);
}

Node* ExpressionFactory::make_forall(const std::vector<std::shared_ptr<ParameterImpl>>& parameters,
                                     const std::vector<Node*>& body) {
  // Keyed by the parameter list alone: foralls over the same parameters share a payload, and their
  // bodies, passed as children, tell the nodes apart.
  auto* payload =
      intern(caches_->forall_payloads, parameters, [&] { return new ForallPayload(parameters); });
  return make(payload, body);
}

}  // namespace dravo::model
