/*
 * Orders references by their printed text, dropping repeated texts. `add` appends a reference's
 * text to one shared buffer and records its offset, length and reference. `sorted` makes views
 * into that buffer, sorts them stably and keeps the first of each run of equal texts. The last
 * fluent name is cached, and so is each argument node's text, so repeated pieces are printed once.
 */
#include "planners/temporal/printed_order.hpp"

#include <algorithm>
#include <string_view>

#include "expressions/expression.hpp"
#include "expressions/expression_text.hpp"
#include "expressions/lock_reference.hpp"
#include "expressions/model_names.hpp"

namespace dravo::tp::ftp {

void PrintedOrder::add(Node* reference) {
  const std::size_t offset = texts_.size();
  append_text_of(reference);
  // The length is taken after appending. Duplicate texts are recorded here too and only dropped in
  // sorted.
  entries_.push_back({offset, texts_.size() - offset, reference});
}

std::vector<Node*> PrintedOrder::sorted() const {
  // The buffer is complete now, so views into it stay valid.
  std::vector<std::pair<std::string_view, Node*>> order;
  order.reserve(entries_.size());
  for (const auto& entry : entries_) {
    order.emplace_back(std::string_view(texts_.data() + entry.offset, entry.length),
                       entry.reference);
  }
  // Stable, so that of equal texts the first added stays.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Node*> references;
  references.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    // After sorting, equal texts are adjacent; keeping the first of each run gives one reference
    // per text, the one added earliest.
    if (i == 0 || order[i].first != order[i - 1].first) references.push_back(order[i].second);
  }
  return references;
}

// As the expression printer writes it: "name" or "name(a1, a2, ...)".
void PrintedOrder::append_text_of(Node* reference) {
  // Anything other than a fluent reference is printed whole by the expression printer.
  if (reference->payload->kind != FLUENT_REFERENCE) {
    texts_ += expression_text(reference);
    return;
  }
  texts_ += fluent_name(reference->payload);
  // A reference with no arguments is its bare name, with no parentheses; with arguments a and b it
  // becomes "name(a, b)".
  if (reference->n == 0) return;
  for (std::uint64_t i = 0; i < reference->n; ++i) {
    texts_ += i == 0 ? "(" : ", ";
    texts_ += argument_text(reference->children[i]);
  }
  texts_ += ")";
}

// References to one fluent mostly come one after another.
const std::string& PrintedOrder::fluent_name(const Payload* payload) {
  // Only the most recent payload's name is kept, so references that alternate between fluents look
  // the name up each time.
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
    // The texts are keyed by node address, so an equal argument in a different node is printed
    // again.
    found = argument_texts_.emplace(argument, expression_text(argument)).first;
  }
  return found->second;
}

}  // namespace dravo::tp::ftp
