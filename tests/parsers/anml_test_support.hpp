#pragma once

// Shared set-up of the reader tests: an environment, a reader, and short ways
// to read text and to look at what came out.

#include <gtest/gtest.h>

#include "reader_test_support.hpp"
#include "support/dravo_test_support.hpp"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/print_expression.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "parsers/anml_parser.hpp"

namespace dravo::testing {

// The lines of a text, sorted: printed problems compare this way where the
// order of lines may change (constant values print in hash order).
inline std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

class AnmlTest : public ReaderTest<AnmlParser> {
 protected:
  std::string printed(Node* e) { return text_of(print_expression(e)); }
  // The problem's statements in their order, printed, one per line.
  std::string statements(const Problem& problem) {
    std::string text;
    for (Node* e : problem->expressions) text += printed(e) + "\n";
    return text;
  }
  // The only statement of the problem.
  Node* single_statement(const Problem& problem) {
    EXPECT_EQ(problem->expressions.size(), 1u);
    return problem->expressions.empty() ? nullptr : *problem->expressions.begin();
  }
};

}  // namespace dravo::testing
