// Which actions may start together, the sets of them the search may open in
// one step, and the pruning of states that force interfering effects to one
// instant.

#include <algorithm>
#include <map>
#include <unordered_map>

#include "core/environment.hpp"
#include "core/hash.hpp"
#include "core/log.hpp"
#include "expressions/print_expression.hpp"
#include "model/simulated_effect.hpp"
#include "planners/temporal/ftp_events.hpp"

namespace dravo::tp::ftp {

namespace {

bool is_effect(const Event& event) {
  return event.kind() == EFFECT || event.kind() == SIMULATED_EFFECT;
}

// The printed lower bound of an event's interval, or of a simulated effect's timing.
Node* time_point_of(const Event& event) {
  if (Node* expression = event.expression()) return expression->children[0]->children[0];
  return event.simulated_effect()->timing->children[0];
}

}  // namespace

// Walks both actions' event lists at once like a sorted merge, which relies on each list's events
// timed from the start being in rising offset order: the lower offset steps ahead. For example,
// with effects of a at start + 0 and start + 2 and of b at start + 2, the walk passes a's first
// effect, then finds the two at offset 2, and they are mutex if their fluent sets share a
// reference.
bool EventTables::action_mutex_relation(const ActionPtr& a, const ActionPtr& b) const {
  DRAVO_LOG(LogLevel::DEBUG) << "   -> Comparing actions " << a->name() << " and " << b->name();
  const std::vector<Event*>& first = action_events.at(a);
  const std::vector<Event*>& second = action_events.at(b);
  std::size_t i = 0, j = 0;
  while (i < first.size() && j < second.size()) {
    auto [from_start_a, offset_a] = merge_time(*first[i]);
    auto [from_start_b, offset_b] = merge_time(*second[j]);
    if (from_start_a && from_start_b) {
      if (offset_a < offset_b) {
        ++i;
        continue;
      }
      if (offset_b < offset_a) {
        ++j;
        continue;
      }
      // Only two effects at one offset make the actions mutex; a condition meeting an effect at
      // that offset does not.
      if (is_effect(*first[i]) && is_effect(*second[j])) {
        const FluentSet& theirs = get_fluents(second[j]);
        for (Node* fluent : get_fluents(first[i])) {
          if (!theirs.contains(fluent)) continue;
          DRAVO_LOG(LogLevel::DEBUG)
              << "     -> They are mutex because of " << print_expression(fluent)
              << " is affected at time [" << print_expression(time_point_of(*first[i])) << "]";
          return true;
        }
      }
      ++i;
      ++j;
    } else if (from_start_a) {
      ++j;
    } else if (from_start_b) {
      ++i;
    } else {
      ++i;
      ++j;
    }
  }
  DRAVO_LOG(LogLevel::DEBUG) << "   -> They are NOT mutex!";
  return false;
}

void EventTables::build_openable_sets(const ActionSet& actions) {
  // A negative "ftp-diamond" leaves openable_sets empty, 0 sets no size limit, and a positive
  // value caps how many actions a set holds.
  long bound = env.configuration.get_integer_value("ftp-diamond");
  if (bound < 0) return;
  DRAVO_LOG(LogLevel::INFO) << " -> FTP Diamond is enabled!";
  std::vector<ActionPtr> candidates(actions.begin(), actions.end());
  struct PairHash {
    std::size_t operator()(const std::pair<model::ActionImpl*, model::ActionImpl*>& p) const {
      return hash_combine(reinterpret_cast<std::uintptr_t>(p.first),
                          reinterpret_cast<std::uintptr_t>(p.second));
    }
  };
  // Caches action_mutex_relation by the ordered pair (member, candidate), since the same pair is
  // asked again for every set that holds the member.
  std::unordered_map<std::pair<model::ActionImpl*, model::ActionImpl*>, bool, PairHash> mutex;
  auto is_mutex = [&](const ActionPtr& member, const ActionPtr& candidate) {
    auto key = std::make_pair(member.get(), candidate.get());
    auto found = mutex.find(key);
    if (found != mutex.end()) return found->second;
    return mutex[key] = action_mutex_relation(member, candidate);
  };
  // Depth first, last candidate first.
  std::vector<std::pair<ActionSet, std::size_t>> stack;
  // Each candidate seeds a set of its own, and a set only grows by candidates after the last one
  // it took, so every set comes out once. With A, B and C all compatible and no limit, seven sets
  // are produced, from {C} to {A, B, C}.
  for (std::size_t k = 0; k < candidates.size(); ++k) stack.push_back({{candidates[k]}, k + 1});
  while (!stack.empty()) {
    auto [set, next] = std::move(stack.back());
    stack.pop_back();
    openable_sets.push_back(set);
    // A set at the limit is still kept but not grown: at 2, {A, B} is listed and {A, B, C} never
    // is.
    if (bound != 0 && static_cast<long>(set.size()) >= bound) continue;
    for (std::size_t k = next; k < candidates.size(); ++k) {
      const ActionPtr& candidate = candidates[k];
      // A candidate joins only if it is mutex with no member, which keeps every set pairwise
      // compatible.
      bool compatible = std::none_of(set.begin(), set.end(), [&](const ActionPtr& member) {
        return is_mutex(member, candidate);
      });
      if (!compatible) continue;
      ActionSet bigger = set;
      bigger.insert(candidate);
      stack.push_back({std::move(bigger), k + 1});
    }
  }
  DRAVO_LOG(LogLevel::INFO) << " -> The compressed branching factor for action opening will be "
                            << openable_sets.size() << ".";
}

template <typename T>
bool EventTables::to_prune_for_temporal_reason(SearchState<T>* state, EffectPoints& effect_points,
                                               OrderingRules rules, const PruneHooks<T>& hooks) {
  TNInterpreter<EventInstance>& interpreter = effect_points.interpreter();
  using Network = typename SearchState<T>::Network;
  const Network& network = state->tn;
  // An inconsistent network is reported by throwing, not by pruning.
  if (!network.consistent) throw TemporalNetworkIsUnsat("");
  // The effect points by earliest time; only times shared by two of them or
  // more can prune. The buffers are kept between calls, since every opening
  // of the search asks.
  static thread_local std::vector<std::pair<T, std::uint32_t>> by_time;
  by_time.clear();
  // Only the network's points that effect_points accepts are gathered, each with its potential as
  // its earliest time.
  for (const auto& [id, potential] : network.potentials) {
    if (effect_points(id)) by_time.emplace_back(potential, id);
  }
  if (hooks.add_effects_without_points) hooks.add_effects_without_points(by_time);
  if (by_time.size() < 2) return false;
  // Sorting by (time, id) puts effects with one earliest time next to each other, so each run of
  // equal times is one candidate group.
  std::sort(by_time.begin(), by_time.end());
  static thread_local std::vector<EventInstance> instances;
  for (std::size_t from = 0, to = 0; from < by_time.size(); from = to) {
    for (to = from + 1; to < by_time.size() && by_time[to].first == by_time[from].first; ++to) {
    }
    if (to - from < 2) continue;
    instances.clear();
    for (std::size_t i = from; i < to; ++i) {
      instances.push_back(interpreter.get_label(by_time[i].second));
    }
    for (std::size_t p = 0; p < instances.size(); ++p) {
      for (std::size_t q = p + 1; q < instances.size(); ++q) {
        // Only pairs that must be epsilon apart are tested; others may share the instant.
        if (!effects_clash(instances[p].first, instances[q].first, rules)) continue;
        auto le = [&](Network& trial, const EventInstance& a, const EventInstance& b) {
          if (hooks.le) {
            hooks.le(trial, a, b, -network.epsilon);
          } else {
            trial.add_le(interpreter, a, b, -network.epsilon);
          }
        };
        // Each order is tried on a copy, so the state's own network is left unchanged; the pair
        // prunes only when putting q epsilon before p and putting p epsilon before q both make the
        // copy inconsistent.
        Network q_first(network);
        le(q_first, instances[q], instances[p]);
        if (q_first.consistent) continue;
        Network p_first(network);
        le(p_first, instances[p], instances[q]);
        if (p_first.consistent) continue;
        return true;
      }
    }
  }
  return false;
}

// The double and rational instantiations match the extern declarations in ftp_events.hpp, so other
// files link to these.
template bool EventTables::to_prune_for_temporal_reason<double>(SearchState<double>*, EffectPoints&,
                                                                OrderingRules,
                                                                const PruneHooks<double>&);
template bool EventTables::to_prune_for_temporal_reason<rational>(SearchState<rational>*,
                                                                  EffectPoints&, OrderingRules,
                                                                  const PruneHooks<rational>&);

}  // namespace dravo::tp::ftp
