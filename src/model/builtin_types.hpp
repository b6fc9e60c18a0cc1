#pragma once

// The type of every value in a planning problem. Types are created only by the
// model factory, which keeps one object per distinct type, so type equality is
// object identity everywhere in the library.

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <type_traits>

#include "core/numbers.hpp"

namespace dravo::model {

class UserTypeImpl;

class TypeBase {
 public:
  enum TypeCode : std::int32_t {
    BOOLEAN = 0,
    INTEGER = 1,
    RATIONAL = 2,
    STRING = 3,
    USER_DEFINED = 4,
    SET = 5,
    UNRESOLVED = 6,
    INTERVAL = 7,
    VOID = 8,
  };

  explicit TypeBase(TypeCode code) : code(code) {}
  TypeBase(const TypeBase&) = delete;
  TypeBase& operator=(const TypeBase&) = delete;

  TypeCode kind() const { return code; }

  // Identity: the factory never makes two objects for one type.
  bool is_equal(const std::shared_ptr<TypeBase>& other) const { return other.get() == this; }

  bool is_boolean() const { return code == BOOLEAN; }
  bool is_integer() const { return code == INTEGER; }
  bool is_rational() const { return code == RATIONAL; }
  bool is_string() const { return code == STRING; }
  bool is_user_defined() const { return code == USER_DEFINED; }
  bool is_set() const { return code == SET; }
  bool is_unresolved() const { return code == UNRESOLVED; }
  bool is_interval() const { return code == INTERVAL; }
  bool is_void() const { return code == VOID; }

  // The printed name ("boolean", "integer [0, 10]", "set(Robot)", ...).
  virtual const std::string& reference_name() const = 0;
  virtual bool is_finite_domain() const = 0;
  virtual ~TypeBase();

 protected:
  TypeCode code;
};

// Writes the reference name only.
std::ostream& operator<<(std::ostream& out, std::shared_ptr<TypeBase> type);

// The same for pointers to derived type classes, which would otherwise reach
// the standard operator that prints the address. A user type pointer has its
// own operator that writes the declaration (user_type.hpp).
template <typename T>
requires(std::is_base_of_v<TypeBase, T> && !std::is_base_of_v<UserTypeImpl, T>) std::ostream&
operator<<(std::ostream& out, const std::shared_ptr<T>& type) {
  return out << std::shared_ptr<TypeBase>(type);
}

class BooleanTypeBase : public TypeBase {
 public:
  BooleanTypeBase() : TypeBase(BOOLEAN) {}
  const std::string& reference_name() const override;
  bool is_finite_domain() const override { return true; }

 private:
  mutable std::string cached_name;
};

class StringTypeBase : public TypeBase {
 public:
  StringTypeBase() : TypeBase(STRING) {}
  const std::string& reference_name() const override;
  bool is_finite_domain() const override { return false; }

 private:
  mutable std::string cached_name;
};

// A numeric type with optional bounds; the integer and rational types differ
// only in their number type, keyword and finiteness rule.
template <typename Number>
class NumericTypeBase : public TypeBase {
 public:
  bool has_lower_bound() const { return has_lower; }
  bool has_upper_bound() const { return has_upper; }
  const Number& lower_bound() const;  // InvalidParameterError without a lower bound
  const Number& upper_bound() const;  // InvalidParameterError without an upper bound

  const std::string& reference_name() const override;
  bool is_finite_domain() const override;

 protected:
  explicit NumericTypeBase(TypeCode code);
  NumericTypeBase(TypeCode code, const Number& lower, const Number& upper);
  NumericTypeBase(TypeCode code, const Number& bound, bool is_lower);

  Number lower;  // meaningful only when has_lower
  Number upper;  // meaningful only when has_upper
  bool has_upper;
  bool has_lower;
  mutable std::string cached_name;
};

extern template class NumericTypeBase<integer>;
extern template class NumericTypeBase<rational>;

class IntegerTypeBase : public NumericTypeBase<integer> {
 public:
  IntegerTypeBase() : NumericTypeBase(INTEGER) {}
  IntegerTypeBase(const integer& lower, const integer& upper)
      : NumericTypeBase(INTEGER, lower, upper) {}
  // Only a true bool selects the one-bound form: (0, 10) must not read as (0, true).
  template <std::same_as<bool> Bool>
  IntegerTypeBase(const integer& bound, Bool is_lower)
      : NumericTypeBase(INTEGER, bound, is_lower) {}
};

class RationalTypeBase : public NumericTypeBase<rational> {
 public:
  RationalTypeBase() : NumericTypeBase(RATIONAL) {}
  RationalTypeBase(const rational& lower, const rational& upper)
      : NumericTypeBase(RATIONAL, lower, upper) {}
  template <std::same_as<bool> Bool>
  RationalTypeBase(const rational& bound, Bool is_lower)
      : NumericTypeBase(RATIONAL, bound, is_lower) {}
};

}  // namespace dravo::model
