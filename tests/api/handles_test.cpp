/*
 * Tests the handle layer beneath the C interface. The make_*_handle functions wrap a shared
 * pointer, an owned cursor or a borrowed reference in a separately allocated holder, so two
 * handles to one object have different reprs. The to_* functions turn a handle back and throw
 * InternalError for an error handle or an empty holder. Destroy functions free the holder, and
 * with it the holder's reference or owned cursor.
 */
#include <gtest/gtest.h>

#include <memory>

#include "api/handles.hpp"
#include "core/errors.hpp"
#include "dravo/api/dravo.h"

namespace {

using namespace dravo::api;

// The holder kinds hold library classes that these tests do not build; an
// aliasing shared pointer lends one a reference count to observe.
template <typename T>
std::shared_ptr<T> counted(const std::shared_ptr<int>& owner) {
  // The tests only compare this pointer. Each copy held by a handle raises owner's use count by
  // one.
  return std::shared_ptr<T>(owner, reinterpret_cast<T*>(owner.get()));
}

TEST(Handles, HolderKeepsOneReferencePerHandle) {
  auto owner = std::make_shared<int>(1);
  dravo_problem first = make_problem_handle(counted<dravo::model::ProblemInstanceImpl>(owner));
  dravo_problem second = make_problem_handle(counted<dravo::model::ProblemInstanceImpl>(owner));
  // The local owner plus one copy per handle gives 3.
  EXPECT_EQ(owner.use_count(), 3);
  EXPECT_NE(first.repr, second.repr);
  EXPECT_EQ(to_problem(first).get(), to_problem(second).get());
  EXPECT_EQ(dravo_problem_is_error(first), 0);
  EXPECT_EQ(dravo_problem_destroy(first), 0);
  // Destroying one handle drops only its own copy, and the other handle still reaches the object.
  EXPECT_EQ(owner.use_count(), 2);
  EXPECT_EQ(to_problem(second).get(), reinterpret_cast<void*>(owner.get()));
  EXPECT_EQ(dravo_problem_destroy(second), 0);
  EXPECT_EQ(owner.use_count(), 1);
}

TEST(Handles, ErrorObjectsAndEmptyHoldersFailEveryDereference) {
  // Gives true only when the conversion throws InternalError with the deref text. No throw, or any
  // other exception, gives false.
  auto deref_fails = [](auto convert) {
    try {
      convert();
    } catch (const dravo::InternalError& error) {
      return std::string(error.what()) == "InternalError: Error-object passed to deref function";
    }
    return false;
  };
  EXPECT_TRUE(deref_fails([] { to_env(dravo_env{}); }));
  EXPECT_TRUE(deref_fails([] { to_expr(dravo_expr{}); }));
  EXPECT_TRUE(deref_fails([] { to_action(dravo_action{}); }));

  // A holder around a null pointer is still allocated, so repr is non-null, yet the state check
  // reports an error.
  dravo_state empty = make_state_handle(nullptr);
  EXPECT_NE(empty.repr, nullptr);
  EXPECT_EQ(dravo_state_is_error(empty), 1);
  EXPECT_TRUE(deref_fails([&] { to_state(empty); }));
  EXPECT_EQ(dravo_state_destroy(empty), 0);  // an empty holder is freed too

  dravo_instance no_instance = make_instance_handle(nullptr);
  EXPECT_EQ(dravo_instance_is_error(no_instance), 0);  // only dereferencing tells
  EXPECT_TRUE(deref_fails([&] { to_instance(no_instance); }));
  EXPECT_EQ(dravo_instance_destroy(no_instance), 0);
}

class CountingCursor : public Cursor {
 public:
  explicit CountingCursor(int& destroyed) : destroyed_(destroyed) {}
  ~CountingCursor() override { ++destroyed_; }
  int position = 0;

 private:
  int& destroyed_;
};

TEST(Handles, CursorsAreFreedThroughTheirBase) {
  int destroyed = 0;
  dravo_expr_iter iter = make_expr_iter_handle(std::make_unique<CountingCursor>(destroyed));
  // The concrete cursor type is named as a template argument at each conversion.
  to_expr_iter<CountingCursor>(iter).position = 3;
  EXPECT_EQ(to_expr_iter<CountingCursor>(iter).position, 3);
  EXPECT_EQ(dravo_expr_iter_is_error(iter), 0);
  EXPECT_EQ(dravo_expr_iter_destroy(iter), 0);
  // The destructor ran through the Cursor base exactly once.
  EXPECT_EQ(destroyed, 1);
  EXPECT_THROW(to_param_iter<CountingCursor>(dravo_param_iter{}), dravo::InternalError);
}

TEST(Handles, ViewsPointToWhatTheLibraryLends) {
  // Views borrow, so the handle refers to the caller's vector and must not outlive it.
  std::vector<dravo::Node*> values;
  dravo_vector_expr view = make_vector_expr_handle(values);
  EXPECT_EQ(&to_vector_expr(view), &values);
  int index = 0;
  // The interpretation handle likewise refers to index itself.
  EXPECT_EQ(&to_interpretation<int>(make_interpretation_handle(index)), &index);
}

}  // namespace
