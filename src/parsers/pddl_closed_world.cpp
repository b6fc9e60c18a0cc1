// The closed-world completion of a PDDL initial state.

#include <string>
#include <utility>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/node.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_parser.hpp"
#include "parsers/reading_order.hpp"

namespace dravo {

namespace {

template <typename Map>
auto values_of(const Map& map) {
  std::vector<typename Map::mapped_type> values;
  values.reserve(map.size());
  for (const auto& [name, value] : map) values.push_back(value);
  return values;
}

}  // namespace

std::shared_ptr<model::ProblemInstanceImpl> close_initial_state(
    Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem,
    std::map<std::string, std::string> spellings) {
  auto& ef = env.expression_factory;
  Node* at_start = ef.make_point_interval(ef.make_start_anchor());

  // A timed fact at time 0 is a happening at 0, as PDDL runs it
  // (compilers/start_assignment.hpp): its atom is false before it, as every
  // atom the initial state does not list.
  std::vector<Node*> statements(problem->expressions.begin(), problem->expressions.end());
  // By node id: the targets exist already, so an atom made later is none of them.
  std::vector<bool> initialised(ef.node_count(), false);
  for (Node* s : statements) {
    if (ef.is_temporal_expression(s) && s->children[0] == at_start &&
        ef.is_assign(s->children[1])) {
      initialised[s->children[1]->children[0]->id] = true;
    }
  }

  Node* false_value = ef.make_boolean_constant(false);
  const std::vector<Node*> atoms = in_reading_order(ef, problem->ground_fluent_tables(true));
  // Each statement adds at most two nodes: its assignment and itself.
  ef.reserve_nodes(2 * atoms.size());
  statements.reserve(statements.size() + atoms.size());
  for (Node* g : atoms) {
    if (g->id < initialised.size() && initialised[g->id]) continue;
    statements.push_back(ef.make_temporal_expression(at_start, ef.make_assign(g, false_value)));
  }

  return env.model_factory->make_problem_instance(
      values_of(problem->actions), values_of(problem->fluents), values_of(problem->constants),
      values_of(problem->instances_by_name), values_of(problem->user_types), statements, {}, {},
      /*from_pddl=*/true, std::move(spellings));
}

}  // namespace dravo
