#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "api_test_support.hpp"
#include "dravo/api/dravo.h"

namespace {

class Transformations : public dravo::api::testing::CInterfaceTest {
 protected:
  void SetUp() override {
    CInterfaceTest::SetUp();
    const std::string path = std::string(DRAVO_FIXTURES_DIR) + "/api/depot.anml";
    structured_ = keep(dravo_parse_anml(env_, path.c_str()));
    ASSERT_EQ(message(), "<none>");
  }

  // Names of the problem's actions (or fluents) in name order, and the
  // number of parameters of each action.
  std::string actions(dravo_problem problem) {
    std::string result;
    dravo_action_iter iter = keep(dravo_problem_get_actions(problem));
    for (dravo_action a = dravo_action_iter_next(iter); a.repr != nullptr;
         a = dravo_action_iter_next(iter)) {
      keep(a);
      int count = 0;
      dravo_param_iter params = keep(dravo_action_get_parameters(a));
      for (dravo_param p = dravo_param_iter_next(params); p.repr != nullptr;
           p = dravo_param_iter_next(params)) {
        dravo_parameter_destroy(p);
        ++count;
      }
      result += std::string(dravo_action_get_name(a)) + "/" + std::to_string(count) + " ";
    }
    return result;
  }
  std::string fluents(dravo_problem problem) {
    std::string result;
    dravo_fluent_iter iter = keep(dravo_problem_get_fluents(problem));
    for (dravo_fluent f = dravo_fluent_iter_next(iter); f.repr != nullptr;
         f = dravo_fluent_iter_next(iter)) {
      result += std::string(dravo_fluent_get_name(keep(f))) + " ";
    }
    return result;
  }

  dravo_problem structured_{};
  const std::string deref = "InternalError: Error-object passed to deref function";
};

TEST_F(Transformations, FlattenThenGround) {
  ASSERT_EQ(dravo_problem_is_flat(structured_), 0);
  dravo_problem flat = keep(dravo_problem_flatten(structured_));
  ASSERT_EQ(message(), "<none>");
  EXPECT_EQ(dravo_problem_is_flat(flat), 1);
  EXPECT_EQ(dravo_problem_is_flat(structured_), 0);  // the input is unchanged
  EXPECT_EQ(actions(flat), "_Robot_go/2 load/2 ");

  dravo_problem ground = keep(dravo_problem_ground(flat, 0, 1));
  ASSERT_EQ(message(), "<none>");
  EXPECT_EQ(actions(ground), "_Robot_go_0/0 _Robot_go_1/0 load_0/0 ");
  EXPECT_EQ(fluents(ground), fluents(flat));
}

TEST_F(Transformations, OnlyOneSwitchesAFlagOn) {
  dravo_problem flat = keep(dravo_problem_flatten(structured_));
  const std::string lifted = fluents(flat);
  EXPECT_NE(fluents(keep(dravo_problem_ground(flat, 1, 1))), lifted);
  EXPECT_EQ(fluents(keep(dravo_problem_ground(flat, 2, 1))), lifted);
  EXPECT_EQ(fluents(keep(dravo_problem_ground(flat, -1, 1))), lifted);
  EXPECT_EQ(message(), "<none>");
}

TEST_F(Transformations, EachCallComputesANewProblem) {
  dravo_problem one = keep(dravo_problem_flatten(structured_));
  dravo_problem two = keep(dravo_problem_flatten(structured_));
  EXPECT_EQ(actions(one), actions(two));
  EXPECT_EQ(message(), "<none>");
}

TEST_F(Transformations, GroundingAndBoundingNeedFlatProblems) {
  EXPECT_EQ(dravo_problem_ground(structured_, 0, 1).repr, nullptr);
  EXPECT_EQ(message(),
            "InternalError: The grounding phase can be only applied to flattened models!");
  dravo_reset_error_message();
  EXPECT_EQ(dravo_problem_bound(structured_, structured_).repr, nullptr);
  EXPECT_EQ(message(),
            "InternalError: The bounding phase can be only applied to flattened models!");
}

TEST_F(Transformations, BoundToTheObjectsOfAnotherProblem) {
  dravo_problem flat = keep(dravo_problem_flatten(structured_));
  dravo_problem bounded = keep(dravo_problem_bound(flat, flat));
  ASSERT_EQ(message(), "<none>");
  EXPECT_EQ(dravo_problem_is_flat(bounded), 1);
  EXPECT_EQ(actions(bounded), actions(flat));
}

// The problem's text, read with the library's own reader.
std::string anml(dravo_problem problem) {
  char* text = dravo_problem_get_anml(problem);
  std::string result = text == nullptr ? "<null>" : text;
  free(text);
  return result;
}

TEST_F(Transformations, IntermediateEffectsBecomeChains) {
  const std::string path = std::string(DRAVO_FIXTURES_DIR) + "/compilers/intermediate_effects.anml";
  dravo_problem input = keep(dravo_parse_anml(env_, path.c_str()));
  ASSERT_EQ(message(), "<none>");
  const std::string before = anml(input);
  dravo_problem chained = keep(dravo_problem_intermediate_effects_compiler(input));
  ASSERT_EQ(message(), "<none>");
  EXPECT_EQ(actions(chained),
            "move_c/1 move_c1/1 move_c2/1 move_e/1 move_e1/1 move_e2/1 move_s/1 ");
  EXPECT_EQ(fluents(chained), "busy f_c f_c1 f_c2 f_e f_e1 f_e2 f_s f_s1 f_s2 half ok ");
  EXPECT_NE(anml(chained).find("(duration := 1/50)"), std::string::npos);
  EXPECT_EQ(anml(input), before);

  ASSERT_EQ(dravo_env_set_string_option(env_, "plan-epsilon", "0.5"), 0);
  const std::string coarse = anml(keep(dravo_problem_intermediate_effects_compiler(input)));
  EXPECT_NE(coarse.find("(duration := 1.0)"), std::string::npos);
  EXPECT_EQ(coarse.find("(duration := 1/50)"), std::string::npos);
}

TEST_F(Transformations, ObjectValuedFluentsBecomeBoolean) {
  const std::string path = std::string(DRAVO_FIXTURES_DIR) + "/api/positions.anml";
  dravo_problem input = keep(dravo_parse_anml(env_, path.c_str()));
  ASSERT_EQ(message(), "<none>");
  const std::string before = anml(input);
  dravo_problem boolean = keep(dravo_problem_usertype_fluents_compiler(input));
  ASSERT_EQ(message(), "<none>");
  const std::string text = anml(boolean);
  for (const char* part : {"fluent boolean pos(Rover r, Loc ut);",
                           "[start] (pos(r1, l1) := false);", "[start] (pos(r1, l2) := true);",
                           "[start] (pos(r1, l3) := false);", "[end] (pos(r1, l2) := true);"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
  }
  EXPECT_EQ(anml(input), before);

  dravo_problem lifted = keep(dravo_parse_anml(
      env_, (std::string(DRAVO_FIXTURES_DIR) + "/compilers/intermediate_effects.anml").c_str()));
  EXPECT_EQ(dravo_problem_usertype_fluents_compiler(lifted).repr, nullptr);
  EXPECT_EQ(message(),
            "InternalError: UserTypeFluentsCompiler transformer only works with ground actions!");
}

TEST_F(Transformations, ErrorObjectsAreRefused) {
  for (auto transform :
       {dravo_problem_intermediate_effects_compiler, dravo_problem_usertype_fluents_compiler}) {
    dravo_reset_error_message();
    EXPECT_EQ(transform(dravo_problem{}).repr, nullptr);
    EXPECT_EQ(message(), deref);
  }
  dravo_reset_error_message();
  EXPECT_EQ(dravo_problem_flatten(dravo_problem{}).repr, nullptr);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_problem_ground(dravo_problem{}, 0, 1).repr, nullptr);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_problem_bound(structured_, dravo_problem{}).repr, nullptr);
  EXPECT_EQ(message(), deref);
  dravo_reset_error_message();
  EXPECT_EQ(dravo_problem_bound(dravo_problem{}, structured_).repr, nullptr);
  EXPECT_EQ(message(), deref);
}

