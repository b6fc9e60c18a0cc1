/*
 * Checks model::Flattener, which rewrites a problem whose user types hold member fluents, actions
 * and constants into a flat problem. In the flat problem each member becomes a top-level
 * declaration named after its type path, such as _T_f, with a leading parameter called object.
 * Each test builds ProblemParts with the StructuredProblemTest helpers and runs the fixture's
 * flatten. It then looks up the output's maps by name and compares them with freshly built
 * declarations and expressions by pointer, which holds because the factories intern by content.
 * Other tests check that the input stays untouched, that the action maps work both ways, and the
 * exact error texts that get_problem raises when it refuses a problem.
 */
#include "compilers/flattener.hpp"

#include "compilers/problem_shape.hpp"
#include "model/simulated_effect.hpp"
#include "structured_problem_support.hpp"

namespace dravo::testing {
namespace {

using model::Flattener;

// Keeps the last Flattener in a field, so a test can still reach its input problem and its action
// maps after flatten returns. T is a fresh user type named T, made for every test.
class FlattenerTest : public StructuredProblemTest {
 protected:
  // Each call replaces the stored flattener, so a second call in the same test drops the first.
  // The errors tested below come out of get_problem, so this call may throw.
  std::shared_ptr<model::ProblemInstanceImpl> flatten(const ProblemParts& parts) {
    flattener = std::make_shared<Flattener>(make_problem(parts));
    return flattener->get_problem();
  }

  // The only statement of the problem.
  Node* only_statement(const model::ProblemInstanceImpl& problem) {
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros cannot appear in a function
    // that returns a value. A wrong count is reported, and the test goes on.
    EXPECT_EQ(problem.expressions.size(), 1u);
    return *problem.expressions.begin();
  }

  // Wraps one integer as a FunctionValueImpl, the form the member-constant tests use for a value
  // that takes no arguments.
  std::shared_ptr<model::FunctionValueImpl> value_of(long v) {
    return std::make_shared<model::FunctionValueImpl>(integer_constant(v));
  }

