#include "plans/search_state.hpp"

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "plans/check_domain.hpp"
#include "plans_test_support.hpp"

namespace dravo::testing {
namespace {

class SearchStateTest : public PlanTest {
 protected:
  SearchStateTest() {
    auto thing = objects["x1"]->type();
    at = mf.make_fluent("at", mf.make_boolean_type(), {}, {parameter("t", thing)});
    for (const char* name : {"truck1", "pkg1"}) {
      index[ef.make_fluent_reference(at, {ref(name)})] = index.size();
    }
  }

  Node* at_ref(const char* object) { return ef.make_fluent_reference(at, {ref(object)}); }

  std::shared_ptr<model::FluentImpl> at;
  FluentIndex index;
  Node* yes = ef.make_boolean_constant(true);
  Node* no = ef.make_boolean_constant(false);
};

TEST_F(SearchStateTest, NewState) {
  SearchState state(2, 3);
  EXPECT_EQ(state.assignments(), (std::vector<Node*>{nullptr, nullptr}));
  EXPECT_EQ(state.g(), 0.0);
  EXPECT_EQ(state.f(2), 0.0);
}

// One score is held in the state, more in an array of their own: either way
// a copy, an assignment or a move carries the values, and a copy's scores are
// its own.
TEST_F(SearchStateTest, ScoresAreCopiedMovedAndAssignedByValue) {
  for (unsigned long n : {1ul, 3ul}) {
    SCOPED_TRACE(n);
    SearchState state(1, n);
    for (unsigned long i = 0; i < n; ++i) state.set_f(1.5 + static_cast<double>(i), i);
    SearchState copy(state);
    copy.set_f(-1.0, n - 1);
    EXPECT_EQ(state.f(n - 1), 1.5 + static_cast<double>(n - 1));
    SearchState assigned(1, 2);
    assigned = copy;
    SearchState moved(std::move(copy));
    for (unsigned long i = 0; i + 1 < n; ++i) {
      EXPECT_EQ(assigned.f(i), 1.5 + static_cast<double>(i));
      EXPECT_EQ(moved.f(i), 1.5 + static_cast<double>(i));
    }
    EXPECT_EQ(assigned.f(n - 1), -1.0);
    EXPECT_EQ(moved.f(n - 1), -1.0);
    assigned = state;
    EXPECT_EQ(assigned.f(n - 1), state.f(n - 1));
  }
}

TEST_F(SearchStateTest, HashAndEqualityReadTheValuesOnly) {
  EXPECT_EQ(SearchState(0, 1).hash(), 0u);
  EXPECT_EQ(SearchState(1, 1).hash(), 0x9e3779b9u);

  SearchState a(2, 1);
  a.set_value(index, at_ref("truck1"), yes);
  a.set_value(index, at_ref("pkg1"), no);
  SearchState b = a;
  b.set_g(4);
  b.set_f(2.5, 0);
  b.override_f(1.5, 0);
  EXPECT_EQ(b.f(0), 1.5);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_EQ(a.hash(), hash_combine(hash_combine(0, yes->id), no->id));

  SearchState swapped(2, 1);
  swapped.set_value(index, at_ref("truck1"), no);
  swapped.set_value(index, at_ref("pkg1"), yes);
  EXPECT_FALSE(a == swapped);
  EXPECT_FALSE(a == SearchState(3, 1));
}

TEST_F(SearchStateTest, ReadingAndWritingFluents) {
  SearchState state(2, 0);
  EXPECT_EQ(error_text([&] { state.value(index, at_ref("truck1")); }),
            "InternalError: Found an uninitialized fluent: at(truck1)");
  state.set_value(index, at_ref("truck1"), yes);
  EXPECT_EQ(state.value(index, at_ref("truck1")), yes);
  EXPECT_EQ(state.value(0), yes);

  EXPECT_EQ(error_text([&] { state.set_value(index, at_ref("truck1"), no); }),
            "InternalError: Found a double-initialization of fluent: at(truck1)");
  EXPECT_EQ(state.value(0), yes);
  state.override_value(index, at_ref("truck1"), no);
  EXPECT_EQ(state.value(0), no);

  const std::string unexpected = "InternalError: Found an unexpected fluent: at(x1)";
  EXPECT_EQ(error_text([&] { state.value(index, at_ref("x1")); }), unexpected);
  EXPECT_EQ(error_text([&] { state.set_value(index, at_ref("x1"), yes); }), unexpected);
  EXPECT_EQ(error_text([&] { state.override_value(index, at_ref("x1"), yes); }), unexpected);

  SearchState small(1, 0);
  EXPECT_THROW(small.value(index, at_ref("pkg1")), std::out_of_range);
  EXPECT_THROW(small.set_value(index, at_ref("pkg1"), yes), std::out_of_range);
}

// A copy reads its original's values until one of them writes; a write that
// changes nothing keeps them shared.
TEST_F(SearchStateTest, CopiesShareValuesUntilOneWrites) {
  SearchState a(2, 1);
  a.set_value(index, at_ref("truck1"), yes);
  a.set_value(index, at_ref("pkg1"), no);
  SearchState b = a;
  EXPECT_EQ(&a.assignments(), &b.assignments());
  b.override_value(index, at_ref("truck1"), yes);
  EXPECT_EQ(&a.assignments(), &b.assignments());
  b.override_value(index, at_ref("truck1"), no);
  EXPECT_EQ(a.value(0), yes);
  EXPECT_EQ(b.value(0), no);
  // On the heap: g++ 12 sees a move out of a local state overread its inline
  // storage.
  auto c = std::make_unique<SearchState>(b);
  b.override_value(index, at_ref("pkg1"), yes);  // the writer copies, whichever it is
  EXPECT_EQ(c->assignments(), (std::vector<Node*>{no, no}));
  EXPECT_EQ(b.assignments(), (std::vector<Node*>{no, yes}));
  *c = a;  // assigned over values held once: overwritten in place
  EXPECT_EQ(c->assignments(), a.assignments());
  c->override_value(index, at_ref("pkg1"), yes);
  EXPECT_EQ(a.value(1), no);
  SearchState moved = std::move(*c);
  EXPECT_EQ(moved.value(1), yes);
  EXPECT_EQ(SearchState(0, 1).assignments().size(), 0u);
}

// States done with writing share one block of equal values through a pool; a
// state that writes again takes its own copy or, held alone, takes its block
// out of the pool first, so the pool never hands out values that changed.
TEST_F(SearchStateTest, EqualValuesShareOneBlockOfThePool) {
  auto state = [&](Node* truck, Node* pkg) {
    SearchState s(2, 1);
    s.set_value(index, at_ref("truck1"), truck);
    s.set_value(index, at_ref("pkg1"), pkg);
    return s;
  };
  std::optional<SearchState> kept;
  {
    StateValuesPool pool;
    SearchState a = state(yes, no), b = state(yes, no), c = state(no, no);
    for (SearchState* s : {&a, &b, &c}) s->share_equal_values(pool);
    EXPECT_EQ(&a.assignments(), &b.assignments());
    EXPECT_NE(&a.assignments(), &c.assignments());
    EXPECT_EQ(pool.size(), 2u);

    b.override_value(index, at_ref("pkg1"), yes);  // shared: b copies
    EXPECT_EQ(a.assignments(), (std::vector<Node*>{yes, no}));
    c.override_value(index, at_ref("truck1"), yes);  // held alone: leaves the pool
    EXPECT_EQ(pool.size(), 1u);
    SearchState d = state(no, no);
    d.share_equal_values(pool);
    EXPECT_EQ(d.assignments(), (std::vector<Node*>{no, no}));
    EXPECT_NE(&d.assignments(), &c.assignments());
    c.share_equal_values(pool);  // now equal to a
    EXPECT_EQ(&a.assignments(), &c.assignments());
    kept = a;
  }
  // The pool went first; the values it knew live on.
  EXPECT_EQ(kept->assignments(), (std::vector<Node*>{yes, no}));
  kept->override_value(index, at_ref("pkg1"), yes);
  EXPECT_EQ(kept->value(1), yes);
}

// A state with fixed slots holds the changing ones only and reads the others
// in the table its search shares: every slot reads as in the full state.
TEST_F(SearchStateTest, FixedSlotsReadAsTheFullState) {
  index[at_ref("x1")] = index.size();
  SearchState full(3, 1);
  full.set_value(index, at_ref("truck1"), yes);
  full.set_value(index, at_ref("pkg1"), no);
  full.set_value(index, at_ref("x1"), yes);
  auto table =
      std::make_shared<const FixedSlots>(std::vector<Node*>{yes, no, yes}, std::vector<size_t>{1});
  SearchState fixed = full;
  fixed.fix_slots(table);
  EXPECT_EQ(fixed.assignments(), (std::vector<Node*>{no}));
  EXPECT_EQ(fixed.slot_count(), 3u);
  for (const auto& [fluent, slot] : index) {
    EXPECT_EQ(fixed.value(slot), full.value(slot));
    EXPECT_EQ(fixed.value(index, fluent), full.value(index, fluent));
  }
  EXPECT_EQ(fixed.as_expression(index, ef, 1), full.as_expression(index, ef, 1));
  EXPECT_EQ(fixed.hash(), hash_values({no}));

  // States of one table compare by their held values; a full state differs.
  SearchState same = full;
  same.fix_slots(table);
  EXPECT_TRUE(same == fixed);
  EXPECT_EQ(same.hash(), fixed.hash());
  EXPECT_FALSE(full == fixed);

  // A held slot is written in the copy's own block; a fixed one takes every
  // value into a block without table first.
  SearchState moved = fixed;
  moved.override_value(index, at_ref("pkg1"), yes);
  EXPECT_EQ(fixed.value(1), no);
  EXPECT_EQ(moved.value(1), yes);
  EXPECT_EQ(moved.fixed_slots(), table.get());
  moved.override_value(index, at_ref("truck1"), yes);  // unchanged: still held in the table
  EXPECT_EQ(moved.fixed_slots(), table.get());
  moved.override_value(index, at_ref("truck1"), no);
  EXPECT_EQ(moved.fixed_slots(), nullptr);
  EXPECT_EQ(moved.assignments(), (std::vector<Node*>{no, yes, yes}));
  EXPECT_EQ(fixed.value(0), yes);

  SearchState other = full;
  other.override_value(index, at_ref("x1"), no);
  EXPECT_EQ(error_text([&] { other.fix_slots(table); }),
            "InternalError: Found a fixed slot with another value: 2");
  EXPECT_THROW(fixed.value(index, ef.make_fluent_reference(at, {ref("loc1")})), InternalError);
}

TEST_F(SearchStateTest, AsExpression) {
  Node* three = ef.make_integer_constant(3);
  EXPECT_EQ(SearchState(0, 0).as_expression({}, ef, 3),
            ef.make_and({ef.make_equals(three, three)}));

  SearchState state(2, 0);
  state.set_value(index, at_ref("truck1"), yes);
  state.set_value(index, at_ref("pkg1"), no);
  std::vector<Node*> conjuncts;
  for (const auto& [fluent, slot] : index) {
    conjuncts.push_back(ef.make_equals(fluent, state.value(slot)));
  }
  Node* zero = ef.make_integer_constant(0);
  conjuncts.push_back(ef.make_equals(zero, zero));
  EXPECT_EQ(state.as_expression(index, ef, 0), ef.make_and(conjuncts));
  EXPECT_NE(state.as_expression(index, ef, 0), state.as_expression(index, ef, 1));
}

TEST_F(SearchStateTest, CheckDomain) {
  auto small_integer = mf.make_integer_type(0, 10);
  auto unit = mf.make_rational_type(0, 1);
  auto at_least_two = mf.make_integer_type(2, true);
  const struct {
    Node* value;
    std::shared_ptr<model::TypeBase> type;
    bool inside;
  } cases[] = {
      {ef.make_integer_constant(0), small_integer, true},
      {ef.make_integer_constant(10), small_integer, true},
      {ef.make_integer_constant(11), small_integer, false},
      {ef.make_integer_constant(-1), small_integer, false},
      {ef.make_rational_constant(rational(5) / 2), small_integer, true},
      {ef.make_rational_constant(rational(21) / 2), small_integer, false},
      {ef.make_integer_constant(1), unit, true},
      {ef.make_rational_constant(rational(3) / 2), unit, false},
      {ef.make_integer_constant(1), at_least_two, false},
      {ef.make_integer_constant(100), at_least_two, true},
      {ef.make_boolean_constant(true), mf.make_integer_type(), true},
      {ef.make_integer_constant(99), mf.make_boolean_type(), true},
      {ref("x1"), objects["x1"]->type(), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_domain(ef, c.value, c.type), c.inside) << c.type->reference_name();
  }
  EXPECT_EQ(error_text([&] {
              check_domain(ef, ref("x1"), small_integer);
            }).rfind("InvalidParameterError: A rational constant was expected", 0),
            0u);
}

}  // namespace
}  // namespace dravo::testing
