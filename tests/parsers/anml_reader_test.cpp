// The ANML reader as a whole: its input, its runs and its limits.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <streambuf>
#include <string>

#include "anml_test_support.hpp"
#include "model/metrics.hpp"
#include "parsers/scanner_support.hpp"

namespace dravo::testing {
namespace {

// A stream that, like a pipe, has nothing available before a read and hands
// out its text in chunks, one per read.
class ChunkedBuffer : public std::streambuf {
 public:
  // The buffer owns its chunks, and the get area set by underflow points into them, so each chunk
  // lives as long as the buffer does.
  explicit ChunkedBuffer(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}
  // Counts only the underflow calls that handed out a chunk; a call at end of input leaves it
  // unchanged.
  int reads = 0;

 protected:
  std::streamsize showmanyc() override { return 0; }
  // Installs the next chunk as the whole get area and returns its first character without
  // consuming it; each chunk must hold at least one character, since chunk[0] is returned.
  int_type underflow() override {
    if (next_ == chunks_.size()) return traits_type::eof();
    ++reads;
    std::string& chunk = chunks_[next_++];
    setg(chunk.data(), chunk.data(), chunk.data() + chunk.size());
    return traits_type::to_int_type(chunk[0]);
  }

 private:
  std::vector<std::string> chunks_;
  std::size_t next_ = 0;
};

TEST(ScannerInput, ReturnsAfterOneWaitWithWhatArrived) {
  ChunkedBuffer buffer({"abc", "de"});
  std::istream in(&buffer);
  char text[100];
  // "abc" is the first chunk, and the call returns after that one underflow rather than waiting
  // for "de", so it gives 3 bytes out of 100 and not 5.
  EXPECT_EQ(flex_get_input(in, text, sizeof text), 3u);
  EXPECT_EQ(std::string(text, 3), "abc");
  EXPECT_EQ(buffer.reads, 1);
  // A maximum of 1 makes the second underflow hand out "de" but lets the call take only 'd',
  // leaving 'e' in the get area.
  EXPECT_EQ(flex_get_input(in, text, 1), 1u);
  EXPECT_EQ(text[0], 'd');
  // 'e' is already in the get area, so this call needs no further read.
  EXPECT_EQ(flex_get_input(in, text, sizeof text), 1u);
  EXPECT_EQ(text[0], 'e');
  // At end of input the call returns 0, and the underflow that returned eof is not counted, so
  // reads is still 2.
  EXPECT_EQ(flex_get_input(in, text, sizeof text), 0u);
  EXPECT_EQ(buffer.reads, 2);
}

TEST(ScannerInput, TakesWhatIsAvailableWithoutWaiting) {
  // An istringstream reports its whole text as available, so each call fills the buffer without
  // waiting: 3 bytes, then the remaining 2, then 0 at the end.
  std::istringstream in("hello");
  char text[3];
  EXPECT_EQ(flex_get_input(in, text, sizeof text), 3u);
  EXPECT_EQ(std::string(text, 3), "hel");
  EXPECT_EQ(flex_get_input(in, text, sizeof text), 2u);
  EXPECT_EQ(flex_get_input(in, text, sizeof text), 0u);
}

TEST(ScannerInput, AStreamThatCannotBeReadIsAnError) {
  // Opening a directory succeeds, which the ASSERT checks, but reading from it fails; the missing
  // file below fails at opening, and both give the same ParserError.
  std::ifstream directory(DRAVO_FIXTURES_DIR);
  ASSERT_TRUE(directory.is_open());
  char text[10];
  EXPECT_EQ(error_text([&] { flex_get_input(directory, text, sizeof text); }),
            "ParserError: The input cannot be read");
  std::ifstream missing("/nonexistent/file.anml");
  EXPECT_EQ(error_text([&] { flex_get_input(missing, text, sizeof text); }),
            "ParserError: The input cannot be read");
}

class AnmlReader : public AnmlTest {};

// The three texts are empty, comment only and whitespace only with \t and \r; each must give a
// problem whose six collections are all empty.
TEST_F(AnmlReader, EmptyInputIsAnEmptyProblem) {
  for (const std::string text : {"", "// nothing\n", "  \n\t\r\n"}) {
    auto problem = parse(text);
    EXPECT_TRUE(problem->user_types.empty());
    EXPECT_TRUE(problem->instances_by_name.empty());
    EXPECT_TRUE(problem->fluents.empty());
    EXPECT_TRUE(problem->actions.empty());
    EXPECT_TRUE(problem->expressions.empty());
    EXPECT_TRUE(problem->metrics.empty());
  }
}

// Unlike the empty texts above, a stream that cannot be read is an error and not an empty problem.
TEST_F(AnmlReader, ADirectoryIsNoEmptyProblem) {
  std::ifstream directory(DRAVO_FIXTURES_DIR);
  EXPECT_EQ(error_text([&] { reader.parse(directory); }), "ParserError: The input cannot be read");
}

TEST_F(AnmlReader, ReadsAStreamChunkByChunk) {
  // The chunk boundaries cut the keyword "boolean" and the label "[start]" in two, so the reader
  // has to join tokens across reads.
  ChunkedBuffer buffer({"fluent bool", "ean p;\n[st", "art] p := true;", "\n"});
  std::istream in(&buffer);
  auto problem = reader.parse(in);
  EXPECT_EQ(problem->fluents.count("p"), 1u);
  EXPECT_EQ(statements(problem), "[start] (p := true)\n");
}

TEST_F(AnmlReader, SuccessiveParsesAreIndependent) {
  auto first = parse_unresolved(
      ":: (\"metric\", \"minimize-action-cost\", 2);\naction a() :: (\"cost\", 5) { };");
  ASSERT_EQ(first->metrics.size(), 1u);
  auto second = parse_unresolved("action a() { }; action b() { };");
  EXPECT_TRUE(second->metrics.empty());
  // Two parses give two distinct problem objects, and the first keeps its one metric after the
  // second one is read.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->metrics.size(), 1u);
  // A failed parse leaves nothing behind for the next one.
  EXPECT_NE(parse_error("action a() { "), "");
  EXPECT_EQ(parse("fluent boolean p;")->fluents.size(), 1u);
}

TEST_F(AnmlReader, ErrorsWithoutAScanHaveNoLine) {
  // Raised outside a scan, the message has no " at line N" suffix; compare the nesting errors
  // below.
  EXPECT_EQ(error_text([&] { reader.raise_error("Something went wrong"); }),
            "ParserError: Something went wrong");
}

TEST_F(AnmlReader, LongFilesAreBoundedByMemoryOnly) {
  // Every statement of the one goal block carries its own time label and becomes its own
  // expression, so the count must equal kStatements; the reserve is only a size hint.
  constexpr int kStatements = 50000;
  std::string text;
  text.reserve(kStatements * 24);
  text += "fluent integer x;\ngoal {\n";
  for (int i = 0; i < kStatements; ++i) text += "  [" + std::to_string(i) + "] x >= 0;\n";
  text += "};\n";
  auto problem = parse(text);
  EXPECT_EQ(problem->expressions.size(), static_cast<std::size_t>(kStatements));

  std::string declarations;
  // Also checked: 50000 top-level declarations, one per line, each of which must become its own
  // fluent.
  for (int i = 0; i < kStatements; ++i)
    declarations += "fluent boolean f" + std::to_string(i) + ";\n";
  EXPECT_EQ(parse_unresolved(declarations)->fluents.size(), static_cast<std::size_t>(kStatements));
}

TEST_F(AnmlReader, NestingOfTypesAndQuantifiersIsBounded) {
  // Makes depth types, each declared in the body of the one before it; only t0 is at the top
  // level, so the problem holds one user type.
  auto nested_types = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "type t" + std::to_string(i) + " with { ";
    for (std::size_t i = 0; i < depth; ++i) text += "};";
    return text;
  };
  // Nests depth quantifiers around the single statement p(x), so the goal yields one expression at
  // any depth.
  auto nested_quantifiers = [](std::size_t depth) {
    std::string text = "type T; instance T t; fluent boolean p(T a);\ngoal ";
    for (std::size_t i = 0; i < depth; ++i) text += "forall(T x) { ";
    text += "p(x); ";
    for (std::size_t i = 0; i < depth; ++i) text += "};";
    return text;
  };
  const auto limit = AnmlParser::kMaxBodyNesting;
  EXPECT_EQ(parse(nested_types(limit))->user_types.size(), 1u);
  EXPECT_EQ(parse(nested_quantifiers(limit))->expressions.size(), 1u);
  const std::string message = "ParserError: Types and quantifiers nested more than 256 levels deep";
  EXPECT_EQ(parse_error(nested_types(limit + 1)), message + " at line 1");
  EXPECT_EQ(parse_error(nested_quantifiers(20000)), message + " at line 2");
  // Braces of sets do not count: the deep set reaches the type checker.
  std::string sets = "fluent set(integer) s; s == ";
  // 1000 nested set braces raise no nesting error; the rfind at position 0 checks only that the
  // message begins with the type checker's error.
  for (int i = 0; i < 1000; ++i) sets += "{";
  for (int i = 0; i < 1000; ++i) sets += "}";
  EXPECT_EQ(parse_error(sets + ";").rfind("TypeCheckingError: Found an equality", 0), 0u);
}

TEST_F(AnmlReader, DebugFlagTracesTheGrammar) {
  ::testing::internal::CaptureStderr();
  dravo_anml_parser_debug = 1;
  parse_unresolved("p;");
  // The flag is cleared before the output is read, so later tests write no trace.
  dravo_anml_parser_debug = 0;
  std::string trace = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("Starting parse"), std::string::npos);
  // The trace lists the grammar rule applied at each reduction and each token read, ending when
  // the input runs out.
  EXPECT_NE(trace.find("Reducing stack by rule 2 (line"), std::string::npos);
  EXPECT_NE(trace.find("token TK_IDENTIFIER"), std::string::npos);
  EXPECT_NE(trace.find("Now at end of input."), std::string::npos);
}

}  // namespace
}  // namespace dravo::testing