  std::shared_ptr<Flattener> flattener;
  std::shared_ptr<model::UserTypeImpl> T = mf.make_user_type("T");
};

// o.f(3) := 5, with f(i) a member of T, must become _T_f(o, 3) := 5. The receiver moves in front
// as a parameter named object, typed by the flat _T, and o is replaced by a new flat instance with
// the same name.
TEST_F(FlattenerTest, MemberFluentBecomesATopLevelFluentOfTheObject) {
  auto f = member_fluent(T, {"T"}, "f", integer_type(), {parameter("i", integer_type())});
  auto o = mf.make_instance("o", T);
  ProblemParts parts;
  parts.types = {T};
  parts.objects = {o};
  parts.statements = {
      ef.make_assign(dot(ref(o), apply(f, {integer_constant(3)})), integer_constant(5))};
  auto flat = flatten(parts);

  EXPECT_TRUE(model::is_flat(*flat));
  // The flat type for T is keyed _T, and it is the only user type in the output.
  auto flat_T = flat->user_types.at("_T");
  EXPECT_EQ(flat->user_types.size(), 1u);
  auto flat_f = flat->fluents.at("_T_f");
  // A flat fluent has no enclosing path, and its parameters are object first, then the member's
  // own i.
  EXPECT_TRUE(flat_f->path().empty());
  ASSERT_EQ(flat_f->arity(), 2u);
  EXPECT_EQ(flat_f->parameters()[0]->name(), "object");
  EXPECT_EQ(flat_f->parameters()[0]->type(), std::shared_ptr<model::TypeBase>(flat_T));
  EXPECT_EQ(flat_f->parameters()[1]->name(), "i");
  EXPECT_EQ(flat_f->parameters()[1]->type(), integer_type());

  auto flat_o = flat->instances_by_name.at("o");
  // The flat o keeps the name o but is a new instance, because its type must be the flat _T rather
  // than T.
  EXPECT_NE(flat_o, o);
  EXPECT_EQ(flat_o->type(), flat_T);
  Node* statement = only_statement(*flat);
  EXPECT_EQ(printed(statement), "(_T_f(o, 3) := 5)");
  // Comparing pointers with an expression built here works only because equal expressions are
  // interned to one node.
  EXPECT_EQ(statement,
            ef.make_assign(apply(flat_f, {ref(flat_o), integer_constant(3)}), integer_constant(5)));
  // The input problem is left as it was.
  EXPECT_EQ(T->fluents.at("f"), f);
  // The flattener keeps its unflattened input, which still holds T's member f.
  EXPECT_FALSE(model::is_flat(*flattener->input_problem()));
}

// U is nested in T, so its flat type is _T_U and its member g becomes _T_U_g. That fluent has a
// single object parameter typed _T_U, and the flat types hold no members or nested types of their
// own.
TEST_F(FlattenerTest, NestedTypesAreNamedAfterTheirEnclosingTypes) {
  auto U = mf.make_user_type("U");
  T->add_user_type(U);
  member_fluent(U, {"T", "U"}, "g", boolean_type());
  auto u = mf.make_instance("u", U);
  ProblemParts parts;
  parts.types = {T};
  parts.objects = {u};
  auto flat = flatten(parts);

  ASSERT_EQ(flat->user_types.size(), 2u);
  auto flat_U = flat->user_types.at("_T_U");
  // T has no members of its own here, yet it still gets a flat type, which makes the count two.
  EXPECT_TRUE(flat->user_types.count("_T"));
  auto g = flat->fluents.at("_T_U_g");
  ASSERT_EQ(g->arity(), 1u);
  EXPECT_EQ(g->parameters()[0]->type(), std::shared_ptr<model::TypeBase>(flat_U));
  EXPECT_EQ(flat->instances_by_name.at("u")->type(), flat_U);
  EXPECT_TRUE(flat_U->fluents.empty());
  EXPECT_TRUE(flat_U->user_types.empty());
}

// Member action move(d) becomes _T_move(object, d). In its body, the call f(d), written without a
// receiver, is rewritten as a call on the action's own object, giving _T_f(object, d).
TEST_F(FlattenerTest, MemberActionTakesItsObjectFirst) {
  auto f = member_fluent(T, {"T"}, "f", integer_type(), {parameter("i", integer_type())});
  auto d = parameter("d", integer_type());
  auto move = member_action(T, {"T"}, "move", {d},
                            {at_start(ef.make_assign(apply(f, {ref(d)}), integer_constant(1)))});
  ProblemParts parts;
  parts.types = {T};
  auto flat = flatten(parts);

  auto flat_move = flat->actions.at("_T_move");
  EXPECT_TRUE(flat_move->path().empty());
  ASSERT_EQ(flat_move->parameters().size(), 2u);
  EXPECT_EQ(flat_move->parameters()[0]->name(), "object");
  EXPECT_EQ(flat_move->parameters()[1]->name(), "d");
  // The flat action gets its own parameter d instead of reusing the input's one.
  EXPECT_NE(flat_move->parameters()[1], d);
  ASSERT_EQ(flat_move->expressions.size(), 1u);
  Node* body = *flat_move->expressions.begin();
  EXPECT_EQ(printed(body), "[start] (_T_f(object, d) := 1)");
  EXPECT_EQ(body, at_start(ef.make_assign(
                      apply(flat->fluents.at("_T_f"),
                            {ref(flat_move->parameters()[0]), ref(flat_move->parameters()[1])}),
                      integer_constant(1))));
  // The two action maps relate move and _T_move.
  auto o = mf.make_instance("o", T);
  // map_forward takes the receiver o, the input action move and the argument 2, and returns a
  // single tuple whose second element is _T_move.
  auto forward = flattener->map_forward(o, move, {integer_constant(2)});
  ASSERT_EQ(forward.size(), 1u);
  EXPECT_EQ(std::get<1>(forward[0]), flat_move);
  // map_back gets no receiver, because the object already comes first among the flat arguments,
  // and it yields the input member move.
  EXPECT_EQ(std::get<1>(flattener->map_back(nullptr, flat_move, {ref(o), integer_constant(2)})),
            move);
}

// grab, in Arm, sets the member held of its parameter b, and b's type Block comes after Arm in the
// type list. The dotted b.held must still resolve to _Block_held(b), and b's type must become
// _Block.
TEST_F(FlattenerTest, DottedAccessToATypeProcessedLaterResolves) {
  auto Arm = mf.make_user_type("Arm");
  auto Block = mf.make_user_type("Block");
  auto held = member_fluent(Block, {"Block"}, "held", boolean_type());
  auto b = parameter("b", Block);
  member_action(
      Arm, {"Arm"}, "grab", {b},
      {at_start(ef.make_assign(dot(ref(b), apply(held, {})), ef.make_boolean_constant(true)))});
  ProblemParts parts;
  parts.types = {Arm, Block};
  auto flat = flatten(parts);

  auto grab = flat->actions.at("_Arm_grab");
  EXPECT_EQ(grab->parameters()[1]->type(),
            std::shared_ptr<model::TypeBase>(flat->user_types.at("_Block")));
  EXPECT_EQ(printed(*grab->expressions.begin()), "[start] (_Block_held(b) := true)");
  EXPECT_EQ(
      *grab->expressions.begin(),
      at_start(ef.make_assign(apply(flat->fluents.at("_Block_held"), {ref(grab->parameters()[1])}),
                              ef.make_boolean_constant(true))));
}

// Member constants store their values per object name. c holds {a:1, b:2, ghost:9} and becomes one
// table of _T_c keyed by the flat objects. d's row for a, {1:10}, becomes the row (a, 1) -> 10.
TEST_F(FlattenerTest, MemberConstantValuesStartWithTheirObject) {
  auto a = mf.make_instance("a", T);
  auto b = mf.make_instance("b", T);
  auto c = mf.make_constant("c", integer_type(), {"T"}, {},
                            {{"a", value_of(1)}, {"b", value_of(2)}, {"ghost", value_of(9)}});
  T->add_constant(c);
  auto k = parameter("k", integer_type());
  auto table = std::make_shared<model::FunctionValueImpl>();
  table->add_assignment({integer_constant(1)}, integer_constant(10));
  auto d = mf.make_constant("d", integer_type(), {"T"}, {k}, {{"a", table}});
  T->add_constant(d);
  ProblemParts parts;
  parts.types = {T};
  parts.objects = {a, b};
  auto flat = flatten(parts);

  Node* flat_a = ref(flat->instances_by_name.at("a"));
  Node* flat_b = ref(flat->instances_by_name.at("b"));
  auto flat_c = flat->constants.at("_T_c");
  ASSERT_EQ(flat_c->arity(), 1u);
  EXPECT_EQ(flat_c->parameters()[0]->name(), "object");
  // After flattening, all of the per-object entries end up in a single value table.
  ASSERT_EQ(flat_c->all_values().size(), 1u);
  // A value kept for a name that is no object of the problem is left out.
  const auto& values = flat_c->value()->assignments();
  EXPECT_EQ(values.size(), 2u);
  EXPECT_EQ(values.at({flat_a}), integer_constant(1));
  EXPECT_EQ(values.at({flat_b}), integer_constant(2));

  auto flat_d = flat->constants.at("_T_d");
  ASSERT_EQ(flat_d->arity(), 2u);
  EXPECT_EQ(flat_d->value()->assignments().size(), 1u);
  EXPECT_EQ(flat_d->value()->assignments().at({flat_a, integer_constant(1)}), integer_constant(10));
}

// The type-wide entry of capacity covers each object that has no entry of its own. t1 keeps its
// 10, while t2 and t3 take 7, so the table has three rows.
TEST_F(FlattenerTest, TypeWideConstantValueReachesEveryObjectWithoutItsOwn) {
  auto t1 = mf.make_instance("t1", T);
  auto t2 = mf.make_instance("t2", T);
  auto t3 = mf.make_instance("t3", T);
  auto capacity = mf.make_constant("capacity", integer_type(), {"T"}, {},
                                   {{"", value_of(7)}, {"t1", value_of(10)}});
  T->add_constant(capacity);
  auto k = parameter("k", integer_type());
  auto everywhere = std::make_shared<model::FunctionValueImpl>();
  everywhere->add_assignment({integer_constant(1)}, integer_constant(5));
  everywhere->add_assignment({integer_constant(2)}, integer_constant(6));
  auto own = std::make_shared<model::FunctionValueImpl>();
  own->add_assignment({integer_constant(1)}, integer_constant(50));
  auto d = mf.make_constant("d", integer_type(), {"T"}, {k}, {{"", everywhere}, {"t2", own}});
  T->add_constant(d);
  ProblemParts parts;
  parts.types = {T};
  parts.objects = {t1, t2, t3};
  auto flat = flatten(parts);

  Node* flat_t1 = ref(flat->instances_by_name.at("t1"));
  Node* flat_t2 = ref(flat->instances_by_name.at("t2"));
  Node* flat_t3 = ref(flat->instances_by_name.at("t3"));
  const auto& capacities = flat->constants.at("_T_capacity")->value()->assignments();
  EXPECT_EQ(capacities.size(), 3u);
  EXPECT_EQ(capacities.at({flat_t1}), integer_constant(10));
  EXPECT_EQ(capacities.at({flat_t2}), integer_constant(7));
  EXPECT_EQ(capacities.at({flat_t3}), integer_constant(7));

  // An object's own value replaces the type-wide one as a whole.
  const auto& table = flat->constants.at("_T_d")->value()->assignments();
  // The table has five rows. t1 and t3 each take both type-wide rows (1 -> 5 and 2 -> 6), which
  // makes four. t2 takes only its own 1 -> 50, so its row for 2 is not filled in from the
  // type-wide table.
  EXPECT_EQ(table.size(), 5u);
  EXPECT_EQ(table.at({flat_t2, integer_constant(1)}), integer_constant(50));
  EXPECT_EQ(table.count({flat_t2, integer_constant(2)}), 0u);
  for (Node* object : {flat_t1, flat_t3}) {
    EXPECT_EQ(table.at({object, integer_constant(1)}), integer_constant(5));
    EXPECT_EQ(table.at({object, integer_constant(2)}), integer_constant(6));
  }
}

// B derives from A, but the flat _B has no base, so x is an instance of _B only and instances(_A)
// finds nothing.
TEST_F(FlattenerTest, FlatTypesCarryNoInheritance) {
  auto A = mf.make_user_type("A");
  auto B = mf.make_user_type("B");
  B->add_base_type(A);
  auto x = mf.make_instance("x", B);
  ProblemParts parts;
  parts.types = {A, B};
  parts.objects = {x};
  auto flat = flatten(parts);

  auto flat_A = flat->user_types.at("_A");
  auto flat_B = flat->user_types.at("_B");
  EXPECT_TRUE(flat_A->base_types().empty());
  EXPECT_TRUE(flat_B->base_types().empty());
  EXPECT_EQ(flat->instances_by_name.at("x")->type(), flat_B);
  EXPECT_TRUE(flat->instances(flat_A).empty());
}

// T has no members, but the top-level at and visit take parameters of type T. Both keep their
// names and are rebuilt as new declarations whose parameters use _T.
TEST_F(FlattenerTest, TypesWithoutMembersStillGetFlatTypesAndObjects) {
  auto at = mf.make_fluent("at", boolean_type(), {}, {parameter("t", T)});
  auto o = mf.make_instance("o", T);
  auto t = parameter("t", T);
  auto visit = mf.make_action("visit", {}, false, {t}, {at_start(apply(at, {ref(t)}))}, {});
  ProblemParts parts;
  parts.types = {T};
  parts.objects = {o};
  parts.fluents = {at};
  parts.actions = {visit};
  auto flat = flatten(parts);

  auto flat_T = flat->user_types.at("_T");
  EXPECT_EQ(flat->instances_by_name.at("o")->type(), flat_T);
  auto flat_at = flat->fluents.at("at");
  EXPECT_NE(flat_at, at);
  EXPECT_EQ(flat_at->parameters()[0]->type(), std::shared_ptr<model::TypeBase>(flat_T));
  auto flat_visit = flat->actions.at("visit");
  EXPECT_NE(flat_visit, visit);
  ASSERT_EQ(flat_visit->parameters().size(), 1u);
  EXPECT_EQ(flat_visit->parameters()[0]->name(), "t");
  EXPECT_EQ(*flat_visit->expressions.begin(),
            at_start(apply(flat_at, {ref(flat_visit->parameters()[0])})));
}

// The model factory interns declarations by content: where flattening changes
// nothing, the input's own objects come back, down to the problem itself.
TEST_F(FlattenerTest, WithoutUserTypesTheInputComesBack) {
  auto n = parameter("n", integer_type());
  auto level = mf.make_fluent("level", integer_type(), {}, {n});
  auto limit = mf.make_constant("limit", integer_type(), {}, {}, {{"", value_of(4)}});
  auto m = parameter("m", integer_type());
  auto raise = mf.make_action("raise", {}, false, {m},
                              {ef.make_increase(apply(level, {ref(m)}), apply(limit, {}))}, {});
  ProblemParts parts;
  parts.fluents = {level};
  parts.constants = {limit};
  parts.actions = {raise};
  parts.statements = {ef.make_assign(apply(level, {integer_constant(0)}), integer_constant(1))};
  parts.metrics = {std::make_shared<model::MinimizeMakespan>()};
  auto problem = make_problem(parts);
  // Flattened here rather than through the fixture, so that the exact input pointer stays
  // available for the comparison below.
  auto flat = Flattener(problem).get_problem();

  EXPECT_EQ(flat->fluents.at("level"), level);
  EXPECT_EQ(flat->constants.at("limit"), limit);
  EXPECT_EQ(flat->actions.at("raise"), raise);
  // With nothing to rewrite, get_problem returns the very input problem object.
  EXPECT_EQ(flat, problem);
}

// at(t, n) is rebuilt because t has type T. n needs no change, so the new fluent takes n itself,
// and n's owner becomes the flat fluent.
TEST_F(FlattenerTest, PassedOnParametersAreAdoptedByANewFluent) {
  auto n = parameter("n", integer_type());
  auto at = mf.make_fluent("at", boolean_type(), {}, {parameter("t", T), n});
  ProblemParts parts;
  parts.types = {T};
  parts.fluents = {at};
  auto flat = flatten(parts);

  auto flat_at = flat->fluents.at("at");
  EXPECT_NE(flat_at, at);
  EXPECT_EQ(flat_at->parameters()[1], n);
  EXPECT_EQ(n->owner().lock(), std::static_pointer_cast<model::ParametricObject>(flat_at));
}

// A problem flattened twice: flat types and objects are interned by name, so
// both flat problems share them; members get new parameters, hence new
// flat fluents.
TEST_F(FlattenerTest, FlatteningTwiceSharesTypesAndObjectsOnly) {
  member_fluent(T, {"T"}, "f", boolean_type());
  auto o = mf.make_instance("o", T);
  ProblemParts parts;
  parts.types = {T};
  parts.objects = {o};
  auto problem = make_problem(parts);
  auto first = Flattener(problem).get_problem();
  // Two separate Flatteners run over one input problem.
  auto second = Flattener(problem).get_problem();

  EXPECT_EQ(first->user_types.at("_T"), second->user_types.at("_T"));
  EXPECT_EQ(first->instances_by_name.at("o"), second->instances_by_name.at("o"));
  // Each run creates new member parameters, so each run builds its own _T_f, and the two problems
  // differ.
  EXPECT_NE(first->fluents.at("_T_f"), second->fluents.at("_T_f"));
  EXPECT_NE(first, second);
}

// The forall over x of type T must come out with a new quantified parameter of type _T. The flat
// problem has exactly one instance of that type, the flat o.
TEST_F(FlattenerTest, QuantifiersRangeOverTheFlatObjects) {
  auto seen = mf.make_fluent("seen", boolean_type(), {}, {parameter("t", T)});
  auto x = parameter("x", T);
  auto o = mf.make_instance("o", T);
  ProblemParts parts;
  parts.types = {T};
  parts.objects = {o};
  parts.fluents = {seen};
  parts.statements = {ef.make_forall({x}, {apply(seen, {ref(x)})})};
  auto flat = flatten(parts);

  Node* forall = only_statement(*flat);
  const auto& quantified = ef.get_parameters_from_forall(forall);
  ASSERT_EQ(quantified.size(), 1u);
  EXPECT_EQ(quantified[0]->type(), std::shared_ptr<model::TypeBase>(flat->user_types.at("_T")));
  EXPECT_EQ(forall->children[0], apply(flat->fluents.at("seen"), {ref(quantified[0])}));
  EXPECT_EQ(flat->instances(quantified[0]->type()).size(), 1u);
}

// A set type follows its element type: set of T becomes set of _T. The fluent counts uses a set of
// integers, needs no change, and comes back as the same object.
TEST_F(FlattenerTest, SetsOverAUserTypeBecomeSetsOverItsFlatType) {
  auto o = mf.make_instance("o", T);
  auto set_of_T = mf.make_set_type(T);  // declarations hold their types weakly
  auto route = mf.make_fluent("route", set_of_T, {}, {parameter("n", integer_type())});
  auto counts = mf.make_fluent("counts", mf.make_set_type(integer_type()), {}, {});
  ProblemParts parts;
  parts.types = {T};
  parts.objects = {o};
  parts.fluents = {route, counts};
  parts.statements = {
      ef.make_assign(apply(route, {integer_constant(1)}), ef.make_set_constant({ref(o)}))};
  auto flat = flatten(parts);

  auto flat_T = flat->user_types.at("_T");
  EXPECT_EQ(flat->fluents.at("route")->type(),
            std::shared_ptr<model::TypeBase>(mf.make_set_type(flat_T)));
  EXPECT_EQ(flat->fluents.at("counts"), counts);
  EXPECT_EQ(only_statement(*flat),
            ef.make_assign(apply(flat->fluents.at("route"), {integer_constant(1)}),
                           ef.make_set_constant({ref(flat->instances_by_name.at("o"))})));
}

// A metric that mentions no member, such as makespan, comes back unchanged. Action costs and
// final-value expressions are rebuilt, with move mapped to _T_move and o.f to _T_f(o).
TEST_F(FlattenerTest, MetricsAreRewrittenOrKept) {
  auto f = member_fluent(T, {"T"}, "f", integer_type());
  auto move = member_action(T, {"T"}, "move", {}, {});
  auto o = mf.make_instance("o", T);
  auto jump = mf.make_action("jump", {}, false, {}, {at_start(ef.make_boolean_constant(true))}, {});
  auto makespan = std::make_shared<model::MinimizeMakespan>();
  auto costs = std::make_shared<model::MinimizeActionCost>();
  costs->add_cost(move, dot(ref(o), apply(f, {})));
  costs->add_cost(jump, integer_constant(2));
  auto final_value =
      std::make_shared<model::MaximizeExpressionOnFinalValue>(dot(ref(o), apply(f, {})));
  ProblemParts parts;
  parts.types = {T};
  parts.objects = {o};
  parts.actions = {jump};
  parts.metrics = {makespan, costs, final_value};
  auto flat = flatten(parts);

  ASSERT_EQ(flat->metrics.size(), 3u);
  EXPECT_EQ(flat->metrics[0], makespan);
  // The cast relies on the output keeping the input's metric order, with makespan, costs and final
  // value at indexes 0, 1 and 2.
  auto& flat_costs = static_cast<model::MinimizeActionCost&>(*flat->metrics[1]);
  EXPECT_NE(flat->metrics[1], costs);
  ASSERT_EQ(flat_costs.costs.size(), 2u);
  Node* flat_f_of_o = apply(flat->fluents.at("_T_f"), {ref(flat->instances_by_name.at("o"))});
  EXPECT_EQ(flat_costs.costs.at(flat->actions.at("_T_move")), flat_f_of_o);
  EXPECT_EQ(flat_costs.costs.at(flat->actions.at("jump")), integer_constant(2));
  ASSERT_EQ(flat->metrics[2]->kind, model::MAXIMIZE_EXPRESSION_ON_FINAL_VALUE);
  EXPECT_EQ(static_cast<model::MaximizeExpressionOnFinalValue&>(*flat->metrics[2]).expression,
            flat_f_of_o);
}

// Top-level constants over T get their table keys rewritten to the flat objects. A constant
// declared with no values comes back with none.
TEST_F(FlattenerTest, TopLevelConstantsKeepTheirValues) {
  auto o = mf.make_instance("o", T);
  auto table = std::make_shared<model::FunctionValueImpl>();
  table->add_assignment({ref(o)}, integer_constant(7));
  auto weight = mf.make_constant("weight", integer_type(), {}, {parameter("t", T)}, {{"", table}});
  auto unset = mf.make_constant("unset", integer_type(), {}, {parameter("t", T)}, {});
  ProblemParts parts;
  parts.types = {T};
  parts.objects = {o};
  parts.constants = {weight, unset};
  auto flat = flatten(parts);

  auto flat_weight = flat->constants.at("weight");
  EXPECT_EQ(flat_weight->value()->assignments().at({ref(flat->instances_by_name.at("o"))}),
            integer_constant(7));
  EXPECT_TRUE(flat->constants.at("unset")->all_values().empty());
}

// error_text gives the exception's kind followed by its message.
TEST_F(FlattenerTest, FailuresLeaveNoResult) {
  auto move = member_action(T, {"T"}, "move", {}, {});
  auto with_costs = [&](std::vector<std::shared_ptr<model::PlanQualityMetric>> metrics) {
    ProblemParts parts;
    parts.types = {T};
    parts.metrics = std::move(metrics);
    return std::make_shared<Flattener>(make_problem(parts));
  };
  // The member's own name, not the flat one.
  auto no_cost = with_costs({std::make_shared<model::MinimizeActionCost>()});
  EXPECT_EQ(error_text([&] { no_cost->get_problem(); }),
            "InternalError: The following action does not have a cost: move");
  // A second try starts afresh and fails the same way.
  EXPECT_EQ(error_text([&] { no_cost->get_problem(); }),
            "InternalError: The following action does not have a cost: move");

  // Two cost metrics are refused even though both are empty.
  auto twice = with_costs({std::make_shared<model::MinimizeActionCost>(),
                           std::make_shared<model::MinimizeActionCost>()});
  EXPECT_EQ(error_text([&] { twice->get_problem(); }),
            "InternalError: Multiple MINIMIZE_ACTION_COST metrics");
}

// Three refusals: a simulated effect on a member action of U, a simulated effect on a top-level
// action, and a member parameter that clashes with the receiver parameter that flattening adds.
TEST_F(FlattenerTest, RefusedDeclarations) {
  auto simulated = std::make_shared<model::SimulatedEffectImpl>();
  simulated->timing = ef.make_start_anchor();
  auto U = mf.make_user_type("U");
  U->add_action(mf.make_action("act", {"U"}, false, {}, {}, {simulated}));
  ProblemParts with_effects;
  with_effects.types = {U};
  EXPECT_EQ(error_text([&] { Flattener(make_problem(with_effects)).get_problem(); }),
            "InternalError: Flattening cannot be applied to problem with simulated effects");
  // Checked before any member is looked at.
  with_effects.metrics = {std::make_shared<model::MinimizeActionCost>(),
                          std::make_shared<model::MinimizeActionCost>()};
  EXPECT_EQ(error_text([&] { Flattener(make_problem(with_effects)).get_problem(); }),
            "InternalError: Multiple MINIMIZE_ACTION_COST metrics");

  ProblemParts top_level;
  top_level.actions = {mf.make_action("act", {}, false, {}, {}, {simulated})};
  EXPECT_EQ(error_text([&] { Flattener(make_problem(top_level)).get_problem(); }),
            "InternalError: Flattening cannot be applied to problem with simulated effects");

  // The member already has a parameter named object, the name flattening gives to the receiver.
  member_fluent(T, {"T"}, "f", boolean_type(), {parameter("object", integer_type())});
  ProblemParts clash;
  clash.types = {T};
  EXPECT_EQ(error_text([&] { Flattener(make_problem(clash)).get_problem(); }),
            "RedefinitionError: Parameter 'object' already defined for this fluent");
}

}  // namespace
}  // namespace dravo::testing
