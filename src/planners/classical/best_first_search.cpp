// The best-first search loop of the DIdoror planner.
//
// Every state is stored once, packed, in a StateStore (state_store.hpp); the
// open heap and the parent links hold record numbers. The store's duplicate
// table holds the states of the open heap and of the closed set together: a
// successor equal to a state of either is dropped, so the two never share
// values, a state popped from the heap simply stays in the table as a closed
// one, and a duplicate test is one lookup.
//
// The state being expanded is unpacked into one reused SearchState; the
// successor generator (successor_generator.hpp) names the actions that may
// apply, in action order. Each successor is packed from its parent's record
// and the slots its action writes, and is built in another reused state
// (fill_successor), which the heuristic reads, only when it is new; a
// successor whose writes need evaluating, or that has novelty to register, is
// built first. A goal's path is unpacked step by step, into two states taken
// in turn, for build_plan.

#include <memory>

#include "core/environment.hpp"
#include "core/log.hpp"
#include "expressions/print_expression.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "planners/classical/open_heap.hpp"
#include "planners/classical/state_store.hpp"
#include "plans/expression_evaluator.hpp"
#include "plans/plan.hpp"

namespace dravo::didoror {

namespace {

using Id = StateStore::Id;

}  // namespace

void DIdororPlanner::expect_values(StateStore& store, const SearchState& initial,
                                   std::vector<std::uint32_t>& first_code,
                                   std::vector<std::uint32_t>& write_codes) const {
  for (std::size_t slot = 0; slot < initial.assignments().size(); ++slot) {
    store.expect(slot, initial.value(slot));
  }
  for (const DirectAction& action : direct_actions) {
    for (const SlotWrite& write : action.writes) store.expect(write.slot, write.value);
  }
  store.lay_out();
  for (const DirectAction& action : direct_actions) {
    first_code.push_back(static_cast<std::uint32_t>(write_codes.size()));
    for (const SlotWrite& write : action.writes) {
      write_codes.push_back(store.code(write.slot, write.value));
    }
  }
}

void DIdororPlanner::restore(const StateStore& store, std::uint32_t id, SearchState& state,
                             std::uint32_t shown) const {
  if (shown == StateStore::kNone) {
    store.unpack(id, state);
  } else {
    store.unpack_over(shown, id, state);
  }
  const StateStore::Info& info = store.info(id);
  state.set_parent(nullptr);
  state.set_last_action(info.parent == StateStore::kNone ? nullptr : actions[info.action].action());
  state.set_stored_number(id);
}

std::shared_ptr<Plan> DIdororPlanner::plan_to(const StateStore& store, std::uint32_t goal) {
  // The records of the path, goal first.
  std::vector<Id> records;
  for (Id id = goal; id != StateStore::kNone; id = store.info(id).parent) records.push_back(id);
  const std::size_t steps = records.size() - 1;
  // A step reads its own state and the one before: two states taken in turn
  // hold the whole path, each written over the state two steps back.
  SearchState states[2] = {SearchState(fluent_index.size()), SearchState(fluent_index.size())};
  return build_plan(steps, [&](std::size_t k) -> const SearchState& {
    SearchState& state = states[k % 2];
    restore(store, records[steps - k], state, k >= 2 ? records[steps - k + 2] : StateStore::kNone);
    return state;
  });
}

// One solve(): the storage, the open heap, the number of states expanded and
// the two states reused, the one being expanded and a successor.
class DIdororPlanner::Search {
 public:
  explicit Search(DIdororPlanner& planner)
      : planner(planner),
        store(planner.fluent_index.size()),
        current(planner.fluent_index.size()),
        successor(planner.fluent_index.size()) {}

  std::shared_ptr<Plan> run() {
    push_initial();
    serialise = planner.env_.configuration.get_boolean_value("didoror-goals-serialization");
    while (!open.empty()) {
      // No closed state equals it: successors equal to a stored state are
      // never stored.
      const Id id = open.pop();
      ++count;
      unpack_current(id);
      if (planner.check(current)) return found(id);
      if (count >= planner.expansion_limit) {
        DRAVO_LOG(LogLevel::DEBUG) << "Expansion limit reached";
        break;
      }
      if (serialise && achieves_a_goal(id)) start_over_from_current();
      push_successors(id);
    }
    return exhausted();
  }

 private:
  // The initial state becomes record 0: the heuristic files it under that
  // number, which its children's parent will carry.
  void push_initial() {
    std::unique_ptr<SearchState> first(planner.initial_state());
    first->set_stored_number(0);
    Heuristic* heuristic = planner.heuristic.get();
    double h0 = 0.0;
    if (heuristic) h0 = (*heuristic)(*first);
    w = heuristic ? heuristic->weight() : 0.0;
    first->set_f(h0 * w, 0);
    DRAVO_LOG(LogLevel::INFO) << "Initial H=" << h0;
    planner.expect_values(store, *first, first_code, write_codes);
    store.pack_empty();
    for (std::size_t slot = 0; slot < planner.fluent_index.size(); ++slot) {
      store.change(slot, first->value(slot));
    }
    const StateStore::Info info{first->g(),
                                h0,
                                StateStore::kNone,
                                0,
                                static_cast<std::uint32_t>(first->achieved_goals()),
                                store.landmark_set(0, first->achieved_landmarks())};
    store.find();
    open.push(first->f(0), store.add(info));
  }

  // `current` becomes record `id`; progress is logged every thousand.
  void unpack_current(Id id) {
    planner.restore(store, id, current, shown);
    shown = id;
    if (count % 1000 != 0) return;
    progress("Current depth: ");
    DRAVO_LOG(LogLevel::TRACE) << "Current state:\n"
                               << print_expression(current.as_expression(
                                      planner.fluent_index, planner.env_.expression_factory, 0));
  }

