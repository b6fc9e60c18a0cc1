#include "plans/ttp_parser.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "plans/time_triggered_plan.hpp"
#include "plans_test_support.hpp"

namespace dravo::testing {
namespace {

namespace fs = std::filesystem;

class TTPParserTest : public PlanTest {
 protected:
  std::shared_ptr<TimeTriggeredPlan> parse(const std::string& text) {
    std::istringstream in(text);
    return parser.parse(in);
  }

  std::string parse_error(const std::string& text) {
    return error_text([&] { parse(text); });
  }

  // The only step of a plan read from one line.
  std::shared_ptr<TimeTriggeredStep> only_step(const std::string& text) {
    auto plan = parse(text);
    EXPECT_EQ(plan->size(), 1u);
    return plan->steps.begin()->second.at(0);
  }

  TTPParser parser{env, problem};
};

TEST_F(TTPParserTest, SkippedLinesOnly) {
  EXPECT_EQ(parse("")->size(), 0u);
  EXPECT_EQ(parse("\n   \n\t; a remark\n;\n  ;; more")->size(), 0u);
}

TEST_F(TTPParserTest, PlainStep) {
  auto step = only_step("0: a() [1]");
  EXPECT_EQ(step->action, actions["a"]);
  EXPECT_EQ(step->start_time, rational(0));
  EXPECT_EQ(step->duration, rational(1));
  EXPECT_TRUE(step->has_duration);
  EXPECT_EQ(step->instance, nullptr);
  EXPECT_EQ(step->post_condition, nullptr);
  EXPECT_TRUE(step->parameters.empty());
}

TEST_F(TTPParserTest, ArgumentsOfEveryKind) {
  auto step = only_step("1.5 : b(x1, 2, 5/2, true) [0.25]\n");
  EXPECT_EQ(step->action, actions["b"]);
  EXPECT_EQ(step->start_time, rational(3) / 2);
  EXPECT_EQ(step->duration, rational(1) / 4);
  EXPECT_EQ(step->parameters, (std::vector<Node*>{ref("x1"), ef.make_integer_constant(2),
                                                  ef.make_rational_constant(rational(5) / 2),
                                                  ef.make_boolean_constant(true)}));

  step = only_step("0: b(pkg1,007,3.0,false) [1]");
  EXPECT_EQ(step->parameters,
            (std::vector<Node*>{ref("pkg1"), ef.make_integer_constant(7),
                                ef.make_rational_constant(3), ef.make_boolean_constant(false)}));
}

TEST_F(TTPParserTest, BlanksWhereTheGrammarAllowsThem) {
  auto step = only_step(" \t 2/4 \t:  load  (truck1,   pkg1)\t[ 3 ]  \t");
  EXPECT_EQ(step->action, actions["load"]);
  EXPECT_EQ(step->start_time, rational(1) / 2);
  EXPECT_EQ(step->parameters, (std::vector<Node*>{ref("truck1"), ref("pkg1")}));
}

TEST_F(TTPParserTest, ObjectActions) {
  auto step = only_step("0: x1.m() [1]");
  EXPECT_EQ(step->action, actions["m"]);
  EXPECT_EQ(step->instance, objects["x1"]);

  step = only_step("0: r1.move(loc1, loc2) [1]");
  EXPECT_EQ(step->action, actions["move"]);
  EXPECT_EQ(step->instance, objects["r1"]);
}

TEST_F(TTPParserTest, StepsByStartTimeThenLineOrder) {
  auto plan = parse("2: a() [1]\n1: load(truck1, pkg1) [1]\n2: x1.m() [1]\n");
  EXPECT_EQ(text_of(*plan), "1: load(truck1, pkg1) [1]\n2: a() [1]\n2: x1.m() [1]\n");
}

TEST_F(TTPParserTest, CarriageReturnLineEnds) {
  auto plan = parse("; a plan\r\n\r\n0: a() [1]\r\n  ; done\r\n1: a() [2]\r");
  EXPECT_EQ(plan->size(), 2u);
}

// Integer arguments are read as decimal digits of any size.
TEST_F(TTPParserTest, IntegerArgumentsOfAnySize) {
  EXPECT_EQ(only_step("0: b(x1, 2147483647, 1, true) [1]")->parameters[1],
            ef.make_integer_constant(2147483647));
  EXPECT_EQ(only_step("0: b(x1, 99999999999999999999, 1, true) [1]")->parameters[1],
            ef.make_integer_constant(integer(std::string("99999999999999999999"))));
  EXPECT_EQ(only_step("0: b(x1, 010, 1, true) [1]")->parameters[1], ef.make_integer_constant(10));
}

TEST_F(TTPParserTest, LongLinesAreRefusedWithoutCrashing) {
  const std::string long_name(100000, 'a');
  EXPECT_EQ(parse_error("0: " + long_name + "() [1]"), "ParserError: Action not found at line 1");
  EXPECT_EQ(parse_error(std::string(100000, '(')), "ParserError: at line 1");
  EXPECT_EQ(parse_error("0: a(" + long_name + ") [1]"),
            "ParserError: Parameter not correct: " + long_name + " at line 1");

  std::string many_arguments = "0: load(truck1";
  for (int i = 0; i < 20000; ++i) many_arguments += ", pkg1";
  EXPECT_EQ(parse_error(many_arguments + ") [1]"),
            "ParserError: Wrong number of parameters at line 1");
}

// Printed plans read back: exact numbers exactly, rounded numbers as the
// rounded values, however large.
TEST_F(TTPParserTest, PrintedPlansReadBack) {
  TimeTriggeredPlan plan(env);
  const rational times[] = {0, rational(1) / 3, rational_from_string("12345.678"), 1000000,
                            rational_from_string("123456789012.345")};
  for (const rational& time : times) {
    plan.add_step(std::make_shared<TimeTriggeredStep>(
        time, actions["load"], std::vector<Node*>{ref("truck1"), ref("pkg1")},
        time + rational(5) / 7, nullptr, nullptr));
  }
  plan.add_step(std::make_shared<TimeTriggeredStep>(
      rational(5) / 2, actions["b"],
      std::vector<Node*>{ref("x1"), ef.make_integer_constant(3),
                         ef.make_rational_constant(rational(3) / 4),
                         ef.make_boolean_constant(true)},
      1, nullptr, nullptr));

  for (bool exact : {false, true}) {
    set_rational_precision(exact);
    const std::string text = text_of(plan);
    auto read = parse(text);
    EXPECT_EQ(text_of(*read), text);
    ASSERT_EQ(read->size(), plan.size());
    if (exact) {
      EXPECT_EQ(read->steps.rbegin()->first, rational_from_string("123456789012.345"));
      EXPECT_EQ(read->steps.rbegin()->second[0]->duration,
                rational_from_string("123456789012.345") + rational(5) / 7);
    } else {
      EXPECT_EQ(read->steps.rbegin()->first, rational_from_string("123456789012.35"));
    }
  }
}

TEST_F(TTPParserTest, Files) {
  const fs::path path = fs::temp_directory_path() / "dravo_ttp_parser_test.plan";
  std::ofstream(path) << "0: a() [1]\n";
  auto plan = parser.parse_file(path.string());
  fs::remove(path);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(plan->size(), 1u);

  EXPECT_EQ(parser.parse_file("/missing.plan"), nullptr);
  EXPECT_EQ(TTPParser::missing_file_message("/missing.plan"),
            "File '/missing.plan' does not exist!");

  // A directory opens but cannot be read: that is no empty plan.
  EXPECT_EQ(error_text([&] { parser.parse_file(fs::temp_directory_path().string()); }),
            "ParserError: Could not read the plan text at line 1");
}

// Each tests/fixtures/plans/reader_errors/NAME.plan is refused with the text
// of NAME.error.
TEST_F(TTPParserTest, GoldenErrors) {
  const fs::path folder = fs::path(DRAVO_FIXTURES_DIR) / "plans" / "reader_errors";
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".plan") continue;
    ++cases;
    std::ifstream expected_file(fs::path(entry.path()).replace_extension(".error"));
    std::string expected;
    std::getline(expected_file, expected);
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(error_text([&] { parser.parse_file(entry.path().string()); }), expected);
  }
  EXPECT_GT(cases, 0);
}

}  // namespace
}  // namespace dravo::testing
