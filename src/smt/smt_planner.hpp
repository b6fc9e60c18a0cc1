#pragma once

// SmtPlanner: the bounded-horizon planner. It compiles the problem, then for
// h = 2, 3, ... asks a fresh SMT solver whether a plan of that many steps
// exists and reads the first model found as a time-triggered plan.
//
// The encoding of horizon h has steps 0 .. h - 1 (concrete mode) or 0 .. h
// (abstract mode, with a loosely constrained last step h). Step 0 is the
// initial state at time 0; at each later step k, at time t_k, any actions may
// start and effects may take place; state k holds the fluent values from t_k
// until the next step. Every SMT variable is made once per key by the makers
// below and cached for the planner's life, so horizon h + 1 reuses the
// variables, translations and side constraints of horizon h; only the solver
// is new. Expressions are translated by ToSmtWalkers, one per translation key
// (action, fluent step, action step, argument step, horizon, abstract).
//
// Variables are named after their key ("fluent_at_r1_l2_4"); when two keys
// would produce one name (fluent f_a and f(a)), the later one gets a "#n"
// suffix, so distinct state variables never merge.
//
// A static fluent (one that only initial values set) is read as the number,
// truth value or object code of its initial value wherever that is known, so
// that arithmetic over static functions (a distance over a speed) stays
// linear. On a problem read from PDDL the encoding also keeps to PDDL 2.1's
// separation: happenings that interfere are at least "plan-epsilon" apart
// (happening_separation.cpp). A plan whose problem pins no time but the
// start and the end of the plan is shifted to start at 0.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "compilers/effect.hpp"
#include "compilers/happenings.hpp"
#include "compilers/transformer_chain.hpp"
#include "core/env_object.hpp"
#include "core/hash.hpp"
#include "smt/smt_factory.hpp"

namespace dravo {

class Plan;
class TimeTriggeredPlan;
class ToSmtWalker;

namespace model {
class ActionImpl;
class ExpressionFreeVars;
class ExpressionSimplifier;
class FluentImpl;
class InstanceImpl;
class ParameterImpl;
class ProblemInstanceImpl;
class TypeBase;
}  // namespace model

namespace smt {
class SmtOptimizer;
class SmtSolver;
}  // namespace smt

using ActionPtr = std::shared_ptr<model::ActionImpl>;
using FluentPtr = std::shared_ptr<model::FluentImpl>;

// Hash of a tuple of keys, combined member by member.
struct SmtKeyHash {
  template <typename... T>
  std::size_t operator()(const std::tuple<T...>& key) const;
};

class SmtPlanner : public EnvObject {
 public:
  using Step = unsigned long;
  using WalkerKey = std::tuple<const model::ActionImpl*, Step, Step, Step, Step, bool>;

  SmtPlanner(Environment& env, std::shared_ptr<model::ProblemInstanceImpl> problem);
  SmtPlanner(const SmtPlanner&) = delete;
  SmtPlanner& operator=(const SmtPlanner&) = delete;
  ~SmtPlanner() override;

  std::string name() const { return "SMT Planner"; }
  std::shared_ptr<Plan> solve();

  // The problem as compiled and its transformers, first applied first.
  const std::shared_ptr<model::ProblemInstanceImpl>& problem() const { return chain_.problem(); }
  const std::vector<model::TransformerPtr>& transformers() const { return chain_.transformers(); }

  std::shared_ptr<TimeTriggeredPlan> build_plan(Step horizon,
                                                std::shared_ptr<smt::SmtSolver>& solver);
  void print_debug_information(std::shared_ptr<smt::SmtSolver>& solver);

