// Finite domains and the enumeration of the ground fluents of a flat problem.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "model/builtin_types.hpp"
#include "model/finite_domain.hpp"
#include "model/fluent.hpp"
#include "model/ground_fluent_count.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "model/type_acceptance.hpp"
#include "model/user_type.hpp"

namespace dravo::model {

namespace {

using Instances = ProblemInstanceImpl::Instances;

[[noreturn]] void throw_undefined_domain() {
  throw InternalError("Found an undefined finite-domain type");
}

[[noreturn]] void throw_not_groundable() {
  throw InvalidParameterError("The problem instance contains a non-groundable fluent.");
}

// The domain of one parameter type: its size, and for a user type its objects
// in order, so that positions need no walk over all objects.
struct Domain {
  std::shared_ptr<TypeBase> type;
  std::uint64_t size = 0;
  std::vector<std::shared_ptr<InstanceImpl>> objects;
  // The reference node of each object once asked for: every combination of
  // arguments asks again, and looking an object's node up is costly.
  mutable std::vector<Node*> references;
};

Domain make_domain(const Instances& instances, const std::shared_ptr<TypeBase>& type) {
  Domain domain;
  domain.type = type;
  switch (type->kind()) {
    case TypeBase::BOOLEAN:
      domain.size = 2;
      break;
    case TypeBase::INTEGER: {
      const auto& integer_type = static_cast<const IntegerTypeBase&>(*type);
      integer count = integer_type.upper_bound() - integer_type.lower_bound() + 1;
      // An empty range has no values; a range wider than 64 bits cannot be ground.
      if (count <= 0) break;
      if (count > integer(std::numeric_limits<unsigned long>::max())) throw_not_groundable();
      domain.size = static_cast<unsigned long>(count);
      break;
    }
    case TypeBase::RATIONAL:
      domain.size = 1;
      break;
    case TypeBase::USER_DEFINED:
      domain.objects = objects_of_type(instances, type);
      domain.size = domain.objects.size();
      break;
    default:
      throw_undefined_domain();
  }
  return domain;
}

Node* domain_value(Environment& env, const Domain& domain, std::uint64_t i) {
  auto& factory = env.expression_factory;
  if (domain.type->is_user_defined()) {
    if (domain.references.empty()) domain.references.assign(domain.size, nullptr);
    Node*& reference = domain.references[i];
    if (reference == nullptr) reference = factory.make_instance_reference(domain.objects[i]);
    return reference;
  }
  if (domain.type->is_boolean()) return factory.make_boolean_constant(i == 0);
  if (domain.type->is_integer()) {
    const auto& integer_type = static_cast<const IntegerTypeBase&>(*domain.type);
    return factory.make_integer_constant(integer_type.lower_bound() + integer(i));
  }
  const auto& rational_type = static_cast<const RationalTypeBase&>(*domain.type);
  return factory.make_rational_constant(rational_type.lower_bound());
}

void require_flat(const std::map<std::string, std::shared_ptr<UserTypeImpl>>& user_types) {
  for (const auto& [name, type] : user_types) {
    if (!type->actions.empty() || !type->user_types.empty() || !type->fluents.empty()) {
      throw InvalidParameterError("The problem instance is not flat!");
    }
  }
}

// Each type's domain, built once however many parameters share it.
class KnownDomains {
 public:
  explicit KnownDomains(const Instances& instances) : instances_(instances) {}

  const Domain& of(const std::shared_ptr<TypeBase>& type) {
    auto found = domains_.find(type.get());
    if (found == domains_.end()) {
      found = domains_.emplace(type.get(), make_domain(instances_, type)).first;
    }
    return found->second;
  }

  // The domains of the fluent's parameters in order; empty when one of them
  // has no values, so the fluent has no ground application.
  std::vector<const Domain*> of_parameters(const FluentImpl& fluent) {
    std::vector<const Domain*> domains;
    bool empty = false;
    for (const auto& parameter : fluent.parameters()) {
      auto type = parameter->type();
      if (!type->is_finite_domain()) throw_not_groundable();
      domains.push_back(&of(type));
      empty = empty || domains.back()->size == 0;
    }
    if (empty) return {};
    applications_ = 1;
    // More ground applications than a 64-bit count can hold cannot be enumerated.
    for (const Domain* domain : domains) {
      if (__builtin_mul_overflow(applications_, domain->size, &applications_)) {
        throw_not_groundable();
      }
    }
    return domains;
  }

  // The number of ground applications of the fluent last asked about.
  std::uint64_t applications() const { return applications_; }

