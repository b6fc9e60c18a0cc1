#pragma once

// SMT formulas: a second family of hash-consed nodes (dravo::Node), separate
// from the problem's expressions, with payloads of their own. One payload
// object stands for one operator, constant value, variable name or function
// symbol, so two formulas are equal exactly when they are the same node.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/numbers.hpp"
#include "expressions/node.hpp"

namespace dravo::smt {

enum FormulaOperatorKind : std::int32_t {
  AND = 0,
  OR = 1,
  NOT = 2,
  IMPLY = 3,
  EQUALS = 4,
  IFF = 5,
  LT = 6,
  LE = 7,
  GT = 8,
  GE = 9,
  TIMES = 10,
  PLUS = 11,
  DIV = 12,
  MINUS = 13,
  ITE = 14,
  SMT_TRUE = 15,
  SMT_FALSE = 16,
  RATIONAL_CONSTANT = 17,
  INTEGER_CONSTANT = 18,
  VARIABLE = 19,
  FUNCTION_APPLICATION = 20,
};

inline constexpr std::uint32_t FORMULA_KIND_COUNT = 21;

// Sort of a formula: kind 0 boolean, 1 real, 2 integer. A function type has
// argument types and the kind of its result. Compared by identity only.
class SmtType {
 public:
  SmtType(int kind, std::vector<SmtType*> argument_types = {})
      : kind(kind), argument_types(std::move(argument_types)) {}
  virtual ~SmtType() = default;

  int kind;
  std::vector<SmtType*> argument_types;
};

class FormulaPayload : public Payload {
 public:
  explicit FormulaPayload(std::int32_t kind) : Payload(kind) {}
  ~FormulaPayload() override = default;
};

class SymbolPayload : public FormulaPayload {
 public:
  SymbolPayload(std::string name, SmtType* type)
      : FormulaPayload(VARIABLE), name(std::move(name)), type(type) {}
  ~SymbolPayload() override = default;

  std::string name;
  SmtType* type;
};

class RationalPayload : public FormulaPayload {
 public:
  explicit RationalPayload(const rational& value)
      : FormulaPayload(RATIONAL_CONSTANT), value(value) {}
  ~RationalPayload() override = default;

  rational value;
};

class IntegerPayload : public FormulaPayload {
 public:
  explicit IntegerPayload(const integer& value) : FormulaPayload(INTEGER_CONSTANT), value(value) {}
  ~IntegerPayload() override = default;

  integer value;
};

class FunctionApplicationPayload : public FormulaPayload {
 public:
  explicit FunctionApplicationPayload(Node* function)
      : FormulaPayload(FUNCTION_APPLICATION), function(function) {}
  ~FunctionApplicationPayload() override = default;

  Node* function;
};

// Writes a formula as text: `out << print_formula{f}`.
struct print_formula {
  Node* formula;
};

std::ostream& operator<<(std::ostream& out, FormulaOperatorKind kind);
std::ostream& operator<<(std::ostream& out, const print_formula& formula);

}  // namespace dravo::smt
