// The flattener's computation of the flat problem, except the members of user
// types (flattener_members.cpp).

#include "compilers/flattener.hpp"

#include "compilers/flattening_run.hpp"
#include "core/errors.hpp"
#include "core/log.hpp"
#include "model/function_value.hpp"
#include "model/type_acceptance.hpp"

namespace dravo::model {

Flattener::Flattener(const std::shared_ptr<ProblemInstanceImpl>& problem)
    : BasicTransformer(problem) {}

Flattener::~Flattener() = default;

// User types map through types_map; a user type without an entry, like any other non-set type,
// comes back unchanged.
std::shared_ptr<TypeBase> Flattener::flat_type(const std::shared_ptr<TypeBase>& type) const {
  if (auto user_type = std::dynamic_pointer_cast<UserTypeImpl>(type)) {
    auto flat = types_map.find(user_type);
    return flat == types_map.end() ? type : flat->second;
  }
  // A set over a user type would keep elements of a type the flat problem
  // has no objects of.
  if (auto set_type = std::dynamic_pointer_cast<SetTypeBase>(type)) {
    auto element = std::dynamic_pointer_cast<UserTypeImpl>(set_type->type());
    // Only a set whose element is a mapped user type is replaced; a set of another element type
    // falls through to the return below.
    auto flat = element ? set_types_map.find(element) : set_types_map.end();
    if (flat != set_types_map.end()) return flat->second;
  }
  return type;
}

// The order of steps matters: objects need the flat types, the cost metric must be known before
// actions record costs, and statements and metrics are rewritten only after every declaration has
// its flat form.
void Flattener::do_computation() {
  DRAVO_LOG(LogLevel::DEBUG) << "Flattener started!";
  clear_tables();
  // Run holds the walkers, maps and output lists of this computation only; the member tables
  // outlive it and serve plan mapping.
  Run run(*input);

  DRAVO_LOG(LogLevel::DEBUG) << "--> Re-introduce the user-types as a non-structured enumerations";
  std::vector<std::string> path;
  // An empty path stands for the top level; build_types pushes and pops names as it descends.
  build_types(path, *input, run);
  // Runs after build_types because each either type is compared with every entry of types_map.
  carry_either_types();

  DRAVO_LOG(LogLevel::DEBUG) << "--> Re-introduce the top-level instances, fluents and constants";
  flatten_objects(run);
  flatten_top_level_fluents(run);
  flatten_top_level_constants(run);

  for (const auto& metric : input->metrics) {
    if (metric->kind != MINIMIZE_ACTION_COST) continue;
    // At most one action-cost metric is accepted; rewrite_metrics copies the single cost table
    // into it.
    if (run.cost_metric) throw InternalError("Multiple MINIMIZE_ACTION_COST metrics");
    run.cost_metric = std::static_pointer_cast<MinimizeActionCost>(metric);
  }

  run.start_rewriting(fluents_map, constants_map, types_map);
  for (const auto& [name, type] : input->user_types) {
    // Each walk starts from a path holding just the top-level type's name, as rewrite_types
    // expects.
    path.assign(1, name);
    rewrite_types(path, type, run);
  }
  // A second pass, so that every type's members exist before any action body is rewritten.
  for (const auto& [name, type] : input->user_types) {
    path.assign(1, name);
    rewrite_type_actions(path, type, run);
  }
  flatten_top_level_actions(run);

  DRAVO_LOG(LogLevel::DEBUG) << "--> Rewrite the expressions to get rid of scoping";
  // Statements and label orderings are rewritten with the maps every earlier step has filled.
  for (Node* statement : input->expressions) run.statements.push_back(run.rewrite(statement));
  for (const auto& [first, second] : input->labels_ordering) {
    run.label_orderings.emplace_back(run.rewrite(first), run.rewrite(second));
  }
  rewrite_metrics(run);

  // Assembled from the run's lists; if any step above throws, result keeps its previous value.
  result = run.make_problem(run.models);
  DRAVO_LOG(LogLevel::DEBUG) << "Flattening completed!";
}

// A computation that failed left its entries behind; a new one starts afresh.
void Flattener::clear_tables() {
  types_map.clear();
  set_types_map.clear();
  fluents_map.clear();
  constants_map.clear();
  actions_map.clear();
  inverse_actions_map.clear();
  inverse_fluents_map.clear();
  instances_map.clear();
  flat_object_references.clear();
  input_object_references.clear();
  input_fluent_references.clear();
}

void Flattener::build_types(std::vector<std::string>& path, const TypeScope& scope, Run& run) {
  for (const auto& [name, type] : scope.user_types) {
    // Types are interned by name, so one type object can be declared in two
    // scopes, or inside itself; either would give it two flat types (or none
    // at all, the walk never ending).
    if (types_map.count(type) != 0) {
      throw InternalError("The user type ") << name << " is declared in more than one scope";
    }
    auto flat = run.models.make_user_type(Run::scoped_name(path, name));
    run.user_types.push_back(flat);
    types_map[type] = flat;
    // Made together with the flat type so flat_type can map a set over the input type.
    set_types_map[type] = run.models.make_set_type(flat);
    path.push_back(name);
    build_types(path, *type, run);
    path.pop_back();
  }
}

void Flattener::carry_either_types() const {
  for (const auto& [either, flat_either] : types_map) {
    if (!either->is_either()) continue;
    flat_either->mark_either();
    for (const auto& [type, flat] : types_map) {
      // The either type itself is skipped; every other type it accepts, derived ones included,
      // adds its flat type as an alternative. Each either type scans the whole map.
      if (type != either && accepts_value_of(either, type)) flat_either->add_alternative(flat);
    }
  }
}

void Flattener::flatten_objects(Run& run) {
  for (const auto& [name, instance] : input->instances_by_name) {
    // Objects of types outside types_map are kept as the very same object; only user-typed ones
    // are re-created with the flat type.
    std::shared_ptr<InstanceImpl> flat = instance;
    auto type = types_map.find(instance->type());
    if (type != types_map.end()) {
      flat = run.models.make_instance(name, type->second);
      Node* input_reference = run.factory.make_instance_reference(instance);
      Node* flat_reference = run.factory.make_instance_reference(flat);
      // node_map drives rewriting, while the two reference maps let plans translate objects in
      // each direction.
      run.node_map[input_reference] = flat_reference;
      flat_object_references[input_reference] = flat_reference;
      input_object_references[flat_reference] = input_reference;
    }
    // Every object is entered by name, re-created or not.
    instances_map[name] = flat;
    run.instances.push_back(flat);
  }
}

namespace {

// The parameters of a top-level declaration: a parameter of a user type gets a
// new parameter of the flat type, any other is passed on as it is (its new
// owner adopts it). `renaming` receives the references of re-created ones.
template <typename FlatType>
Parameters top_level_parameters(const Parameters& parameters, const FlatType& flat_type,
                                ExpressionFactory& factory,
                                ExpressionSubstituter::NodeMap* renaming = nullptr) {
  Parameters flat;
  flat.reserve(parameters.size());
  for (const auto& parameter : parameters) {
    auto type = flat_type(parameter->type());
    // Pointer equality: an unchanged type means the parameter itself is reused.
    if (type == parameter->type()) {
      flat.push_back(parameter);
      continue;
    }
    flat.push_back(std::make_shared<ParameterImpl>(parameter->name(), type));
    // Only actions ask for the renaming, to redirect references inside their bodies.
    if (renaming != nullptr) {
      (*renaming)[factory.make_parameter_reference(parameter)] =
          factory.make_parameter_reference(flat.back());
    }
  }
  return flat;
}

}  // namespace

void Flattener::flatten_top_level_fluents(Run& run) {
  // Wraps the private member so the template can call it.
  auto flat_type_of = [this](const std::shared_ptr<TypeBase>& type) { return flat_type(type); };
  for (const auto& [name, fluent] : input->fluents) {
    auto flat = run.models.make_fluent(
        name, flat_type(fluent->type()), fluent->path(),
        top_level_parameters(fluent->parameters(), flat_type_of, run.factory));
    run.fluents.push_back(flat);
    // Argument-less references serve as the keys by which the run rewrites a fluent symbol.
    Node* input_reference = run.factory.make_fluent_reference(fluent, {});
    Node* flat_reference = run.factory.make_fluent_reference(flat, {});
    run.symbol_map[input_reference] = flat_reference;
    // An equal pointer means nothing changed, and the reference needs no mapping back.
    if (flat != fluent) input_fluent_references[flat_reference] = input_reference;
  }
}

// The values outside any object are copied entry by entry (a constant without
// parameters holds only its default, under the empty tuple). A constant with
// no such values gets none either.
void Flattener::flatten_top_level_constants(Run& run) {
  auto flat_type_of = [this](const std::shared_ptr<TypeBase>& type) { return flat_type(type); };
  ExpressionSubstituter substitute(run.env, run.node_map, run.symbol_map);
  for (const auto& [name, constant] : input->constants) {
    ConstantImpl::Values values;
    if (auto value = constant->value()) {
      auto flat_value = std::make_shared<FunctionValueImpl>();
      for (const auto& [arguments, image] : value->assignments()) {
        FunctionValueImpl::Tuple flat_arguments;
        // Each argument and image is rewritten, so values name flat objects.
        for (Node* argument : arguments) flat_arguments.push_back(substitute(argument));
        flat_value->add_assignment(flat_arguments, substitute(image));
      }
      values[""] = flat_value;
    }
    auto flat = run.models.make_constant(
        name, flat_type(constant->type()), constant->path(),
        top_level_parameters(constant->parameters(), flat_type_of, run.factory), values);
    run.constants.push_back(flat);
    run.symbol_map[run.factory.make_constant_reference(constant, {})] =
        run.factory.make_constant_reference(flat, {});
  }
}

void Flattener::flatten_top_level_actions(Run& run) {
  auto flat_type_of = [this](const std::shared_ptr<TypeBase>& type) { return flat_type(type); };
  for (const auto& [name, action] : input->actions) {
    // Any simulated effect on a top-level action stops the computation with an InternalError.
    if (!action->simulated_effects().empty()) {
      throw InternalError("Flattening cannot be applied to problem with simulated effects");
    }
    ExpressionSubstituter::NodeMap renaming;
    Parameters parameters =
        top_level_parameters(action->parameters(), flat_type_of, run.factory, &renaming);
    ExpressionSubstituter rename(run.env, renaming, {});
    // Each expression is first rewritten by the run, then its references to re-created parameters
    // are swapped for the new ones.
    auto rewrite = [&](Node* expression) { return rename(run.rewrite(expression)); };

    std::vector<Node*> body;
    for (Node* statement : action->expressions) body.push_back(rewrite(statement));
    auto flat =
        run.models.make_action(name, action->path(), action->is_process(), parameters, body, {});
    run.actions.push_back(flat);
    // Top-level actions are entered too, so that plans map both ways and
    // back to the caller's own action.
    actions_map[action] = flat;
    inverse_actions_map[flat] = action;
    // The cost is keyed by the flat action and rewritten like the body, so it names the new
    // parameters.
    if (run.cost_metric) run.costs[flat] = rewrite(run.cost_of(action));
  }
}

void Flattener::rewrite_metrics(Run& run) {
  for (const auto& metric : input->metrics) {
    switch (metric->kind) {
      case MINIMIZE_ACTION_COST: {
        auto costs = std::make_shared<MinimizeActionCost>();
        // The costs gathered while actions were flattened; an action without an entry gets none
        // here.
        costs->costs = run.costs;
        run.metrics.push_back(costs);
        break;
      }
      case MINIMIZE_EXPRESSION_ON_FINAL_VALUE: {
        auto& input_metric = static_cast<MinimizeExpressionOnFinalValue&>(*metric);
        run.metrics.push_back(
            std::make_shared<MinimizeExpressionOnFinalValue>(run.rewrite(input_metric.expression)));
        break;
      }
      case MAXIMIZE_EXPRESSION_ON_FINAL_VALUE: {
        auto& input_metric = static_cast<MaximizeExpressionOnFinalValue&>(*metric);
        run.metrics.push_back(
            std::make_shared<MaximizeExpressionOnFinalValue>(run.rewrite(input_metric.expression)));
        break;
      }
      default:
        // Any other metric kind is passed on as the same object.
        run.metrics.push_back(metric);
    }
  }
}

}  // namespace dravo::model
