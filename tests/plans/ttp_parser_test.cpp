/*
 * Reads time-triggered plan text with TTPParser against the PlanTest problem, and checks the steps
 * it builds, the errors it raises and that printed plans read back to the same text. Each line is
 * "start: [instance.]action(arguments) [duration]"; blank lines and lines whose first non-blank is
 * ';' are skipped. The fixture's parse feeds a string through an input stream, parse_error keeps
 * the message that error_text reports, and only_step expects a plan of one step. Errors end with
 * "at line N", or start with "file:N:" once set_file_name has been called on the parser, which
 * keeps that name for later parses.
 */
#include "plans/ttp_parser.hpp"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "core/decimal_text.hpp"
#include "plans/time_triggered_plan.hpp"
#include "plans_test_support.hpp"
#include "support/scratch_folder.hpp"

namespace dravo::testing {
namespace {

namespace fs = std::filesystem;

class TTPParserTest : public PlanTest {
 protected:
  // The stream lives only for this call; the parser returns the plan it built from it.
  std::shared_ptr<TimeTriggeredPlan> parse(const std::string& text) {
    std::istringstream in(text);
    return parser.parse(in);
  }

  // The lambda drops the plan, since only the thrown text matters.
  std::string parse_error(const std::string& text) {
    return error_text([&] { parse(text); });
  }

  // The only step of a plan read from one line.
  std::shared_ptr<TimeTriggeredStep> only_step(const std::string& text) {
    // A wrong count fails the expectation but does not stop the test; the first step is still
    // returned.
    auto plan = parse(text);
    EXPECT_EQ(plan->size(), 1u);
    // steps maps each start time to the steps that begin then, so the first entry of the first
    // list is the only step.
    return plan->steps.begin()->second.at(0);
  }

