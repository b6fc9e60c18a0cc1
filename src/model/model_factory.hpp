#pragma once

// Creates the types and model objects of one environment and keeps them
// canonical.
//
// Built-in types, numeric types per bound, set types over non-user types,
// placeholders and the root type "object" live in tables for the factory's
// whole life. User types, set types over user types, fluents, constants,
// actions, objects and problems are interned by content but held weakly: asking
// for one equal to a live one returns the live one, and each leaves its
// registry when it dies. Parameters, function values, simulated effects and
// metrics are made by their users and handed in.

#include <concepts>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/env_object.hpp"
#include "core/intern_table.hpp"
#include "core/numbers.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/problem_instance.hpp"
#include "model/set.hpp"
#include "model/user_type.hpp"
#include "model/weak_registry.hpp"

namespace dravo::model {

class FunctionValueImpl;
struct PlanQualityMetric;
struct SimulatedEffectImpl;

class ModelFactory : public EnvObject, public std::enable_shared_from_this<ModelFactory> {
 public:
  explicit ModelFactory(Environment& env);
  ModelFactory(const ModelFactory&) = delete;
  ModelFactory& operator=(const ModelFactory&) = delete;
  virtual ~ModelFactory();

  // Throws std::bad_weak_ptr until the factory is owned by a shared pointer.
  std::shared_ptr<ModelFactory> get_shared_ptr() { return shared_from_this(); }

  std::shared_ptr<BooleanTypeBase> make_boolean_type();
  std::shared_ptr<IntegerTypeBase> make_integer_type();
  std::shared_ptr<RationalTypeBase> make_rational_type();
  // No check that lower <= upper.
  std::shared_ptr<IntegerTypeBase> make_integer_type(const integer& lower, const integer& upper);
  std::shared_ptr<RationalTypeBase> make_rational_type(const rational& lower,
                                                       const rational& upper);
  // One bound: a lower bound when is_lower, else an upper bound. Only a true
  // bool selects this form, so make_integer_type(0, 10) is the two-bound type.
  template <std::same_as<bool> Bool>
  std::shared_ptr<IntegerTypeBase> make_integer_type(const integer& bound, Bool is_lower) {
    return make_half_bounded_integer_type(bound, is_lower);
  }
  template <std::same_as<bool> Bool>
  std::shared_ptr<RationalTypeBase> make_rational_type(const rational& bound, Bool is_lower) {
    return make_half_bounded_rational_type(bound, is_lower);
  }

  // The root user type "object"; never registered, so distinct from
  // make_user_type("object").
  std::shared_ptr<UserTypeImpl> make_object_type();
  std::shared_ptr<UserTypeImpl> make_user_type(const std::string& name);
  std::shared_ptr<UnresolvedType> make_unresolved_type(const std::string& name);
  std::shared_ptr<SetTypeBase> make_set_type(const std::shared_ptr<TypeBase>& element);

  std::shared_ptr<FluentImpl> make_fluent(const std::string& name,
                                          const std::shared_ptr<TypeBase>& type, const Path& path,
                                          const Parameters& params);
  std::shared_ptr<ConstantImpl> make_constant(const std::string& name,
                                              const std::shared_ptr<TypeBase>& type,
                                              const Path& path, const Parameters& params,
                                              const ConstantImpl::Values& values);
  std::shared_ptr<ActionImpl> make_action(
      const std::string& name, const Path& path, bool is_process, const Parameters& params,
      const std::vector<Node*>& body,
      const std::vector<std::shared_ptr<SimulatedEffectImpl>>& simulated_effects);
  std::shared_ptr<InstanceImpl> make_instance(const std::string& name,
                                              const std::shared_ptr<UserTypeImpl>& type);
  std::shared_ptr<ProblemInstanceImpl> make_problem_instance(
      const std::vector<std::shared_ptr<ActionImpl>>& actions,
      const std::vector<std::shared_ptr<FluentImpl>>& fluents,
      const std::vector<std::shared_ptr<ConstantImpl>>& constants,
      const std::vector<std::shared_ptr<InstanceImpl>>& instances,
      const std::vector<std::shared_ptr<UserTypeImpl>>& user_types,
      const std::vector<Node*>& statements,
      const std::vector<std::pair<Node*, Node*>>& label_orderings,
      const std::vector<std::shared_ptr<PlanQualityMetric>>& metrics, bool from_pddl = false,
      NameSpellings pddl_spellings = {});
  // The same with the statements of a set taken as they are (with what the
  // set keeps of them, its closed world's statements unmade).
  std::shared_ptr<ProblemInstanceImpl> make_problem_instance_keeping(
      const std::vector<std::shared_ptr<ActionImpl>>& actions,
      const std::vector<std::shared_ptr<FluentImpl>>& fluents,
      const std::vector<std::shared_ptr<ConstantImpl>>& constants,
      const std::vector<std::shared_ptr<InstanceImpl>>& instances,
      const std::vector<std::shared_ptr<UserTypeImpl>>& user_types, const StatementSet& statements,
      const std::vector<std::pair<Node*, Node*>>& label_orderings,
      const std::vector<std::shared_ptr<PlanQualityMetric>>& metrics, bool from_pddl = false,
      NameSpellings pddl_spellings = {});

