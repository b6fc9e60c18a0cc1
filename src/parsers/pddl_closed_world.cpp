// The closed-world completion of a PDDL initial state.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/node.hpp"
#include "expressions/node_kinds.hpp"
#include "model/false_atom_statements.hpp"
#include "model/fluent.hpp"
#include "model/ground_fluent_count.hpp"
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

// The node kinds of the closed world's statements "at start: atom := false",
// worked out once per fluent from its parameters' values: a problem may
// have tens of thousands of them, and every compiler chain first asks which
// kinds its statements hold. Where a parameter's values differ in kind (a
// Boolean parameter's true and false), the atom's own arguments are read.
class ClosedWorldKinds {
 public:
  using KindSet = model::NodeKinds::KindSet;

  ClosedWorldKinds(const model::NodeKinds& node_kinds, Node* at_start, Node* false_value,
                   const std::vector<model::GroundFluentTable>& tables)
      : node_kinds_(node_kinds),
        shell_(bit(TEMPORAL_EXPRESSION) | bit(ASSIGN) | node_kinds.kinds(at_start) |
               node_kinds.kinds(false_value)) {
    for (const model::GroundFluentTable& table : tables) {
      atom_kinds_.emplace(table.references.front()->payload, shared_atom_kinds(table));
    }
  }

  // The kinds of the statement that sets `atom`, an atom of the tables.
  KindSet statement_kinds(const Node* atom) {
    if (atom->payload != last_payload_) {
      last_payload_ = atom->payload;
      last_atom_kinds_ = atom_kinds_.at(atom->payload);
    }
    return shell_ | (last_atom_kinds_ != 0 ? last_atom_kinds_ : read_atom_kinds(atom));
  }

 private:
  static constexpr KindSet bit(NodeType kind) { return model::NodeKinds::bit(kind); }

  // The kinds every atom of `table` holds, 0 when they differ from atom to atom.
  KindSet shared_atom_kinds(const model::GroundFluentTable& table) const {
    KindSet kinds = bit(FLUENT_REFERENCE);
    for (const std::vector<Node*>& values : table.values) {
      const KindSet first = node_kinds_.kinds(values.front());
      for (Node* value : values) {
        if (node_kinds_.kinds(value) != first) return 0;
      }
      kinds |= first;
    }
    return kinds;
  }

  KindSet read_atom_kinds(const Node* atom) const {
    KindSet kinds = bit(FLUENT_REFERENCE);
    for (std::uint64_t i = 0; i < atom->n; ++i) kinds |= node_kinds_.kinds(atom->children[i]);
    return kinds;
  }

  const model::NodeKinds& node_kinds_;
  const KindSet shell_;
  std::unordered_map<const Payload*, KindSet> atom_kinds_;
  const Payload* last_payload_ = nullptr;
  KindSet last_atom_kinds_ = 0;
};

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
  // An atom set at the start exists already; each other one is made here,
  // its assignment and statement only when someone lists them. The store
  // makes room for the atoms at once.
  ef.reserve_nodes(model::ground_fluent_count(*problem, true));
  // An atom made from here on is in no node or reservation yet.
  const std::uint64_t first_new_id = ef.node_count();
  const std::vector<model::GroundFluentTable> tables = problem->ground_fluent_tables(true);
  const std::vector<Node*> atoms = in_reading_order(ef, tables);
  ClosedWorldKinds kinds(env.node_kinds, at_start, false_value, tables);
  // Every statement's kinds are known here: the problem keeps their union,
  // so that its first question about them reads none again.
  model::NodeKinds::KindSet all_kinds = 0;
  for (Node* s : statements) all_kinds |= env.node_kinds.kinds(s);
  std::vector<Node*> false_atoms;
  false_atoms.reserve(atoms.size());
  for (Node* g : atoms) {
    if (g->id < initialised.size() && initialised[g->id]) continue;
    all_kinds |= kinds.statement_kinds(g);
    // A statement that exists already, or is set aside by an earlier
    // reading, takes no new id: it is made, as it would have been found.
    if (g->id < first_new_id && ef.knows_assign(g, false_value) &&
        (ef.knows_temporal_expression(at_start, ef.make_assign(g, false_value)))) {
      statements.push_back(ef.make_temporal_expression(at_start, ef.make_assign(g, false_value)));
    } else {
      false_atoms.push_back(g);
    }
  }

  model::StatementSet closed_statements;
  closed_statements.insert(statements);
  closed_statements.add_unmade(static_cast<const model::FalseAtomStatements*>(
      ef.keep_reservations(std::make_unique<const model::FalseAtomStatements>(
          ef, at_start, std::move(false_atoms), first_new_id))));
  closed_statements.know_kinds(all_kinds);
  return env.model_factory->make_problem_instance_keeping(
      values_of(problem->actions), values_of(problem->fluents), values_of(problem->constants),
      values_of(problem->instances_by_name), values_of(problem->user_types), closed_statements, {},
      {}, /*from_pddl=*/true, std::move(spellings));
}

}  // namespace dravo