  // Names in the text are resolved against this problem's actions and objects.
  TTPParser parser{env, problem};
};

TEST_F(TTPParserTest, SkippedLinesOnly) {
  EXPECT_EQ(parse("")->size(), 0u);
  // A tab before ';' and a line of ";;" are still remarks, and text made only of remarks and
  // blanks gives an empty plan, not an error.
  EXPECT_EQ(parse("\n   \n\t; a remark\n;\n  ;; more")->size(), 0u);
}

TEST_F(TTPParserTest, PlainStep) {
  // "[1]" sets has_duration and the duration; a step with no instance prefix has a null instance.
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
  // 1.5 reads as 3/2 and 0.25 as 1/4, and a blank before ':' is allowed. 2 becomes an integer
  // constant and 5/2 a rational one. Vectors of Node* compare by pointer, so equal constants must
  // come back from ef as the same node.
  auto step = only_step("1.5 : b(x1, 2, 5/2, true) [0.25]\n");
  EXPECT_EQ(step->action, actions["b"]);
  EXPECT_EQ(step->start_time, rational(3) / 2);
  EXPECT_EQ(step->duration, rational(1) / 4);
  EXPECT_EQ(step->parameters, (std::vector<Node*>{ref("x1"), ef.make_integer_constant(2),
                                                  ef.make_rational_constant(rational(5) / 2),
                                                  ef.make_boolean_constant(true)}));

  // Leading zeros are dropped (007 is 7), 3.0 stays a rational constant rather than an integer,
  // and blanks after commas are optional.
  step = only_step("0: b(pkg1,007,3.0,false) [1]");
  EXPECT_EQ(step->parameters,
            (std::vector<Node*>{ref("pkg1"), ef.make_integer_constant(7),
                                ef.make_rational_constant(3), ef.make_boolean_constant(false)}));
}

TEST_F(TTPParserTest, BlanksWhereTheGrammarAllowsThem) {
  // Blanks and tabs may stand around every token, even between the name and '('; 2/4 reduces to
  // 1/2.
  auto step = only_step(" \t 2/4 \t:  load  (truck1,   pkg1)\t[ 3 ]  \t");
  EXPECT_EQ(step->action, actions["load"]);
  EXPECT_EQ(step->start_time, rational(1) / 2);
  EXPECT_EQ(step->parameters, (std::vector<Node*>{ref("truck1"), ref("pkg1")}));
}

TEST_F(TTPParserTest, ObjectActions) {
  // The name before '.' is looked up as an object and stored as the step's instance.
  auto step = only_step("0: x1.m() [1]");
  EXPECT_EQ(step->action, actions["m"]);
  EXPECT_EQ(step->instance, objects["x1"]);

  step = only_step("0: r1.move(loc1, loc2) [1]");
  EXPECT_EQ(step->action, actions["move"]);
  EXPECT_EQ(step->instance, objects["r1"]);
}

TEST_F(TTPParserTest, StepsByStartTimeThenLineOrder) {
  auto plan = parse("2: a() [1]\n1: load(truck1, pkg1) [1]\n2: x1.m() [1]\n");
  // Lines come back ordered by start time, and the two steps at 2 keep their line order, a()
  // before x1.m().
  EXPECT_EQ(text_of(*plan), "1: load(truck1, pkg1) [1]\n2: a() [1]\n2: x1.m() [1]\n");
}

TEST_F(TTPParserTest, CarriageReturnLineEnds) {
  // Both "\r\n" and a final bare "\r" end a line; the blank line and the remark add nothing, which
  // leaves two steps.
  auto plan = parse("; a plan\r\n\r\n0: a() [1]\r\n  ; done\r\n1: a() [2]\r");
  EXPECT_EQ(plan->size(), 2u);
}

// Integer arguments are read as decimal digits of any size.
TEST_F(TTPParserTest, IntegerArgumentsOfAnySize) {
  // 2147483647 is the largest 32-bit int, the 20-digit value is beyond any 64-bit one, and 010 is
  // read as ten, not as octal.
  EXPECT_EQ(only_step("0: b(x1, 2147483647, 1, true) [1]")->parameters[1],
            ef.make_integer_constant(2147483647));
  EXPECT_EQ(only_step("0: b(x1, 99999999999999999999, 1, true) [1]")->parameters[1],
            ef.make_integer_constant(integer(std::string("99999999999999999999"))));
  EXPECT_EQ(only_step("0: b(x1, 010, 1, true) [1]")->parameters[1], ef.make_integer_constant(10));
}

// Plan texts hold numbers computed from a problem's, which may be longer
// than any number of the problem: a time that carries past 1,000 digits, a
// sum of a long whole and a long fraction. Only numbers past the plan texts'
// limit are refused, placed at their line.
TEST_F(TTPParserTest, NumbersUpToThePlanTextLimit) {
  // carried is 10^1000, which has 1001 digits; long_sum is 10^1000 + 10^-1000, 2001 digits in all;
  // the duration written as carried.000 reads as exactly 10^1000.
  const std::string carried = "1" + std::string(1000, '0');
  const std::string long_sum = carried + "." + std::string(999, '0') + "1";
  const auto step = only_step(long_sum + ": b(x1, " + carried + ", 1, true) [" + carried + ".000]");
  EXPECT_EQ(step->start_time,
            rational(integer(10).pow(1000)) + rational(integer(1), integer(10).pow(1000)));
  EXPECT_EQ(step->duration, rational(integer(10).pow(1000)));
  EXPECT_EQ(step->parameters[1], ef.make_integer_constant(integer(10).pow(1000)));
  // One digit past the limit is refused, and the message quotes the first 30 digits followed by
  // "...".
  const std::string too_long(kMostPlanTextDigits + 1, '9');
  const std::string refused =
      "Number not correct (A number of more than 3020 digits: 999999999999999999999999999999...)";
  EXPECT_EQ(parse_error("\n0: a() [" + too_long + "]"), "ParserError: " + refused + " at line 2");
  parser.set_file_name("f.txt");
  // With a file name, the position moves to the front as "f.txt:2:"; here the long number is a
  // start time with a fraction part, and it is refused the same way.
  EXPECT_EQ(parse_error("0: a() [1]\n" + too_long + ".000: a() [1]"),
            "ParserError: f.txt:2: " + refused);
}

TEST_F(TTPParserTest, LongLinesAreRefusedWithoutCrashing) {
  // 100000 characters must give an ordinary error rather than break the parser.
  const std::string long_name(100000, 'a');
  EXPECT_EQ(parse_error("0: " + long_name + "() [1]"), "ParserError: Action not found at line 1");
  // The text quoted after "found" is cut to 30 characters followed by "...".
  EXPECT_EQ(parse_error(std::string(100000, '(')),
            "ParserError: at line 1: expected a start time, an unsigned number such as 2, 2.5 or "
            "5/2, found '" +
                std::string(30, '(') + "...'");
  EXPECT_EQ(parse_error("0: a(" + long_name + ") [1]"),
            "ParserError: Parameter not correct: " + std::string(30, 'a') + "... at line 1");

  // 20001 arguments are given to load, which takes two.
  std::string many_arguments = "0: load(truck1";
  for (int i = 0; i < 20000; ++i) many_arguments += ", pkg1";
  EXPECT_EQ(parse_error(many_arguments + ") [1]"),
            "ParserError: Wrong number of parameters at line 1");
}

// Printed plans read back: exact numbers exactly, rounded numbers as the
// rounded values, however large.
TEST_F(TTPParserTest, PrintedPlansReadBack) {
  // Start times with short and long fractions and a large whole part; each duration is its start
  // plus 5/7, a fraction with no ending decimal.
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

  // Rounded first, then exact; in both passes the reprinted text must match the text that was
  // read.
  for (bool exact : {false, true}) {
    set_rational_precision(exact);
    const std::string text = text_of(plan);
    auto read = parse(text);
    EXPECT_EQ(text_of(*read), text);
    ASSERT_EQ(read->size(), plan.size());
    if (exact) {
      // Exact printing loses nothing: the last start time and its duration, 5/7 included, come
      // back unchanged.
      EXPECT_EQ(read->steps.rbegin()->first, rational_from_string("123456789012.345"));
      EXPECT_EQ(read->steps.rbegin()->second[0]->duration,
                rational_from_string("123456789012.345") + rational(5) / 7);
    } else {
      // Rounded printing turned .345 into .35, and that printed value is what comes back.
      EXPECT_EQ(read->steps.rbegin()->first, rational_from_string("123456789012.35"));
    }
  }
}

// Every plan the library prints reads back into the same plan: steps with
// and without a duration, object actions, negative and fractional numbers.
// Exact numbers come back exactly; rounded times come back as the rounded
// values, which print as the same text.
TEST_F(TTPParserTest, EveryPrintedPlanReadsBack) {
  TimeTriggeredPlan plan(env);
  // The constructor is chosen by whether a duration is given; an empty optional makes a step with
  // no duration.
  auto add = [&](const rational& start, const std::string& action, std::vector<Node*> arguments,
                 std::optional<rational> duration, InstancePtr instance = nullptr) {
    plan.add_step(duration ? std::make_shared<TimeTriggeredStep>(start, actions[action], arguments,
                                                                 *duration, nullptr, instance)
                           : std::make_shared<TimeTriggeredStep>(start, actions[action], arguments,
                                                                 nullptr, instance));
  };
  add(0, "a", {}, 1);
  add(rational(1) / 3, "a", {}, std::nullopt);
  // Negative integer and rational arguments read back, even though negative start times and
  // durations are refused.
  add(rational(5) / 2, "b",
      {ref("x1"), ef.make_integer_constant(-3), ef.make_rational_constant(rational(-5) / 2),
       ef.make_boolean_constant(false)},
      rational(7) / 3);
  // A second step at 5/2, and the two at 10/3 below, check that the order within one start time
  // survives.
  add(rational(5) / 2, "b",
      {ref("pkg1"), ef.make_integer_constant(0), ef.make_rational_constant(-4),
       ef.make_boolean_constant(true)},
      std::nullopt);
  add(rational(10) / 3, "move", {ref("loc1"), ref("loc2")}, 0, objects["r1"]);
  add(rational(10) / 3, "m", {}, std::nullopt, objects["r1"]);
  // 1000000.005 prints rounded as 1000000.01, which reads back and prints the same.
  add(rational_from_string("1000000.005"), "load", {ref("truck1"), ref("pkg1")}, rational(1) / 8);

  // Exact first; only that pass compares each step field by field, because rounded times differ
  // from the ones written.
  for (bool exact : {true, false}) {
    SCOPED_TRACE(exact ? "exact" : "rounded");
    set_rational_precision(exact);
    const std::string text = text_of(plan);
    const auto read = parse(text);
    EXPECT_EQ(text_of(*read), text);
    if (!exact) continue;
    ASSERT_EQ(read->steps.size(), plan.steps.size());
    // Walks both maps side by side in start order; the size check above keeps the read iterator in
    // range.
    for (auto written = plan.steps.begin(), back = read->steps.begin(); written != plan.steps.end();
         ++written, ++back) {
      EXPECT_EQ(back->first, written->first);
      ASSERT_EQ(back->second.size(), written->second.size());
      for (std::size_t i = 0; i < written->second.size(); ++i) {
        const TimeTriggeredStep& a = *written->second[i];
        const TimeTriggeredStep& b = *back->second[i];
        EXPECT_EQ(b.start_time, a.start_time);
        EXPECT_EQ(b.action, a.action);
        EXPECT_EQ(b.parameters, a.parameters);
        EXPECT_EQ(b.has_duration, a.has_duration);
        EXPECT_EQ(b.duration, a.duration);
        EXPECT_EQ(b.instance, a.instance);
      }
    }
  }
}

// A refused line says what is wrong where, after its line number.
TEST_F(TTPParserTest, RefusedLinesSayWhatIsWrong) {
  // The text after "found" starts at the first character the parser could not take: after the 1 of
  // 1e3, at '-' for a signed start or duration, at ", 1" for an empty argument. The last case puts
  // a bad argument after a 100-character name, and the quote still begins at that argument.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1e3: a() [1]",
       "at line 1: expected ':' after the start time, found 'e3: a() [1]' (numbers are written "
       "without exponents)"},
      {"\n-1: a() [1]",
       "at line 2: expected a start time, an unsigned number such as 2, 2.5 or 5/2, found "
       "'-1: a() [1]'"},
      {"0: a() [-1]",
       "at line 1: expected a duration, an unsigned number such as 2, 2.5 or 5/2, found '-1]'"},
      {"0: a() 1", "at line 1: expected '[' and a duration, or the end of the line, found '1'"},
      {"0: a() [1", "at line 1: expected ']' after the duration, found the end of the line"},
      {"0: a", "at line 1: expected '(' after the action name, found the end of the line"},
      {"0: b(x1, , 1, 2) [1]",
       "at line 1: expected an argument (a number, true, false or an object name), found ', 1, "
       "2) [1]'"},
      {"0: load(truck1 pkg1) [1]",
       "at line 1: expected ',' or ')' after an argument, found ' pkg1) [1]'"},
      {"0: " + std::string(100, 'a') + "(-) [1]",
       "at line 1: expected an argument (a number, true, false or an object name), found '-) [1]'"},
  };
  for (const auto& [line, message] : cases) {
    // Only the first 40 characters of a line label a failure, which keeps the long case short.
    EXPECT_EQ(parse_error(line), "ParserError: " + message) << line.substr(0, 40);
  }
}

