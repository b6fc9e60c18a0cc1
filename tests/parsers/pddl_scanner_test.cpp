// The PDDL scanner on its own: tokens, their texts, line counting and the
// characters it rejects.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "parsers/pddl_grammar.hpp"
#include "parsers/scanner_support.hpp"

// The scanner works through an opaque handle: lex_init creates it, set_extra gives it the stream
// to read, and lex_destroy frees it. get_lineno and get_text report the current line and the text
// of the last match.
int dravo_pddl_parser_lex_init(void** scanner);
int dravo_pddl_parser_lex_destroy(void* scanner);
void dravo_pddl_parser_set_extra(std::istream* in, void* scanner);
int dravo_pddl_parser_get_lineno(void* scanner);
char* dravo_pddl_parser_get_text(void* scanner);

namespace dravo::testing {
namespace {

// The defaulted equality compares both fields, so an expectation written as {TK_DEFINE} matches
// only a token whose text is empty.
struct Token {
  int kind;
  std::string text = {};  // for the four tokens with a text
  bool operator==(const Token&) const = default;
};

// Lets gtest print tokens that do not match: the kind's number, then a blank and the text when
// there is one.
std::ostream& operator<<(std::ostream& out, const Token& token) {
  return out << token.kind << (token.text.empty() ? "" : " " + token.text);
}

// Scans the whole text; `error` receives the text of a ParserError, or, for a
// character that starts no token (TK_UNKNOWN_CHARACTER, which ends the scan),
// "Unknown character 'c' at line N" as the reader words it.
struct Scan {
  std::vector<Token> tokens;
  // Empty when the whole input scanned; otherwise only the first error, because both error paths
  // end the loop.
  std::string error;
  // Read once the scan ends, error or not, so it is the line the scanner had reached at that
  // point.
  int last_line = 0;
};

// Calls the scanner until it returns 0 for end of input. Each call gets a fresh zeroed value and
// location, so nothing carries over between tokens.
Scan scan(const std::string& text) {
  Scan result;
  std::istringstream in(text);
  void* scanner = nullptr;
  dravo_pddl_parser_lex_init(&scanner);
  dravo_pddl_parser_set_extra(&in, scanner);
  try {
    for (;;) {
      DRAVO_PDDL_PARSER_STYPE value{};
      DRAVO_PDDL_PARSER_LTYPE location{};
      int kind = dravo_pddl_parser_lex(&value, &location, scanner);
      if (kind == 0) break;
      // For this kind, the first character of the matched text is the one rejected.
      // printable_character renders it, for example a form feed as \x0c and a NUL as \0. Nothing
      // after it is scanned.
      if (kind == TK_UNKNOWN_CHARACTER) {
        result.error = "Unknown character '" +
                       printable_character(dravo_pddl_parser_get_text(scanner)[0]) + "' at line " +
                       std::to_string(dravo_pddl_parser_get_lineno(scanner));
        break;
      }
      // For the four kinds that carry text, value.text is a heap string that the caller must free.
      // unique_ptr takes it and frees it at the end of each loop pass. Every other kind gets
      // nullptr, so nothing is freed and the token's text stays empty.
      std::unique_ptr<std::string> owned(kind == TK_IDENTIFIER || kind == TK_PARAMETER ||
                                                 kind == TK_NATURAL || kind == TK_RATIONAL
                                             ? value.text
                                             : nullptr);
      result.tokens.push_back({kind, owned ? *owned : ""});
    }
  } catch (const ParserError& error) {
    // The catch sits inside the function, so the scanner is still destroyed below after a
    // ParserError.
    result.error = error.what();
  }
  // Must come before lex_destroy, which frees the handle this reads.
  result.last_line = dravo_pddl_parser_get_lineno(scanner);
  dravo_pddl_parser_lex_destroy(scanner);
  return result;
}

using Tokens = std::vector<Token>;

// Pins the token codes to fixed numbers, so a reordering of the token declarations fails here.
TEST(PddlScanner, TokenNumbersFollowTheirDeclarationOrder) {
  EXPECT_EQ(TK_IDENTIFIER, 258);
  EXPECT_EQ(TK_L_PARENTHESIS, 262);
  EXPECT_EQ(TK_EQUALS, 272);
  EXPECT_EQ(TK_REQUIREMENTS, 273);
  EXPECT_EQ(TK_NEGATIVE_PRECONDITIONS, 280);
  EXPECT_EQ(TK_DEFINE, 281);
  EXPECT_EQ(TK_DURATION_ANCHOR, 294);
  EXPECT_EQ(TK_AT_START, 302);
  EXPECT_EQ(TK_IMPLIES, 309);
  EXPECT_EQ(TK_TRUE, 311);
}

// Punctuation and keywords each give their own kind and no text. The expected lists follow the
// order of the words in the input.
TEST(PddlScanner, KeywordsAndPunctuation) {
  EXPECT_EQ(scan("( ) - + * / <= >= > < =").tokens, Tokens({{TK_L_PARENTHESIS},
                                                            {TK_R_PARENTHESIS},
                                                            {TK_MINUS},
                                                            {TK_PLUS},
                                                            {TK_TIMES},
                                                            {TK_DIV},
                                                            {TK_LE},
                                                            {TK_GE},
                                                            {TK_GT},
                                                            {TK_LT},
                                                            {TK_EQUALS}}));
  EXPECT_EQ(scan("define domain problem either :requirements :types :predicates :functions "
                 ":uncontrollable-durative-action :durative-action :parameters :duration "
                 ":condition :effect")
                .tokens,
            Tokens({{TK_DEFINE},
                    {TK_DOMAIN},
                    {TK_PROBLEM},
                    {TK_EITHER},
                    {TK_REQUIREMENTS},
                    {TK_TYPES},
                    {TK_PREDICATES},
                    {TK_FUNCTIONS},
                    {TK_UNCONTROLLABLE_DURATIVE_ACTION},
                    {TK_DURATIVE_ACTION},
                    {TK_PARAMETERS},
                    {TK_DURATION},
                    {TK_CONDITION},
                    {TK_EFFECT}}));
  // ?duration becomes TK_DURATION_ANCHOR, not a parameter. :domain becomes TK_DOMAIN_REF, which is
  // a different kind from the bare word domain (TK_DOMAIN).
  EXPECT_EQ(scan(":typing :fluents :uncontrollable-durative-actions :durative-actions :strips "
                 ":equality :negative-preconditions ?duration :domain :objects :init :goal "
                 ":metric minimize total-time")
                .tokens,
            Tokens({{TK_TYPING},
                    {TK_FLUENTS},
                    {TK_UNCONTROLLABLE_DURATIVE_ACTIONS},
                    {TK_DURATIVE_ACTIONS},
                    {TK_STRIPS},
                    {TK_EQUALITY},
                    {TK_NEGATIVE_PRECONDITIONS},
                    {TK_DURATION_ANCHOR},
                    {TK_DOMAIN_REF},
                    {TK_OBJECTS},
                    {TK_INIT},
                    {TK_GOAL},
                    {TK_METRIC},
                    {TK_MINIMIZE},
                    {TK_TOTAL_TIME}}));
  // at start, at end and over all each become a single token; at on its own is TK_AT.
  EXPECT_EQ(scan("at start at end over all at and or not true false").tokens, Tokens({{TK_AT_START},
                                                                                      {TK_AT_END},
                                                                                      {TK_OVER_ALL},
                                                                                      {TK_AT},
                                                                                      {TK_AND},
                                                                                      {TK_OR},
                                                                                      {TK_NOT},
                                                                                      {TK_TRUE},
                                                                                      {TK_FALSE}}));
}

// Only a single space joins the two words. Two spaces, a tab or a newline split them, so "at"
// stays TK_AT and "start" becomes a name; "over" alone is a name, not a keyword.
TEST(PddlScanner, TwoWordKeywordsNeedExactlyOneBlank) {
  EXPECT_EQ(scan("at  start").tokens, Tokens({{TK_AT}, {TK_IDENTIFIER, "start"}}));
  EXPECT_EQ(scan("at\tstart").tokens, Tokens({{TK_AT}, {TK_IDENTIFIER, "start"}}));
  EXPECT_EQ(scan("over\nall").tokens, Tokens({{TK_IDENTIFIER, "over"}, {TK_IDENTIFIER, "all"}}));
}

// Names and variables come as written (the reader renames them); ?duration
// in any case is the duration.
TEST(PddlScanner, NamesAndVariables) {
  // Only ?duration exactly, in any case, is the anchor; ?durations and ?duration-x stay
  // parameters. Names may contain hyphens (even two in a row), underscores and digits.
  EXPECT_EQ(scan("move-truck ?from-loc ?durations ?duration-x _x9 a--b ?DURATION ?Duration").tokens,
            Tokens({{TK_IDENTIFIER, "move-truck"},
                    {TK_PARAMETER, "?from-loc"},
                    {TK_PARAMETER, "?durations"},
                    {TK_PARAMETER, "?duration-x"},
                    {TK_IDENTIFIER, "_x9"},
                    {TK_IDENTIFIER, "a--b"},
                    {TK_DURATION_ANCHOR},
                    {TK_DURATION_ANCHOR}}));
  // Keywords are read in any case, as PDDL reads words; near misses are names.
  EXPECT_EQ(
      scan("Define AND At :DURATIVE-ACTION At End ?DURATION total-times imply implies").tokens,
      Tokens({{TK_DEFINE},
              {TK_AND},
              {TK_AT},
              {TK_DURATIVE_ACTION},
              {TK_AT_END},
              {TK_DURATION_ANCHOR},
              {TK_IDENTIFIER, "total-times"},
              {TK_IDENTIFIER, "imply"},
              {TK_IDENTIFIER, "implies"}}));
}

TEST(PddlScanner, Numbers) {
  // The sign is not part of a number: -5 scans as TK_MINUS then TK_NATURAL "5". Leading zeros stay
  // in the text, as in "007".
  EXPECT_EQ(scan("1.5 42 007 -5").tokens, Tokens({{TK_RATIONAL, "1.5"},
                                                  {TK_NATURAL, "42"},
                                                  {TK_NATURAL, "007"},
                                                  {TK_MINUS},
                                                  {TK_NATURAL, "5"}}));
  // A rational needs digits on both sides of the point. In "1.", the 1 scans as a natural and the
  // dot is rejected; the next check shows that the natural was still kept.
  EXPECT_EQ(scan("1.").error, "Unknown character '.' at line 1");
  EXPECT_EQ(scan("1.").tokens, Tokens({{TK_NATURAL, "1"}}));
  EXPECT_EQ(scan(".5").error, "Unknown character '.' at line 1");
}

TEST(PddlScanner, CommentsAndLineEnds) {
  // A semicolon starts a comment that runs to the end of the line, so the parentheses inside it
  // give no tokens.
  EXPECT_EQ(scan("a ; comment ( ) to the end").tokens, Tokens({{TK_IDENTIFIER, "a"}}));
  Scan crlf = scan("a ; comment\r\nb\r\n");
  EXPECT_EQ(crlf.tokens, Tokens({{TK_IDENTIFIER, "a"}, {TK_IDENTIFIER, "b"}}));
  // Lines count from 1, and the two newlines bring the count to 3; the carriage returns do not add
  // to it.
  EXPECT_EQ(crlf.last_line, 3);
  // Only newlines count: carriage returns alone keep every error on line 1.
  EXPECT_EQ(scan("a\rb\r!").error, "Unknown character '!' at line 1");
  EXPECT_EQ(scan("\n\n\n\n\n\n\n\n\n\n\n!").error, "Unknown character '!' at line 12");
}

TEST(PddlScanner, RejectsCharactersOutsideTheLexicon) {
  struct Case {
    std::string text;
    std::string error;
  };
  // None of these starts a token. :action, :precondition, :constants and :adl are not keywords, so
  // the colon itself is rejected. A ? followed by a digit, a hyphen or nothing is rejected at the
  // ?. Bytes that cannot be printed appear as escapes.
  const std::vector<Case> cases = {
      {"(:action", "Unknown character ':' at line 1"},
      {"\n:precondition", "Unknown character ':' at line 2"},
      {":constants", "Unknown character ':' at line 1"},
      {":adl", "Unknown character ':' at line 1"},
      {"?1", "Unknown character '?' at line 1"},
      {"?-x", "Unknown character '?' at line 1"},
      {"?", "Unknown character '?' at line 1"},
      {"a,b", "Unknown character ',' at line 1"},
      {"\"text\"", "Unknown character '\"' at line 1"},
      {"[", "Unknown character '[' at line 1"},
      {"\f", "Unknown character '\\x0c' at line 1"},
      {"\x7f", "Unknown character '\\x7f' at line 1"},
      {"\xe9", "Unknown character '\\xe9' at line 1"},
      {std::string("a\0b", 3), "Unknown character '\\0' at line 1"},
  };
  for (const auto& c : cases) {
    // Tags any failure with the input that caused it, since all the cases share one EXPECT.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(scan(c.text).error, c.error);
  }
}

TEST(PddlScanner, ReadsAStreamThatNeverReportsAvailableCharacters) {
  // A stream buffer that hands out one character per underflow and never
  // says how many are waiting, like the stream over several files.
  class Trickle : public std::streambuf {
   public:
    explicit Trickle(std::string text) : text_(std::move(text)) {}

   protected:
    int_type underflow() override {
      // If the single buffered character has not been consumed yet, it is returned again without
      // moving on.
      if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
      if (next_ == text_.size()) return traits_type::eof();
      current_ = text_[next_++];
      // The get area is exactly one character, current_. So each refill exposes one character, and
      // the stream can never report more waiting than that.
      setg(&current_, &current_, &current_ + 1);
      return traits_type::to_int_type(current_);
    }

   private:
    std::string text_;
    std::size_t next_ = 0;
    char current_ = 0;
  };
  // This input should give seven tokens, listed in the check at the end.
  Trickle buffer("(define (domain d))");
  std::istream in(&buffer);
  void* scanner = nullptr;
  dravo_pddl_parser_lex_init(&scanner);
  dravo_pddl_parser_set_extra(&in, scanner);
  std::vector<int> kinds;
  // Unlike scan(), the value and location are reused across calls here.
  DRAVO_PDDL_PARSER_STYPE value{};
  DRAVO_PDDL_PARSER_LTYPE location{};
  for (int kind; (kind = dravo_pddl_parser_lex(&value, &location, scanner)) != 0;) {
    // The only text-carrying kind in this input is the identifier d. Its heap string is deleted
    // here, as the scanner leaves it to the caller.
    if (kind == TK_IDENTIFIER) delete value.text;
    kinds.push_back(kind);
  }
  // Destroyed before the check so that a failing EXPECT_EQ cannot leak the handle.
  dravo_pddl_parser_lex_destroy(scanner);
  EXPECT_EQ(kinds, std::vector<int>({TK_L_PARENTHESIS, TK_DEFINE, TK_L_PARENTHESIS, TK_DOMAIN,
                                     TK_IDENTIFIER, TK_R_PARENTHESIS, TK_R_PARENTHESIS}));
}

}  // namespace
}  // namespace dravo::testing
