/*
 * Builds actions, removes shared ones from the model factory when they are destroyed, and supplies
 * the printing, hashing, equality and ordering used to intern and sort them. Hash and equality
 * read the same signature and statement nodes, so actions that compare equal also hash alike.
 */
#include "model/action.hpp"

#include <algorithm>
#include <ostream>

#include "core/environment.hpp"
#include "expressions/node.hpp"
#include "model/model_factory.hpp"

namespace dravo::model {

ActionImpl::ActionImpl(Environment& env, const std::string& name, Path path, bool is_process)
    : EnvObject(env),
      ExpressionScope(env),
      factory(env.model_factory->get_shared_ptr()),
      action_name(name),
      action_path(std::move(path)),
      process(is_process) {}

ActionImpl::~ActionImpl() {
  // Only an action marked by set_shared is registered with the factory, and nothing is done once
  // the factory is gone.
  if (!shared) return;
  if (auto owner = factory.lock()) owner->remove_action(this);
}

void ActionImpl::add_parameter(const std::shared_ptr<ParameterImpl>& parameter) {
  // The check runs before appending, so a rejected parameter leaves the list unchanged.
  check_new_parameter(action_parameters, *parameter, "action");
  action_parameters.push_back(parameter);
}

void ActionImpl::add_simulated_effect(const std::shared_ptr<SimulatedEffectImpl>& effect) {
  effects.push_back(effect);
}

std::ostream& operator<<(std::ostream& out, const std::shared_ptr<ActionImpl>& action) {
  out << "action " << action->name();
  write_parameter_list(out, action->parameters());
  out << " {\n";
  write_statements(out, *action);
  return out << "};";
}

std::size_t ActionHash::operator()(const ActionImpl* action) const {
  std::uint64_t hash = hash_signature(action->name(), action->path(), action->parameters());
  // Statement nodes hash by address, so two actions hash alike only when they hold the very same
  // nodes, as equality demands.
  for (Node* statement : action->expressions) {
    hash = hash_combine(hash, std::hash<Node*>()(statement));
  }
  return hash;
}

bool ActionEquality::operator()(const ActionImpl* a, const ActionImpl* b) const {
  // The size test must come before std::equal, whose three-iterator form reads as many of b's
  // statements as a has.
  return same_signature(a->name(), a->path(), a->parameters(), b->name(), b->path(),
                        b->parameters()) &&
         a->expressions.size() == b->expressions.size() &&
         std::equal(a->expressions.begin(), a->expressions.end(), b->expressions.begin()) &&
         a->is_process() == b->is_process() && a->simulated_effects() == b->simulated_effects();
}

bool ActionLt::operator()(const std::shared_ptr<ActionImpl>& a,
                          const std::shared_ptr<ActionImpl>& b) const {
  // Actions with equal names compare equivalent here, so a set ordered this way keeps only one of
  // them.
  return a->name() < b->name();
}

}  // namespace dravo::model
