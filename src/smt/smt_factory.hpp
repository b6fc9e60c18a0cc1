#pragma once

// SmtFactory: creates, interns and owns every SMT formula, payload and type of
// one SMT planner, and makes its solvers. Builders never simplify, flatten or
// check sorts (the solver checks sorts): make_and(a, b) and make_and(b, a) are
// two nodes, and the rational 2 and the integer 2 are two nodes.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/env_object.hpp"
#include "core/number_value_hash.hpp"
#include "smt/smt_formula.hpp"

namespace dravo::smt {

class SmtSolver;

class SmtFactory : public EnvObject {
 public:
  explicit SmtFactory(Environment& env);
  SmtFactory(const SmtFactory&) = delete;
  SmtFactory& operator=(const SmtFactory&) = delete;
  ~SmtFactory() override;

  SmtType* boolean_type() { return &boolean_; }
  SmtType* integer_type() { return &integer_; }
  SmtType* real_type() { return &real_; }
  // A new type on every call, even for an equal signature.
  SmtType* function_type(const std::vector<SmtType*>& argument_types, SmtType* return_type);

  Node* make_and(Node* a, Node* b);
  Node* make_and(Node* a, Node* b, Node* c);
  Node* make_and(Node* a, Node* b, Node* c, Node* d);
  Node* make_and(const std::vector<Node*>& operands);
  Node* make_or(Node* a, Node* b);
  Node* make_or(Node* a, Node* b, Node* c);
  Node* make_or(Node* a, Node* b, Node* c, Node* d);
  Node* make_or(const std::vector<Node*>& operands);
  Node* make_plus(Node* a, Node* b);
  Node* make_plus(const std::vector<Node*>& operands);
  Node* make_times(Node* a, Node* b);
  Node* make_not(Node* a);
  Node* make_imply(Node* a, Node* b);
  Node* make_iff(Node* a, Node* b);
  Node* make_equals(Node* a, Node* b);
  Node* make_lt(Node* a, Node* b);
  Node* make_le(Node* a, Node* b);
  Node* make_gt(Node* a, Node* b);
  Node* make_ge(Node* a, Node* b);
  Node* make_div(Node* a, Node* b);
  Node* make_minus(Node* a, Node* b);
  Node* make_ite(Node* condition, Node* then_formula, Node* else_formula);
  Node* make_boolean_constant(bool value);
  Node* make_rational_constant(const rational& value);
  Node* make_integer_constant(const integer& value);
  // x * -1
  Node* make_unary_minus(Node* x);
  // RedefinitionError when the name is known with another type object.
  Node* make_variable(const std::string& name, SmtType* type);
  // A variable named prefix (default "__fv_") plus the next free counter value.
  Node* make_fresh_variable(SmtType* type, const char* prefix = nullptr);
  Node* make_function_application(Node* function, const std::vector<Node*>& arguments);

  // A new plain solver, or an optimising one; both implement SmtOptimizer.
  std::shared_ptr<SmtSolver> make_smt_solver(bool optimizer);

  bool is_and(Node* f) const { return f->payload->kind == AND; }
  bool is_or(Node* f) const { return f->payload->kind == OR; }
  bool is_not(Node* f) const { return f->payload->kind == NOT; }
  bool is_imply(Node* f) const { return f->payload->kind == IMPLY; }
  bool is_iff(Node* f) const { return f->payload->kind == IFF; }
  bool is_equals(Node* f) const { return f->payload->kind == EQUALS; }
  bool is_lt(Node* f) const { return f->payload->kind == LT; }
  bool is_le(Node* f) const { return f->payload->kind == LE; }
  bool is_gt(Node* f) const { return f->payload->kind == GT; }
  bool is_ge(Node* f) const { return f->payload->kind == GE; }
  bool is_times(Node* f) const { return f->payload->kind == TIMES; }
  bool is_plus(Node* f) const { return f->payload->kind == PLUS; }
  bool is_div(Node* f) const { return f->payload->kind == DIV; }
  bool is_minus(Node* f) const { return f->payload->kind == MINUS; }
  bool is_ite(Node* f) const { return f->payload->kind == ITE; }
  bool is_true(Node* f) const { return f->payload->kind == SMT_TRUE; }
  bool is_false(Node* f) const { return f->payload->kind == SMT_FALSE; }
  bool is_rational_constant(Node* f) const { return f->payload->kind == RATIONAL_CONSTANT; }
  bool is_integer_constant(Node* f) const { return f->payload->kind == INTEGER_CONSTANT; }
  bool is_variable(Node* f) const { return f->payload->kind == VARIABLE; }
  bool is_function_application(Node* f) const { return f->payload->kind == FUNCTION_APPLICATION; }
  bool is_boolean_constant(Node* f) const { return is_true(f) || is_false(f); }
  bool is_constant(Node* f) const {
    return is_boolean_constant(f) || is_rational_constant(f) || is_integer_constant(f);
  }

  const std::string& get_variable_name(Node* f) const;
  SmtType* get_variable_type(Node* f) const;
  const rational& get_rational_constant(Node* f) const;
  const integer& get_integer_constant(Node* f) const;
  Node* get_applied_function(Node* f) const;

  bool has_variable(const std::string& name) const { return variables_.count(name) != 0; }
  std::size_t variable_count() const { return variables_.size(); }
  std::uint64_t fresh_counter() const { return fresh_counter_; }
  // Number of formula nodes made so far.
  std::uint64_t size() const { return node_manager_.size(); }

 private:
  Node* make_vector_node(FormulaPayload* payload, const std::vector<Node*>& operands);

  NodeManager node_manager_;
  std::uint64_t fresh_counter_ = 0;
  std::unordered_map<std::string, SymbolPayload*> variables_;
  std::unordered_map<rational, RationalPayload*, NumberValueHash> rational_constants_;
  std::unordered_map<integer, IntegerPayload*> integer_constants_;
  std::unordered_map<Node*, FunctionApplicationPayload*> function_applications_;
  std::vector<FormulaPayload*> operator_payloads_;
  SmtType boolean_{0};
  SmtType integer_{2};
  SmtType real_{1};
  std::unordered_set<SmtType*> function_types_;
};

}  // namespace dravo::smt