class UncertaintyCompilation : public Transformations {
 protected:
  dravo_problem robots(const char* domain) {
    const std::string dir = std::string(DRAVO_FIXTURES_DIR) + "/api/";
    return keep(dravo_parse_pddl(env_, (dir + domain).c_str(),
                                 (dir + "uncertain_robots_problem.pddl").c_str()));
  }
};

TEST_F(UncertaintyCompilation, ShadowFluentsReplaceTheUncertainDuration) {
  dravo_problem uncertain = robots("uncertain_robots_domain.pddl");
  ASSERT_EQ(message(), "<none>");
  EXPECT_EQ(dravo_problem_has_temporal_uncertainty(uncertain), 1);
  dravo_problem compiled = keep(dravo_problem_temporal_uncertainty_compiler(uncertain));
  ASSERT_EQ(message(), "<none>");
  EXPECT_EQ(fluents(compiled), "conn robot_at robot_at_sigma ");
  EXPECT_EQ(dravo_problem_has_temporal_uncertainty(compiled), 0);

  dravo_problem clash = keep(
      dravo_problem_temporal_uncertainty_compiler(robots("uncertain_robots_sigma_domain.pddl")));
  EXPECT_EQ(fluents(clash), "conn robot_at robot_at_sigma robot_at_sigma1 ");
  EXPECT_EQ(message(), "<none>");
}

TEST_F(UncertaintyCompilation, Refusals) {
  EXPECT_EQ(dravo_problem_temporal_uncertainty_compiler(structured_).repr, nullptr);
  EXPECT_EQ(message(),
            "InternalError: The compile away uncertainty phase can be only applied to flattened "
            "models!");
  dravo_reset_error_message();

  dravo_expr flag = reference(fluent("flag", boolean()));
  dravo_simulated_effect effect = keep(
      dravo_simulated_effect_new(dravo_expr_make_end_anchor(env_), &flag, 1, nullptr, nullptr));
  dravo_action simulated =
      keep(dravo_action_new(env_, "sim", nullptr, 0, nullptr, 0, nullptr, 0, &effect, 1));
  dravo_problem problem = keep(dravo_problem_new(env_, &simulated, 1, nullptr, 0, nullptr, 0,
                                                 nullptr, 0, nullptr, 0, nullptr, 0));
  ASSERT_EQ(message(), "<none>");
  EXPECT_EQ(dravo_problem_temporal_uncertainty_compiler(problem).repr, nullptr);
  EXPECT_EQ(message(),
            "InternalError: Temporal uncertainty compiler cannot be applied to problem with "
            "simulated effects");
  dravo_reset_error_message();
  EXPECT_EQ(dravo_problem_temporal_uncertainty_compiler(dravo_problem{}).repr, nullptr);
  EXPECT_EQ(message(), deref);
}

}  // namespace