 private:
  const Instances& instances_;
  std::unordered_map<const TypeBase*, Domain> domains_;
  std::uint64_t applications_ = 0;
};

// domain_value where the object's reference node is known already, as it
// is for all but the first use of each object.
inline Node* known_or_new_value(Environment& env, const Domain& domain, std::uint64_t i) {
  if (i < domain.references.size() && domain.references[i] != nullptr) return domain.references[i];
  return domain_value(env, domain, i);
}

// Every application of the table's fluent, in mixed radix over the domain
// sizes, the first parameter varying fastest. Only the digits that turn ask
// for their value again, first to last: the values are asked for (and
// made) in the order of a full count.
void fill_references(Environment& env, GroundFluentTable& table,
                     const std::vector<const Domain*>& domains) {
  auto& factory = env.expression_factory;
  std::vector<std::uint64_t> digits(domains.size(), 0);
  std::vector<Node*> arguments;
  for (const Domain* domain : domains) arguments.push_back(known_or_new_value(env, *domain, 0));
  table.references.push_back(factory.make_fluent_reference(table.fluent, arguments));
  for (;;) {
    std::size_t j = 0;
    for (; j < domains.size() && ++digits[j] == domains[j]->size; ++j) {
      digits[j] = 0;
      arguments[j] = known_or_new_value(env, *domains[j], 0);
    }
    if (j == domains.size()) return;
    arguments[j] = known_or_new_value(env, *domains[j], digits[j]);
    table.references.push_back(
        factory.make_fluent_reference_like(table.references.front(), arguments));
  }
}

// The values of each parameter in order. Every value is in some
// combination: these nodes exist already.
void fill_values(Environment& env, GroundFluentTable& table,
                 const std::vector<const Domain*>& domains) {
  for (const Domain* domain : domains) {
    std::vector<Node*>& values = table.values.emplace_back();
    for (std::uint64_t i = 0; i < domain->size; ++i)
      values.push_back(domain_value(env, *domain, i));
  }
}

}  // namespace

Node* domain_item(Environment& env, const Instances& instances,
                  const std::shared_ptr<TypeBase>& type, std::uint64_t i) {
  auto& factory = env.expression_factory;
  switch (type->kind()) {
    case TypeBase::RATIONAL:
      return factory.make_rational_constant(
          static_cast<const RationalTypeBase&>(*type).lower_bound());
    case TypeBase::USER_DEFINED: {
      const auto objects = objects_of_type(instances, type);
      if (i >= objects.size()) throw InternalError("Required element is out-of-bounds!");
      return factory.make_instance_reference(objects[i]);
    }
    case TypeBase::BOOLEAN:
      return factory.make_boolean_constant(i == 0);
    case TypeBase::INTEGER:
      return factory.make_integer_constant(
          static_cast<const IntegerTypeBase&>(*type).lower_bound() + integer(i));
    default:
      throw_undefined_domain();
  }
}

std::unordered_set<Node*> ProblemInstanceImpl::all_ground_fluents(bool only_boolean) const {
  // Inserted one by one, as callers iterate the set: its buckets, and so its
  // order, are those of a set grown by insertion.
  std::unordered_set<Node*> result;
  for (Node* fluent : ground_fluent_list(only_boolean)) result.insert(fluent);
  return result;
}

std::vector<Node*> ProblemInstanceImpl::ground_fluent_list(bool only_boolean) const {
  std::vector<Node*> result;
  for (const GroundFluentTable& table : ground_fluent_tables(only_boolean)) {
    result.insert(result.end(), table.references.begin(), table.references.end());
  }
  return result;
}

std::uint64_t ground_fluent_count(const ProblemInstanceImpl& problem, bool only_boolean) {
  require_flat(problem.user_types);
  KnownDomains known_domains(problem.instances_by_name);
  std::uint64_t count = 0;
  for (const auto& [name, fluent] : problem.fluents) {
    if (only_boolean && !fluent->type()->is_boolean()) continue;
    if (!fluent->has_parameters()) {
      ++count;
    } else if (!known_domains.of_parameters(*fluent).empty()) {
      count += known_domains.applications();
    }
  }
  return count;
}

std::vector<GroundFluentTable> ProblemInstanceImpl::ground_fluent_tables(bool only_boolean) const {
  require_flat(user_types);
  // Keeps the problem alive while nodes are built.
  auto self = shared_from_this();
  auto& factory = env_.expression_factory;
  KnownDomains known_domains(instances_by_name);
  std::vector<GroundFluentTable> tables;
  for (const auto& [name, fluent] : fluents) {
    if (only_boolean && !fluent->type()->is_boolean()) continue;
    if (!fluent->has_parameters()) {
      tables.push_back({fluent, {}, {factory.make_fluent_reference(fluent, {})}});
      continue;
    }
    const std::vector<const Domain*> domains = known_domains.of_parameters(*fluent);
    if (domains.empty()) continue;
    GroundFluentTable& table = tables.emplace_back();
    table.fluent = fluent;
    table.references.reserve(known_domains.applications());
    fill_references(env_, table, domains);
    fill_values(env_, table, domains);
  }
  return tables;
}

}  // namespace dravo::model
