/*
 * Checks the walker that rewrites member fluents and constants of a user type into flat
 * declarations that take the object as their first argument. Inside a member, given the object
 * expression, bare member applications gain it as their first argument. Outside a member, only
 * dotted accesses change, with the left side becoming the first argument. The walker reads its
 * fluent and constant maps through pointers, so entries added after it is built still count. An
 * optional type map retypes quantified parameters.
 */
#include "compilers/instantiate_walker.hpp"

#include "model/constant.hpp"
#include "structured_problem_support.hpp"

namespace dravo::testing {
namespace {

using model::InstantiateWalker;

// Type T with fluent f(integer i) and constant c, flattened by hand to
// _T_f(_T object, integer i) and _T_c(_T object); object o of T, top-level
// fluent g(integer p).
class InstantiateWalkerTest : public StructuredProblemTest {
 protected:
  // Registers f and c on T and maps each to its flat counterpart; g is top-level and appears in
  // neither map.
  InstantiateWalkerTest() {
    f = member_fluent(T, {"T"}, "f", integer_type(), {parameter("i", integer_type())});
    flat_f = mf.make_fluent("_T_f", integer_type(), {}, {object, parameter("i", integer_type())});
    c = mf.make_constant("c", integer_type(), {"T"}, {}, {});
    T->add_constant(c);
    flat_c = mf.make_constant("_T_c", integer_type(), {}, {parameter("object", flat_T)}, {});
    fluents[f] = flat_f;
    constants[c] = flat_c;
    g = mf.make_fluent("g", integer_type(), {}, {p});
  }

