#pragma once

// The depth check of whole statements: a problem whose statements nest deeper
// than kMaxStatementDepth is refused up front, in time linear in its size,
// instead of partway through a planner.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "expressions/node.hpp"
#include "expressions/node_memo.hpp"

namespace dravo::model {

// Throws InvalidParameterError("expression nested too deeply") when
// `expression` has more than kMaxStatementDepth levels: a leaf has one, each
// operator adds one, and a flat chain (flat_chain.hpp) adds one in all.
void check_nesting_depth(Node* expression);

// The same check for many statements, with one table and one stack for all
// of them: a problem of many small statements (thousands of timed literals)
// then allocates nothing per statement. The table is emptied after each
// statement, so it stays as small as the statements and in the cache.
class NestingDepthCheck {
 public:
  void operator()(Node* expression);

 private:
  struct Visit {
    Node* node;
    std::uint64_t next;  // the next child to visit
    std::size_t level;   // levels from the root, a flat chain counting once
  };

  NodeMemo<std::size_t> depth_;  // of each node of the statement measured so far
  std::vector<Visit> stack_;
};

}  // namespace dravo::model
