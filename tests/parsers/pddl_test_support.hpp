#pragma once

// Shared set-up of the PDDL reader tests: an environment, a reader, and short
// ways to read text and to look at what came out.

#include <gtest/gtest.h>

#include "reader_test_support.hpp"
#include "support/dravo_test_support.hpp"

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/node.hpp"
#include "expressions/print_expression.hpp"
#include "model/action.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"
#include "parsers/pddl_parser.hpp"

namespace dravo::testing {

class PddlTest : public ReaderTest<PddlParser> {
 protected:
  // The printed expression, with unresolved symbols shown by their bare names.
  std::string printed(Node* e) {
    std::ostringstream out;
    out << print_expression(e);
    static const std::regex unresolved("unresolved<([^<>]*)>");
    return std::regex_replace(out.str(), unresolved, "$1");
  }
  // Statements in their order, printed.
  template <typename Statements>
  std::vector<std::string> printed_all(const Statements& statements) {
    std::vector<std::string> texts;
    for (Node* e : statements) texts.push_back(printed(e));
    return texts;
  }
  std::vector<std::string> statements(const Problem& problem) {
    return printed_all(problem->expressions);
  }
  std::vector<std::string> body(const Problem& problem, const std::string& action) {
    auto found = problem->actions.find(action);
    if (found == problem->actions.end()) {
      ADD_FAILURE() << "no action " << action;
      return {};
    }
    return printed_all(found->second->expressions);
  }
  std::vector<std::string> printed_children(Node* e) {
    std::vector<std::string> texts;
    for (std::uint64_t i = 0; i < e->n; ++i) texts.push_back(printed(e->children[i]));
    return texts;
  }
};

inline std::vector<std::string> sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// A domain with the given body and a problem with the given body, one after
// the other, as the C interface joins the two files.
inline std::string pddl_text(const std::string& domain, const std::string& problem) {
  return "(define (domain d)\n" + domain + ")\n(define (problem p) (:domain d)\n" + problem + ")\n";
}

}  // namespace dravo::testing
