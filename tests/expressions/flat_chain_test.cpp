#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/nesting_guard.hpp"
#include "expression_test_support.hpp"
#include "expressions/flat_chain.hpp"
#include "expressions/nesting_depth.hpp"

namespace dravo::testing {
namespace {

using Builder = std::function<Node*(Node*, Node*)>;

class FlatChainTest : public ExpressionTest {
 protected:
  // `count` operands a, grouped as the ANML reader groups them: sums and
  // products to the left, connectives to the right.
  Node* left_chain(const Builder& make, Node* a, std::size_t count) {
    Node* chain = a;
    for (std::size_t i = 1; i < count; ++i) chain = make(chain, a);
    return chain;
  }
  Node* right_chain(const Builder& make, Node* a, std::size_t count) {
    Node* chain = a;
    for (std::size_t i = 1; i < count; ++i) chain = make(a, chain);
    return chain;
  }
  // `levels` operators around `a`, each of `makes` in turn, the last operand
  // of each the next one.
  Node* nested(const std::vector<Builder>& makes, Node* a, std::size_t levels) {
    Node* e = a;
    for (std::size_t i = 0; i < levels; ++i) e = makes[i % makes.size()](a, e);
    return e;
  }
  std::string depth_verdict(Node* e) {
    std::string error = error_text([&] { model::check_nesting_depth(e); });
    return error.empty() ? "taken" : error;
  }

  Builder plus = [this](Node* a, Node* b) { return f.make_plus(a, b); };
  Builder times = [this](Node* a, Node* b) { return f.make_times(a, b); };
  Builder minus = [this](Node* a, Node* b) { return f.make_minus(a, b); };
  Builder conjunction = [this](Node* a, Node* b) { return f.make_and(a, b); };
  Builder disjunction = [this](Node* a, Node* b) { return f.make_or(a, b); };
  Builder negation = [this](Node*, Node* b) { return f.make_not(b); };
  Builder single_conjunct = [this](Node*, Node* b) { return f.make_and(std::vector<Node*>{b}); };
};

TEST_F(FlatChainTest, OperandsOfAChainInOrder) {
  Node* a = symbol("a");
  Node* b = symbol("b");
  Node* c = symbol("c");
  Node* d = symbol("d");
  Node* ab = f.make_and(a, b);
  const std::vector<std::pair<Node*, std::vector<Node*>>> cases{
      {f.make_plus(f.make_plus(a, b), c), {a, b, c}},
      {f.make_and(a, f.make_and(b, c)), {a, b, c}},
      {f.make_times(f.make_times(a, b), f.make_times(c, d)), {a, b, c, d}},
      // Another operator, or a node of another number of operands, ends the chain.
      {f.make_or(ab, c), {ab, c}},
      {f.make_minus(f.make_minus(a, b), c), {f.make_minus(a, b), c}},
      {f.make_and({a, ab, c}), {a, ab, c}},
      {f.make_and(f.make_and({a, b, c}), d), {f.make_and({a, b, c}), d}},
      {f.make_and(a, f.make_and({b})), {a, f.make_and({b})}},
  };
  for (const auto& [root, operands] : cases) {
    EXPECT_EQ(model::chain_operands(root), operands) << printed(root);
  }
  EXPECT_EQ(model::chain_operands(left_chain(plus, a, 100000)).size(), 100000u);
}

TEST_F(FlatChainTest, AFlatChainCountsOneLevel) {
  const std::string nested_too_deeply = std::string("InvalidParameterError: ") + kNestedTooDeeply;
  Node* a = symbol("a");
  const std::size_t long_chain = 200000;
  const std::size_t too_deep = kMaxStatementDepth;  // operators, plus one level for the leaf
  const std::vector<std::tuple<std::string, Node*, std::string>> cases{
      {"flat sum", left_chain(plus, a, long_chain), "taken"},
      {"flat product", left_chain(times, a, long_chain), "taken"},
      {"flat conjunction", right_chain(conjunction, a, long_chain), "taken"},
      {"flat disjunction", right_chain(disjunction, a, long_chain), "taken"},
      {"negations", nested({negation}, a, too_deep - 1), "taken"},
      {"too many negations", nested({negation}, a, too_deep), nested_too_deeply},
      {"alternating connectives", nested({conjunction, disjunction}, a, too_deep),
       nested_too_deeply},
      {"alternating sums and products", nested({plus, times}, a, too_deep), nested_too_deeply},
      {"conjunctions of one conjunct", nested({single_conjunct}, a, too_deep), nested_too_deeply},
      {"differences", left_chain(minus, a, too_deep + 1), nested_too_deeply},
      // The chain is one level above its deepest operand.
      {"chain over the deepest operand",
       right_chain(conjunction, nested({negation}, a, too_deep - 2), 10), "taken"},
      {"chain over too deep an operand",
       right_chain(conjunction, nested({negation}, a, too_deep - 1), 10), nested_too_deeply},
  };
  for (const auto& [name, e, verdict] : cases) EXPECT_EQ(depth_verdict(e), verdict) << name;
}

// One check for the statements of a scope, as a problem's are checked: each
// statement is measured whole, whatever the ones before it held or refused.
TEST_F(FlatChainTest, OneCheckMeasuresEachStatementWhole) {
  const std::string nested_too_deeply = std::string("InvalidParameterError: ") + kNestedTooDeeply;
  Node* a = symbol("a");
  const std::size_t too_deep = kMaxStatementDepth;
  Node* deepest_taken = nested({negation}, a, too_deep - 1);
  model::NestingDepthCheck check;
  auto verdict = [&](Node* e) {
    std::string error = error_text([&] { check(e); });
    return error.empty() ? "taken" : error;
  };
  const std::vector<std::tuple<std::string, Node*, std::string>> statements{
      {"a leaf", a, "taken"},
      {"the deepest statement taken", deepest_taken, "taken"},
      // Its parts were measured just before, within a shallower statement.
      {"one level over it", f.make_not(deepest_taken), nested_too_deeply},
      {"a leaf after a refusal", a, "taken"},
      {"the deepest again after a refusal", deepest_taken, "taken"},
      {"a chain of it", right_chain(conjunction, deepest_taken, 3), nested_too_deeply},
  };
  for (const auto& [name, e, expected] : statements) EXPECT_EQ(verdict(e), expected) << name;
}

}  // namespace
}  // namespace dravo::testing