  // ---- Variables (each made once per key) ----
  smt::SmtType* smt_type(const std::shared_ptr<model::TypeBase>& type);
  // The constraint that keeps `term` inside the type's values, or null.
  Node* smt_type_constraints(Node* term, const std::shared_ptr<model::TypeBase>& type);
  Node* instance(const std::shared_ptr<model::InstanceImpl>& instance);
  Node* t(Step step);
  Node* action(const ActionPtr& action, Step step);
  Node* dur(const ActionPtr& action, Step step);
  Node* fluent(const FluentPtr& fluent, Step step);
  Node* fluent_function(const FluentPtr& fluent, const std::vector<Node*>& arguments, Step step);
  Node* mod_fluent(const FluentPtr& fluent);
  Node* mod_fluent_function(const FluentPtr& fluent, const std::vector<Node*>& arguments);
  Node* parameter(const std::shared_ptr<model::ParameterImpl>& parameter, Step step);
  // The value of `fluent` at the translated argument terms in state `step`.
  // InvalidParameterError for a parameter whose type has no instances: the
  // problem is refused, as a problem this planner cannot encode.
  Node* fluent_encoding(const FluentPtr& fluent, const std::vector<Node*>& arguments, Step step,
                        bool abstract);
  // The ground argument tuples of a fluent with parameters, first parameter
  // varying fastest; empty when a parameter's domain is.
  const std::vector<std::vector<Node*>>& ground_tuples(const FluentPtr& fluent);
  // The domain size of each parameter of the fluent; refuses infinite domains.
  const std::vector<std::uint64_t>& domain_sizes(const FluentPtr& fluent);
  // The value of a fluent at a ground tuple (given as SMT constants) in state
  // `step`: the constant initial value of a static fluent, else the variable.
  Node* state_value(const FluentPtr& fluent, const std::vector<Node*>& tuple, Step step);
  // The start anchor or the number 0: the time of the initial state. A timed
  // effect of the problem at that time is an initial value.
  bool at_time_zero(Node* time) const;
  // Whether a timed effect of the problem that sets `value` at `time` gives an
  // initial value: at time zero, save a timed literal at 0 of a problem read
  // from PDDL, which is a happening at 0 (compilers/start_assignment.hpp).
  bool starts_with(Node* time, Node* value) const;
  // Whether every step comes strictly after the initial state's instant 0
  // (no time of the problem pins the plan's, which is moved to 0 once found).
  bool steps_after_zero() const { return shift_to_zero; }
  // Whether the action's duration may be 0: it is no constant above 0.
  bool may_last_zero(const ActionPtr& action);
  // Whether no statement but an initial value ever sets the fluent.
  bool is_static(const model::FluentImpl* fluent) const { return statics.count(fluent) != 0; }
  // Whether the fluent is static and every ground tuple has its initial value.
  bool fully_static(const FluentPtr& fluent);
  // On a problem read from PDDL, a static fluent read at a tuple without a
  // value cannot be evaluated (PDDL 2.1): the action started at `step` that
  // reads it there is not applied (for an empty action, the problem's
  // statements fail). Records that the translated arguments name a tuple
  // with a value; `encode` asserts the records.
  void require_defined(const ActionPtr& action, Step step, const FluentPtr& fluent,
                       const std::vector<Node*>& arguments);
  bool reads_undefined(const FluentPtr& fluent);

  ToSmtWalker* to_smt_walker(const ActionPtr& action, Step fluent_step, Step action_step,
                             Step argument_step, Step horizon, bool abstract);
  Node* to_smt(const ActionPtr& action, Node* expression, Step fluent_step, Step action_step,
               Step argument_step, Step horizon, bool abstract);

  // ---- Encoding of one horizon ----
  void encode(Step horizon, std::shared_ptr<smt::SmtSolver>& solver,
              model::ExpressionSimplifier& simplifier, bool abstract);
  void encode_concrete_goal(Step horizon, model::ExpressionSimplifier& simplifier);
  void encode_density_formula(Step horizon, std::shared_ptr<smt::SmtSolver>& solver);
  void encode_frame_axioms(Step horizon, std::shared_ptr<smt::SmtSolver>& solver, bool abstract);
  void encode_mod_formula(Step horizon, std::shared_ptr<smt::SmtSolver>& solver, bool abstract);
  // True when the metrics need the abstract last step.
  bool encode_optimization_objectives(Step horizon, std::shared_ptr<smt::SmtOptimizer>& optimizer,
                                      model::ExpressionSimplifier& simplifier);
  // PDDL 2.1's separation over the concrete steps 1 .. horizon - 1: two
  // interfering happenings of applied actions (or one and a timed effect of
  // the problem) are at least "plan-epsilon" apart. Asserted by `encode` on a
  // problem read from PDDL.
  void encode_separation(Step horizon, std::shared_ptr<smt::SmtSolver>& solver, bool abstract);
  // Whether the caller's problem was read from PDDL (ProblemInstanceImpl::from_pddl).
  bool separates_happenings() const { return from_pddl; }

  smt::SmtFactory& factory() { return smt_factory; }
  const std::vector<Node*>& side_constraints() const { return type_constraints; }
  std::size_t walker_count() const { return walkers.size(); }

 private:
  using ActionStep = std::tuple<const model::ActionImpl*, Step>;
  using FluentStep = std::tuple<const model::FluentImpl*, Step>;
  using FluentTupleStep = std::tuple<const model::FluentImpl*, std::vector<Node*>, Step>;
  using FluentTuple = std::tuple<const model::FluentImpl*, std::vector<Node*>>;
  using ParameterStep = std::tuple<const model::ActionImpl*, const model::ParameterImpl*, Step>;

  // A variable named `name`, or `name#n` when another key holds that name.
  Node* new_variable(const std::string& name, smt::SmtType* type);
  void add_side_constraint(Node* term, const std::shared_ptr<model::TypeBase>& type);
  // The action whose parameters include `parameter`.
  const ActionPtr& owner_of(const model::ParameterImpl* parameter) const;
  // The constant duration of an action, or null when it has none.
  Node* fixed_duration(const ActionPtr& action);
  void collect_effects();
  void number_instances();
  // Whether an effect of the problem sets a value the problem starts with: one
  // at time zero, save a timed literal at 0 of a problem read from PDDL
  // (compilers/start_assignment.hpp).
  bool sets_initial_value(const Effect& effect) const;
  void find_static_fluents();
  void refuse_fluents_without_initial_value();
  void collect_happenings();
  // Whether shifting a plan in time keeps it a plan: the problem's statements
  // mention no time but the start and the end of the plan.
  bool shifts_freely() const;
  bool has_happening_at_zero() const;
  // Whether two of the problem's own timed effects change one fluent at one
  // instant in ways that do not agree (compilers/timed_changes.hpp): every
  // plan breaks there, so no horizon is tried.
  bool find_timed_effects_clash() const;
  // The plan with every step moved by one amount so that the first starts at 0.
  std::shared_ptr<TimeTriggeredPlan> starting_at_zero(
      const std::shared_ptr<TimeTriggeredPlan>& plan);

