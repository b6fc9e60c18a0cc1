#pragma once

// LtlEncoder: a planning problem as an SMV model whose single LTL
// specification negates the conjunction of the formulas that describe the
// problem's executions; a run of the model violating the specification is a
// plan. The constructor compiles the problem into a ground, flat form (the
// caller's problem is never changed), creates the SMV variables and collects
// the assignments; the encodings build the formulas:
//
//   encode_domain()           clock, end of time, freezing after the end,
//                             progress, actions (ltl_domain_encoding.cpp)
//   encode_frame_condition()  a fluent changes only when something causes it
//   encode_tils(), encode_goals(), encode_problem()   (ltl_problem_encoding.cpp)
//   print_smv_planning_model  the declarations and the specification
//
// Every table iterates in insertion order, which follows name order for
// actions and fluents and statement order for assignments, so the model
// text is the same on every run.

#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "encoders/anml_to_ltl.hpp"
#include "encoders/ltl_expression_factory.hpp"
#include "encoders/ordered_table.hpp"

namespace dravo::model {
class ActionImpl;
class ExpressionFactory;
class FluentImpl;
class InstanceImpl;
class ProblemInstanceImpl;
}  // namespace dravo::model

namespace dravo::ltl {

class LtlEncoder {
 public:
  using ActionPtr = std::shared_ptr<model::ActionImpl>;
  using FluentPtr = std::shared_ptr<model::FluentImpl>;

  LtlEncoder(Environment& env, std::shared_ptr<model::ProblemInstanceImpl> problem);
  LtlEncoder(const LtlEncoder&) = delete;
  LtlEncoder& operator=(const LtlEncoder&) = delete;
  ~LtlEncoder();

  LtlExpressionFactory* ltl_factory() { return &ltl; }

  Node* encode_domain();
  Node* encode_frame_condition(bool without_problem_assignments);
  Node* encode_tils();
  Node* encode_goals();
  Node* encode_problem();
  void print_smv_planning_model(std::ostream& out);

  Environment& environment;
  std::shared_ptr<model::ProblemInstanceImpl> problem;  // the compiled problem
  model::ExpressionFactory* expression_factory;
  LtlExpressionFactory ltl;
  AnmlToLtl problem_translator;
  OrderedTable<ActionPtr, std::shared_ptr<AnmlToLtl>> action_translators;
  std::unordered_set<std::string> used_names;
  OrderedTable<std::string, ActionPtr> actions_by_name;
  OrderedTable<std::string, Node*> action_variables;
  OrderedTable<std::shared_ptr<model::InstanceImpl>, Node*> instance_numbers;
  OrderedTable<ActionPtr, Node*> start_variables;
  OrderedTable<ActionPtr, Node*> duration_variables;
  OrderedTable<std::string, Node*> fluent_variables;
  std::vector<Node*> bound_constraints;
  OrderedTable<FluentPtr, std::vector<Node*>> problem_assignments;
  OrderedTable<FluentPtr, std::vector<std::pair<ActionPtr, Node*>>> action_assignments;
  Node* clock = nullptr;
  Node* end_of_time = nullptr;

 private:
  void create_fluent_variables();
  void create_action_variables();
  void number_instances();
  void collect_assignments();
  // The fluent an assignment statement (possibly at a time point) assigns, or
  // null for any other statement.
  FluentPtr assigned_fluent(Node* statement) const;
  // The translator of an action.
  AnmlToLtl& translator(const ActionPtr& action) const;
  // Interval and body of a statement; an untimed statement holds at the start.
  std::pair<Node*, Node*> interval_and_body(Node* statement) const;
  void encode_action(const ActionPtr& action, std::vector<Node*>& conjuncts);
  void encode_goal(Node* interval, Node* goal, std::vector<Node*>& conjuncts);
};

}  // namespace dravo::ltl
