// Provisional stand-ins until the environment's expression type checker and
// the expression simplifier are in the library: the resolver only needs the
// type of a statement (Boolean or void) and of a constant's value and
// arguments, which these rules give for well-formed input. Once they land,
// checked_type is `return env.type_checker(expression);` and simplified is
// `return model::ExpressionSimplifier(env)(expression);`.

#include "parsers/checked_types.hpp"

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/set.hpp"
#include "model/user_type.hpp"

namespace dravo {

namespace {

class VoidType : public model::TypeBase {
 public:
  VoidType() : TypeBase(VOID) {}
  const std::string& reference_name() const override { return name; }
  bool is_finite_domain() const override { return false; }
  const std::string name = "void";
};

std::shared_ptr<model::TypeBase> void_type() {
  static const auto type = std::make_shared<VoidType>();
  return type;
}

}  // namespace

std::shared_ptr<model::TypeBase> checked_type(Environment& env, Node* e) {
  auto& ef = env.expression_factory;
  auto& mf = *env.model_factory;
  if (ef.is_unresolved_symbol(e)) {
    if (ef.get_name_from_unresolved_symbol(e) == "*") {
      throw InternalError("Symbol '*' used in a not allowed position");
    }
    throw InternalError("Not implemented 'unresolved_symbol': ") << print_expression(e);
  }
  for (std::uint64_t i = 0; i < e->n; ++i) checked_type(env, e->children[i]);
  if (ef.is_temporal_expression(e)) return checked_type(env, e->children[1]);
  if (ef.is_assign(e) || ef.is_increase(e) || ef.is_decrease(e) || ef.is_in_assign(e) ||
      ef.is_forall(e)) {
    return void_type();
  }
  if (ef.is_and(e) || ef.is_or(e) || ef.is_not(e) || ef.is_imply(e) || ef.is_iff(e) ||
      ef.is_equals(e) || ef.is_lt(e) || ef.is_le(e) || ef.is_gt(e) || ef.is_ge(e) || ef.is_in(e) ||
      ef.is_subset(e) || ef.is_boolean_constant(e)) {
    return mf.make_boolean_type();
  }
  if (ef.is_set_constant(e) || ef.is_union(e) || ef.is_intersection(e) || ef.is_difference(e)) {
    return mf.make_set_type(mf.make_boolean_type());
  }
  if (ef.is_integer_constant(e)) return mf.make_integer_type();
  if (ef.is_rational_constant(e)) return mf.make_rational_type();
  if (ef.is_fluent_reference(e)) return ef.get_fluent_from_reference(e)->type();
  if (ef.is_constant_reference(e)) return ef.get_constant_from_reference(e)->type();
  if (ef.is_parameter_reference(e)) return ef.get_parameter_from_reference(e)->type();
  if (ef.is_instance_reference(e)) return ef.get_instance_from_reference(e)->type();
  if (ef.is_scoping(e)) return checked_type(env, e->children[1]);
  if (ef.is_plus(e) || ef.is_minus(e) || ef.is_times(e)) {
    bool integral = checked_type(env, e->children[0])->is_integer() &&
                    checked_type(env, e->children[1])->is_integer();
    return integral ? std::shared_ptr<model::TypeBase>(mf.make_integer_type())
                    : std::shared_ptr<model::TypeBase>(mf.make_rational_type());
  }
  if (ef.is_div(e) || ef.is_sqrt(e) || ef.is_start_anchor(e) || ef.is_end_anchor(e) ||
      ef.is_duration_anchor(e) || ef.is_time_anchor(e)) {
    return mf.make_rational_type();
  }
  return void_type();
}

Node* simplified(Environment&, Node* expression) { return expression; }

}  // namespace dravo
