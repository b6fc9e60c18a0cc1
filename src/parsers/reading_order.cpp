#include "parsers/reading_order.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "expressions/expression_factory.hpp"
#include "model/instance.hpp"

namespace dravo {

namespace {

std::string key_text(model::ExpressionFactory& ef, Node* argument) {
  if (ef.is_instance_reference(argument)) return ef.get_instance_from_reference(argument)->name();
  return std::to_string(argument->id);
}

// The positions of `values` in the order of their texts. The values of one
// parameter are distinct objects or distinct constants, so no two texts tie.
std::vector<std::size_t> text_order(model::ExpressionFactory& ef,
                                    const std::vector<Node*>& values) {
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (Node* value : values) texts.push_back(key_text(ef, value));
  std::vector<std::size_t> order(values.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
  return order;
}

void append_in_reading_order(model::ExpressionFactory& ef, const model::GroundFluentTable& table,
                             std::vector<Node*>& ordered) {
  if (table.values.empty()) {
    ordered.insert(ordered.end(), table.references.begin(), table.references.end());
    return;
  }
  // steps[j][p]: how far into the references the p-th value of parameter j
  // in text order lies, the first parameter varying fastest there.
  std::vector<std::vector<std::size_t>> steps;
  std::size_t stride = 1;
  for (const std::vector<Node*>& values : table.values) {
    std::vector<std::size_t>& step = steps.emplace_back(text_order(ef, values));
    for (std::size_t& position : step) position *= stride;
    stride *= values.size();
  }
  // An odometer over the other parameters' positions in text order; the
  // last parameter turns fastest, in the inner loop.
  const std::vector<std::size_t>& last = steps.back();
  std::vector<std::size_t> at(steps.size() - 1, 0);
  for (;;) {
    std::size_t base = 0;
    for (std::size_t j = 0; j < at.size(); ++j) base += steps[j][at[j]];
    for (std::size_t step : last) ordered.push_back(table.references[base + step]);
    std::size_t j = at.size();
    while (j > 0 && ++at[j - 1] == steps[j - 1].size()) at[--j] = 0;
    if (j == 0) return;
  }
}

}  // namespace

std::vector<Node*> in_reading_order(model::ExpressionFactory& factory,
                                    const std::vector<model::GroundFluentTable>& tables) {
  std::size_t count = 0;
  for (const model::GroundFluentTable& table : tables) count += table.references.size();
  std::vector<Node*> ordered;
  ordered.reserve(count);
  for (const model::GroundFluentTable& table : tables) {
    append_in_reading_order(factory, table, ordered);
  }
  return ordered;
}

}  // namespace dravo