TEST_F(TTPParserTest, Files) {
  // A folder that is removed when scratch goes out of scope.
  const ScratchFolder scratch;
  const fs::path path = scratch / "plan.txt";
  // The unnamed stream is closed at the end of this statement, so the file is complete before it
  // is read.
  std::ofstream(path) << "0: a() [1]\n";
  auto plan = parser.parse_file(path.string());
  fs::remove(path);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(plan->size(), 1u);

  // A missing file gives a null plan instead of an error; missing_file_message is the text for
  // that case.
  EXPECT_EQ(parser.parse_file("/missing.plan"), nullptr);
  EXPECT_EQ(TTPParser::missing_file_message("/missing.plan"),
            "File '/missing.plan' does not exist!");

  // A directory opens but cannot be read: that is no empty plan.
  EXPECT_EQ(error_text([&] { parser.parse_file(scratch.path().string()); }),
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
    // The expected message is the first line of the matching .error file.
    std::ifstream expected_file(fs::path(entry.path()).replace_extension(".error"));
    std::string expected;
    std::getline(expected_file, expected);
    SCOPED_TRACE(entry.path().filename().string());
    // A missing or blank .error file reads as an empty line, and this check fails on it.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(error_text([&] { parser.parse_file(entry.path().string()); }), expected);
  }
  // A folder without .plan files would otherwise pass without checking anything.
  EXPECT_GT(cases, 0);
}

}  // namespace
}  // namespace dravo::testing
