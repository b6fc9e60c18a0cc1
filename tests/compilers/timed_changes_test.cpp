// Whether a problem's own timed changes at one instant disagree: under PDDL
// 2.1 two additions, or two deletions, of one atom agree; any other two
// changes of one fluent at one instant clash, and under the library's rules
// every two do.

#include "compilers/timed_changes.hpp"

#include "compilers_test_support.hpp"

namespace dravo::testing {
namespace {

class TimedChangesTest : public CompilerTest {
 protected:
  Node* atom(const std::string& name) {
    return ef.make_fluent_reference(mf.make_fluent(name, mf.make_boolean_type(), {}, {}), {});
  }
  Node* yes = ef.make_boolean_constant(true);
  Node* no = ef.make_boolean_constant(false);
};

TEST_F(TimedChangesTest, ClashOnlyWhereOneFluentChangesTwiceAtOneInstantWithoutAgreeing) {
  using Instant = TimedChanges::Instant;
  const Instant one{true, rational(1)}, later{true, rational(2)}, before_end{false, rational(1)};
  Node* p = atom("p");
  Node* q = atom("q");
  Node* x = ef.make_fluent_reference(mf.make_fluent("x", mf.make_integer_type(), {}, {}), {});
  struct Change {
    Instant at;
    Node* target;
    Node* value;
  };
  struct Case {
    const char* what;
    std::vector<Change> changes;
    bool under_pddl, under_library;
  };
  const std::vector<Case> cases = {
      {"an add and a delete", {{one, p, yes}, {one, p, no}}, true, true},
      {"two adds", {{one, p, yes}, {one, p, yes}}, false, true},
      {"two deletes among others", {{one, q, yes}, {one, p, no}, {one, p, no}}, false, true},
      {"adds around a delete", {{one, p, yes}, {one, p, no}, {one, p, yes}}, true, true},
      {"one number given twice", {{one, x, number(1)}, {one, x, number(1)}}, true, true},
      {"two fluents", {{one, p, yes}, {one, q, no}}, false, false},
      {"two instants", {{one, p, yes}, {later, p, no}}, false, false},
      {"one from each anchor", {{one, p, yes}, {before_end, p, no}}, false, false},
  };
  for (const Case& c : cases) {
    for (TwoChanges rule : {TwoChanges::agree_when_alike, TwoChanges::always_interfere}) {
      TimedChanges timed;
      for (const Change& change : c.changes) timed.add(change.at, change.target, change.value);
      const bool pddl = rule == TwoChanges::agree_when_alike;
      EXPECT_EQ(timed.clash(ef, rule), pddl ? c.under_pddl : c.under_library)
          << c.what << (pddl ? " under PDDL" : " under the library's rules");
    }
  }
}

}  // namespace
}  // namespace dravo::testing
