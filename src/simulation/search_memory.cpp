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
  void add(const PathPtr& node, MemoryEntry entry) {
    take(node);
    by_node[node] = entries.insert(entries.end(), {node, std::move(entry)});
  }
  // Moves the node's entry to `memory`, if there is one.
  void move_to(const PathPtr& node, TrainingMemory& memory) {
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
  void take(const PathPtr& node) {
    auto found = by_node.find(node);
    if (found == by_node.end()) return;
    entries.erase(found->second);
    by_node.erase(found);
  }
  using Entries = std::list<std::pair<PathPtr, MemoryEntry>>;
  Entries entries;
  std::unordered_map<PathPtr, Entries::iterator> by_node;
};

}  // namespace

void RLSimulator::get_memory_from_a_ftp_run(std::uint64_t max_expansions, std::uint64_t max_goals,
                                            TrainingMemory& goal_memory,
                                            TrainingMemory& other_memory) {
  initialize_heuristic();
  std::unique_ptr<SimState> initial(FtpPlanner::initial_state<double>());
  if (!initial) return;                        // a condition at the plan's start fails: no memory
  if (!set_heuristics(initial.get())) return;  // a dead end
  // Every container gets all n f-values, whichever lists are left.
  OpenLists open(std::max<std::size_t>(heuristics.size(), 1));
  model::ExpressionFreeVars free_vars(environment());
  PendingEntries pending;
  open.push(std::move(initial));
  std::uint64_t expansions = 0, goal_hits = 0;
  while (!open.empty()) {
    std::unique_ptr<SimState> state = open.pop(expansions % open.size());
    if (!state) continue;
    ++expansions;
    if (expansions == max_expansions || goal_hits == max_goals) break;
    MemoryEntry entry{get_state_as_float_vec(state.get()), {}};
    if (!expand_into(state.get(), free_vars, open, entry)) {
      pending.add(state->path, std::move(entry));
    } else {
      ++goal_hits;
      goal_memory.push_back(std::move(entry));
      // The expanded ancestors, nearest first, down to the initial state.
      for (auto node = state->path;; node = node->parent()) {
        pending.move_to(node, goal_memory);
        if (!node) break;
      }
    }
    state.reset();
    open.drop_empty_lists();
  }
  pending.move_all_to(other_memory);
}

bool RLSimulator::expand_into(SimState* state, model::ExpressionFreeVars& free_vars,
                              OpenLists& open, MemoryEntry& entry) {
  bool goal_successor = false;
  expand_todo_heads(
      state, free_vars, OrderingRules::problems_own, [&](std::unique_ptr<SimState> next) {
        const bool goal = is_goal(*next);
        entry.second.emplace_back(goal ? 1.0 : 0.0, get_state_as_float_vec(next.get()));
        if (goal) {
          goal_successor = true;  // recorded, not searched further
        } else {
          open.push(std::move(next));
        }
      });
  expand_openings(state, action_list, free_vars, OrderingRules::problems_own,
                  [&](std::unique_ptr<SimState> next) {
                    entry.second.emplace_back(0.0, get_state_as_float_vec(next.get()));
                    open.push(std::move(next));
                  });
  return goal_successor;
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