  // The line on `current`. H is the heuristic's value as stored, not
  // recovered from f, which at weight 0 does not hold it.
  void progress(const char* head) const {
    double open_size = static_cast<double>(open.size());
    double closed = static_cast<double>(count);
    DRAVO_LOG(LogLevel::INFO) << head << current.g() << ", Open size: " << open.size()
                              << ", Closed size: " << count << ", Ratio: " << open_size / closed
                              << ", H: " << store.info(shown).h;
  }

  std::shared_ptr<Plan> found(Id goal) {
    progress("Final depth: ");
    DRAVO_LOG(LogLevel::DEBUG) << "Plan Found!";
    DRAVO_LOG(LogLevel::DEBUG) << "Explored " << count << " states";
    note_storage();
    return planner.map_back(planner.plan_to(store, goal));
  }

  std::shared_ptr<Plan> exhausted() {
    if (count < planner.expansion_limit) {
      DRAVO_LOG(LogLevel::DEBUG) << "No Plan Exists!";
    }
    DRAVO_LOG(LogLevel::DEBUG) << "Explored " << count << " states";
    note_storage();
    return nullptr;
  }

  void note_storage() { planner.stored = {store.size(), store.bytes() + open.bytes()}; }

  // With goals serialised: the state achieves more goals than its parent.
  bool achieves_a_goal(Id id) const {
    const StateStore::Info& info = store.info(id);
    return info.parent != StateStore::kNone && info.goals > store.info(info.parent).goals;
  }

  // The open states are dropped and the novelty tuples forgotten: the search
  // goes on from `current` alone.
  void start_over_from_current() {
    planner.novelty_table.clear();
    open.for_each([&](Id dropped) { store.forget(dropped); });
    open.clear();
    if (planner.width > 0 && !planner.env_.configuration.get_boolean_value(
                                 "iw-disable-tuple-computation-in-initial-states")) {
      planner.add_all_tuple_combinations(&current, planner.width, 0, nullptr);
    }
  }

  void push_successors(Id id) {
    ExpressionEvaluator evaluator(planner.env_, planner.fluent_index, current);
    planner.successor_generator.candidates(current, planner.candidates);
    const std::uint32_t landmarks = store.info(id).landmarks;
    const bool novelty = planner.width > 0;
    for (std::uint32_t a : planner.candidates) {
      // Without novelty to register, a successor whose writes are known
      // without evaluating is looked up before it is built: most successors
      // are states met before.
      const bool known_writes = !novelty && writes_known(a);
      if (known_writes && stored_with_direct_writes(id, a)) continue;
      // Goals and landmarks are counted only for a successor kept, unless
      // the novelty test runs first as it always has.
      if (!planner.fill_successor(planner.actions[a], &current, evaluator, successor, novelty)) {
        continue;
      }
      if (!known_writes && stored_with_successor_writes(id)) continue;
      push_successor(id, a, landmarks);
    }
  }

  bool writes_known(std::uint32_t a) const {
    return planner.direct_actions[a].direct_effects &&
           planner.actions[a].simulated_effects().empty();
  }

  // Packs the child of `id` by action `a`'s direct writes; whether it is
  // stored already.
  bool stored_with_direct_writes(Id id, std::uint32_t a) {
    store.pack_from(id);
    const std::uint32_t* code = write_codes.data() + first_code[a];
    for (const SlotWrite& write : planner.direct_actions[a].writes) {
      store.change_code(write.slot, *code++);
    }
    return store.find() != StateStore::kNone;
  }

  // Packs `successor` as a child of `id`; whether it is stored already.
  bool stored_with_successor_writes(Id id) {
    store.pack_from(id);
    for (std::size_t slot : planner.changed) store.change(slot, successor.value(slot));
    for (std::size_t slot : planner.simulated_changes) store.change(slot, successor.value(slot));
    return store.find() != StateStore::kNone;
  }

  // Stores the packed `successor` and opens it, unless its value is not >= 0.
  void push_successor(Id parent, std::uint32_t a, std::uint32_t parent_landmarks) {
    if (planner.width == 0) planner.count_goals_and_landmarks(successor);
    successor.set_stored_number(static_cast<std::uint32_t>(store.size()));
    double h = planner.heuristic ? (*planner.heuristic)(successor) : 0.0;
    if (!(h >= 0)) return;
    const StateStore::Info next{
        successor.g(),
        h,
        parent,
        a,
        static_cast<std::uint32_t>(successor.achieved_goals()),
        store.landmark_set(parent_landmarks, successor.achieved_landmarks())};
    open.push(h * w + (1 - w) * successor.g(), store.add(next));
  }

  DIdororPlanner& planner;
  StateStore store;
  OpenHeap open;
  double w = 0.0;
  // The codes of the actions' direct writes (expect_values).
  std::vector<std::uint32_t> first_code, write_codes;
  bool serialise = false;
  // States moved into the closed set (which never loses one).
  std::uint64_t count = 0;
  SearchState current, successor;
  Id shown = StateStore::kNone;  // the record `current` holds
};

std::shared_ptr<Plan> DIdororPlanner::solve() {
  DRAVO_LOG(LogLevel::DEBUG) << "Start Didoror";
  DRAVO_LOG(LogLevel::DEBUG) << "Goals " << goals.size();
  DRAVO_LOG(LogLevel::DEBUG) << "Landmarks " << landmarks.size();
  return Search(*this).run();
}

}  // namespace dravo::didoror
