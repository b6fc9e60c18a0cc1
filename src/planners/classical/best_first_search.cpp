// The best-first search loop of the DIdoror planner.

#include <queue>
#include <unordered_set>

#include "core/environment.hpp"
#include "core/log.hpp"
#include "expressions/print_expression.hpp"
#include "planners/classical/best_first_planner.hpp"
#include "plans/expression_evaluator.hpp"
#include "plans/plan.hpp"

namespace dravo::didoror {

namespace {

// The open list: a binary heap of states by score f (smallest on top) with
// the sift rules that fix the order of ties: a state moves up while its
// parent's f is strictly greater; removal moves the hole down along the
// child of smaller f (the right one on equal f), then places the last
// element there and moves it up.
class OpenHeap {
 public:
  bool empty() const { return heap.empty(); }
  std::size_t size() const { return heap.size(); }
  void push(SearchState* s) {
    heap.push_back(s);
    up(heap.size() - 1);
  }
  SearchState* pop() {
    SearchState* top = heap.front();
    SearchState* last = heap.back();
    heap.pop_back();
    if (heap.empty()) return top;
    std::size_t hole = 0;
    while (true) {
      std::size_t left = 2 * hole + 1, right = left + 1;
      if (left >= heap.size()) break;
      std::size_t child = left;
      if (right < heap.size() && score(heap[right]) <= score(heap[left])) child = right;
      heap[hole] = heap[child];
      hole = child;
    }
    heap[hole] = last;
    up(hole);
    return top;
  }
  std::vector<SearchState*>& items() { return heap; }

 private:
  static double score(const SearchState* s) { return s->f(0); }
  void up(std::size_t i) {
    while (i > 0) {
      std::size_t parent = (i - 1) / 2;
      if (!(score(heap[parent]) > score(heap[i]))) break;
      std::swap(heap[parent], heap[i]);
      i = parent;
    }
  }
  std::vector<SearchState*> heap;
};

using StateSet = std::unordered_set<SearchState*, SSHasher, SSEquality>;

// The open heap, and one set that holds the states of the open heap and of
// the closed set together: a successor equal to a state of either is dropped,
// so the two never share a value vector, a state popped from the heap simply
// stays in the set as a closed one, and a duplicate test is one lookup. Owns
// every state of the set.
struct SearchMemory {
  OpenHeap open;
  StateSet stored;
  ~SearchMemory() {
    for (SearchState* s : stored) delete s;
  }
};

}  // namespace

std::shared_ptr<Plan> DIdororPlanner::solve() {
  DRAVO_LOG(LogLevel::DEBUG) << "Start Didoror";
  DRAVO_LOG(LogLevel::DEBUG) << "Goals " << goals.size();
  DRAVO_LOG(LogLevel::DEBUG) << "Landmarks " << landmarks.size();
  SearchMemory memory;
  std::unique_ptr<SearchState> first(initial_state());
  double h0 = 0.0, w = 0.0;
  if (heuristic) {
    h0 = (*heuristic)(*first);
    w = heuristic->weight();
  }
  first->set_f(h0 * w, 0);
  DRAVO_LOG(LogLevel::INFO) << "Initial H=" << h0;
  memory.stored.insert(first.get());
  memory.open.push(first.release());

  // States moved into the closed set (which never loses one).
  std::uint64_t count = 0;
  auto progress = [&](const char* head, const SearchState& s) {
    double open = static_cast<double>(memory.open.size());
    double closed = static_cast<double>(count);
    DRAVO_LOG(LogLevel::INFO) << head << s.g() << ", Open size: " << memory.open.size()
                              << ", Closed size: " << count
                              << ", Ratio: " << open / closed
                              << ", H: " << (s.f(0) - (1 - w) * s.g()) / w;
  };
  const bool serialise = env_.configuration.get_boolean_value("didoror-goals-serialization");
  auto& f = env_.expression_factory;
  while (!memory.open.empty()) {
    // No closed state equals it: successors equal to a stored state are
    // never stored.
    SearchState* current = memory.open.pop();
    ++count;
    if (count % 1000 == 0) {
      progress("Current depth: ", *current);
      DRAVO_LOG(LogLevel::TRACE) << "Current state:\n"
                                 << print_expression(current->as_expression(fluent_index, f, 0));
    }
    if (check(*current)) {
      progress("Final depth: ", *current);
      DRAVO_LOG(LogLevel::DEBUG) << "Plan Found!";
      DRAVO_LOG(LogLevel::DEBUG) << "Explored " << count << " states";
      auto plan = build_plan(*current);
      return map_back(std::move(plan));
    }
    if (count >= expansion_limit) {
      DRAVO_LOG(LogLevel::DEBUG) << "Expansion limit reached";
      break;
    }
    if (serialise && current->parent() != nullptr &&
        current->achieved_goals() > current->parent()->achieved_goals()) {
      novelty_table.clear();
      for (SearchState* open : memory.open.items()) {
        memory.stored.erase(open);
        delete open;
      }
      memory.open.items().clear();
      if (width > 0 &&
          !env_.configuration.get_boolean_value("iw-disable-tuple-computation-in-initial-states")) {
        add_all_tuple_combinations(current, width, 0, nullptr);
      }
    }
    ExpressionEvaluator evaluator(env_, fluent_index, *current);
    // A successor that is dropped leaves its storage to the next one.
    std::unique_ptr<SearchState> successor;
    for (auto& action : actions) {
      if (!successor) successor = std::make_unique<SearchState>(fluent_index.size());
      if (!fill_successor(action, current, evaluator, *successor)) continue;
      if (memory.stored.count(successor.get()) != 0) continue;
      double h = heuristic ? (*heuristic)(*successor) : 0.0;
      if (!(h >= 0)) continue;
      successor->set_f(h * w + (1 - w) * successor->g(), 0);
      memory.stored.insert(successor.get());
      memory.open.push(successor.release());
    }
  }
  if (count < expansion_limit) {
    DRAVO_LOG(LogLevel::DEBUG) << "No Plan Exists!";
  }
  DRAVO_LOG(LogLevel::DEBUG) << "Explored " << count << " states";
  return nullptr;
}

}  // namespace dravo::didoror