  // When a cause of a change takes place: `offset` after the time of step
  // `start` (step 0 for a timed effect of the problem, whose time is then its
  // own), with `offset` an SMT constant, or null when it is not known before
  // solving.
 public:
  struct Instant {
    Step start;
    bool of_action;
    Node* offset;
  };

 private:
  Instant instant_of(const Effect& effect, Step start, Step horizon, bool abstract);
  template <typename Add>
  void for_each_cause_step(const Effect& effect, Step i, Add add);
  // The frame axioms of a fluent without parameters, and of one ground tuple
  // of a fluent with parameters, between steps i - 1 and i.
  void frame_of_atom(const FluentPtr& fl, const std::vector<std::shared_ptr<Effect>>& effects,
                     Step i, Step horizon, std::shared_ptr<smt::SmtSolver>& solver, bool abstract);
  void frame_of_tuple(const FluentPtr& fl, const std::vector<Node*>& tuple,
                      const std::vector<std::shared_ptr<Effect>>& effects, Step i, Step horizon,
                      std::shared_ptr<smt::SmtSolver>& solver, bool abstract);

  // Two happenings that may interfere, with the pairs of fluent references
  // (read and written, or written twice) through which they may.
  struct Clash {
    std::size_t first, second;  // indices into `happenings`
    std::vector<Contact> contacts;
  };
  void find_clashes();
  // The condition, over the variables of the two steps, that a clash happens.
  Node* clash_condition(const Clash& clash, Step first_step, Step second_step, Step horizon,
                        bool abstract);

  model::TransformerChain chain_;

 public:
  smt::SmtFactory smt_factory;

 private:
  // Owned here, so that a constructor that refuses the problem frees them too.
  std::unordered_map<WalkerKey, std::unique_ptr<ToSmtWalker>, SmtKeyHash> walkers;
  std::unordered_map<Step, Node*> t_variables;
  std::unordered_map<ActionStep, Node*, SmtKeyHash> dur_variables;
  std::unordered_map<FluentStep, Node*, SmtKeyHash> fluent_variables;
  std::unordered_map<FluentTupleStep, Node*, SmtKeyHash> fluent_function_variables;
  std::unordered_map<ParameterStep, Node*, SmtKeyHash> parameter_variables;
  std::unordered_map<ActionStep, Node*, SmtKeyHash> action_variables;
  std::unordered_map<std::shared_ptr<model::InstanceImpl>, Node*> instance_codes;
  std::unordered_map<FluentPtr, std::vector<std::shared_ptr<Effect>>> fluent_effects;
  std::vector<Node*> type_constraints;
  Node* concrete_goal = nullptr;
  std::unordered_map<const model::FluentImpl*, Node*> mod_fluent_variables;
  std::unordered_map<FluentTuple, Node*, SmtKeyHash> mod_fluent_function_variables;
  std::vector<std::vector<Node*>> step_happenings;

  // Derived tables, filled once.
  std::unordered_map<const model::ParameterImpl*, ActionPtr> parameter_owners;
  std::unordered_map<const model::ActionImpl*, Node*> fixed_durations;
  std::unordered_map<const model::FluentImpl*, std::vector<std::vector<Node*>>> tuples;
  std::unordered_map<const model::FluentImpl*, std::vector<std::uint64_t>> parameter_domain_sizes;
  // Static fluents: the SMT constant of each initialised tuple (the tuple as
  // SMT constants; the empty tuple for a fluent without parameters).
  std::unordered_map<const model::FluentImpl*, std::map<std::vector<Node*>, Node*>> statics;
  // The caller's problem was read from PDDL: PDDL 2.1's separation of
  // happenings and its undefined values.
  bool from_pddl = false;
  bool shift_to_zero = false;
  bool timed_effects_clash = false;
  // The records of require_defined, by action and start step.
  std::unordered_map<ActionStep, std::vector<Node*>, SmtKeyHash> definedness;
  std::vector<Happening> happenings;
  std::vector<Clash> clashes;
};

template <typename... T>
std::size_t SmtKeyHash::operator()(const std::tuple<T...>& key) const {
  std::uint64_t hash = 0;
  std::apply(
      [&hash](const auto&... part) {
        ((hash = hash_combine(hash, std::hash<std::decay_t<decltype(part)>>{}(part))), ...);
      },
      key);
  return static_cast<std::size_t>(hash);
}

}  // namespace dravo
