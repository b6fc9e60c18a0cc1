// Ground argument tuples of parametrised fluents, and the value of a fluent
// at arbitrary argument terms.

#include "compilers/finite_domains.hpp"
#include "core/environment.hpp"
#include "core/errors.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "smt/smt_planner.hpp"

namespace dravo {

namespace {

// The domain sizes of the fluent's parameters, refusing infinite domains.
std::vector<std::uint64_t> domain_sizes(const model::ProblemInstanceImpl& problem,
                                        const FluentPtr& fluent) {
  std::vector<std::uint64_t> sizes;
  for (const auto& parameter : fluent->parameters()) {
    if (!parameter->type()->is_finite_domain())
      throw InternalError("Unsupported infinite-domain parameter: ") << parameter->name();
    sizes.push_back(model::domain_size(problem.instances_by_name, parameter));
  }
  return sizes;
}

}  // namespace

const std::vector<std::vector<Node*>>& SmtPlanner::ground_tuples(const FluentPtr& fluent) {
  auto it = tuples.find(fluent.get());
  if (it != tuples.end()) return it->second;
  std::vector<std::uint64_t> sizes = domain_sizes(*problem(), fluent);
  std::uint64_t count = 1;
  for (std::uint64_t size : sizes) count *= size;
  std::vector<std::vector<Node*>> result;
  const auto& parameters = fluent->parameters();
  model::FiniteDomains domains(environment().expression_factory, problem()->instances_by_name);
  for (std::uint64_t c = 0; c < count; ++c) {
    std::vector<Node*> tuple;
    std::uint64_t rest = c;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      tuple.push_back(domains.of(parameters[k]->type()).value(rest % sizes[k]));
      rest /= sizes[k];
    }
    result.push_back(std::move(tuple));
  }
  return tuples.emplace(fluent.get(), std::move(result)).first->second;
}

Node* SmtPlanner::fluent_encoding(const FluentPtr& fluent, const std::vector<Node*>& arguments,
                                  Step step, bool abstract) {
  if (fluent->arity() == 0) return this->fluent(fluent, step);
  std::vector<std::uint64_t> sizes = domain_sizes(*problem(), fluent);
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    if (sizes[k] == 0) {
      throw InternalError("A parameter have no possible instances: ")
          << fluent->parameters()[k]->name() << " in fluent " << fluent->name();
    }
  }
  const auto& all = ground_tuples(fluent);
  Node* result = nullptr;
  for (std::size_t c = 0; c < all.size(); ++c) {
    const std::vector<Node*>& tuple = all[c];
    Node* value = fluent_function(fluent, tuple, step);
    if (c == 0) result = value;  // what arguments outside the domain read
    std::vector<Node*> conditions;
    bool ruled_out = false;
    for (std::size_t k = 0; k < tuple.size() && k < arguments.size(); ++k) {
      Node* x = to_smt(nullptr, tuple[k], 0, 0, 0, 0, abstract);
      if (smt_factory.is_constant(arguments[k]) && smt_factory.is_constant(x)) {
        if (arguments[k] != x) {
          ruled_out = true;
          break;
        }
      } else {
        conditions.push_back(smt_factory.make_equals(arguments[k], x));
      }
    }
    if (ruled_out) continue;
    if (conditions.empty()) return value;
    if (c > 0) result = smt_factory.make_ite(smt_factory.make_and(conditions), value, result);
  }
  if (result == nullptr) {
    throw InternalError(
        "Found a fluent function applied to parameters that do not match the formal "
        "specification: ")
        << fluent->name();
  }
  return result;
}

}  // namespace dravo
