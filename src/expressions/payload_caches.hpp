#pragma once

// The interning tables of the expression factory (private to src/expressions).
// Each maps a leaf value to the one payload created for it; the factory owns
// the payloads and deletes them in its destructor. Model objects are keyed by
// weak reference in owner order, so a dead object's key keeps its ownership
// record alive and a new object is never confused with a dead one that lived
// at the same address.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/intern_table.hpp"
#include "core/number_value_hash.hpp"
#include "core/numbers.hpp"
#include "expressions/expression.hpp"
#include "expressions/expression_factory.hpp"

namespace dravo::model {

// Orders the keys of action-status payloads: instance owner (empty reference
// as the null owner), then action owner, then status text.
struct ActionStatusIsKey {
  std::weak_ptr<InstanceImpl> instance;
  std::weak_ptr<ActionImpl> action;
  std::string status;
};

struct ActionStatusIsLess {
  bool operator()(const ActionStatusIsKey& a, const ActionStatusIsKey& b) const;
};

// Lexicographic order of parameter lists by the identity of the parameters.
struct ParameterListLess {
  bool operator()(const std::vector<std::shared_ptr<ParameterImpl>>& a,
                  const std::vector<std::shared_ptr<ParameterImpl>>& b) const;
};

struct ExpressionFactory::PayloadCaches {
  template <typename T, typename P>
  using ByOwner = std::map<std::weak_ptr<T>, P*, std::owner_less<std::weak_ptr<T>>>;

  std::unordered_map<std::string, IdentifierPayload*> unresolved_symbol_payloads;
  InternTable<rational, RationalPayload*, NumberValueHash> rational_payloads;
  std::unordered_map<integer, IntegerPayload*> integer_payloads;
  ByOwner<FluentImpl, FluentPayload> fluent_payloads;
  ByOwner<ConstantImpl, ConstantPayload> constant_payloads;
  ByOwner<ParameterImpl, ParameterPayload> parameter_payloads;
  ByOwner<InstanceImpl, InstancePayload> instance_payloads;
  std::map<std::vector<std::shared_ptr<ParameterImpl>>, ForallPayload*, ParameterListLess>
      forall_payloads;
  std::unordered_map<std::string, IdentifierPayload*> contains_payloads;
  std::unordered_map<std::string, IdentifierPayload*> label_payloads;
  std::map<ActionStatusIsKey, ActionStatusIsPayload*, ActionStatusIsLess> action_status_payloads;

  ~PayloadCaches();
};

}  // namespace dravo::model
