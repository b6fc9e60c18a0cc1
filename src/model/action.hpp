#pragma once

// A parametrised action (or process) of a planning problem: a name, formal
// parameters, a body of statements and optional simulated effects. Actions are
// created and interned by the model factory; expressions refer to them weakly.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/expression_scope.hpp"
#include "model/parametric_object.hpp"
#include "model/signature.hpp"

namespace dravo::model {

class ModelFactory;
struct SimulatedEffectImpl;

class ActionImpl : public ExpressionScope, public ParametricObject {
 public:
  ActionImpl(Environment& env, const std::string& name, Path path, bool is_process);
  ~ActionImpl() override;

  const std::string& name() const { return action_name; }
  const Path& path() const { return action_path; }
  bool is_process() const { return process; }
  bool has_parameters() const { return !action_parameters.empty(); }
  const Parameters& parameters() const { return action_parameters; }
  const std::vector<std::shared_ptr<SimulatedEffectImpl>>& simulated_effects() const {
    return effects;
  }

  // RedefinitionError when a parameter of that name is present.
  void add_parameter(const std::shared_ptr<ParameterImpl>& parameter);
  void add_simulated_effect(const std::shared_ptr<SimulatedEffectImpl>& effect);
  void set_shared() { shared = true; }

  // Structural queries on the body, used to choose compilations.
  // The first top-level duration constraint (duration :in [l, u]) decides:
  // any makes the action uncertain; with `strict`, only two distinct bounds.
  bool is_temporally_uncertain(bool strict) const;
  bool has_intermediate_effects() const;
  std::unordered_set<Node*> intermediate_expressions() const;
  bool has_continuous_change() const;  // some statement mentions #t
  bool has_forall() const;

 private:
  std::weak_ptr<ModelFactory> factory;
  std::string action_name;
  Path action_path;
  bool process;
  bool shared = false;
  Parameters action_parameters;
  std::vector<std::shared_ptr<SimulatedEffectImpl>> effects;
};

// "action move(Robot r, Location to) {\n" the statements "};" (no final newline).
std::ostream& operator<<(std::ostream& out, const std::shared_ptr<ActionImpl>& action);

struct ActionHash {
  std::size_t operator()(const ActionImpl* action) const;
};

// Name, path, parameter objects, statement nodes, process flag and simulated
// effect objects must all agree, so interning never swaps a process for an
// action or drops simulated effects.
struct ActionEquality {
  bool operator()(const ActionImpl* a, const ActionImpl* b) const;
};

// By name only.
struct ActionLt {
  bool operator()(const std::shared_ptr<ActionImpl>& a, const std::shared_ptr<ActionImpl>& b) const;
};

}  // namespace dravo::model
