// Set-up of the LTL encoder: compilation of the problem, SMV variables,
// instance numbers and the tables of assignments.

#include "encoders/ltl_encoder.hpp"

#include "compilers/consumer_chains.hpp"
#include "core/errors.hpp"
#include "encoders/smv_names.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"

namespace dravo::ltl {

namespace {

// The constructor starts used_names from this set, so the SMV reserved words are among the names
// get_fresh_variable_name is told are already taken.
std::unordered_set<std::string> reserved_names() {
  return smv_reserved_words();
}

// (v >= l) and (v <= u) for the bounds the numeric type has.
template <typename Type, typename Make>
void add_bounds(const Type& type, Node* v, LtlExpressionFactory& ltl, Make make_constant,
                std::vector<Node*>& constraints) {
  // Each bound is added only when the type has it, so an unbounded type adds nothing. For example,
  // an integer type with bounds 0 and 10 appends v >= 0 and v <= 10 to constraints.
  if (type.has_lower_bound())
    constraints.push_back(ltl.make_ge(v, make_constant(type.lower_bound())));
  if (type.has_upper_bound())
    constraints.push_back(ltl.make_le(v, make_constant(type.upper_bound())));
}

}  // namespace

// The problem is replaced by its compiled form before anything else reads it, so translators,
// variables and tables are all built from the compiled actions and fluents.
LtlEncoder::LtlEncoder(Environment& env, std::shared_ptr<model::ProblemInstanceImpl> input)
    : environment(env),
      problem(std::move(input)),
      expression_factory(&model::expression_factory_of(env)),
      problem_translator(env, *this, nullptr),
      used_names(reserved_names()) {
  // The chain refuses continuous change and processes after compiling.
  problem = model::ltl_encoder_chain(problem).problem();
  // There is one translator per compiled action, keyed by the action object; translator() and
  // encode_frame_condition later look them up by that key.
  for (const auto& [name, action] : problem->actions) {
    action_translators[action] = std::make_shared<AnmlToLtl>(environment, *this, action);
  }
  create_fluent_variables();
  create_action_variables();
  model::ModelFactory& types = *environment.model_factory;
  // clock and end_of_time are rational variables; the encodings compare them with start variables
  // and translated time points.
  clock = ltl.make_variable_reference(
      ltl.make_variable(get_fresh_variable_name("t__", used_names), types.make_rational_type()));
  end_of_time = ltl.make_variable_reference(ltl.make_variable(
      get_fresh_variable_name("end_of_time__", used_names), types.make_rational_type()));
  number_instances();
  // collect_assignments must run after create_action_variables, because it walks actions_by_name,
  // which that method fills.
  collect_assignments();
}

LtlEncoder::~LtlEncoder() = default;

// A user-defined fluent type is declared as an unbounded integer, and its values are the numbers
// given by number_instances. Any type other than integer, rational or boolean raises
// LtlEncoderError.
void LtlEncoder::create_fluent_variables() {
  model::ModelFactory& types = *environment.model_factory;
  for (const auto& [name, fluent] : problem->fluents) {
    std::shared_ptr<model::TypeBase> type = fluent->type();
    if (type->is_user_defined()) {
      type = types.make_integer_type();
    } else if (!type->is_integer() && !type->is_rational() && !type->is_boolean()) {
      throw LtlEncoderError("Fluent type not supported");
    }
    Node* v = ltl.make_variable_reference(
        ltl.make_variable(get_fresh_variable_name(name, used_names), type));
    // The key is the fluent's own name, not the SMV name; encode_tils and encode_frame_condition
    // look variables up by fluent name.
    fluent_variables[name] = v;
    // Bounds come only from a built-in integer type or a rational type. The integer type that
    // replaces a user-defined type gets none.
    if (type->is_integer() && !fluent->type()->is_user_defined()) {
      add_bounds(
          static_cast<const model::IntegerTypeBase&>(*type), v, ltl,
          [this](const integer& value) { return ltl.make_integer_constant(value); },
          bound_constraints);
    } else if (type->is_rational()) {
      add_bounds(
          static_cast<const model::RationalTypeBase&>(*type), v, ltl,
          [this](const rational& value) { return ltl.make_rational_constant(value); },
          bound_constraints);
    }
  }
}

// Each action gets a boolean variable keyed by name, plus start and duration rationals keyed by
// the action. For an action move, the requested names are move, start_move__ and duration_move__.
void LtlEncoder::create_action_variables() {
  model::ModelFactory& types = *environment.model_factory;
  for (const auto& [name, action] : problem->actions) {
    actions_by_name[name] = action;
    action_variables[name] = ltl.make_variable_reference(
        ltl.make_variable(get_fresh_variable_name(name, used_names), types.make_boolean_type()));
    start_variables[action] = ltl.make_variable_reference(ltl.make_variable(
        get_fresh_variable_name("start_" + name + "__", used_names), types.make_rational_type()));
    duration_variables[action] = ltl.make_variable_reference(
        ltl.make_variable(get_fresh_variable_name("duration_" + name + "__", used_names),
                          types.make_rational_type()));
  }
}

// Instances are numbered 0, 1, 2, … in the iteration order of instances_by_name. For example,
// three instances give the integer constants 0, 1 and 2.
void LtlEncoder::number_instances() {
  long position = 0;
  for (const auto& [name, instance] : problem->instances_by_name) {
    instance_numbers[instance] = ltl.make_integer_constant(integer(position++));
  }
}

// A temporal statement counts only when its interval is a point interval; its body is then checked
// instead. A non-assignment, or an assignment whose target is not a fluent reference, gives null.
LtlEncoder::FluentPtr LtlEncoder::assigned_fluent(Node* statement) const {
  model::ExpressionFactory& f = *expression_factory;
  if (f.is_temporal_expression(statement)) {
    if (!f.is_point_interval(statement->children[0])) return nullptr;
    statement = statement->children[1];
  }
  if (!f.is_assign(statement) || !f.is_fluent_reference(statement->children[0])) return nullptr;
  return f.get_fluent_from_reference(statement->children[0]);
}

// Problem statements are grouped by fluent, and action statements by fluent together with their
// action. Each list keeps statement order, and the whole statement, time point included, is
// stored.
void LtlEncoder::collect_assignments() {
  for (Node* statement : problem->expressions) {
    if (FluentPtr fluent = assigned_fluent(statement)) {
      problem_assignments[fluent].push_back(statement);
    }
  }
  for (const auto& [name, action] : actions_by_name) {
    for (Node* statement : action->expressions) {
      if (FluentPtr fluent = assigned_fluent(statement)) {
        action_assignments[fluent].emplace_back(action, statement);
      }
    }
  }
}

// The action must be one of the compiled problem's actions, since the lookup result is
// dereferenced without a check.
AnmlToLtl& LtlEncoder::translator(const ActionPtr& action) const {
  return **action_translators.find(action);
}

// An untimed statement gets a point interval at the start anchor, so encode_goal treats it like a
// statement at the start.
std::pair<Node*, Node*> LtlEncoder::interval_and_body(Node* statement) const {
  model::ExpressionFactory& f = *expression_factory;
  if (f.is_temporal_expression(statement)) return {statement->children[0], statement->children[1]};
  return {f.make_point_interval(f.make_start_anchor()), statement};
}

}  // namespace dravo::ltl