  // Called by the destructors of registered objects only.
  void remove_user_type(const UserTypeImpl* type) { user_type_registry.remove(type); }
  void remove_set_type(const SetTypeBase* type) { set_type_registry.remove(type); }
  void remove_fluent(const FluentImpl* fluent) { fluent_registry.remove(fluent); }
  void remove_constant(const ConstantImpl* constant) { constant_registry.remove(constant); }
  void remove_action(const ActionImpl* action) { action_registry.remove(action); }
  void remove_instance(const InstanceImpl* instance) { instance_registry.remove(instance); }
  void remove_problem_instance(const ProblemInstanceImpl* problem) {
    problem_registry.remove(problem);
  }

 private:
  template <typename Number>
  struct BoundsHash {
    std::size_t operator()(const std::pair<Number, Number>& key) const;
  };
  template <typename Number>
  struct BoundHash {
    std::size_t operator()(const std::pair<Number, bool>& key) const;
  };
  template <typename Number, typename Type>
  using BoundedTable =
      InternTable<std::pair<Number, Number>, std::shared_ptr<Type>, BoundsHash<Number>>;
  template <typename Number, typename Type>
  using HalfBoundedTable =
      std::unordered_map<std::pair<Number, bool>, std::shared_ptr<Type>, BoundHash<Number>>;

  std::shared_ptr<IntegerTypeBase> make_half_bounded_integer_type(const integer& bound,
                                                                  bool is_lower);
  std::shared_ptr<RationalTypeBase> make_half_bounded_rational_type(const rational& bound,
                                                                    bool is_lower);

  // Returns the live equal object, or registers `candidate` and returns it.
  template <typename T, typename Registry>
  std::shared_ptr<T> intern(Registry& registry, std::shared_ptr<T> candidate);

  std::shared_ptr<BooleanTypeBase> boolean_type;
  std::shared_ptr<RationalTypeBase> rational_type;
  BoundedTable<rational, RationalTypeBase> bounded_rational_types;
  HalfBoundedTable<rational, RationalTypeBase> half_bounded_rational_types;
  std::shared_ptr<IntegerTypeBase> integer_type;
  BoundedTable<integer, IntegerTypeBase> bounded_integer_types;
  HalfBoundedTable<integer, IntegerTypeBase> half_bounded_integer_types;
  std::unordered_map<std::shared_ptr<TypeBase>, std::shared_ptr<SetTypeBase>> set_types_by_element;
  WeakRegistry<SetTypeBase, SetTypeHash, SetTypeEquality> set_type_registry;
  WeakRegistry<UserTypeImpl, UserTypeHash, UserTypeEquality> user_type_registry;
  WeakRegistry<FluentImpl, FluentHash, FluentEquality> fluent_registry;
  WeakRegistry<ConstantImpl, ConstantHash, ConstantEquality> constant_registry;
  WeakRegistry<ActionImpl, ActionHash, ActionEquality> action_registry;
  WeakRegistry<InstanceImpl, InstanceHash, InstanceEquality> instance_registry;
  WeakRegistry<ProblemInstanceImpl, ProblemInstanceHash, ProblemInstanceEquality> problem_registry;
  std::unordered_map<std::string, std::shared_ptr<UnresolvedType>> unresolved_types;
  std::unordered_map<std::string, std::shared_ptr<SetTypeBase>> set_types_by_name;
  std::shared_ptr<UserTypeImpl> object_type;
};

}  // namespace dravo::model
