/*
 * Builds and owns the payloads behind SMT nodes, and node_manager_ creates nodes over them. There
 * is one payload per operator kind made up front, one per distinct rational or integer value, one
 * per variable name and one per applied function. Getters check a node's kind and throw
 * InvalidParameterError on a mismatch before reading its payload. The destructor deletes every
 * payload and recorded function type, so nodes from this factory must not outlive it.
 * make_smt_solver hands this factory to a KorvSolver, which both reads and builds nodes through
 * it.
 */
#include "smt/smt_factory.hpp"

#include "core/errors.hpp"
#include "smt/korv_solver.hpp"

namespace dravo::smt {

namespace {

// Names a type kind for error messages; kinds outside 0 to 2 read as unknown.
const char* type_kind_name(int kind) {
  switch (kind) {
    case 0:
      return "boolean";
    case 1:
      return "real";
    case 2:
      return "integer";
    default:
      return "unknown";
  }
}

}  // namespace

// Payloads are pushed in kind order from AND to SMT_FALSE. operator_payloads_[kind] finds the
// right one only if AND is 0 and the kinds are consecutive.
SmtFactory::SmtFactory(Environment& env) : EnvObject(env) {
  for (std::int32_t kind = AND; kind <= SMT_FALSE; ++kind)
    operator_payloads_.push_back(new FormulaPayload(kind));
}

SmtFactory::~SmtFactory() {
  for (auto& [name, payload] : variables_) delete payload;
  for (auto& [value, payload] : rational_constants_) delete payload;
  for (auto& [value, payload] : integer_constants_) delete payload;
  for (auto& [function, payload] : function_applications_) delete payload;
  for (FormulaPayload* payload : operator_payloads_) delete payload;
  for (SmtType* type : function_types_) delete type;
}

// Function types are not interned: each call allocates a new type, kept only so the destructor can
// delete it. It copies the return type's kind but not the return type's own argument list.
SmtType* SmtFactory::function_type(const std::vector<SmtType*>& argument_types,
                                   SmtType* return_type) {
  auto* type = new SmtType(return_type->kind, argument_types);
  function_types_.insert(type);
  return type;
}

// The vector's size becomes the node's child count, so an empty vector gives a node with no
// children, e.g. an empty conjunction.
Node* SmtFactory::make_vector_node(FormulaPayload* payload, const std::vector<Node*>& operands) {
  return node_manager_.make_node(payload, operands.data(), operands.size());
}

Node* SmtFactory::make_and(Node* a, Node* b) {
  return node_manager_.make_node(operator_payloads_[AND], a, b);
}
Node* SmtFactory::make_and(Node* a, Node* b, Node* c) {
  return node_manager_.make_node(operator_payloads_[AND], a, b, c);
}
Node* SmtFactory::make_and(Node* a, Node* b, Node* c, Node* d) {
  return node_manager_.make_node(operator_payloads_[AND], a, b, c, d);
}
Node* SmtFactory::make_and(const std::vector<Node*>& operands) {
  return make_vector_node(operator_payloads_[AND], operands);
}
Node* SmtFactory::make_or(Node* a, Node* b) {
  return node_manager_.make_node(operator_payloads_[OR], a, b);
}
Node* SmtFactory::make_or(Node* a, Node* b, Node* c) {
  return node_manager_.make_node(operator_payloads_[OR], a, b, c);
}
Node* SmtFactory::make_or(Node* a, Node* b, Node* c, Node* d) {
  return node_manager_.make_node(operator_payloads_[OR], a, b, c, d);
}
Node* SmtFactory::make_or(const std::vector<Node*>& operands) {
  return make_vector_node(operator_payloads_[OR], operands);
}
Node* SmtFactory::make_plus(Node* a, Node* b) {
  return node_manager_.make_node(operator_payloads_[PLUS], a, b);
}
Node* SmtFactory::make_plus(const std::vector<Node*>& operands) {
  return make_vector_node(operator_payloads_[PLUS], operands);
}
Node* SmtFactory::make_times(Node* a, Node* b) {
  return node_manager_.make_node(operator_payloads_[TIMES], a, b);
}
Node* SmtFactory::make_not(Node* a) {
  return node_manager_.make_node(operator_payloads_[NOT], a);
}
Node* SmtFactory::make_imply(Node* a, Node* b) {
  return node_manager_.make_node(operator_payloads_[IMPLY], a, b);
}
Node* SmtFactory::make_iff(Node* a, Node* b) {
  return node_manager_.make_node(operator_payloads_[IFF], a, b);
}
Node* SmtFactory::make_equals(Node* a, Node* b) {
  return node_manager_.make_node(operator_payloads_[EQUALS], a, b);
}
Node* SmtFactory::make_lt(Node* a, Node* b) {
  return node_manager_.make_node(operator_payloads_[LT], a, b);
}
Node* SmtFactory::make_le(Node* a, Node* b) {
  return node_manager_.make_node(operator_payloads_[LE], a, b);
}
Node* SmtFactory::make_gt(Node* a, Node* b) {
  return node_manager_.make_node(operator_payloads_[GT], a, b);
}
Node* SmtFactory::make_ge(Node* a, Node* b) {
  return node_manager_.make_node(operator_payloads_[GE], a, b);
}
Node* SmtFactory::make_div(Node* a, Node* b) {
  return node_manager_.make_node(operator_payloads_[DIV], a, b);
}
Node* SmtFactory::make_minus(Node* a, Node* b) {
  return node_manager_.make_node(operator_payloads_[MINUS], a, b);
}
Node* SmtFactory::make_ite(Node* condition, Node* then_formula, Node* else_formula) {
  return node_manager_.make_node(operator_payloads_[ITE], condition, then_formula, else_formula);
}

// true and false reuse the SMT_TRUE and SMT_FALSE operator payloads and carry no children.
Node* SmtFactory::make_boolean_constant(bool value) {
  return node_manager_.make_node(operator_payloads_[value ? SMT_TRUE : SMT_FALSE]);
}

Node* SmtFactory::make_rational_constant(const rational& value) {
  // try_emplace with a null slot allocates a payload only for a value not seen before, so equal
  // values share one payload.
  auto [it, inserted] = rational_constants_.try_emplace(value, nullptr);
  if (inserted) it->second = new RationalPayload(value);
  return node_manager_.make_node(it->second);
}

Node* SmtFactory::make_integer_constant(const integer& value) {
  auto [it, inserted] = integer_constants_.try_emplace(value, nullptr);
  if (inserted) it->second = new IntegerPayload(value);
  return node_manager_.make_node(it->second);
}

// -x is built as x * -1, with -1 as an integer constant.
Node* SmtFactory::make_unary_minus(Node* x) {
  return make_times(x, make_integer_constant(-1));
}

Node* SmtFactory::make_variable(const std::string& name, SmtType* type) {
  auto it = variables_.find(name);
  if (it != variables_.end()) {
    // Types compare by pointer, so reusing a name with a separately built but identical function
    // type also throws.
    if (it->second->type != type) {
      throw RedefinitionError("Variable '")
          << name << "' already defined as " << type_kind_name(it->second->type->kind);
    }
    return node_manager_.make_node(it->second);
  }
  auto* payload = new SymbolPayload(name, type);
  variables_.emplace(name, payload);
  return node_manager_.make_node(payload);
}

// The counter is shared by all prefixes and only grows, and taken names are skipped. For example,
// with the counter at 3 and __fv_3 already defined, the result is __fv_4.
Node* SmtFactory::make_fresh_variable(SmtType* type, const char* prefix) {
  const std::string base = prefix == nullptr ? "__fv_" : prefix;
  std::string name;
  do {
    name = base + std::to_string(fresh_counter_++);
  } while (variables_.count(name) != 0);
  return make_variable(name, type);
}

Node* SmtFactory::make_function_application(Node* function, const std::vector<Node*>& arguments) {
  // Each function node gets one payload, shared by all its applications, and the arguments become
  // the node's children.
  auto [it, inserted] = function_applications_.try_emplace(function, nullptr);
  if (inserted) it->second = new FunctionApplicationPayload(function);
  return make_vector_node(it->second, arguments);
}

std::shared_ptr<SmtSolver> SmtFactory::make_smt_solver(bool optimizer) {
  return std::make_shared<KorvSolver>(environment(), *this, optimizer);
}

const std::string& SmtFactory::get_variable_name(Node* f) const {
  if (!is_variable(f)) throw InvalidParameterError("A variable was expected");
  return static_cast<SymbolPayload*>(f->payload)->name;
}

SmtType* SmtFactory::get_variable_type(Node* f) const {
  if (!is_variable(f)) throw InvalidParameterError("A variable was expected");
  return static_cast<SymbolPayload*>(f->payload)->type;
}

const rational& SmtFactory::get_rational_constant(Node* f) const {
  if (!is_rational_constant(f)) throw InvalidParameterError("A rational constant was expected");
  return static_cast<RationalPayload*>(f->payload)->value;
}

const integer& SmtFactory::get_integer_constant(Node* f) const {
  if (!is_integer_constant(f)) throw InvalidParameterError("An integer constant was expected");
  return static_cast<IntegerPayload*>(f->payload)->value;
}

Node* SmtFactory::get_applied_function(Node* f) const {
  if (!is_function_application(f))
    throw InvalidParameterError("A function application was expected");
  return static_cast<FunctionApplicationPayload*>(f->payload)->function;
}

}  // namespace dravo::smt
