// A fluent's initial values by arguments: a flat table where the parameters'
// values are listed, a hash table for any other arguments; a value put
// either way is found and visited once.

#include "compilers/initial_value_table.hpp"

#include <map>
#include <vector>

#include "compilers_test_support.hpp"
#include "model/instance.hpp"
#include "model/user_type.hpp"

namespace dravo::testing {
namespace {

using model::InitialValue;
using model::InitialValueTable;

class InitialValueTableTest : public CompilerTest {
 protected:
  Node* atom(Node* a, Node* b) { return ef.make_fluent_reference(link, {a, b}); }

  // Puts `value` for `reference` where the table keeps it.
  static void put(InitialValueTable& table, Node* reference, Node* value) {
    InitialValue* entry = table.flat_entry(reference);
    if (entry == nullptr) entry = &table.hashed_entry(reference);
    *entry = {value, true};
  }

  std::shared_ptr<model::UserTypeImpl> place = mf.make_user_type("place");
  std::shared_ptr<model::FluentImpl> link = mf.make_fluent(
      "link", mf.make_boolean_type(), {}, {parameter("a", place), parameter("b", place)});
  Node* p1 = ref(mf.make_instance("p1", place));
  Node* p2 = ref(mf.make_instance("p2", place));
  Node* p3 = ref(mf.make_instance("p3", place));
  // A value the listed ones leave out (an object of a subtype, say).
  Node* other = ref(mf.make_instance("other", mf.make_user_type("depot")));
  std::vector<Node*> places{p1, p2, p3};
  Node* yes = ef.make_boolean_constant(true);
  Node* no = ef.make_boolean_constant(false);
};

TEST_F(InitialValueTableTest, FindsAndVisitsWhatWasPutFlatOrHashed) {
  // Room for the flat table, then none: the same answers either way.
  for (std::uint64_t max_flat : {std::uint64_t{9}, std::uint64_t{8}}) {
    SCOPED_TRACE(max_flat);
    InitialValueTable table({&places, &places}, max_flat);
    EXPECT_EQ(table.flat_size(), max_flat == 9 ? 9u : 0u);
    const std::map<Node*, Node*> put_values{
        {atom(p1, p1), no}, {atom(p3, p2), yes}, {atom(p2, p3), no}, {atom(other, p1), yes}};
    for (const auto& [reference, value] : put_values) put(table, reference, value);
    EXPECT_EQ(table.flat_entry(atom(other, p1)), nullptr);

    for (const auto& [reference, value] : put_values) {
      const InitialValue* found = table.find(reference->children, reference->n);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->value, value);
    }
    const Node* unset = atom(p2, p1);
    EXPECT_EQ(table.find(unset->children, unset->n), nullptr);
    const Node* unset_other = atom(p1, other);
    EXPECT_EQ(table.find(unset_other->children, unset_other->n), nullptr);

    std::map<Node*, Node*> visited;
    table.for_each([&](Node* const* args, std::size_t n, const InitialValue& entry) {
      ASSERT_EQ(n, 2u);
      EXPECT_TRUE(visited.emplace(atom(args[0], args[1]), entry.value).second);
    });
    EXPECT_EQ(visited, put_values);
  }
}

TEST_F(InitialValueTableTest, UnlistedOrRepeatedValuesLeaveEverythingToHashing) {
  const std::vector<Node*> repeated{p1, p2, p1};
  for (const std::vector<Node*>* second :
       {static_cast<const std::vector<Node*>*>(nullptr), &repeated}) {
    InitialValueTable table({&places, second}, 1000);
    EXPECT_EQ(table.flat_size(), 0u);
    EXPECT_EQ(table.domain(0), nullptr);
    put(table, atom(p1, p2), yes);
    const Node* reference = atom(p1, p2);
    ASSERT_NE(table.find(reference->children, reference->n), nullptr);
  }
}

}  // namespace
}  // namespace dravo::testing
