#pragma once

// Flattener: turns a structured problem, whose user types declare their own
// fluents, constants, actions and nested types, into a flat one.
//
// Removes: the members of user types and dotted access. Each user type T
//   becomes a plain type _T (nested U: _T_U) without members or bases; each
//   member m becomes a top-level _T_m whose first parameter "object" stands
//   for its owner, and o.m(a) becomes _T_m(o, a) everywhere. The flat type of
//   an either type takes the objects of the same types' flat forms.
// Keeps: the names of objects and of top-level declarations, the statements,
//   label orderings and metrics (rewritten). Objects, declarations, sets and
//   quantifiers over a user type are re-created over the flat type; the
//   factory's interning hands back the input's own object where nothing changes.
// Plans map back: a flat member step _T_m(o, a) becomes m(a) on o, a flat
//   top-level action its input action, flat objects the input's, and member
//   fluents in post-conditions o.g(a) == v; forward the reverse.

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "compilers/basic_transformer.hpp"

namespace dravo::model {

class ConstantImpl;
class ExpressionSubstituter;
class FluentImpl;
class TypeBase;
class TypeScope;
class UserTypeImpl;

class Flattener : public BasicTransformer {
 public:
  explicit Flattener(const std::shared_ptr<ProblemInstanceImpl>& problem);
  ~Flattener() override;

  std::shared_ptr<Plan> map_back(const std::shared_ptr<Plan>& plan) const override;
  ActionInstance map_back(const std::shared_ptr<InstanceImpl>& instance,
                          const std::shared_ptr<ActionImpl>& action,
                          const std::vector<Node*>& parameters) const override;
  std::vector<ConditionalActionInstance> map_forward(
      const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
      const std::vector<Node*>& parameters) const override;
  std::shared_ptr<TimeTriggeredPlan> map_forward(
      const std::shared_ptr<TimeTriggeredPlan>& plan) const override;

 protected:
  void do_computation() override;

 private:
  // The walkers, rewriting maps and output lists of one computation.
  struct Run;
  template <typename T>
  using ObjectMap = std::unordered_map<std::shared_ptr<T>, std::shared_ptr<T>>;
  using NodeMap = std::unordered_map<Node*, Node*>;

  void clear_tables();
  // The flat types of the user types of `scope` and of every scope below it,
  // each type before its nested types, siblings in name order.
  void build_types(std::vector<std::string>& path, const TypeScope& scope, Run& run);
  // Marks the flat type of each either type as one, with the flat types of
  // every type it takes as alternatives: flat types have no bases, so the
  // types derived from the alternatives are listed too.
  void carry_either_types() const;
  void flatten_objects(Run& run);
  void flatten_top_level_fluents(Run& run);
  void flatten_top_level_constants(Run& run);
  void flatten_top_level_actions(Run& run);
  // The flat fluents and constants of `type` and of the types nested in it;
  // `path` ends with the name of `type`.
  void rewrite_types(std::vector<std::string>& path, const std::shared_ptr<UserTypeImpl>& type,
                     Run& run);
  // The flat actions of `type` and of the types nested in it; run after
  // rewrite_types has covered every type, so that dotted access to a member
  // of any type resolves.
  void rewrite_type_actions(std::vector<std::string>& path,
                            const std::shared_ptr<UserTypeImpl>& type, Run& run);
  void rewrite_metrics(Run& run);

  // The flat type of a user type of the input, the set type over it of a set
  // type over one; any other type itself.
  std::shared_ptr<TypeBase> flat_type(const std::shared_ptr<TypeBase>& type) const;
  // An action instance of the flat problem as one of the input problem.
  ActionInstance lift(const std::shared_ptr<ActionImpl>& action,
                      const std::vector<Node*>& parameters) const;
  // An action instance of the input problem as its flat action and parameters.
  std::pair<std::shared_ptr<ActionImpl>, std::vector<Node*>> lower(
      const std::shared_ptr<InstanceImpl>& instance, const std::shared_ptr<ActionImpl>& action,
      const std::vector<Node*>& parameters) const;
  Node* rewrite_post_condition_back(Node* post_condition,
                                    const ExpressionSubstituter& to_input) const;

  // Every user type of the input, at any depth, to its flat type.
  std::map<std::shared_ptr<UserTypeImpl>, std::shared_ptr<UserTypeImpl>> types_map;
  // The set type over each flat type, by the input type (declarations hold
  // their types weakly, so the flattener keeps these alive).
  std::map<std::shared_ptr<UserTypeImpl>, std::shared_ptr<TypeBase>> set_types_map;
  // Member fluents and constants to their flat forms.
  ObjectMap<FluentImpl> fluents_map;
  ObjectMap<ConstantImpl> constants_map;
  // Every input action (member or top-level) to its flat action, and back.
  ObjectMap<ActionImpl> actions_map;
  ObjectMap<ActionImpl> inverse_actions_map;
  // Flat member fluents to the member fluents they were made from.
  ObjectMap<FluentImpl> inverse_fluents_map;
  // Name of every object of the input to its object in the flat problem.
  std::unordered_map<std::string, std::shared_ptr<InstanceImpl>> instances_map;
  // References of re-created objects, input to flat and flat to input.
  NodeMap flat_object_references;
  NodeMap input_object_references;
  // Argument-less references of re-created top-level fluents, flat to input.
  NodeMap input_fluent_references;
};

}  // namespace dravo::model
