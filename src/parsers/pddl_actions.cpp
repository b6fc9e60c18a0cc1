/*
 * Turns what the PDDL grammar's actions collect into parts of the reader's problem: user types,
 * objects, typed parameter lists, either types, duration constraints, durative actions, initial
 * facts and goals. The grammar builds its lists last element first, so these functions reverse
 * them or walk them backwards to keep the written order. Names are registered through the reader's
 * declare before anything is added to the problem, and faults are raised through the reader at the
 * line of the offending part.
 */
#include "parsers/pddl_actions.hpp"

#include <algorithm>

#include "core/environment.hpp"
#include "core/numbers.hpp"
#include "core/shown_text.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_substituter.hpp"
#include "expressions/node.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_condition_parts.hpp"
#include "parsers/pddl_parser.hpp"

namespace dravo::pddl {

// Lists arrive last-written element first; reversing them restores the order of the source text.
std::vector<Node*> written_order(const NodeList& list) {
  return {list.rbegin(), list.rend()};
}

// Not integer(digits), which reads a leading 0 as the mark of an octal number
// (010 would be 8, and 08 no number at all): PDDL numbers are decimal.
rational natural_value(const std::string& digits) {
  return rational_from_string(digits);
}

// A typed element opens a group: it is declared itself without a base, and each later element
// without a type gets its type as base until the next typed element. Elements before any typed one
// get no base. A name already declared is skipped, so its first declaration and base stay.
void declare_types(PddlParser& reader, const TypedNameList& names) {
  auto& problem = *reader.result();
  auto declare = [&](const PDDLTypedString& element, const std::shared_ptr<model::TypeBase>& base) {
    const std::string name = reader.declare(NameUseKind::type, element.spelling, element.line);
    if (problem.has_user_type(name)) return;
    auto type = reader.models().make_user_type(name);
    if (base) type->add_base_type(base);
    problem.add_user_type(type);
  };
  std::shared_ptr<model::TypeBase> parent;
  for (const auto& element : names) {
    if (element.type) {
      parent = element.type;
      declare(element, nullptr);
    } else {
      declare(element, parent);
    }
  }
}

// Unlike type declarations, a typed element only sets the type of the following names and declares
// no object; names before any typed element get the root object type.
void add_objects(PddlParser& reader, const TypedNameList& names) {
  auto& models = reader.models();
  std::shared_ptr<model::UserTypeImpl> type;
  for (const auto& element : names) {
    if (element.type) {
      type = element.type;
    } else {
      const std::string name = reader.declare(NameUseKind::object, element.spelling, element.line);
      reader.result()->add_instance(
          models.make_instance(name, type ? type : models.make_object_type()));
    }
  }
}

ParameterList* typed_parameters(PddlParser& reader, const NameList& names,
                                const std::shared_ptr<model::TypeBase>& type,
                                const ParameterList& rest) {
  // The list is owned by the reader's arena and is released with the rest of the run's values.
  auto* parameters = reader.values().make<ParameterList>();
  parameters->reserve(names.size() + rest.size());
  // Last-written first, as the groups after this one were declared.
  for (const auto& name : names) {
    parameters->push_back(reader.declare_variable(name.spelling, type, name.line));
  }
  // The names are declared in written order, then reversed to match the rest: for ?a ?b - t
  // followed by [?c], the result is [?b, ?a, ?c].
  std::reverse(parameters->begin(), parameters->end());
  parameters->insert(parameters->end(), rest.begin(), rest.end());
  return parameters;
}

std::shared_ptr<model::UserTypeImpl> either_type(PddlParser& reader,
                                                 const EitherList& alternatives) {
  // The name is built from the alternatives in list order, so (either a b) and (either b a) give
  // two different types.
  std::string name = "either";
  for (const auto& alternative : alternatives) name += "_" + alternative->name;
  auto& problem = *reader.result();
  auto type = reader.models().make_user_type(name);
  // Only the first use marks the type and links it: each alternative gets the either type as a
  // base, so an object of any alternative fits where the either type is asked for.
  if (!problem.has_user_type(name)) {
    type->mark_either();
    problem.add_user_type(type);
    std::vector<std::string> names;
    for (const auto& alternative : alternatives) {
      alternative->add_base_type(type);
      names.push_back(alternative->name);
    }
    reader.add_either_type(type, names);
  }
  return type;
}

std::vector<Node*> controllable_duration(PddlParser& reader, Node* duration) {
  // A conjunction of constraints is split so that each becomes its own statement of the action.
  if (!reader.expressions().is_and(duration)) return {duration};
  return {duration->children, duration->children + duration->n};
}

// Collects the bounds of an uncontrollable duration from the <= and >= conjuncts. Which side holds
// the duration anchor decides whether the other side is the lower or the upper bound; a later
// bound overrides an earlier one. For (and (>= ?duration 2) (<= ?duration 5)) lower is 2 and upper
// is 5, giving one statement that assigns ?duration a value in [2, 5]. A duration that is no
// conjunction is returned unchanged.
std::vector<Node*> uncontrollable_duration(PddlParser& reader, Node* duration) {
  auto& ef = reader.expressions();
  if (!ef.is_and(duration)) return {duration};
  Node* lower = nullptr;
  Node* upper = nullptr;
  Node* target = nullptr;
  for (std::uint64_t i = 0; i < duration->n; ++i) {
    Node* bound = duration->children[i];
    if (!ef.is_le(bound) && !ef.is_ge(bound)) continue;
    Node* left = bound->children[0];
    Node* right = bound->children[1];
    if (ef.is_le(bound)) {
      // (<= ?duration U) or (<= L ?duration)
      if (ef.is_duration_anchor(left)) {
        upper = right;
        target = left;
      } else {
        lower = left;
        target = right;
      }
    } else {
      // (>= ?duration L) or (>= U ?duration)
      if (ef.is_duration_anchor(left)) {
        lower = right;
      } else {
        upper = left;
      }
    }
  }
  // Without both bounds there is no interval to draw the duration from.
  if (lower == nullptr)
    reader.raise_error("Found an uncontrollable duration without a lower bound");
  if (upper == nullptr)
    reader.raise_error("Found an uncontrollable duration without an upper bound");
  // The target is taken only from a <= bound; with bounds given by >= alone a fresh duration
  // anchor stands in.
  if (target == nullptr) target = ef.make_duration_anchor();
  return {ef.make_in_assign(target, ef.make_closed_interval(lower, upper))};
}

namespace {

// The model tells an action's duration constraints from its other statements
// by their reading the duration: an effect whose value reads it would be
// taken for a bound on the duration.
void refuse_duration_in_effects(PddlParser& reader, const std::string& spelling, int line,
                                const std::vector<Node*>& effects) {
  // The walker reports whether an expression contains the duration anchor anywhere inside it.
  model::CheckContainsWalker reads_duration(reader.environment(), DURATION_ANCHOR);
  for (Node* effect : effects) {
    if (!reads_duration(effect)) continue;
    reader.raise_error_at(line, "the action " + shown_text(spelling) +
                                    " has an effect whose value reads ?duration, which the "
                                    "planners do not take");
  }
}

// Refuses the first part of `condition`, which starts on `line`, that is
// no condition (pddl_condition_parts.hpp), at the line of the part.
void refuse_non_conditions(PddlParser& reader, ConditionOf of, PlacedCondition condition,
                           const std::string& whose) {
  // A part counts as placed when the reader recorded a line for it, that is when part_line with a
  // fallback of 0 returns something else.
  const HasPartLine has_line = [&reader](Node* part) { return reader.part_line(part, 0) != 0; };
  const auto fault = condition_part_fault(*reader.result(), reader.expressions(),
                                          condition.condition, of, has_line);
  if (!fault) return;
  // The line of the innermost placed part holding the fault, or the condition's own line when
  // there is none.
  const int line = reader.part_line(fault->placed_within, condition.line);
  // A timed part gets a message of its own, which explains that a goal holds at the end.
  if (fault->timed) {
    reader.raise_error_at(line,
                          "a part of the goal is timed, " + fault->what +
                              ": a goal holds at the end, without (at ...) or (over all ...)");
  }
  reader.raise_error_at(line, "a part of " + whose + " is " + fault->what + ", not a condition");
}

}  // namespace

void add_durative_action(PddlParser& reader, const std::string& spelling, int line,
                         const ParameterList& parameters, const std::vector<Node*>& duration,
                         PlacedCondition placed, Node* effect) {
  auto& ef = reader.expressions();
  refuse_non_conditions(reader, ConditionOf::action, placed,
                        "the condition of " + shown_text(spelling));
  Node* condition = placed.condition;
  // The body holds the duration constraints first, then the condition's conjuncts flattened one
  // level, then the effects.
  std::vector<Node*> body = duration;
  if (ef.is_and(condition)) {
    body.insert(body.end(), condition->children, condition->children + condition->n);
  } else {
    body.push_back(condition);
  }
  auto effects = reader.condition_to_effect(effect);
  refuse_duration_in_effects(reader, spelling, line, effects);
  body.insert(body.end(), effects.begin(), effects.end());
  // When the parameters' names need renaming, every statement of the body is rewritten with the
  // reported map before the action is made.
  const auto renames = reader.check_variables(parameters);
  if (!renames.empty()) {
    const model::ExpressionSubstituter renamed(reader.environment(), renames, {});
    for (Node*& statement : body) statement = renamed(statement);
  }
  // The action's name is declared only after the condition and effects have been checked.
  const std::string name = reader.declare(NameUseKind::action, spelling, line);
  reader.result()->add_action(reader.models().make_action(name, {}, false, parameters, body, {}));
}

// Each fact takes effect at the start unless it is written as a temporal expression, in which case
// its own time and body are used.
void add_initial_state(PddlParser& reader, const NodeList& facts, int line) {
  reader.check_variables({});  // no variable is declared here
  auto& ef = reader.expressions();
  Node* at_start = ef.make_point_interval(ef.make_start_anchor());
  Node* at_zero = ef.make_point_interval(ef.make_rational_constant(rational(0)));
  auto& problem = *reader.result();
  // Walked backwards so that facts and initial values are added in written order.
  for (auto fact = facts.rbegin(); fact != facts.rend(); ++fact) {
    Node* when = at_start;
    Node* body = *fact;
    if (ef.is_temporal_expression(body)) {
      when = body->children[0];
      body = body->children[1];
    }
    for (Node* e : reader.condition_to_effect(body)) {
      // A literal at 0 is a timed literal, no initial value
      // (compilers/start_assignment.hpp); a number given at 0 is one.
      const bool at_first =
          when == at_start || (when == at_zero && !ef.is_boolean_constant(e->children[1]));
      if (at_first) reader.initial_values().add(reader, e, reader.part_line(*fact, line));
      problem.add_expression(ef.make_temporal_expression(when, e));
    }
  }
}

// A conjunction is split into its top-level conjuncts, and each becomes its own statement placed
// at the end; any other goal gives one statement.
void add_goal(PddlParser& reader, Node* goal, int line) {
  reader.check_variables({});  // no variable is declared here
  refuse_non_conditions(reader, ConditionOf::goal, {goal, line}, "the goal");
  auto& ef = reader.expressions();
  Node* at_end = ef.make_point_interval(ef.make_end_anchor());
  auto& problem = *reader.result();
  if (!ef.is_and(goal)) {
    problem.add_expression(ef.make_temporal_expression(at_end, goal));
    return;
  }
  for (std::uint64_t i = 0; i < goal->n; ++i) {
    problem.add_expression(ef.make_temporal_expression(at_end, goal->children[i]));
  }
}

}  // namespace dravo::pddl
