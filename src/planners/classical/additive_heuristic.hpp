#pragma once

// The additive heuristic over ground classical actions, and the reachability
// analysis the planners run with it on the initial state.
//
// An evaluation seeds atom costs from the state (initial_predicates_cost: 0
// for what holds, 1 for a complex atom that does not) and propagates them to
// the least fixpoint: an atom costs the least, over the actions adding it, of
// the action's cost plus the sum of the costs of its cheapest DNF disjunct.
// The value is the price of the cheapest goal disjunct (ties: the lower
// index), or kDeadEnd when none has every atom priced.
//
// Two propagations reach that fixpoint.
// - Settle-once (the additive value): atoms are settled in order of cost from
//   buckets, each exactly once; every disjunct counts its atoms not yet
//   settled and is priced when the last one settles. Costs are whole numbers
//   (unit action costs, seeds 0 or 1), so buckets order them exactly. It stops
//   as soon as every goal atom is settled.
// - In passes (FF and the reachability analysis): a pass re-examines only the
//   actions listed under atoms whose cost changed in the previous one (and
//   those without conditions), prices each action's cheapest disjunct with
//   the costs as they stood when the pass began, and lowers the cost of every
//   atom it adds to 1 + that price. The best supporters FF reads are the
//   first action, in that order, to give an atom its final cost: the
//   settle-once order would break ties between supporters differently.
//
// - Repaired (the additive value too, additive_repair.hpp): a search hands
//   over the state it expands (expanding()), whose costs are kept as an
//   anchor; each successor's costs are repaired from them, moving only what
//   the state's changed given costs reach until the goal's costs are final, and
//   put back afterwards. A ledger (repair_ledger.hpp) weighs repairs against
//   settle-once evaluations and runs the cheaper; both give the same value,
//   bit for bit.
//
// The relaxed task is compiled once at construction: atoms are numbered,
// actions hold their disjuncts and add lists as atom numbers and are listed
// under every atom of their DNF (and of their condition list), and the
// complex atoms (those a state does not give a cost by itself) are listed.
// An evaluation then costs time linear in the relaxed task, and resets only
// the entries the previous evaluation changed.
//
// Best supporters (the action, and its disjunct, that gave an atom its cost)
// belong to the last evaluation only, and are recorded only by evaluations
// in passes (needs_supporters). relaxed_plan_cost() walks them back from the
// cheapest goal disjunct.
//
// Derived heuristics override subgoals and initial_predicates_cost, and
// add_state_atoms for the atoms a state holds beyond its values: evaluations
// seed costs by atom number from the values and add_state_atoms, without
// building the map that initial_predicates_cost returns. Atoms most states
// hold may be declared standing (set_standing_atoms): settle-once
// evaluations then keep them settled at 0 from one state to the next and
// seed only a state's changes to them (add_state_changes).

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/zeroed_table.hpp"
#include "planners/classical/classical_action.hpp"
#include "planners/classical/flat_lists.hpp"
#include "planners/classical/four_wide.hpp"
#include "planners/classical/heuristic.hpp"
#include "planners/classical/repair_ledger.hpp"

namespace dravo {

class ExpressionEvaluator;

namespace model {
class ActionImpl;
class ExpressionFreeVars;
class FluentImpl;
}  // namespace model

// The fluents read by the statements on an action's duration: an action
// whose duration other steps change needs those steps (HAdd::ExtraReads).
std::vector<std::shared_ptr<model::FluentImpl>> duration_fluents(Environment& env,
                                                                 const model::ActionImpl& action);

class HAdd : public Heuristic {
 public:
  using AtomCosts = std::unordered_map<Node*, double>;
  using ActionSet = std::unordered_set<std::shared_ptr<model::ActionImpl>>;
  // Fluents an action reads beyond its condition (a temporal action's
  // duration bounds), by action.
  using ExtraReads =
      std::unordered_map<const model::ActionImpl*, std::vector<std::shared_ptr<model::FluentImpl>>>;

  // Copies the index and the goal; takes the actions (a caller that needs
  // them no more moves them in: a large task's copy costs seconds).
  HAdd(Environment& env, const FluentIndex& fluent_index, const DnfCondition& goal_dnf,
       std::vector<ClassicalAction> actions);
  ~HAdd() override;

  double operator()(const SearchState& state) override { return (*this)(state, false); }
  // With `collect`, every action found applicable joins reachable().
  double operator()(const SearchState& state, bool collect);

  // The successors of `parent` are scored next: their additive values are
  // repaired from its costs (its anchor) while that pays (repair_ledger.hpp).
  void expanding(const SearchState* parent) override;
  // Makes `state` the anchor, whatever the ledger says. The value repaired
  // from the anchor's costs; without an anchor, from the last state
  // repaired, this one then standing in for it (a full evaluation where
  // repairs do not apply).
  void anchor(const SearchState& state);
  double repaired_value(const SearchState& state);

