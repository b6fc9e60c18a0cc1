// The ANML scanner on its own: token codes, token texts, line counting and
// the lexical error.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "parsers/anml_grammar.hpp"

// The reentrant scanner's own functions, declared here by hand with the parser's prefix: set-up,
// tear-down, setting the stream as its extra data, and the current line.
int dravo_anml_parser_lex_init(void** scanner);
int dravo_anml_parser_lex_destroy(void* scanner);
void dravo_anml_parser_set_extra(std::istream* in, void* scanner);
int dravo_anml_parser_get_lineno(void* scanner);

namespace {

// A token as the tests compare it; the defaulted == compares code and text together.
struct Token {
  int code;
  std::string text;  // empty for tokens without a value
  bool operator==(const Token&) const = default;
};

// Lets gtest print tokens in failure messages: the code, then the text in quotes when there is
// one.
std::ostream& operator<<(std::ostream& out, const Token& token) {
  return out << token.code << (token.text.empty() ? "" : " '" + token.text + "'");
}

// Holds one scanner together with its input: the constructor creates the scanner and gives it the
// stream, and the destructor frees the scanner.
class Scanner {
 public:
  // in_ is built before the body runs, so its address is valid when it is handed to the scanner.
  explicit Scanner(const std::string& text) : in_(text) {
    dravo_anml_parser_lex_init(&scanner_);
    dravo_anml_parser_set_extra(&in_, scanner_);
  }
  ~Scanner() { dravo_anml_parser_lex_destroy(scanner_); }

  std::vector<Token> tokens() {
    std::vector<Token> tokens;
    DRAVO_ANML_PARSER_STYPE value;
    DRAVO_ANML_PARSER_LTYPE location;
    // Scans until lex returns 0, its end of input; location is filled in on each call but not
    // checked.
    while (int code = dravo_anml_parser_lex(&value, &location, scanner_)) {
      // Only these four codes carry text; for any other code value.text is not read.
      bool has_text =
          code == TK_IDENTIFIER || code == TK_NATURAL || code == TK_RATIONAL || code == TK_STRING;
      // The text of these tokens is a heap string left to the caller; the unique_ptr takes it over
      // and frees it once it has been copied into the token.
      std::unique_ptr<std::string> text(has_text ? value.text : nullptr);
      tokens.push_back({code, text ? *text : ""});
    }
    return tokens;
  }
  // The scanner's line counter, starting at 1 and advanced by every newline it has read so far.
  int line() { return dravo_anml_parser_get_lineno(scanner_); }

