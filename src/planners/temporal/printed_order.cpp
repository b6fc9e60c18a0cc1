#include "planners/temporal/printed_order.hpp"

#include <algorithm>

#include "expressions/expression.hpp"
#include "expressions/expression_text.hpp"
#include "expressions/lock_reference.hpp"
#include "expressions/model_names.hpp"

namespace dravo::tp::ftp {

void PrintedOrder::add(Node* reference) {
  entries_.emplace_back(text_of(reference), reference);
}

std::vector<Node*> PrintedOrder::sorted() const {
  std::vector<const std::pair<std::string, Node*>*> order;
  order.reserve(entries_.size());
  for (const auto& entry : entries_) order.push_back(&entry);
  // Stable, so that of equal texts the first added stays.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto* a, const auto* b) { return a->first < b->first; });
  std::vector<Node*> references;
  references.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || order[i]->first != order[i - 1]->first) references.push_back(order[i]->second);
  }
  return references;
}

// As the expression printer writes it: "name" or "name(a1, a2, ...)".
std::string PrintedOrder::text_of(Node* reference) {
  if (reference->payload->kind != FLUENT_REFERENCE) return expression_text(reference);
  const std::string& name = fluent_name(reference->payload);
  if (reference->n == 0) return name;
  std::size_t length = name.size() + 2 * reference->n;
  for (std::uint64_t i = 0; i < reference->n; ++i) {
    length += argument_text(reference->children[i]).size();
  }
  std::string text;
  text.reserve(length);
  text += name;
  for (std::uint64_t i = 0; i < reference->n; ++i) {
    text += i == 0 ? "(" : ", ";
    text += argument_text(reference->children[i]);
  }
  text += ")";
  return text;
}

// References to one fluent mostly come one after another.
const std::string& PrintedOrder::fluent_name(const Payload* payload) {
  if (payload != named_payload_) {
    const auto* fluent = static_cast<const model::FluentPayload*>(payload);
    fluent_name_ = model::fluent_name(*model::lock_reference(fluent->fluent));
    named_payload_ = payload;
  }
  return fluent_name_;
}

const std::string& PrintedOrder::argument_text(Node* argument) {
  auto found = argument_texts_.find(argument);
  if (found == argument_texts_.end()) {
    found = argument_texts_.emplace(argument, expression_text(argument)).first;
  }
  return found->second;
}

}  // namespace dravo::tp::ftp
