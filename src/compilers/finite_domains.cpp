/*
 * Builds the value domains of finite parameter types and enumerates combinations of them.
 * FiniteDomain builds its nodes once, except for integers, which keep a lower bound and a count
 * and make each constant when asked. FiniteDomains caches one domain per type, and
 * ParameterCombinations keeps pointers into that cache, so the cache must outlive them.
 */
#include "compilers/finite_domains.hpp"

#include <limits>

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "model/builtin_types.hpp"
#include "model/instance.hpp"
#include "model/type_acceptance.hpp"

namespace dravo::model {

namespace {

[[noreturn]] void throw_undefined_domain() {
  throw InternalError("Found an undefined finite-domain type");
}

// u - l + 1 values; none for an empty range. Wider ranges than a 64-bit count
// would be silently cut to their low bits, so they are refused.
std::uint64_t integer_range_size(const IntegerTypeBase& type) {
  const integer& lower = type.lower_bound();
  integer count = type.upper_bound() - lower + 1;
  // Example: [5, 3] gives 3 - 5 + 1 = -1, so 0 values; [2, 4] gives 3.
  if (count <= 0) return 0;
  if (count > integer(std::numeric_limits<unsigned long>::max())) {
    throw InternalError("Found a finite-domain type too large to be ground: ")
        << type.reference_name();
  }
  return static_cast<unsigned long>(count);
}

}  // namespace

std::uint64_t domain_size(const InstancesByName& instances,
                          std::shared_ptr<ParameterImpl> parameter) {
  return domain_size(instances, parameter->type());
}

std::uint64_t domain_size(const InstancesByName& instances, const std::shared_ptr<TypeBase>& type) {
  switch (type->kind()) {
    case TypeBase::BOOLEAN:
      return 2;
    case TypeBase::INTEGER:
      return integer_range_size(static_cast<const IntegerTypeBase&>(*type));
    case TypeBase::RATIONAL:
      return 1;
    case TypeBase::USER_DEFINED:
      return objects_of_type(instances, type).size();
    default:
      throw_undefined_domain();
  }
}

FiniteDomain::FiniteDomain(ExpressionFactory& factory, const InstancesByName& instances,
                           const std::shared_ptr<TypeBase>& type)
    : factory(&factory), type(type) {
  switch (type->kind()) {
    case TypeBase::BOOLEAN:
      values = {factory.make_boolean_constant(true), factory.make_boolean_constant(false)};
      break;
    case TypeBase::INTEGER: {
      const auto& integer_type = static_cast<const IntegerTypeBase&>(*type);
      count = integer_range_size(integer_type);
      lower = integer_type.lower_bound();
      // Integer values are not stored: count comes from the range and value() adds the index to
      // lower, so the count assignment after the switch is skipped.
      return;
    }
    case TypeBase::RATIONAL:
      values = {factory.make_rational_constant(
          static_cast<const RationalTypeBase&>(*type).lower_bound())};
      break;
    case TypeBase::USER_DEFINED:
      for (const auto& instance : objects_of_type(instances, type)) {
        values.push_back(factory.make_instance_reference(instance));
      }
      break;
    default:
      throw_undefined_domain();
  }
  count = values.size();
}

Node* FiniteDomain::value(std::uint64_t index) const {
  if (index >= count) throw InternalError("Required element is out-of-bounds!");
  // Example: lower 2 and index 1 give the constant 3, made afresh on each call.
  if (type->is_integer()) return factory->make_integer_constant(lower + integer(index));
  return values[index];
}

const std::vector<Node*>* FiniteDomain::listed_values() const {
  return type->is_integer() ? nullptr : &values;
}

const FiniteDomain& FiniteDomains::of(const std::shared_ptr<TypeBase>& type) {
  // Keyed by the raw pointer; the domain's own shared_ptr keeps that type alive while its entry
  // exists.
  auto found = domains.find(type.get());
  if (found != domains.end()) return found->second;
  // Built in place on first request; references to unordered_map elements survive rehashing, so
  // pointers handed out earlier stay valid.
  return domains.try_emplace(type.get(), factory, instances, type).first->second;
}

ParameterCombinations::ParameterCombinations(FiniteDomains& domains, const Parameters& parameters,
                                             const std::string& owner) {
  finite_flags.reserve(parameters.size());
  for (const auto& parameter : parameters) {
    auto type = parameter->type();
    bool is_finite = type->is_finite_domain();
    finite_flags.push_back(is_finite);
    if (is_finite) finite.push_back(&domains.of(type));
  }
  // Any empty domain makes the count 0 before multiplying; with no finite parameters total stays
  // 1, one empty combination.
  for (const FiniteDomain* domain : finite) {
    if (domain->size() == 0) {
      total = 0;
      return;
    }
  }
  for (const FiniteDomain* domain : finite) {
    // Multiplies into total, reporting a product beyond 64 bits instead of wrapping it.
    if (__builtin_mul_overflow(total, domain->size(), &total)) {
      throw InternalError("Too many combinations of parameter values to ground ") << owner;
    }
  }
}

// Requires k < count(). Example: sizes 2 and 3, k = 4: first 4 mod 2 = 0, k becomes 2; then 2 mod
// 3 = 2, giving values 0 and 2.
void ParameterCombinations::decode(std::uint64_t k, std::vector<Node*>& values) const {
  values.resize(finite.size());
  for (std::size_t i = 0; i < finite.size(); ++i) {
    std::uint64_t size = finite[i]->size();
    values[i] = finite[i]->value(k % size);
    k /= size;
  }
}

}  // namespace dravo::model
