// The resolver's driver and its type pass.

#include "parsers/name_resolver.hpp"

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/metrics.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "model/scope_nesting.hpp"
#include "model/set.hpp"
#include "model/user_type.hpp"

namespace dravo {

using namespace resolution;

namespace {

std::string set_type_name(const std::string& element) {
  return "set(" + element + ")";
}

// The declarations of a scope, copied so that the scope may be updated while
// they are walked.
template <typename Map>
std::vector<typename Map::mapped_type> in_name_order(const Map& members) {
  std::vector<typename Map::mapped_type> values;
  values.reserve(members.size());
  for (const auto& [name, member] : members) values.push_back(member);
  return values;
}

// A member of a user type that an earlier parse already resolved (user types
// are shared by every problem of an environment). Parsed members carry no
// path yet, resolved ones the path of their scope, so the path tells them
// apart; a resolved member is kept as it is, or the other problem holding the
// type would change under its feet.
template <typename Member>
bool resolved_earlier(const Member& member, const ScopePath& path) {
  return !path.empty() && member->path() == path;
}

// The base a declared base stands for once bound: placeholders through the
// table (a name missing there is reported when the bases are bound).
const model::TypeBase* bound_base(const std::shared_ptr<model::TypeBase>& base,
                                  const TypeTable& table) {
  if (!base->is_unresolved()) return base.get();
  auto found = table.find(static_cast<const model::UserTypeImpl&>(*base).name);
  return found == table.end() ? nullptr : found->second.get();
}

// Inheritance must end somewhere: a type that derives from itself would send
// every walk over its bases round in circles (and, as types hold their bases,
// never be released). Checked before the bases are bound, so that a cycle is
// never built.
void check_acyclic(const std::vector<std::shared_ptr<model::UserTypeImpl>>& types,
                   const TypeTable& table) {
  enum class Mark { kOnPath, kDone };
  std::unordered_map<const model::TypeBase*, Mark> marks;
  // Iterative depth-first walk; each frame is a type and its bases still to visit.
  struct Frame {
    const model::UserTypeImpl* type;
    std::vector<const model::TypeBase*> bases;
  };
  auto frame_of = [&](const model::UserTypeImpl* type) {
    Frame frame{type, {}};
    for (const auto& base : type->base_types()) {
      if (const auto* bound = bound_base(base, table)) frame.bases.push_back(bound);
    }
    return frame;
  };
  for (const auto& root : types) {
    if (marks.count(root.get())) continue;
    std::vector<Frame> path{frame_of(root.get())};
    marks[root.get()] = Mark::kOnPath;
    while (!path.empty()) {
      Frame& top = path.back();
      if (top.bases.empty()) {
        marks[top.type] = Mark::kDone;
        path.pop_back();
        continue;
      }
      const model::TypeBase* base = top.bases.back();
      top.bases.pop_back();
      auto mark = marks.find(base);
      if (mark != marks.end() && mark->second == Mark::kOnPath) {
        throw InvalidParameterError("Cyclic inheritance: type '")
            << static_cast<const model::UserTypeImpl*>(base)->name << "' derives from itself";
      }
      if (mark != marks.end() || !base->is_user_defined()) continue;
      marks[base] = Mark::kOnPath;
      path.push_back(frame_of(static_cast<const model::UserTypeImpl*>(base)));
    }
  }
}

}  // namespace

void add_type(TypeTable& table,
              std::unordered_map<std::string, std::shared_ptr<model::TypeBase>>& saved,
              std::vector<std::string>& added, const std::string& name,
              std::shared_ptr<model::TypeBase> type) {
  enter_scoped(table, saved, added, name, type);
}

void add_subs(SubstitutionMap& map, std::unordered_map<Node*, Node*>& saved,
              std::vector<Node*>& added, Node* key, Node* value) {
  enter_scoped(map, saved, added, key, value);
}

NameResolver::NameResolver(Environment& env)
    : EnvObject(env), boolean_type_(env.model_factory->make_boolean_type()) {}

NameResolver::~NameResolver() = default;

std::shared_ptr<model::ProblemInstanceImpl> NameResolver::operator()(
    std::shared_ptr<model::ProblemInstanceImpl> problem) const {
  model::check_nesting_depth(static_cast<const model::ExpressionScope&>(*problem));
  model::check_nesting_depth(static_cast<const model::TypeScope&>(*problem));
  return resolve_expressions(resolve_types(problem));
}

void NameResolver::bind_inheritance(const std::shared_ptr<model::UserTypeImpl>& type,
                                    const TypeTable& table) const {
  auto bases = type->base_types();
  for (const auto& base : bases) {
    if (!base->is_unresolved()) continue;
    const auto& name = static_cast<const model::UserTypeImpl&>(*base).name;
    auto found = table.find(name);
    if (found == table.end()) {
      throw UnresolvedSymbolError(name) << ": unknown type used in inheritance statement";
    }
    type->resolve_base_type(base, found->second);
  }
}

std::shared_ptr<model::ProblemInstanceImpl> NameResolver::resolve_types(
    std::shared_ptr<model::ProblemInstanceImpl> problem) const {
  auto& factory = *env_.model_factory;
  std::vector<Node*> statements(problem->expressions.begin(), problem->expressions.end());
  auto user_types = in_name_order(problem->user_types);

  TypeTable table;
  for (const auto& type : user_types) {
    table[type->name] = type;
    table[set_type_name(type->name)] = factory.make_set_type(type);
  }
  table["object"] = factory.make_object_type();
  check_acyclic(user_types, table);
  for (const auto& type : user_types) bind_inheritance(type, table);

  const ScopePath top_level;
  std::vector<std::shared_ptr<model::ConstantImpl>> constants;
  for (const auto& constant : in_name_order(problem->constants)) {
    constants.push_back(resolve_constant(constant, table, top_level));
  }
  std::vector<std::shared_ptr<model::FluentImpl>> fluents;
  for (const auto& fluent : in_name_order(problem->fluents)) {
    fluents.push_back(resolve_fluent(fluent, table, top_level));
  }

  std::shared_ptr<model::MinimizeActionCost> cost_metric;
  std::vector<std::shared_ptr<model::PlanQualityMetric>> metrics;
  for (const auto& metric : problem->metrics) {
    if (metric->kind != model::MINIMIZE_ACTION_COST) {
      metrics.push_back(metric);
    } else if (cost_metric) {
      throw InternalError("Multiple MINIMIZE_ACTION_COST metrics");
    } else {
      cost_metric = std::static_pointer_cast<model::MinimizeActionCost>(metric);
    }
  }

  CostTable new_costs;
  std::vector<std::shared_ptr<model::ActionImpl>> actions;
  for (const auto& action : in_name_order(problem->actions)) {
    auto resolved = resolve_action(action, table, top_level);
    actions.push_back(resolved);
    if (!cost_metric) continue;
    auto cost = cost_metric->costs.find(action);
    if (cost == cost_metric->costs.end()) {
      throw InternalError("The following action does not have a cost: ") << action->name();
    }
    new_costs.emplace(resolved, cost->second);
  }

  std::vector<std::shared_ptr<model::InstanceImpl>> instances;
  for (const auto& instance : in_name_order(problem->instances_by_name)) {
    instances.push_back(resolve_instance(instance, table));
  }

  ScopePath path;
  for (const auto& type : user_types) {
    path.push_back(type->name);
    resolve_types(type, table, path, cost_metric ? &cost_metric->costs : nullptr, &new_costs);
    path.pop_back();
  }

  if (cost_metric) {
    auto metric = std::make_shared<model::MinimizeActionCost>();
    metric->costs = std::move(new_costs);
    metrics.push_back(metric);
  }
  return factory.make_problem_instance(actions, fluents, constants, instances, user_types,
                                       statements, {}, metrics);
}

void NameResolver::resolve_types(std::shared_ptr<model::UserTypeImpl> type, TypeTable& table,
                                 ScopePath& path, const CostTable* parsed_costs,
                                 CostTable* new_costs) const {
  auto& factory = *env_.model_factory;
  TypeScopeChanges scope;
  auto nested_types = in_name_order(type->user_types);
  for (const auto& nested : nested_types) {
    add_type(table, scope.saved, scope.added, nested->name, nested);
    auto set_type = factory.make_set_type(nested);
    add_type(table, scope.saved, scope.added, set_type_name(nested->name), set_type);
    if (!type->has_set_type(nested)) type->add_set_type(set_type);
  }
  add_type(table, scope.saved, scope.added, "object", factory.make_object_type());
  check_acyclic(nested_types, table);
  for (const auto& nested : nested_types) bind_inheritance(nested, table);

  for (const auto& constant : in_name_order(type->constants)) {
    if (!resolved_earlier(constant, path))
      type->resolve_constant(resolve_constant(constant, table, path));
  }
  for (const auto& fluent : in_name_order(type->fluents)) {
    if (!resolved_earlier(fluent, path)) type->resolve_fluent(resolve_fluent(fluent, table, path));
  }
  for (const auto& action : in_name_order(type->actions)) {
    auto resolved = action;
    if (!resolved_earlier(action, path)) {
      resolved = resolve_action(action, table, path);
      type->resolve_action(resolved);
    }
    // Actions of user types keep their own cost annotations, like top-level ones.
    if (parsed_costs == nullptr) continue;
    auto cost = parsed_costs->find(action);
    if (cost != parsed_costs->end()) new_costs->emplace(resolved, cost->second);
  }

  for (const auto& nested : nested_types) {
    path.push_back(nested->name);
    resolve_types(nested, table, path, parsed_costs, new_costs);
    path.pop_back();
  }
  leave_scope(table, scope);
}

}  // namespace dravo
