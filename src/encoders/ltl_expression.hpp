#pragma once

// The expression language of the SMV models the LTL encoder writes: the
// propositional and arithmetic operators of SMV, its constants and variables,
// `next` and the temporal operators X, G, F and U. Nodes are ordinary
// hash-consed dravo::Node objects, but they live in the store of one
// LtlExpressionFactory and their payload kinds are numbered apart from the
// model expression kinds, so they never mix with the environment's nodes.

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

// Payload kinds of LTL nodes.
enum LtlNodeType : std::int32_t {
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

inline constexpr std::int32_t LTL_NODE_TYPE_COUNT = 25;

class LtlExpressionPayload : public Payload {
 public:
  explicit LtlExpressionPayload(std::int32_t kind) : Payload(kind) {}
  ~LtlExpressionPayload() override;
};

class RationalPayload : public LtlExpressionPayload {
 public:
  explicit RationalPayload(const rational& value)
      : LtlExpressionPayload(LTL_RATIONAL_CONSTANT), value(value) {}
  rational value;
};

class IntegerPayload : public LtlExpressionPayload {
 public:
  explicit IntegerPayload(const integer& value)
      : LtlExpressionPayload(LTL_INTEGER_CONSTANT), value(value) {}
  integer value;
};

class InstancePayload : public LtlExpressionPayload {
 public:
  explicit InstancePayload(const std::string& name)
      : LtlExpressionPayload(LTL_INSTANCE_CONSTANT), name(name) {}
  std::string name;
};

class Variable;

class VariablePayload : public LtlExpressionPayload {
 public:
  explicit VariablePayload(Variable* variable)
      : LtlExpressionPayload(LTL_VARIABLE_REFERENCE), variable(variable) {}
  Variable* variable;  // owned by the factory, not by the payload
};

// An SMV state variable; its type decides the declaration written for it.
class Variable {
 public:
  Variable(const std::string& name, std::shared_ptr<model::TypeBase> type);
  Variable(const Variable& other);
  virtual ~Variable();

  const std::string& name() const { return name_; }
  std::shared_ptr<model::TypeBase> type() { return type_; }
  std::shared_ptr<model::TypeBase> type() const { return type_; }
  void change_type(std::shared_ptr<model::TypeBase> type);

 private:
  std::string name_;
  std::shared_ptr<model::TypeBase> type_;
};

std::ostream& operator<<(std::ostream& out, const Variable& variable);

}  // namespace dravo::ltl

namespace dravo {

// Stream wrapper that writes an LTL node as SMV text.
struct print_ltl_expression {
  explicit print_ltl_expression(const Node* node) : node(node) {}
  const Node* node;
};

std::ostream& operator<<(std::ostream& out, const print_ltl_expression& printed);

}  // namespace dravo