  virtual std::vector<std::shared_ptr<model::FluentImpl>> subgoals(
      model::ExpressionFreeVars& free_vars);
  // Atom -> seed cost: 0 for every fluent literal that holds, 0 or 1 for
  // every complex atom of the task as it holds or not.
  virtual AtomCosts initial_predicates_cost(const SearchState& state,
                                            ExpressionEvaluator& evaluator);

  // Actions found applicable by evaluations run with `collect`.
  const ActionSet& reachable() const { return reachable_actions; }
  // Actions that write a fluent the goal needs, directly or through the
  // conditions (and `extra_reads`) of other such actions and the values
  // their effects on needed fluents assign.
  ActionSet useful_actions(const ExtraReads& extra_reads = {});

  // Index and price of the cheapest disjunct (ties: the lower index), (0, 0)
  // for no disjunct, (0, -1) when no disjunct has every atom priced.
  static std::pair<unsigned long, double> cost(const AtomCosts& costs, const DnfCondition& dnf);

 protected:
  const FluentIndex& index() const { return fluent_index; }
  const DnfCondition& goal() const { return goal_dnf; }
  const std::vector<ClassicalAction>& classical_actions() const { return actions; }
  // The goal disjunct found cheapest by the last complete evaluation.
  unsigned long best_goal() const { return best_goal_disjunct; }
  // The action (and the index of its disjunct) that gave the atom its cost
  // in the last evaluation; none for an atom that held or was not reached.
  std::optional<std::pair<const ClassicalAction*, unsigned long>> best_supporter(Node* atom) const;
  // The cost of the distinct best supporters met walking back from the
  // cheapest goal disjunct of the last evaluation; each atom expanded once.
  double relaxed_plan_cost();
  // Whether evaluations record best supporters (they then propagate in
  // passes). The FF heuristics need them; the additive value does not.
  virtual bool needs_supporters() const { return false; }
  // The atoms the last evaluation priced: its work, for a caller weighing
  // it against a memo's.
  std::size_t priced_atoms() const;
  // The successors' anchor made ready, once one of them is evaluated: a
  // derived heuristic that reads a state's parts for an evaluation calls it
  // first.
  void ready_anchor();

  using AtomId = std::uint32_t;
  static constexpr AtomId kNoAtom = ~AtomId{0};
  // The number of an atom of the relaxed task; kNoAtom for any other node.
  AtomId find_atom(Node* atom) const;
  // Atoms that hold in `state` beyond what its values say; an evaluation
  // seeds them at cost 0 with the state's own atoms. None here.
  virtual void add_state_atoms(const SearchState& state, std::vector<AtomId>& held);
  // Atoms that hold (at cost 0) in most states, a derived heuristic's idle
  // chaining atoms say; add_state_atoms must still list them where they hold.
  // Settle-once evaluations then start from them already settled and seed
  // only what add_state_changes says differs. No value of a state and no
  // complex atom may be among them.
  void set_standing_atoms(std::span<const AtomId> standing);
  // The atoms `state` holds beyond its values and the standing atoms, and
  // the standing atoms it does not hold. Called only once standing atoms
  // are set; none here.
  virtual void add_state_changes(const SearchState& state, std::vector<AtomId>& held,
                                 std::vector<AtomId>& dropped);

 private:
  struct Supporter {
    std::uint32_t action;
    std::uint32_t disjunct;
  };

