#pragma once

// The root of a planning problem: the outermost type scope (top-level
// declarations), an expression scope (initial values, timed effects, goals),
// and the objects, labels, label orderings and plan-quality metrics. Readers,
// compilers and the C interface fill it; later stages read the members
// directly.

#include <cstddef>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/expression_scope.hpp"
#include "model/type_scope.hpp"

namespace dravo::model {

class InstanceImpl;
class ModelFactory;
class TypeBase;
struct PlanQualityMetric;

struct NodePairHash {
  std::size_t operator()(const std::pair<Node*, Node*>& pair) const;
};

// The ground references of one fluent: every combination of the values of
// its parameters (`values[j]` those of parameter j, in the order of its
// domain), the first parameter varying fastest.
struct GroundFluentTable {
  std::shared_ptr<FluentImpl> fluent;
  std::vector<std::vector<Node*>> values;
  std::vector<Node*> references;
};

// Model name to the spelling of a file it was read from.
using NameSpellings = std::map<std::string, std::string>;

class ProblemInstanceImpl : public TypeScope,
                            public ExpressionScope,
                            public std::enable_shared_from_this<ProblemInstanceImpl> {
 public:
  using Instances = std::map<std::string, std::shared_ptr<InstanceImpl>>;

  explicit ProblemInstanceImpl(Environment& env);
  ~ProblemInstanceImpl() override;

  void set_shared() { shared = true; }

  bool has_instance(const std::string& name) const { return instances_by_name.count(name) != 0; }
  bool has_label(const std::string& name) const { return labels.count(name) != 0; }
  // Declarations, labels and objects share one name space.
  bool has_name(const std::string& name) const override;

  // RedefinitionError "Instance '<name>' already defined" when the name is used.
  void add_instance(const std::shared_ptr<InstanceImpl>& instance);
  // RedefinitionError "Label '<label>' already defined" when the name is used.
  void add_label(const std::string& label, Node* statement);
  void add_labels_ordering(Node* first, Node* second) { labels_ordering.emplace(first, second); }
  void add_metric(const std::shared_ptr<PlanQualityMetric>& metric) { metrics.push_back(metric); }
  // Into the first action-cost metric, created when there is none.
  void add_action_cost(const std::shared_ptr<ActionImpl>& action, Node* cost);

  // The objects of `type` and of every type derived from it, by name. The
  // same map object is returned for a type every time; objects added since
  // the previous request are included.
  const Instances& instances(const std::shared_ptr<TypeBase>& type) const;

  bool has_contains() const;
  bool has_forall() const;
  bool has_continuous_change() const;

  // Every ground fluent reference of a flat problem (only Boolean fluents when
  // `only_boolean`); needs the problem to be shared-owned.
  std::unordered_set<Node*> all_ground_fluents(bool only_boolean) const;
  // The same fluent references, each once, in the order they are enumerated
  // (and so created): fluents by name, then the arguments in mixed radix with
  // the first parameter varying fastest.
  std::vector<Node*> ground_fluent_list(bool only_boolean) const;
  // The same list cut fluent by fluent, made in the same order.
  std::vector<GroundFluentTable> ground_fluent_tables(bool only_boolean) const;

 private:
  std::weak_ptr<ModelFactory> factory;
  bool shared = false;

 public:
  Instances instances_by_name;
  std::map<std::string, Node*> labels;
  std::unordered_set<std::pair<Node*, Node*>, NodePairHash> labels_ordering;
  mutable std::map<std::shared_ptr<TypeBase>, Instances> instances_by_type;
  std::vector<std::shared_ptr<PlanQualityMetric>> metrics;
  // Read from PDDL: a planner that lets happenings share an instant (the SMT
  // planner) keeps to PDDL 2.1's rule instead, under which interfering
  // happenings are at least "plan-epsilon" apart. Set by the PDDL reader
  // when it makes the problem, and part of the problem's identity, so that
  // interning never merges a PDDL problem with an equal one built otherwise.
  bool from_pddl = false;
  // Read from PDDL: how the files spell each action, object, type, predicate
  // and function whose model name the reader made ("action_drive_truck" is
  // "drive-truck", "Truck_1" "Truck-1"), so that plans and messages name them
  // as the files do.
  NameSpellings pddl_spellings;

 private:
  // How many objects each cached entry of instances_by_type has seen.
  mutable std::map<const TypeBase*, std::size_t> instances_seen;
};

// The problem in the ANML-like syntax: declarations, objects, constant values
// and statements, separated by empty lines.
std::ostream& operator<<(std::ostream& out, const std::shared_ptr<ProblemInstanceImpl>& problem);

struct ProblemInstanceHash {
  std::size_t operator()(const ProblemInstanceImpl* problem) const;
};

// The same declaration and object objects under the same names, the same
// statement nodes, labels, label orderings and metric objects.
struct ProblemInstanceEquality {
  bool operator()(const ProblemInstanceImpl* a, const ProblemInstanceImpl* b) const;
};

}  // namespace dravo::model
