/*
 * Implements the problem root: it unregisters itself from the model factory, keeps declarations,
 * labels and objects in one name space, and caches the objects of each type. Action costs are
 * collected into a single MinimizeActionCost metric, and the has_* queries look at the problem's
 * own statements, then at each action and each user type.
 */
#include "model/problem_instance.hpp"

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/node.hpp"
#include "model/action.hpp"
#include "model/instance.hpp"
#include "model/metrics.hpp"
#include "model/model_factory.hpp"
#include "model/user_type.hpp"

namespace dravo::model {

std::size_t NodePairHash::operator()(const std::pair<Node*, Node*>& pair) const {
  return hash_combine(std::hash<Node*>()(pair.first), std::hash<Node*>()(pair.second));
}

ProblemInstanceImpl::ProblemInstanceImpl(Environment& env)
    : EnvObject(env),
      TypeScope(env),
      ExpressionScope(env),
      factory(env.model_factory->get_shared_ptr()) {}

ProblemInstanceImpl::~ProblemInstanceImpl() {
  // Only a problem marked with set_shared is removed from the factory's registry, and nothing is
  // done once the factory is gone.
  if (!shared) return;
  if (auto owner = factory.lock()) owner->remove_problem_instance(this);
}

bool ProblemInstanceImpl::has_name(const std::string& name) const {
  return has_action(name) || has_user_type(name) || has_label(name) || has_fluent(name) ||
         has_constant(name) || has_instance(name);
}

void ProblemInstanceImpl::add_instance(const std::shared_ptr<InstanceImpl>& instance) {
  if (has_name(instance->name())) {
    throw RedefinitionError("Instance '" + instance->name() + "' already defined");
  }
  // The end() hint is cheap when names arrive in ascending order and still correct when they do
  // not.
  instances_by_name.emplace_hint(instances_by_name.end(), instance->name(), instance);
}

void ProblemInstanceImpl::add_label(const std::string& label, Node* statement) {
  if (has_name(label)) throw RedefinitionError("Label '" + label + "' already defined");
  labels.emplace(label, statement);
}

void ProblemInstanceImpl::add_action_cost(const std::shared_ptr<ActionImpl>& action, Node* cost) {
  for (const auto& metric : metrics) {
    // The cost goes into the first action-cost metric found; the static_cast relies on kind
    // matching the metric's dynamic type.
    if (metric->kind == MINIMIZE_ACTION_COST) {
      static_cast<MinimizeActionCost&>(*metric).add_cost(action, cost);
      return;
    }
  }
  auto metric = std::make_shared<MinimizeActionCost>();
  metric->add_cost(action, cost);
  metrics.push_back(metric);
}

const ProblemInstanceImpl::Instances& ProblemInstanceImpl::instances(
    const std::shared_ptr<TypeBase>& type) const {
  // operator[] creates an empty entry on the first request for a type, and its seen count starts
  // at 0. With 3 objects the first call scans and sets seen to 3; after a fourth object is added,
  // 3 != 4 triggers a rescan in which emplace leaves existing names untouched.
  Instances& entry = instances_by_type[type];
  // Objects are never removed, so a changed count means objects were added
  // since the entry was filled: bring it up to date in place, which keeps
  // references to the map valid.
  std::size_t& seen = instances_seen[type.get()];
  if (seen != instances_by_name.size()) {
    for (const auto& [name, instance] : instances_by_name) {
      auto instance_type = instance->type();
      // The pointer comparison catches the exact type, and is_derived_from admits objects of
      // derived types.
      if (instance_type == type || instance_type->is_derived_from(type, true)) {
        entry.emplace(name, instance);
      }
    }
    seen = instances_by_name.size();
  }
  return entry;
}

bool ProblemInstanceImpl::has_contains() const {
  return has_statement_with(CONTAINS);
}

bool ProblemInstanceImpl::has_forall() const {
  // The problem's own statements are checked first, then each action and each user type; the first
  // match returns true.
  if (has_statement_with(FORALL)) return true;
  for (const auto& [name, action] : actions) {
    if (action->has_forall()) return true;
  }
  for (const auto& [name, type] : user_types) {
    if (type->has_forall()) return true;
  }
  return false;
}

bool ProblemInstanceImpl::has_continuous_change() const {
  // The same scan as has_forall, with a TIME_ANCHOR node in a statement taken as continuous
  // change.
  if (has_statement_with(TIME_ANCHOR)) return true;
  for (const auto& [name, action] : actions) {
    if (action->has_continuous_change()) return true;
  }
  for (const auto& [name, type] : user_types) {
    if (type->has_continuous_change()) return true;
  }
  return false;
}

}  // namespace dravo::model
