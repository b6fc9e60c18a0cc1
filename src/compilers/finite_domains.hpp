#pragma once

// The finite domains of parameter types and the enumeration of parameter
// value combinations, as the grounder sees them:
//
//   boolean           true, false
//   integer [l, u]    l, l + 1, ..., u   (empty when u < l)
//   rational [v, v]   v
//   user type T       the problem's objects whose type is T itself, in name
//                     order (objects of subtypes are not values of T; an
//                     either type takes those of its alternatives too,
//                     see model/type_acceptance.hpp)
//
// Any other type is InternalError "Found an undefined finite-domain type".
// A domain is computed once per type and grounding run (FiniteDomains), so
// enumerating a combination costs one table read per parameter.
//
// Combination k of the domains n_1 ... n_m is read with the first parameter
// as the fastest-varying digit: index_i = (k div (n_1 ... n_{i-1})) mod n_i.
// Counts that do not fit 64 bits are refused with an InternalError rather
// than wrapped around.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/numbers.hpp"
#include "expressions/node.hpp"
#include "model/parameter.hpp"

namespace dravo::model {

class ExpressionFactory;
class InstanceImpl;
class TypeBase;

using InstancesByName = std::map<std::string, std::shared_ptr<InstanceImpl>>;

// The number of values of the parameter's type. An integer type without
// both bounds fails with the bound accessor's InvalidParameterError.
std::uint64_t domain_size(const InstancesByName& instances,
                          std::shared_ptr<ParameterImpl> parameter);
std::uint64_t domain_size(const InstancesByName& instances, const std::shared_ptr<TypeBase>& type);

class FiniteDomain {
 public:
  FiniteDomain(ExpressionFactory& factory, const InstancesByName& instances,
               const std::shared_ptr<TypeBase>& type);

  std::uint64_t size() const { return count; }
  // InternalError "Required element is out-of-bounds!" for index >= size().
  Node* value(std::uint64_t index) const;
  // Every value in order; null for an integer type, whose values are made
  // when asked for.
  const std::vector<Node*>* listed_values() const;

 private:
  ExpressionFactory* factory;
  std::shared_ptr<TypeBase> type;
  std::uint64_t count = 0;
  integer lower;              // integer types: the first value
  std::vector<Node*> values;  // every other type: all values, in order
};

// The domains of one grounding run, each built on first use.
class FiniteDomains {
 public:
  FiniteDomains(ExpressionFactory& factory, const InstancesByName& instances)
      : factory(factory), instances(instances) {}

  const FiniteDomain& of(const std::shared_ptr<TypeBase>& type);

 private:
  ExpressionFactory& factory;
  const InstancesByName& instances;
  std::unordered_map<const TypeBase*, FiniteDomain> domains;
};

// The value combinations of the finite-domain parameters of one fluent,
// constant or action; the other parameters are left open.
class ParameterCombinations {
 public:
  // `owner` names the fluent, constant or action in the overflow message.
  ParameterCombinations(FiniteDomains& domains, const Parameters& parameters,
                        const std::string& owner);

  bool has_finite_parameters() const { return !finite.empty(); }
  bool is_finite(std::size_t parameter) const { return finite_flags[parameter]; }
  std::uint64_t count() const { return total; }
  std::size_t finite_count() const { return finite.size(); }
  // The domain of the finite parameter at `index` among the finite ones.
  const FiniteDomain& domain(std::size_t index) const { return *finite[index]; }
  // The values of combination k, in parameter order of the finite parameters.
  void decode(std::uint64_t k, std::vector<Node*>& values) const;

 private:
  std::vector<const FiniteDomain*> finite;
  std::vector<bool> finite_flags;
  std::uint64_t total = 1;
};

}  // namespace dravo::model