  AtomId atom_id(Node* atom);
  // The steps of construction: the actions' costs, DNF atoms and adds (those
  // returned: all of them) with the actions listed under the atoms they
  // read; the goal, the wake lists and the adds something reads; the complex
  // atoms; the literals of the index's slots, and the slots that give any a starting cost.
  void list_under(AtomId atom, std::uint32_t action);
  FlatLists<AtomId> compile_actions();
  void compile_reads(const FlatLists<AtomId>& adds);
  void list_complex_atoms();
  void number_literals();
  void list_giving_slots();
  // Calls set(atom, cost) for every atom cost `state` gives (kNoAtom for none; an
  // atom may come again, its last cost the one that counts): its values,
  // its complex atoms and held_atoms.
  template <typename Set>
  void visit_given_costs(const SearchState& state, ExpressionEvaluator& evaluator, Set set);
  // Seeds the costs of an evaluation straight from the state's values, by
  // atom number: the same costs initial_predicates_cost gives the task's atoms.
  // With `from_standing`, the standing atoms are set at once and only the
  // state's changes to them are seeded.
  void seed(const SearchState& state, ExpressionEvaluator& evaluator, std::vector<AtomId>& frontier,
            bool from_standing);
  // Sets the cost of an atom, noting it for the next evaluation's reset.
  void set_cost(AtomId atom, double value) {
    if (costs[atom] == std::numeric_limits<double>::infinity()) priced[priced_count++] = atom;
    costs[atom] = value;
  }
  // Undoes what the previous evaluation changed; with `keep_standing`, the
  // standing atoms keep their cost 0 for the next evaluation.
  void reset(bool keep_standing = false);
  // cheapest() over the goal with the standing atoms set: the standing
  // atoms cost 0, only the others and those the state dropped are summed.
  std::pair<unsigned long, double> cheapest_goal();
  void propagate(std::vector<AtomId>& frontier, bool collect);
  // The state of one propagate() (additive_passes.cpp).
  class Passes;
  // Whether, after a pass whose least new cost was `least_lowered`, the
  // cheapest goal disjunct and the costs of its atoms are final (with whole
  // action costs of at least 1).
  bool goal_final(double least_lowered) const;
  // The pass form's tables (additive_passes.cpp).
  void compile_passes();
  // Numbers the disjuncts for settle-once propagation, and decides whether
  // the action costs allow it (settle_once).
  void compile_settle_once();
  // Its steps: the disjuncts numbered, with the atoms' occurrences and the
  // tallies; the buckets and lists an evaluation fills, sized; the goal's
  // atoms marked.
  void number_disjuncts();
  void size_settling_tables();
  void mark_goal_atoms();
  // The adds each action offers prices to while atoms stand; those it
  // offers to in a state that drops dropped_atoms.
  void list_moving_adds(const std::vector<char>& is_standing);
  void offer_to_dropped();
  // Settles the seeded atoms in `frontier` and what they reach, until every
  // goal atom is settled or nothing is left. False, leaving the costs
  // incomplete, when a cost outgrows the buckets.
  bool settle(const std::vector<AtomId>& frontier);
  // The state of one settle() (additive_settle_once.cpp); whether it notes
  // the disjuncts it opens for the reset.
  template <bool kNoteOpened>
  class Settling;
  // The additive value repaired (additive_repair.hpp): the state's given costs
  // gathered; the state made the anchor, or tried from it; its value, none
  // (and no repairs from then on) when a cost outgrew the buckets.
  class Repair;
  void gather_repair_givens(const SearchState& state, ExpressionEvaluator& evaluator);
  std::optional<double> anchor_at(const SearchState& state, ExpressionEvaluator& evaluator);
  std::optional<double> tried(const SearchState& state, ExpressionEvaluator& evaluator);
  std::optional<double> value_of(std::optional<std::pair<unsigned long, double>> price);
  // The disjuncts reading the atoms the last full evaluation priced.
  std::size_t priced_occurrences() const;

  DnfCondition goal_dnf;
  FluentIndex fluent_index;
  std::vector<ClassicalAction> actions;
  ActionSet reachable_actions;
  unsigned long best_goal_disjunct = 0;

  // The relaxed task.
  // The number of each atom plus one, by node id (0 for other nodes): node
  // ids are dense, and a store holds hundreds of thousands of nodes, most of
  // them no atom. Mapped zeroed, the table costs no clearing of its own.
  ZeroedTable<AtomId> atom_by_node;
  std::vector<Node*> atoms;
  // Per action: its cost; its DNF, every disjunct (empty ones too) a row of
  // dnf_atoms, those of action a from row disjunct_begin[a] to
  // disjunct_begin[a + 1]; its adds that something reads, row a of
  // add_atoms.
  std::vector<double> action_costs;
  std::vector<std::uint32_t> disjunct_begin;
  FlatLists<AtomId> dnf_atoms;
  FlatLists<AtomId> add_atoms;
  std::vector<std::vector<AtomId>> goal_disjuncts;
  // Per atom, whether a condition or the goal reads it; add_atoms and the
  // seeds of the state's values hold only those.
  std::vector<char> atom_read;
  std::vector<std::vector<std::uint32_t>> actions_by_atom;
  // The same lists, flat.
  FlatLists<std::uint32_t> wake_actions;
  AtomId true_atom;
  // The shared truth values, which most state values are.
  Node* true_node;
  Node* false_node;
  std::vector<Node*> complex_atoms;
  std::vector<AtomId> complex_ids;
  // Per slot of the index: the reference and its negation, and their numbers.
  std::vector<std::pair<Node*, Node*>> literals;
  std::vector<std::pair<AtomId, AtomId>> literal_ids;
  // The slots whose value may give a read atom its starting cost, ascending,
  // with the numbers of their literals (literal_ids).
  struct GivingSlot {
    std::uint32_t slot;
    AtomId holds, fails;
  };
  std::vector<GivingSlot> giving_slots;