 private:
  std::istringstream in_;
  // The scanner's handle, set by lex_init; it reads from in_, which lives exactly as long as it
  // does.
  void* scanner_ = nullptr;
};

std::vector<Token> scan(const std::string& text) {
  return Scanner(text).tokens();
}

// Returns the ParserError message, or an empty string when the whole text scans; any other
// exception is passed on.
std::string scan_error(const std::string& text) {
  try {
    scan(text);
  } catch (const dravo::ParserError& error) {
    return error.what();
  }
  return "";
}

TEST(AnmlScanner, TokenCodesFollowTheGrammarsNumbering) {
  // The grammar's token codes start at 258 and follow the order in which it declares them; these
  // values fix a few of them.
  EXPECT_EQ(TK_EOF, 258);
  EXPECT_EQ(TK_IDENTIFIER, 259);
  EXPECT_EQ(TK_L_BRACE, 263);
  EXPECT_EQ(TK_ASSIGN, 275);
  EXPECT_EQ(TK_ANNOTATION, 284);
  EXPECT_EQ(TK_DIFFERENCE, 301);
  EXPECT_EQ(TK_TIME, 306);
  EXPECT_EQ(TK_NOT_EQUALS, 319);
}

TEST(AnmlScanner, CutsTextIntoTokens) {
  struct Case {
    std::string text;
    std::vector<Token> tokens;
  };
  const std::vector<Case> cases = {
      {"fluent boolean And;",
       {{TK_FLUENT, ""}, {TK_BOOLEAN, ""}, {TK_IDENTIFIER, "And"}, {TK_SEMI, ""}}},
      {"x:=y", {{TK_IDENTIFIER, "x"}, {TK_ASSIGN, ""}, {TK_IDENTIFIER, "y"}}},
      {"x :in [1, 2]",
       {{TK_IDENTIFIER, "x"},
        {TK_IN_ASSIGN, ""},
        {TK_L_BRACKET, ""},
        {TK_NATURAL, "1"},
        {TK_COMMA, ""},
        {TK_NATURAL, "2"},
        {TK_R_BRACKET, ""}}},
      {"a-1", {{TK_IDENTIFIER, "a"}, {TK_MINUS, ""}, {TK_NATURAL, "1"}}},
      {"-1.5", {{TK_MINUS, ""}, {TK_RATIONAL, "1.5"}}},
      {"12.", {{TK_NATURAL, "12"}, {TK_DOT, ""}}},
      {".5", {{TK_DOT, ""}, {TK_NATURAL, "5"}}},
      {":inx", {{TK_IN_ASSIGN, ""}, {TK_IDENTIFIER, "x"}}},
      {"#tx", {{TK_TIME, ""}, {TK_IDENTIFIER, "x"}}},
      {"/*", {{TK_DIV, ""}, {TK_TIMES, ""}}},
      {"andx start_1 sqrtx START",
       {{TK_IDENTIFIER, "andx"},
        {TK_IDENTIFIER, "start_1"},
        {TK_IDENTIFIER, "sqrtx"},
        {TK_IDENTIFIER, "START"}}},
      {":+= :-= :: : . \\",
       {{TK_INCREASE, ""},
        {TK_DECREASE, ""},
        {TK_ANNOTATION, ""},
        {TK_COLON, ""},
        {TK_DOT, ""},
        {TK_DIFFERENCE, ""}}},
      {"<= >= > < == !=",
       {{TK_LE, ""}, {TK_GE, ""}, {TK_GT, ""}, {TK_LT, ""}, {TK_EQUALS, ""}, {TK_NOT_EQUALS, ""}}},
      {"\"a\\\"b\"", {{TK_STRING, "a\\\"b"}}},
      {"p // comment without newline", {{TK_IDENTIFIER, "p"}}},
      {"p\r\n\tq", {{TK_IDENTIFIER, "p"}, {TK_IDENTIFIER, "q"}}},
      {"", {}},
  };
  // The text is streamed after a failure, so the failing case can be seen.
  for (const auto& c : cases) EXPECT_EQ(scan(c.text), c.tokens) << c.text;
}

TEST(AnmlScanner, EveryKeywordIsItsOwnToken) {
  const std::vector<std::pair<std::string, int>> keywords = {
      {"action", TK_ACTION},     {"process", TK_PROCESS}, {"type", TK_TYPE},
      {"instance", TK_INSTANCE}, {"goal", TK_GOAL},       {"contains", TK_CONTAINS},
      {"forall", TK_FORALL},     {"set", TK_SET},         {"boolean", TK_BOOLEAN},
      {"integer", TK_INTEGER},   {"float", TK_FLOAT},     {"fluent", TK_FLUENT},
      {"constant", TK_CONSTANT}, {"with", TK_WITH},       {"in", TK_IN},
      {"subset", TK_SUBSET},     {"union", TK_UNION},     {"intersection", TK_INTERSECTION},
      {"all", TK_ALL},           {"start", TK_START},     {"end", TK_END},
      {"duration", TK_DURATION}, {"and", TK_AND},         {"or", TK_OR},
      {"xor", TK_XOR},           {"not", TK_NOT},         {"implies", TK_IMPLIES},
      {"false", TK_FALSE},       {"true", TK_TRUE},       {"sqrt", TK_SQRT}};
  for (const auto& [word, code] : keywords) {
    // Each keyword on its own gives exactly its code and no text.
    EXPECT_EQ(scan(word), (std::vector<Token>{{code, ""}})) << word;
  }
}

TEST(AnmlScanner, StringsKeepNewlinesAndCountThem) {
  Scanner scanner("\"first\nsecond\" x");
  // A string may span lines, and its text keeps the newline as it stands.
  EXPECT_EQ(scanner.tokens(),
            (std::vector<Token>{{TK_STRING, "first\nsecond"}, {TK_IDENTIFIER, "x"}}));
  // The newline inside the string moves the counter from 1 to 2.
  EXPECT_EQ(scanner.line(), 2);
}

TEST(AnmlScanner, LineCounterFollowsNewlines) {
  Scanner scanner("a\n\nb // c\n");
  scanner.tokens();
  // The three newlines in "a\n\nb // c\n" take the counter from 1 to 4; the one that ends the
  // comment is counted as well.
  EXPECT_EQ(scanner.line(), 4);
}

TEST(AnmlScanner, CharactersThatStartNoTokenAreErrors) {
  // A lone '=' starts no token (only "==", ":=", "<=" and ">=" do), and the message gives the line
  // where the character was found, 2 in the next case.
  EXPECT_EQ(scan_error("x = 1"), "ParserError: Unknown character '=' at line1");
  EXPECT_EQ(scan_error("a\nb !c"), "ParserError: Unknown character '!' at line2");
  // '#' starts a token only when 't' follows, as "#tx" showed above.
  EXPECT_EQ(scan_error("#"), "ParserError: Unknown character '#' at line1");
  EXPECT_EQ(scan_error("$"), "ParserError: Unknown character '$' at line1");
  // An unterminated string leaves its opening quote without a token.
  EXPECT_EQ(scan_error("\"open"), "ParserError: Unknown character '\"' at line1");
  // A backslash before a newline ends no string.
  EXPECT_EQ(scan_error("\"a\\\nb\""), "ParserError: Unknown character '\"' at line1");
  // A NUL byte would cut the message short; it is shown escaped.
  EXPECT_EQ(scan_error(std::string("a\0b", 3)), "ParserError: Unknown character '\\0' at line1");
  // A byte outside ASCII is shown as \x with two hex digits, and the scan stops at the first such
  // byte.
  EXPECT_EQ(scan_error("\xc3\xa9"), "ParserError: Unknown character '\\xc3' at line1");
}

}  // namespace
