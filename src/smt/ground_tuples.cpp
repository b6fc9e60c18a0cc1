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

const std::vector<std::uint64_t>& SmtPlanner::domain_sizes(const FluentPtr& fluent) {
  auto it = parameter_domain_sizes.find(fluent.get());
  if (it != parameter_domain_sizes.end()) return it->second;
  std::vector<std::uint64_t> sizes;
  for (const auto& parameter : fluent->parameters()) {
    if (!parameter->type()->is_finite_domain())
      throw InternalError("Unsupported infinite-domain parameter: ") << parameter->name();
    sizes.push_back(model::domain_size(problem()->instances_by_name, parameter));
  }
  return parameter_domain_sizes.emplace(fluent.get(), std::move(sizes)).first->second;
}

const std::vector<std::vector<Node*>>& SmtPlanner::ground_tuples(const FluentPtr& fluent) {
  auto it = tuples.find(fluent.get());
  if (it != tuples.end()) return it->second;
  const std::vector<std::uint64_t>& sizes = domain_sizes(fluent);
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

// The chain of if-then-else over the ground tuples, first tuple innermost:
// each tuple whose constants agree with the constant arguments adds
// ite(the other arguments equal its values, its value in the state, chain so
// far), the value being the variable or, for a static fluent, the constant.
// Only the tuples agreeing with the constant arguments are visited (in
// increasing tuple number), so a call costs the product of the domains of
// the non-constant arguments, not of all of them.
Node* SmtPlanner::fluent_encoding(const FluentPtr& fluent, const std::vector<Node*>& arguments,
                                  Step step, bool abstract) {
  if (fluent->arity() == 0) return state_value(fluent, {}, step);
  const std::vector<std::uint64_t>& sizes = domain_sizes(fluent);
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    if (sizes[k] == 0) {
      throw InvalidParameterError("A parameter have no possible instances: ")
          << fluent->parameters()[k]->name() << " in fluent " << fluent->name();
    }
  }
  const auto& all = ground_tuples(fluent);
  if (all.empty() || arguments.size() < sizes.size()) {
    throw InternalError(
        "Found a fluent function applied to parameters that do not match the formal "
        "specification: ")
        << fluent->name();
  }
  // The SMT value of each domain item, per position.
  auto value_of = [&](std::size_t k, std::uint64_t d) {
    std::uint64_t stride = 1;
    for (std::size_t j = 0; j < k; ++j) stride *= sizes[j];
    return to_smt(nullptr, all[d * stride][k], 0, 0, 0, 0, abstract);
  };
  Node* result = state_value(fluent, all[0], step);
  std::vector<std::uint64_t> digit(sizes.size(), 0);
  std::vector<std::size_t> open;  // positions with a non-constant argument
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    if (!smt_factory.is_constant(arguments[k])) {
      open.push_back(k);
      continue;
    }
    bool found = false;
    for (std::uint64_t d = 0; d < sizes[k] && !found; ++d) {
      if (value_of(k, d) == arguments[k]) {
        digit[k] = d;
        found = true;
      }
    }
    if (!found) return result;  // outside the domain: the first tuple's variable
  }
  while (true) {
    std::uint64_t c = 0, stride = 1;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      c += digit[k] * stride;
      stride *= sizes[k];
    }
    Node* value = state_value(fluent, all[c], step);
    if (open.empty()) return value;
    if (c > 0) {
      std::vector<Node*> conditions;
      for (std::size_t k : open)
        conditions.push_back(smt_factory.make_equals(arguments[k], value_of(k, digit[k])));
      result = smt_factory.make_ite(smt_factory.make_and(conditions), value, result);
    }
    // Next combination of the open positions, the first position fastest.
    std::size_t i = 0;
    while (i < open.size() && ++digit[open[i]] == sizes[open[i]]) digit[open[i++]] = 0;
    if (i == open.size()) return result;
  }
}

}  // namespace dravo