  std::shared_ptr<model::UserTypeImpl> T = mf.make_user_type("T");
  std::shared_ptr<model::UserTypeImpl> flat_T = mf.make_user_type("_T");
  // The flat object parameter, passed as the walker's object expression in the member tests.
  ParameterPtr object = parameter("object", flat_T);
  ParameterPtr p = parameter("p", integer_type());
  std::shared_ptr<model::InstanceImpl> o = mf.make_instance("o", T);
  std::shared_ptr<model::FluentImpl> f, flat_f, g;
  std::shared_ptr<model::ConstantImpl> c, flat_c;
  InstantiateWalker::FluentMap fluents;
  InstantiateWalker::ConstantMap constants;
};

// Bare f(3) and c() gain object as their first argument, while g(p), being unmapped, stays as
// written.
TEST_F(InstantiateWalkerTest, InsideAMemberRetargetsMemberReferencesToTheObject) {
  InstantiateWalker walk(env, &fluents, &constants, ref(object));
  Node* condition =
      ef.make_and(ef.make_equals(apply(f, {integer_constant(3)}), integer_constant(5)),
                  ef.make_equals(apply(g, {ref(p)}), apply(c, {})));
  EXPECT_EQ(printed(walk(condition)),
            printed(ef.make_and(ef.make_equals(apply(flat_f, {ref(object), integer_constant(3)}),
                                               integer_constant(5)),
                                ef.make_equals(apply(g, {ref(p)}), apply(flat_c, {ref(object)})))));
  EXPECT_EQ(printed(walk(condition)), "((_T_f(object, 3) == 5) and (g(p) == _T_c(object)))");
}

// With no object expression, a bare member application is left alone, while o.f(3) becomes _T_f(o,
// 3).
TEST_F(InstantiateWalkerTest, OutsideMembersOnlyDottedAccessChanges) {
  InstantiateWalker walk(env, &fluents, &constants, nullptr);
  EXPECT_EQ(walk(apply(f, {integer_constant(3)})), apply(f, {integer_constant(3)}));
  EXPECT_EQ(walk(dot(ref(o), apply(f, {integer_constant(3)}))),
            apply(flat_f, {ref(o), integer_constant(3)}));
  // A dotted access inside the arguments of a top-level application.
  auto h = mf.make_fluent("h", integer_type(), {}, {parameter("x", integer_type())});
  EXPECT_EQ(walk(apply(h, {dot(ref(o), apply(f, {integer_constant(1)}))})),
            apply(h, {apply(flat_f, {ref(o), integer_constant(1)})}));
}

// The inner a.b() is rewritten to _A_b(a), which then serves as the object of c, giving
// _B_c(_A_b(a)).
TEST_F(InstantiateWalkerTest, DottedChainsCompose) {
  // b: member fluent of A with value type B; c2: member fluent of B.
  auto A = mf.make_user_type("A");
  auto B = mf.make_user_type("B");
  auto b = member_fluent(A, {"A"}, "b", B);
  auto c2 = member_fluent(B, {"B"}, "c", integer_type());
  // Types are held weakly by declarations: keep the flat ones alive.
  auto flat_A = mf.make_user_type("_A");
  auto flat_B = mf.make_user_type("_B");
  auto flat_b = mf.make_fluent("_A_b", flat_B, {}, {parameter("object", flat_A)});
  auto flat_c2 = mf.make_fluent("_B_c", integer_type(), {}, {parameter("object", flat_B)});
  fluents[b] = flat_b;
  fluents[c2] = flat_c2;
  auto a = mf.make_instance("a", A);
  InstantiateWalker walk(env, &fluents, &constants, nullptr);
  Node* chain = dot(dot(ref(a), apply(b, {})), apply(c2, {}));
  EXPECT_EQ(printed(walk(chain)), "_B_c(_A_b(a))");
}

TEST_F(InstantiateWalkerTest, AMemberConstantThroughADotStaysAConstant) {
  InstantiateWalker walk(env, &fluents, &constants, nullptr);
  Node* rewritten = walk(dot(ref(o), apply(c, {})));
  // The mapped declaration is a constant, so the rewrite yields a constant reference rather than a
  // fluent one.
  EXPECT_TRUE(ef.is_constant_reference(rewritten));
  EXPECT_EQ(rewritten, apply(flat_c, {ref(o)}));
}

TEST_F(InstantiateWalkerTest, ScopingOverAnythingButAMemberFails) {
  InstantiateWalker walk(env, &fluents, &constants, nullptr);
  auto other = mf.make_instance("other", T);
  // A plain instance on the right of a dot is rejected with an internal error that prints the
  // access.
  EXPECT_EQ(error_text([&] { walk(dot(ref(o), ref(other))); }),
            "InternalError: Invalid right-hand side in scoping: o.other");
  // A fluent that no user type declares has no flat member either.
  EXPECT_EQ(error_text([&] { walk(dot(ref(o), apply(g, {integer_constant(1)}))); }),
            "InternalError: Invalid right-hand side in scoping: o.g(1)");
}

// Results are compared as pointers, so walking e twice must return the identical node.
TEST_F(InstantiateWalkerTest, SameNodeTwiceGivesTheSameNode) {
  InstantiateWalker walk(env, &fluents, &constants, ref(object));
  Node* e =
      ef.make_plus(apply(f, {integer_constant(1)}), dot(ref(o), apply(f, {integer_constant(2)})));
  Node* first = walk(e);
  EXPECT_EQ(walk(e), first);
}

TEST_F(InstantiateWalkerTest, MapEntriesAddedLaterAreSeen) {
  InstantiateWalker::FluentMap late;
  InstantiateWalker walk(env, &late, &constants, nullptr);
  // This entry is added after the walker exists and is still used, because the map is held by
  // pointer.
  late[f] = flat_f;
  EXPECT_EQ(walk(dot(ref(o), apply(f, {integer_constant(3)}))),
            apply(flat_f, {ref(o), integer_constant(3)}));
}

// Without a type map, the quantifier comes back as the same node. With T mapped to _T, x is
// replaced by a new parameter named x of type _T, and the body refers to it, while the integer
// parameter y is kept.
TEST_F(InstantiateWalkerTest, QuantifiersOverAMappedTypeRangeOverTheFlatType) {
  auto x = parameter("x", T);
  auto y = parameter("y", integer_type());
  auto h =
      mf.make_fluent("h", boolean_type(), {}, {parameter("t", T), parameter("n", integer_type())});
  Node* forall = ef.make_forall({x, y}, {apply(h, {ref(x), ref(y)})});

  InstantiateWalker keep(env, &fluents, &constants, nullptr);
  EXPECT_EQ(keep(forall), forall);

  InstantiateWalker::TypeMap types{{T, flat_T}};
  InstantiateWalker retype(env, &fluents, &constants, nullptr, &types);
  Node* rewritten = retype(forall);
  const auto& parameters = ef.get_parameters_from_forall(rewritten);
  ASSERT_EQ(parameters.size(), 2u);
  EXPECT_EQ(parameters[0]->name(), "x");
  EXPECT_EQ(parameters[0]->type(), std::shared_ptr<model::TypeBase>(flat_T));
  EXPECT_EQ(parameters[1], y);  // not a user type: the same parameter
  EXPECT_EQ(rewritten->children[0], apply(h, {ref(parameters[0]), ref(y)}));
}

}  // namespace
}  // namespace dravo::testing