  // The settle-once form: every disjunct of every action numbered, with its
  // action and its atoms; the disjuncts reading each atom, once per
  // occurrence; the adds of each action.
  bool settle_once = false;
  std::vector<std::uint32_t> disjunct_action;
  FlatLists<AtomId> disjunct_atoms;
  FlatLists<std::uint32_t> occurrences;
  // Actions needing no atom, priced 0 from the start.
  std::vector<std::uint32_t> free_actions;
  // The standing atoms; per disjunct, its tally before an evaluation (how
  // many of its atoms are not standing, in the upper half; see
  // additive_settle_once.cpp); the disjuncts made of standing atoms only;
  // the goal atoms among them.
  std::vector<AtomId> standing_atoms;
  std::vector<std::uint64_t> base_tallies;
  std::vector<std::uint32_t> standing_disjuncts;
  std::size_t standing_goals = 0;
  // Per action, the adds an evaluation offers a price to: a standing atom
  // costs 0, below any price, so only those that do not stand, unless the
  // state dropped one the action adds (its whole row then, for the order of
  // the buckets). Per atom, the actions adding it when it stands. The
  // dropped atoms whose adders offer to them.
  FlatLists<AtomId> moving_adds;
  std::vector<std::span<const AtomId>> offered_adds;
  FlatLists<std::uint32_t> standing_adders;
  std::vector<AtomId> offering_to;
  // The goal atoms whose costs an evaluation waits for: those that do not
  // stand (the first moving_goal_count), then those the state dropped.
  std::vector<AtomId> awaited_goals;
  std::size_t moving_goal_count = 0;
  // Per goal disjunct, its atoms that do not stand; per atom, the goal
  // disjuncts holding it; the sums of an evaluation.
  FlatLists<AtomId> goal_rest;
  FlatLists<std::uint32_t> goal_of;
  std::vector<double> goal_sums;
  std::size_t goal_atom_count = 0;
  std::vector<char> goal_atom;
  std::vector<AtomId> goal_atom_list;  // each goal atom once

  // Per evaluation. Atoms not in `priced` cost kUnpriced (standing ones 0
  // while standing_set) and have no supporter; disjuncts not in `opened`
  // hold base_tallies (unless counts_copied); `improved` is clear
  // between evaluations.
  std::vector<double> costs;
  std::vector<AtomId> priced;  // the first priced_count, each atom once
  std::size_t priced_count = 0;
  std::vector<double> improved;
  // The atoms a pass lowered, each once.
  std::vector<AtomId> touched;
  std::vector<Supporter> supporters;
  std::vector<AtomId> held_atoms;
  std::vector<AtomId> frontier;
  // The candidates of a pass (room for every action), whether each action
  // is among them, and what each candidate of one conjunction offers.
  std::vector<std::uint32_t> candidates;
  std::vector<char> listed;
  std::vector<double> offers;
  // Per action, its condition when that is one conjunction.
  FourWide conjunctions;
  // relaxed_plan_cost's walk: what it met is marked with its number.
  std::vector<AtomId> walk_stack;
  std::vector<std::uint32_t> atom_walked;
  std::vector<std::uint32_t> action_planned;
  std::uint32_t walk_mark = 0;
  // Per disjunct, its atoms not yet settled and the price it offers
  // (its action's cost and the costs of those settled).
  std::vector<std::uint64_t> tallies;
  // The last evaluation gave the standing atoms their cost; the standing
  // atoms the evaluated state does not hold.
  bool standing_set = false;
  // The last evaluation ran in passes, which record supporters.
  bool supporters_set = false;
  std::vector<AtomId> dropped_atoms;
  std::vector<std::uint32_t> opened;  // the first opened_count
  std::size_t opened_count = 0;
  // The last settle-once evaluation opened disjuncts without noting them
  // (few disjuncts: the reset copies every count).
  bool counts_copied = false;
  // The atoms waiting at each cost: singly linked lists through the pool
  // of entries, from bucket_head[level]; a bit per non-empty bucket. Few
  // buckets are ever written: the pages of the others take no memory.
  ZeroedTable<std::uint32_t> bucket_head;
  std::vector<std::pair<AtomId, std::uint32_t>> bucket_pool;
  std::vector<std::uint64_t> level_bits;

  // The repaired evaluations: whether they may be used (in place of
  // settle-once ones, while the costs fit) and whether an anchor is set;
  // the expanded state whose costs the first successor evaluated makes the
  // anchor (until then); the ledger choosing them; their state, and whether
  // the last evaluation was one; its given costs and the standing atoms it dropped.
  bool repairing = false;
  bool anchored = false;
  const SearchState* pending_anchor = nullptr;
  RepairLedger repair_ledger;
  std::unique_ptr<Repair> repair;
  bool repaired_last = false;
  std::vector<std::pair<AtomId, double>> repair_givens;
  std::vector<AtomId> repair_dropped;
};

}  // namespace dravo
