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

std::shared_ptr<Plan> DIdororPlanner::solve() {
  DRAVO_LOG(LogLevel::DEBUG) << "Start Didoror";
  DRAVO_LOG(LogLevel::DEBUG) << "Goals " << goals.size();
  DRAVO_LOG(LogLevel::DEBUG) << "Landmarks " << landmarks.size();
  StateStore store(fluent_index.size());
  OpenHeap open;
  auto note_storage = [&] { stored = {store.size(), store.bytes() + open.bytes()}; };
  double w = 0.0;
  std::vector<std::uint32_t> first_code, write_codes;
  {
    std::unique_ptr<SearchState> first(initial_state());
    // It becomes record 0: the heuristic files it under that number, which
    // its children's parent will carry.
    first->set_stored_number(0);
    double h0 = 0.0;
    if (heuristic) h0 = (*heuristic)(*first);
    w = heuristic ? heuristic->weight() : 0.0;
    first->set_f(h0 * w, 0);
    DRAVO_LOG(LogLevel::INFO) << "Initial H=" << h0;
    expect_values(store, *first, first_code, write_codes);
    store.pack_empty();
    for (std::size_t slot = 0; slot < fluent_index.size(); ++slot) {
      store.change(slot, first->value(slot));
    }
    const StateStore::Info info{first->g(),
                                first->f(0),
                                StateStore::kNone,
                                0,
                                static_cast<std::uint32_t>(first->achieved_goals()),
                                store.landmark_set(0, first->achieved_landmarks())};
    store.find();
    open.push(info.f, store.add(info));
  }

  // States moved into the closed set (which never loses one).
  std::uint64_t count = 0;
  auto progress = [&](const char* head, const SearchState& s) {
    double open_size = static_cast<double>(open.size());
    double closed = static_cast<double>(count);
    DRAVO_LOG(LogLevel::INFO) << head << s.g() << ", Open size: " << open.size()
                              << ", Closed size: " << count << ", Ratio: " << open_size / closed
                              << ", H: " << (s.f(0) - (1 - w) * s.g()) / w;
  };
  const bool serialise = env_.configuration.get_boolean_value("didoror-goals-serialization");
  auto& f = env_.expression_factory;
  SearchState current(fluent_index.size()), successor(fluent_index.size());
  Id shown = StateStore::kNone;  // the record `current` holds
  while (!open.empty()) {
    // No closed state equals it: successors equal to a stored state are
    // never stored.
    const Id id = open.pop();
    ++count;
    restore(store, id, current, shown);
    shown = id;
    if (count % 1000 == 0) {
      progress("Current depth: ", current);
      DRAVO_LOG(LogLevel::TRACE) << "Current state:\n"
                                 << print_expression(current.as_expression(fluent_index, f, 0));
    }
    if (check(current)) {
      progress("Final depth: ", current);
      DRAVO_LOG(LogLevel::DEBUG) << "Plan Found!";
      DRAVO_LOG(LogLevel::DEBUG) << "Explored " << count << " states";
      note_storage();
      return map_back(plan_to(store, id));
    }
    if (count >= expansion_limit) {
      DRAVO_LOG(LogLevel::DEBUG) << "Expansion limit reached";
      break;
    }
    const StateStore::Info& info = store.info(id);
    if (serialise && info.parent != StateStore::kNone &&
        info.goals > store.info(info.parent).goals) {
      novelty_table.clear();
      open.for_each([&](Id dropped) { store.forget(dropped); });
      open.clear();
      if (width > 0 &&
          !env_.configuration.get_boolean_value("iw-disable-tuple-computation-in-initial-states")) {
        add_all_tuple_combinations(&current, width, 0, nullptr);
      }
    }
    ExpressionEvaluator evaluator(env_, fluent_index, current);
    successor_generator.candidates(current, candidates);
    for (std::uint32_t a : candidates) {
      // Without novelty to register, a successor whose writes are known
      // without evaluating is looked up before it is built: most successors
      // are states met before.
      const DirectAction& direct = direct_actions[a];
      const bool known_writes =
          width == 0 && direct.direct_effects && actions[a].simulated_effects().empty();
      if (known_writes) {
        store.pack_from(id);
        const std::uint32_t* code = write_codes.data() + first_code[a];
        for (const SlotWrite& write : direct.writes) store.change_code(write.slot, *code++);
        if (store.find() != StateStore::kNone) continue;
      }
      // Goals and landmarks are counted only for a successor kept, unless
      // the novelty test runs first as it always has.
      if (!fill_successor(actions[a], &current, evaluator, successor, width > 0)) continue;
      if (!known_writes) {
        store.pack_from(id);
        for (std::size_t slot : changed) store.change(slot, successor.value(slot));
        for (std::size_t slot : simulated_changes) store.change(slot, successor.value(slot));
        if (store.find() != StateStore::kNone) continue;
      }
      if (width == 0) count_goals_and_landmarks(successor);
      successor.set_stored_number(static_cast<std::uint32_t>(store.size()));
      double h = heuristic ? (*heuristic)(successor) : 0.0;
      if (!(h >= 0)) continue;
      const StateStore::Info next{
          successor.g(),
          h * w + (1 - w) * successor.g(),
          id,
          a,
          static_cast<std::uint32_t>(successor.achieved_goals()),
          store.landmark_set(info.landmarks, successor.achieved_landmarks())};
      open.push(next.f, store.add(next));
    }
  }
  if (count < expansion_limit) {
    DRAVO_LOG(LogLevel::DEBUG) << "No Plan Exists!";
  }
  DRAVO_LOG(LogLevel::DEBUG) << "Explored " << count << " states";
  note_storage();
  return nullptr;
}

}  // namespace dravo::didoror
