// The closed-world completion of a PDDL initial state.

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/node.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_parser.hpp"

namespace dravo {

namespace {

template <typename Map>
auto values_of(const Map& map) {
  std::vector<typename Map::mapped_type> values;
  values.reserve(map.size());
  for (const auto& [name, value] : map) values.push_back(value);
  return values;
}

// Keys of at most three ranks below 2^21 packed into one number each, with
// the same order: rank + 1 per position, 0 where a shorter key has ended.
// Empty when some key does not fit.
std::vector<std::uint64_t> packed_keys(const std::vector<std::uint32_t>& keys,
                                       const std::vector<std::size_t>& offsets,
                                       std::size_t rank_count) {
  constexpr std::size_t kWidth = 21;
  if (rank_count >= (std::size_t{1} << kWidth) - 1) return {};
  std::vector<std::uint64_t> packed;
  packed.reserve(offsets.size() - 1);
  for (std::size_t i = 0; i + 1 < offsets.size(); ++i) {
    const std::size_t length = offsets[i + 1] - offsets[i];
    if (length > 3) return {};
    std::uint64_t key = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      key <<= kWidth;
      if (k < length) key |= keys[offsets[i] + k] + 1;
    }
    packed.push_back(key);
  }
  return packed;
}

// Ground fluents in reading order: by fluent name, then by the names of the
// arguments from the first on (an argument that is no object by its id
// written in decimal), all compared as texts. They arrive in the order of
// enumeration; this fixes the order in which their statements are made, and
// so their order in the problem.
//
// Every text that takes part is ranked once among all of them, so the sort
// compares small integers and copies no string. A fluent or object is known
// by its payload, which is one per fluent and one per object.
std::vector<Node*> in_reading_order(model::ExpressionFactory& ef, std::vector<Node*> ground) {
  std::unordered_map<const void*, std::uint32_t> text_of;
  std::vector<std::string> texts;
  auto text_index = [&](const void* key, auto&& make_text) {
    auto [found, added] = text_of.emplace(key, static_cast<std::uint32_t>(texts.size()));
    if (added) texts.push_back(make_text());
    return found->second;
  };

  // keys[offsets[i] .. offsets[i + 1]) is the key of ground[i], as text indexes.
  std::vector<std::uint32_t> keys;
  std::vector<std::size_t> offsets{0};
  offsets.reserve(ground.size() + 1);
  for (Node* g : ground) {
    keys.push_back(text_index(g->payload, [&] { return ef.get_fluent_from_reference(g)->name(); }));
    for (std::uint64_t i = 0; i < g->n; ++i) {
      Node* argument = g->children[i];
      if (ef.is_instance_reference(argument)) {
        keys.push_back(text_index(
            argument->payload, [&] { return ef.get_instance_from_reference(argument)->name(); }));
      } else {
        keys.push_back(text_index(argument, [&] { return std::to_string(argument->id); }));
      }
    }
    offsets.push_back(keys.size());
  }

  // Equal texts share one rank.
  std::vector<std::uint32_t> by_text(texts.size());
  for (std::uint32_t i = 0; i < by_text.size(); ++i) by_text[i] = i;
  std::sort(by_text.begin(), by_text.end(),
            [&](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
  std::vector<std::uint32_t> rank(texts.size());
  for (std::size_t i = 0; i < by_text.size(); ++i) {
    rank[by_text[i]] = i > 0 && texts[by_text[i]] == texts[by_text[i - 1]]
                           ? rank[by_text[i - 1]]
                           : static_cast<std::uint32_t>(i);
  }
  for (std::uint32_t& key : keys) key = rank[key];

  std::vector<Node*> ordered;
  ordered.reserve(ground.size());
  if (std::vector<std::uint64_t> packed = packed_keys(keys, offsets, texts.size());
      !packed.empty()) {
    std::vector<std::pair<std::uint64_t, Node*>> sorted;
    sorted.reserve(ground.size());
    for (std::size_t i = 0; i < ground.size(); ++i) sorted.emplace_back(packed[i], ground[i]);
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : sorted) ordered.push_back(entry.second);
    return ordered;
  }
  std::vector<std::uint32_t> order(ground.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::lexicographical_compare(keys.begin() + offsets[a], keys.begin() + offsets[a + 1],
                                        keys.begin() + offsets[b], keys.begin() + offsets[b + 1]);
  });
  for (std::uint32_t i : order) ordered.push_back(ground[i]);
  return ordered;
}

}  // namespace

std::shared_ptr<model::ProblemInstanceImpl> close_initial_state(
    Environment& env, const std::shared_ptr<model::ProblemInstanceImpl>& problem,
    std::map<std::string, std::string> spellings) {
  auto& ef = env.expression_factory;
  Node* at_start = ef.make_point_interval(ef.make_start_anchor());

  // A timed fact at time 0 sets its atom at the start as well: completing it
  // too would initialise the atom twice.
  Node* at_zero = ef.make_point_interval(ef.make_rational_constant(rational(0)));

  std::vector<Node*> statements(problem->expressions.begin(), problem->expressions.end());
  std::unordered_set<Node*> initialised;
  for (Node* s : statements) {
    if (ef.is_temporal_expression(s) && (s->children[0] == at_start || s->children[0] == at_zero) &&
        ef.is_assign(s->children[1])) {
      initialised.insert(s->children[1]->children[0]);
    }
  }

  Node* false_value = ef.make_boolean_constant(false);
  for (Node* g : in_reading_order(ef, problem->ground_fluent_list(true))) {
    if (initialised.count(g) != 0) continue;
    statements.push_back(ef.make_temporal_expression(at_start, ef.make_assign(g, false_value)));
  }

  return env.model_factory->make_problem_instance(
      values_of(problem->actions), values_of(problem->fluents), values_of(problem->constants),
      values_of(problem->instances_by_name), values_of(problem->user_types), statements, {}, {},
      /*from_pddl=*/true, std::move(spellings));
}

}  // namespace dravo
