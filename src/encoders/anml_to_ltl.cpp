/*
 * Translates model expressions into LTL nodes built by an LtlExpressionFactory: each walk_ method
 * reads its children's translations through memoized_value and combines them in one factory call.
 * AnmlToSmv covers the logical, comparison and arithmetic operators and throws InternalError for
 * every other kind. AnmlToLtl overrides fluents, instances and the start, end and duration
 * anchors, resolving them through the LtlEncoder's variables for the action it was built with.
 * Top-level statements, with no action, get start 0 and end end_of_time.
 */
#include "encoders/anml_to_ltl.hpp"

#include "core/errors.hpp"
#include "encoders/ltl_encoder.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"
#include "model/instance.hpp"

namespace dravo::ltl {

namespace {

// Declared [[noreturn]] with a Node* result, so each unsupported walk_ method can end with this
// call and no return statement.
[[noreturn]] Node* untranslatable() {
  throw InternalError("");
}

}  // namespace

AnmlToSmv::AnmlToSmv(Environment& env, LtlExpressionFactory& ltl)
    : model::ExpressionWalker<Node*>(env), expressions(&factory()), ltl(&ltl) {}

// Left-nested: operands a, b, c of an and give make_and(make_and(a, b), c); a single operand is
// returned as it is, and no operands give `neutral`.
Node* AnmlToSmv::fold(Node* e, Combine combine, Node* neutral) const {
  if (e->n == 0) return neutral;
  Node* result = operand(e, 0);
  for (std::uint64_t i = 1; i < e->n; ++i) result = (ltl->*combine)(result, operand(e, i));
  return result;
}

// Neutral values are true for and, false for or, integer 1 for times and integer 0 for plus, so an
// empty sum translates to 0.
Node* AnmlToSmv::walk_and(Node* e) const {
  return fold(e, &LtlExpressionFactory::make_and, ltl->make_boolean_constant(true));
}
Node* AnmlToSmv::walk_or(Node* e) const {
  return fold(e, &LtlExpressionFactory::make_or, ltl->make_boolean_constant(false));
}
Node* AnmlToSmv::walk_times(Node* e) const {
  return fold(e, &LtlExpressionFactory::make_times, ltl->make_integer_constant(integer(1)));
}
Node* AnmlToSmv::walk_plus(Node* e) const {
  return fold(e, &LtlExpressionFactory::make_plus, ltl->make_integer_constant(integer(0)));
}

Node* AnmlToSmv::walk_not(Node* e) const {
  return ltl->make_not(operand(e, 0));
}
Node* AnmlToSmv::walk_imply(Node* e) const {
  return ltl->make_imply(operand(e, 0), operand(e, 1));
}
Node* AnmlToSmv::walk_iff(Node* e) const {
  return ltl->make_iff(operand(e, 0), operand(e, 1));
}
Node* AnmlToSmv::walk_equals(Node* e) const {
  return ltl->make_equals(operand(e, 0), operand(e, 1));
}
Node* AnmlToSmv::walk_lt(Node* e) const {
  return ltl->make_lt(operand(e, 0), operand(e, 1));
}
Node* AnmlToSmv::walk_le(Node* e) const {
  return ltl->make_le(operand(e, 0), operand(e, 1));
}
Node* AnmlToSmv::walk_gt(Node* e) const {
  return ltl->make_gt(operand(e, 0), operand(e, 1));
}
Node* AnmlToSmv::walk_ge(Node* e) const {
  return ltl->make_ge(operand(e, 0), operand(e, 1));
}
Node* AnmlToSmv::walk_div(Node* e) const {
  return ltl->make_div(operand(e, 0), operand(e, 1));
}
Node* AnmlToSmv::walk_minus(Node* e) const {
  return ltl->make_minus(operand(e, 0), operand(e, 1));
}
// An assignment becomes the equality target = value, a condition on a state rather than a change;
// encode_action relies on this for duration-anchor assignments.
Node* AnmlToSmv::walk_assign(Node* e) const {
  return ltl->make_equals(operand(e, 0), operand(e, 1));
}

Node* AnmlToSmv::walk_true(Node*) const {
  return ltl->make_boolean_constant(true);
}
Node* AnmlToSmv::walk_false(Node*) const {
  return ltl->make_boolean_constant(false);
}
Node* AnmlToSmv::walk_rational_constant(Node* e) const {
  return ltl->make_rational_constant(expressions->get_rational_constant(e));
}
Node* AnmlToSmv::walk_integer_constant(Node* e) const {
  return ltl->make_integer_constant(expressions->get_integer_constant(e));
}

// Builds the variable from the fluent's name and type instead of looking it up; AnmlToLtl instead
// requires a fluent the encoder declared.
Node* AnmlToSmv::walk_fluent_reference(Node* e) const {
  auto fluent = expressions->get_fluent_from_reference(e);
  return ltl->make_variable_reference(ltl->make_variable(fluent->name(), fluent->type()));
}

// The constant's default value, translated here: it is not part of the
// expression being walked, so its translation may not be memoised yet.
Node* AnmlToSmv::walk_constant_reference(Node* e) const {
  auto constant = expressions->get_constant_from_reference(e);
  auto value = constant->value();
  // A constant without a value, or whose value has no default, raises LtlEncoderError naming the
  // expression.
  if (!value || value->default_value() == nullptr) {
    throw LtlEncoderError("The constant has no value: ") << print_expression(e);
  }
  // Walked through operator(), so AnmlToLtl's overrides apply inside the default value as well.
  return (*this)(value->default_value());
}

Node* AnmlToSmv::walk_instance_reference(Node* e) const {
  return ltl->make_instance_constant(expressions->get_instance_from_reference(e)->name());
}

// None of the kinds from here on has an SMV counterpart; AnmlToLtl gives start, end and duration
// their own meaning.
Node* AnmlToSmv::walk_sqrt(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_in(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_subset(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_union(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_intersection(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_difference(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_increase(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_decrease(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_in_assign(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_interval(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_temporal_expression(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_start(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_end(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_duration(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_time(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_set_constant(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_dot(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_forall(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_unresolved_symbol(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_parameter_reference(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_label_reference(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_contains(Node*) const {
  untranslatable();
}
Node* AnmlToSmv::walk_action_status_is(Node*) const {
  untranslatable();
}

// The factory comes from the encoder, so nodes built here and by the encoder share one factory.
AnmlToLtl::AnmlToLtl(Environment& env, LtlEncoder& encoder,
                     std::shared_ptr<model::ActionImpl> action)
    : AnmlToSmv(env, *encoder.ltl_factory()), encoder(&encoder), action(std::move(action)) {}

// At top level the start is the time 0, the clock's initial value in encode_domain.
Node* AnmlToLtl::walk_start(Node*) const {
  if (!action) return ltl->make_rational_constant(rational(0));
  // The action must already have a start variable in the encoder.
  return *encoder->start_variables.find(action);
}

// At top level the end is end_of_time; within an action it is S + D, the sum encode_action uses
// for the action's end.
Node* AnmlToLtl::walk_end(Node*) const {
  if (!action) return encoder->end_of_time;
  return ltl->make_plus(*encoder->start_variables.find(action),
                        *encoder->duration_variables.find(action));
}

// Only an action has a duration, so at top level this is an error.
Node* AnmlToLtl::walk_duration(Node* e) const {
  if (!action) {
    throw LtlEncoderError("The duration is undefined outside an action: ") << print_expression(e);
  }
  return *encoder->duration_variables.find(action);
}

// Looked up by the fluent's name; a fluent the encoder has no variable for raises LtlEncoderError.
Node* AnmlToLtl::walk_fluent_reference(Node* e) const {
  Node* const* variable =
      encoder->fluent_variables.find(expressions->get_fluent_from_reference(e)->name());
  if (variable == nullptr) {
    throw LtlEncoderError("The fluent is not declared in the problem: ") << print_expression(e);
  }
  return *variable;
}

// Objects map to the node the encoder holds for them in instance_numbers, keyed by the instance
// itself.
Node* AnmlToLtl::walk_instance_reference(Node* e) const {
  Node* const* number = encoder->instance_numbers.find(expressions->get_instance_from_reference(e));
  if (number == nullptr) {
    throw LtlEncoderError("The object is not declared in the problem: ") << print_expression(e);
  }
  return *number;
}

}  // namespace dravo::ltl
