// The closed-world completion of a PDDL initial state.

#include <unordered_set>
#include <vector>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/node.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_parser.hpp"

namespace dravo {

namespace {

template <typename Map>
auto values_of(const Map& map) {
  std::vector<typename Map::mapped_type> values;
  values.reserve(map.size());
  for (const auto& [name, value] : map) values.push_back(value);
  return values;
}

// Every application of every Boolean fluent to objects of its parameter
// types. An object of a type derived from a parameter's type counts as an
// object of that type, as it does for the type checker that accepted the
// facts of the initial state: a predicate over vehicles covers the trucks,
// and a predicate over (either a b) the objects of a and of b.
std::vector<Node*> boolean_ground_fluents(model::ExpressionFactory& ef,
                                          const model::ProblemInstanceImpl& problem) {
  std::vector<Node*> ground;
  for (const auto& [name, fluent] : problem.fluents) {
    if (!fluent->type()->is_boolean()) continue;
    std::vector<std::vector<Node*>> domains;
    for (const auto& parameter : fluent->parameters()) {
      auto type = parameter->type();
      if (!type->is_user_defined()) {
        throw InvalidParameterError("The problem instance contains a non-groundable fluent.");
      }
      domains.emplace_back();
      for (const auto& [object_name, object] : problem.instances(type)) {
        domains.back().push_back(ef.make_instance_reference(object));
      }
    }
    // Odometer over the domains, the last parameter turning fastest.
    std::vector<std::size_t> position(domains.size(), 0);
    bool empty = false;
    for (const auto& domain : domains) empty = empty || domain.empty();
    while (!empty) {
      std::vector<Node*> arguments(domains.size());
      for (std::size_t j = 0; j < domains.size(); ++j) arguments[j] = domains[j][position[j]];
      ground.push_back(ef.make_fluent_reference(fluent, arguments));
      std::size_t j = domains.size();
      while (j > 0 && ++position[j - 1] == domains[j - 1].size()) position[--j] = 0;
      empty = j == 0;
    }
  }
  return ground;
}

}  // namespace

std::shared_ptr<model::ProblemInstanceImpl> close_initial_state(
    Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem) {
  auto& ef = env.expression_factory;
  Node* at_start = ef.make_point_interval(ef.make_start_anchor());

  std::vector<Node*> statements(problem->expressions.begin(), problem->expressions.end());
  std::unordered_set<Node*> initialised;
  for (Node* s : statements) {
    if (ef.is_temporal_expression(s) && s->children[0] == at_start &&
        ef.is_assign(s->children[1])) {
      initialised.insert(s->children[1]->children[0]);
    }
  }

  Node* false_value = ef.make_boolean_constant(false);
  for (Node* g : boolean_ground_fluents(ef, *problem)) {
    if (initialised.count(g) != 0) continue;
    statements.push_back(ef.make_temporal_expression(at_start, ef.make_assign(g, false_value)));
  }

  return env.model_factory->make_problem_instance(
      values_of(problem->actions), values_of(problem->fluents), values_of(problem->constants),
      values_of(problem->instances_by_name), values_of(problem->user_types), statements, {}, {});
}

}  // namespace dravo
