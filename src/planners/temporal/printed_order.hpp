#pragma once

// Fluent references in the order of their printed text, each text once.
//
// The planner numbers the fluents of the initial state in this order. A
// problem may set tens of thousands of fluents at its start, and printing
// each reference through the expression printer would cost more than the
// rest of the set-up: the text of a fluent reference is its fluent's name and
// its arguments' texts, so each distinct argument is printed once and the
// reference's text is put together from the pieces. Other expressions are
// printed whole.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "expressions/node.hpp"

namespace dravo::tp::ftp {

class PrintedOrder {
 public:
  // A reference whose text was added before is left out.
  void add(Node* reference);
  // The references added, by their text.
  std::vector<Node*> sorted() const;

 private:
  // A reference's text is a piece of one buffer: no allocation per reference.
  struct Entry {
    std::size_t offset;
    std::size_t length;
    Node* reference;
  };

  void append_text_of(Node* reference);
  const std::string& fluent_name(const Payload* payload);
  const std::string& argument_text(Node* argument);

  const Payload* named_payload_ = nullptr;
  std::string fluent_name_;

  std::unordered_map<Node*, std::string> argument_texts_;
  std::string texts_;
  std::vector<Entry> entries_;
};

}  // namespace dravo::tp::ftp
