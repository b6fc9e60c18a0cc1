// Training memory from a best-first search over the simulator's search space.

#include <algorithm>
#include <list>
#include <sstream>
#include <unordered_map>

#include "core/environment.hpp"
#include "expressions/expression_free_vars.hpp"
#include "planners/temporal/open_lists.hpp"
#include "simulation/rl_simulator.hpp"

namespace dravo::tp::ftp {

namespace {

// The entries of expanded states without a goal successor, by path node (the
// initial state's is null), kept in expansion order.
class PendingEntries {
 public:
  void add(const std::shared_ptr<StatePath>& node, MemoryEntry entry) {
    take(node);
    by_node[node] = entries.insert(entries.end(), {node, std::move(entry)});
  }
  // Moves the node's entry to `memory`, if there is one.
  void move_to(const std::shared_ptr<StatePath>& node, TrainingMemory& memory) {
    auto found = by_node.find(node);
    if (found == by_node.end()) return;
    memory.push_back(std::move(found->second->second));
    take(node);
  }
  void move_all_to(TrainingMemory& memory) {
    for (auto& [node, entry] : entries) memory.push_back(std::move(entry));
    entries.clear();
    by_node.clear();
  }

 private:
  void take(const std::shared_ptr<StatePath>& node) {
    auto found = by_node.find(node);
    if (found == by_node.end()) return;
    entries.erase(found->second);
    by_node.erase(found);
  }
  using Entries = std::list<std::pair<std::shared_ptr<StatePath>, MemoryEntry>>;
  Entries entries;
  std::unordered_map<std::shared_ptr<StatePath>, Entries::iterator> by_node;
};

}  // namespace

void RLSimulator::get_memory_from_a_ftp_run(std::uint64_t max_expansions, std::uint64_t max_goals,
                                            TrainingMemory& goal_memory,
                                            TrainingMemory& other_memory) {
  initialize_heuristic();
  const std::size_t n = std::max<std::size_t>(heuristics.size(), 1);
  OpenLists open(n);
  model::ExpressionFreeVars free_vars(environment());
  PendingEntries pending;

  std::unique_ptr<SimState> expanding(FtpPlanner::initial_state<double>());
  if (!expanding) return;  // a condition at the plan's start fails: no memory
  if (!set_heuristics(expanding.get())) {
    expanding.release();  // deleted as a dead end
    return;
  }
  // Every container gets all n f-values, whichever lists are left.
  auto push = [&](std::unique_ptr<SimState> state) {
    open.push(state.get());
    state.release();
  };
  auto release_open = [&] { open.clear(); };
  auto drop_empty_lists = [&] { open.drop_empty_lists(); };
  auto vector_of = [&](const SimState* state) { return get_state_as_float_vec(state); };

  try {
    push(std::move(expanding));
    std::uint64_t expansions = 0, goal_hits = 0;
    while (!open.empty()) {
      const std::size_t k = expansions % open.size();
      SimState* top = open.pop(k);
      if (!top) continue;
      expanding.reset(top);
      ++expansions;
      if (expansions == max_expansions || goal_hits == max_goals) break;

      SimState* s = expanding.get();
      MemoryEntry entry{vector_of(s), {}};
      bool goal_successor = false;
      for (const auto& list : s->todo) {
        if (list.empty()) continue;
        std::unique_ptr<SimState> next(get_new_state<double>(s, list.front(), free_vars, true));
        if (!next) continue;
        const bool goal = is_goal(*next);
        entry.second.emplace_back(goal ? 1.0 : 0.0, vector_of(next.get()));
        if (goal) {
          goal_successor = true;  // recorded, not searched further
        } else {
          push(std::move(next));
        }
      }
      for (const auto& action : action_list) {
        std::unique_ptr<SimState> next(get_new_state<double>(s, action, free_vars, true));
        if (!next) continue;
        entry.second.emplace_back(0.0, vector_of(next.get()));
        push(std::move(next));
      }

      if (!goal_successor) {
        pending.add(s->path, std::move(entry));
      } else {
        ++goal_hits;
        goal_memory.push_back(std::move(entry));
        // The expanded ancestors, nearest first, down to the initial state.
        for (auto node = s->path;; node = node->parent()) {
          pending.move_to(node, goal_memory);
          if (!node) break;
        }
      }
      expanding.reset();
      drop_empty_lists();
    }
  } catch (...) {
    release_open();
    throw;
  }
  pending.move_all_to(other_memory);
  release_open();
}

std::string RLSimulator::dump_memory_from_a_ftp_run(std::uint64_t max_expansions,
                                                    std::uint64_t max_goals) {
  TrainingMemory goal_memory, other_memory;
  get_memory_from_a_ftp_run(max_expansions, max_goals, goal_memory, other_memory);
  std::ostringstream text;
  dump_memory(text, goal_memory);
  text << '|';
  dump_memory(text, other_memory);
  return text.str();
}

}  // namespace dravo::tp::ftp
