#pragma once

// The nodes of the LTL encoder's formulas: the propositional and arithmetic
// operators of an SMV model, its constants and state variables, SMV's next()
// and the temporal operators X, G, F and U. They are ordinary expression-graph
// nodes (node.hpp) of a store of their own, with kinds numbered apart from
// the model expressions' kinds.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "core/numbers.hpp"
#include "expressions/node.hpp"

namespace dravo::model {
class TypeBase;
}

namespace dravo::ltl {

enum LtlKind : std::int32_t {
  LTL_AND = 0,
  LTL_OR = 1,
  LTL_NOT = 2,
  LTL_IMPLY = 3,
  LTL_EQUALS = 4,
  LTL_IFF = 5,
  LTL_LT = 6,
  LTL_LE = 7,
  LTL_GT = 8,
  LTL_GE = 9,
  LTL_TIMES = 10,
  LTL_PLUS = 11,
  LTL_DIV = 12,
  LTL_MINUS = 13,
  LTL_TRUE = 14,
  LTL_FALSE = 15,
  LTL_RATIONAL_CONSTANT = 16,
  LTL_INTEGER_CONSTANT = 17,
  LTL_INSTANCE_CONSTANT = 18,
  LTL_VARIABLE_REFERENCE = 19,
  LTL_NEXT = 20,
  LTL_X = 21,
  LTL_G = 22,
  LTL_F = 23,
  LTL_U = 24,
};

// An SMV state variable; its type decides its declaration.
class Variable {
 public:
  Variable(std::string name, std::shared_ptr<model::TypeBase> type)
      : variable_name(std::move(name)), variable_type(std::move(type)) {}
  Variable(const Variable&) = default;
  virtual ~Variable();

  const std::string& name() const { return variable_name; }
  std::shared_ptr<model::TypeBase> type() const { return variable_type; }
  void change_type(std::shared_ptr<model::TypeBase> type) { variable_type = std::move(type); }

 private:
  std::string variable_name;
  std::shared_ptr<model::TypeBase> variable_type;
};

// Writes the variable's name.
std::ostream& operator<<(std::ostream& out, const Variable& variable);

// Operators, true and false: the kind alone, one object per kind.
class LtlExpressionPayload : public Payload {
 public:
  explicit LtlExpressionPayload(LtlKind kind) : Payload(kind) {}
  ~LtlExpressionPayload() override;
};

class RationalPayload : public LtlExpressionPayload {
 public:
  explicit RationalPayload(const rational& value)
      : LtlExpressionPayload(LTL_RATIONAL_CONSTANT), value(value) {}
  ~RationalPayload() override;
  rational value;
};

class IntegerPayload : public LtlExpressionPayload {
 public:
  explicit IntegerPayload(const integer& value)
      : LtlExpressionPayload(LTL_INTEGER_CONSTANT), value(value) {}
  ~IntegerPayload() override;
  integer value;
};

class InstancePayload : public LtlExpressionPayload {
 public:
  explicit InstancePayload(std::string name)
      : LtlExpressionPayload(LTL_INSTANCE_CONSTANT), name(std::move(name)) {}
  ~InstancePayload() override;
  std::string name;
};

// The variable is owned by the factory, not by the payload.
class VariablePayload : public LtlExpressionPayload {
 public:
  explicit VariablePayload(Variable* variable)
      : LtlExpressionPayload(LTL_VARIABLE_REFERENCE), variable(variable) {}
  ~VariablePayload() override;
  Variable* variable;
};

}  // namespace dravo::ltl

namespace dravo {

// Writes an LTL node as SMV text:
//   (a & b & c)   !x   (X !x)   next(v)   f'1/2   (x * -1)
// Empty conjunctions, disjunctions, sums and products print as their neutral
// elements TRUE, FALSE, 0 and 1; one operand prints alone.
struct print_ltl_expression {
  explicit print_ltl_expression(Node* expr) : expr(expr) {}
  Node* expr;
};

std::ostream& operator<<(std::ostream& out, const print_ltl_expression& printed);

}  // namespace dravo
