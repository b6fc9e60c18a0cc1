// The closed-world completion of a PDDL initial state.

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/node.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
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

// Ground fluents in reading order: by fluent name, then by the names of the
// arguments from the first on. They arrive as a hash set; this fixes the
// order in which their statements are made, and so their order in the problem.
std::vector<Node*> in_reading_order(model::ExpressionFactory& ef,
                                    const std::unordered_set<Node*>& fluents) {
  struct Keyed {
    std::vector<std::string> key;
    Node* fluent;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(fluents.size());
  for (Node* g : fluents) {
    Keyed entry{{ef.get_fluent_from_reference(g)->name()}, g};
    for (std::uint64_t i = 0; i < g->n; ++i) {
      Node* argument = g->children[i];
      entry.key.push_back(ef.is_instance_reference(argument)
                              ? ef.get_instance_from_reference(argument)->name()
                              : std::to_string(argument->id));
    }
    keyed.push_back(std::move(entry));
  }
  std::sort(keyed.begin(), keyed.end(),
            [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  std::vector<Node*> ordered;
  ordered.reserve(keyed.size());
  for (const auto& entry : keyed) ordered.push_back(entry.fluent);
  return ordered;
}

}  // namespace

std::shared_ptr<model::ProblemInstanceImpl> close_initial_state(
    Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem) {
  auto& ef = env.expression_factory;
  Node* at_start = ef.make_point_interval(ef.make_start_anchor());

  // A timed fact at time 0 sets its atom at the start as well: completing it
  // too would initialise the atom twice.
  Node* at_zero = ef.make_point_interval(ef.make_rational_constant(rational(0)));

  std::vector<Node*> statements(problem->expressions.begin(), problem->expressions.end());
  std::unordered_set<Node*> initialised;
  for (Node* s : statements) {
    if (ef.is_temporal_expression(s) &&
        (s->children[0] == at_start || s->children[0] == at_zero) &&
        ef.is_assign(s->children[1])) {
      initialised.insert(s->children[1]->children[0]);
    }
  }

  Node* false_value = ef.make_boolean_constant(false);
  for (Node* g : in_reading_order(ef, problem->all_ground_fluents(true))) {
    if (initialised.count(g) != 0) continue;
    statements.push_back(ef.make_temporal_expression(at_start, ef.make_assign(g, false_value)));
  }

  return env.model_factory->make_problem_instance(
      values_of(problem->actions), values_of(problem->fluents), values_of(problem->constants),
      values_of(problem->instances_by_name), values_of(problem->user_types), statements, {}, {});
}

}  // namespace dravo
