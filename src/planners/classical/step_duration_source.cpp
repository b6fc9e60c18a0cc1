#include "planners/classical/step_duration_source.hpp"

#include <sstream>
#include <string>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "plans/step_text.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::didoror {

std::optional<rational> number_of(model::ExpressionFactory& f, Node* value) {
  if (f.is_rational_constant(value)) return f.get_rational_constant(value);
  if (f.is_integer_constant(value)) return rational(f.get_integer_constant(value));
  return std::nullopt;
}

namespace {

// The compiled ground action as the caller's problem names it: the call of
// a one-step plan mapped back through the compilers. The compiled name when
// the step does not survive the mapping.
std::string caller_call(Environment& env, const std::shared_ptr<model::ActionImpl>& action,
                        const std::vector<model::TransformerPtr>& transformers) {
  auto one_step = std::make_shared<TimeTriggeredPlan>(env);
  one_step->add_step(std::make_shared<TimeTriggeredStep>(rational(0), action, std::vector<Node*>{},
                                                         nullptr, nullptr));
  std::shared_ptr<Plan> mapped = one_step;
  for (auto t = transformers.rbegin(); t != transformers.rend(); ++t)
    mapped = (*t)->map_back(mapped);
  std::ostringstream call;
  const auto* back = dynamic_cast<const TimeTriggeredPlan*>(mapped.get());
  if (back == nullptr || back->get_steps().empty()) {
    write_action_call(call, nullptr, *action, {});
    return call.str();
  }
  const TimeTriggeredStep& step = *back->get_steps().begin()->second.front();
  write_action_call(call, step.instance.get(), *step.action, step.parameters);
  return call.str();
}

}  // namespace

DurationSource find_duration_source(Environment& env, const model::ActionImpl& action) {
  auto& f = env.expression_factory;
  DurationSource source;
  for (Node* statement : action.expressions) {
    if ((f.is_assign(statement) || f.is_equals(statement)) &&
        f.is_duration_anchor(statement->children[0])) {
      Node* value = model::ExpressionSimplifier(env)(statement->children[1]);
      source.fixed = number_of(f, value);
      if (!source.fixed && f.is_equals(statement)) source.equated = value;
      break;
    }
  }
  if (source.fixed) return source;
  for (Node* statement : action.expressions) {
    if (f.is_assign(statement) && f.is_duration_anchor(statement->children[0])) {
      source.assigned = statement->children[1];
      break;
    }
  }
  return source;
}

bool fixes_negative_duration(Environment& env, const model::ActionImpl& action) {
  const DurationSource source = find_duration_source(env, action);
  return source.fixed && *source.fixed < rational(0);
}

void refuse_actions_without_duration(Environment& env, const model::ProblemInstanceImpl& compiled,
                                     const std::vector<model::TransformerPtr>& transformers) {
  for (const auto& [name, action] : compiled.actions) {
    const DurationSource source = find_duration_source(env, *action);
    if (source.usable()) continue;
    const std::string call = caller_call(env, action, transformers);
    if (source.equated) {
      throw InternalError(kNoDuration)
          << "\nThe duration of " << call << " is given by a function, "
          << print_expression(source.equated)
          << ": this planner does not take a duration given by a function.";
    }
    throw InternalError(kNoDuration) << "\nThe action " << call << " does not fix its duration.";
  }
}

}  // namespace dravo::didoror
