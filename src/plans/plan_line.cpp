/*
 * Matches plan text lines with a hand-written Cursor over a string_view; each take method either
 * consumes its match or leaves the position alone. The step matchers chain these takes in grammar
 * order. On a mismatch they call refuse, which records a fault only when a fault string is given,
 * so the plain and the fault-reporting entry points share one path. Matched pieces are mostly
 * views into the given line.
 */
#include "plans/plan_line.hpp"

#include <istream>
#include <string>

#include "core/errors.hpp"
#include "core/shown_text.hpp"

namespace dravo {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_word_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// '-' is a name character in the PDDL form, so an argument such as "-3" is read there as one name.
bool is_pddl_name_char(char c) {
  return is_word_char(c) || c == '-';
}

// '/' and '.' keep numbers such as 5/2 and 2.5 inside one argument run. The line matcher only
// delimits arguments; match_step_argument gives them their kind.
bool is_argument_char(char c) {
  return is_word_char(c) || c == '/' || c == '.';
}

// A read position over one line. Every rule either consumes what it matched
// or leaves the position where it was.
class Cursor {
 public:
  Cursor(std::string_view text, std::size_t position) : text_(text), position_(position) {}

  std::size_t position() const { return position_; }
  bool at_end() const { return position_ == text_.size(); }
  std::string_view rest() const { return text_.substr(position_); }
  char previous() const { return position_ == 0 ? '\0' : text_[position_ - 1]; }
  bool next_is(char c) const { return !at_end() && text_[position_] == c; }

  void skip_blanks() {
    while (!at_end() && is_blank(text_[position_])) ++position_;
  }

  bool take(char c) {
    if (!next_is(c)) return false;
    ++position_;
    return true;
  }

  // The longest non-empty run of characters passing `accepts`.
  template <typename Predicate>
  std::optional<std::string_view> take_run(Predicate accepts) {
    const std::size_t start = position_;
    while (!at_end() && accepts(text_[position_])) ++position_;
    if (position_ == start) return std::nullopt;
    return text_.substr(start, position_ - start);
  }

  // Digits, optionally followed by "." or "/" and more digits. A separator
  // without digits after it is left unread.
  std::optional<std::string_view> take_number(bool* has_fraction = nullptr) {
    const std::size_t start = position_;
    if (!take_run(is_digit)) return std::nullopt;
    bool fraction = false;
    if (next_is('.') || next_is('/')) {
      // A trial cursor looks past the separator, so "2." or "5/" leaves the separator unread and
      // the number is just "2" or "5".
      Cursor after(text_, position_ + 1);
      if (after.take_run(is_digit)) {
        position_ = after.position_;
        fraction = true;
      }
    }
    if (has_fraction != nullptr) *has_fraction = fraction;
    return text_.substr(start, position_ - start);
  }

  bool take_word(std::string_view word) {
    // substr clamps at the end of the text, so a word running past it compares unequal instead of
    // throwing.
    if (text_.substr(position_, word.size()) != word) return false;
    position_ += word.size();
    return true;
  }

 private:
  std::string_view text_;
  std::size_t position_;
};

constexpr const char* kTimeNumber = "an unsigned number such as 2, 2.5 or 5/2";

// Records why the line is refused at the cursor: what was `expected` there
// and what the line holds instead (its first characters). Returns nothing,
// for the matchers to return.
std::nullopt_t refuse(std::string* fault, const std::string& expected, const Cursor& cursor) {
  // Without a fault string there is nothing to record, so the plain matchers do no formatting.
  if (fault == nullptr) return std::nullopt;
  const std::string_view rest = cursor.rest();
  const std::string found =
      rest.empty() ? "the end of the line" : std::string("'").append(shown_text(rest)).append("'");
  *fault = expected + ", found " + found;
  Cursor after_blanks = cursor;
  after_blanks.skip_blanks();
  // A digit right before an 'e' suggests an exponent such as 1e3, which the number rule does not
  // read.
  if (!rest.empty() && is_digit(cursor.previous()) &&
      (rest.front() == 'e' || rest.front() == 'E')) {
    *fault += " (numbers are written without exponents)";
  } else if (after_blanks.position() != cursor.position() && after_blanks.next_is(',')) {
    *fault += " (no blank may stand before a comma)";
  }
  return std::nullopt;
}

// The head of a step line, " time : ", leaving the cursor after the colon's blanks.
std::optional<std::string_view> take_start_time(Cursor& cursor, std::string* fault = nullptr) {
  // Blanks are skipped around both the time and the colon, so " 2.5 :  a" leaves the cursor on
  // 'a'.
  cursor.skip_blanks();
  const auto start_time = cursor.take_number();
  if (!start_time)
    return refuse(fault, std::string("expected a start time, ") + kTimeNumber, cursor);
  cursor.skip_blanks();
  if (!cursor.take(':')) return refuse(fault, "expected ':' after the start time", cursor);
  cursor.skip_blanks();
  return start_time;
}

// A bracketed duration "[ number ] " into `duration` when one starts here;
// false for a malformed one. Without "[" nothing is taken.
bool take_duration(Cursor& cursor, std::optional<std::string_view>& duration,
                   std::string* fault = nullptr) {
  // Returns true when no '[' starts here and leaves duration unset; each caller decides whether a
  // missing duration is allowed.
  if (!cursor.take('[')) return true;
  cursor.skip_blanks();
  duration = cursor.take_number();
  if (!duration) {
    refuse(fault, std::string("expected a duration, ") + kTimeNumber, cursor);
    return false;
  }
  cursor.skip_blanks();
  if (!cursor.take(']')) {
    refuse(fault, "expected ']' after the duration", cursor);
    return false;
  }
  cursor.skip_blanks();
  return true;
}

// One argument's text as the step line delimits it: a run of word
// characters, "/" and ".", in the reader's form after an optional minus sign.
bool take_argument_text(Cursor& cursor, bool printed) {
  // On failure the saved cursor is restored, so a lone '-' is not consumed.
  const Cursor start = cursor;
  if (printed) cursor.take('-');
  if (cursor.take_run(is_argument_char)) return true;
  cursor = start;
  return false;
}

// The step line grammar; `printed` admits the reader's wider form.
std::optional<StepLine> match_step(std::string_view line, bool printed, std::string* fault) {
  StepLine step;
  Cursor cursor(line, 0);
  const auto start_time = take_start_time(cursor, fault);
  if (!start_time) {
    Cursor head(line, 0);
    head.skip_blanks();
    // for_each_plan_line strips only one trailing carriage return, so a ';' line that reaches here
    // still holds a line end inside it.
    if (fault != nullptr && head.next_is(';')) {
      *fault = "a comment line holds a carriage return";  // the only way a comment is refused
    }
    return std::nullopt;
  }
  step.start_time = *start_time;

  // An object prefix is recognised only by a '.' right after the first name: "rover.move(" gives
  // object rover and action move.
  const auto first_name = cursor.take_run(is_word_char);
  if (!first_name) return refuse(fault, "expected an action name", cursor);
  if (cursor.take('.')) {
    const auto action = cursor.take_run(is_word_char);
    if (!action) return refuse(fault, "expected an action name after the object name", cursor);
    step.object = *first_name;
    step.action = *action;
  } else {
    step.action = *first_name;
  }
  cursor.skip_blanks();
  if (!cursor.take('(')) return refuse(fault, "expected '(' after the action name", cursor);

  if (!cursor.next_is(')')) {
    // The arguments are kept as one raw span from the first to the last; splitting them is left to
    // match_step_argument.
    const std::size_t begin = cursor.position();
    const char* argument = "expected an argument (a number, true, false or an object name)";
    if (!take_argument_text(cursor, printed)) return refuse(fault, argument, cursor);
    while (cursor.take(',')) {
      cursor.skip_blanks();
      // Blanks may follow a comma but not precede one: after an argument, the loop needs ',' at
      // once, and otherwise the line needs ')'.
      if (!take_argument_text(cursor, printed)) return refuse(fault, argument, cursor);
    }
    step.arguments = line.substr(begin, cursor.position() - begin);
  }
  if (!cursor.take(')')) return refuse(fault, "expected ',' or ')' after an argument", cursor);

  cursor.skip_blanks();
  std::optional<std::string_view> duration;
  // The strict form requires a duration. The reader's form lets it be left out, and then requires
  // the end of the line.
  if (!printed && !cursor.next_is('[')) return refuse(fault, "expected '[' and a duration", cursor);
  if (!take_duration(cursor, duration, fault)) return std::nullopt;
  if (!cursor.at_end()) {
    return refuse(fault,
                  duration ? "expected the end of the line after the duration (a comment takes "
                             "a line of its own)"
                           : "expected '[' and a duration, or the end of the line",
                  cursor);
  }
  step.has_duration = duration.has_value();
  if (duration) step.duration = *duration;
  return step;
}

std::optional<PddlStepLine> match_pddl_step(std::string_view line, std::string* fault) {
  PddlStepLine step;
  Cursor cursor(line, 0);
  const auto start_time = take_start_time(cursor, fault);
  if (!start_time) return std::nullopt;
  step.start_time = *start_time;
  if (!cursor.take('(')) return refuse(fault, "expected '(' after the start time", cursor);
  cursor.skip_blanks();
  const auto action = cursor.take_run(is_pddl_name_char);
  if (!action) return refuse(fault, "expected an action name", cursor);
  step.action = *action;
  // Names are separated by blanks and the loop ends only at ')'; a character that is neither a
  // name character nor ')' is refused.
  for (cursor.skip_blanks(); !cursor.take(')'); cursor.skip_blanks()) {
    const auto argument = cursor.take_run(is_pddl_name_char);
    if (!argument) return refuse(fault, "expected an object name or ')'", cursor);
    step.arguments.push_back(*argument);
  }
  cursor.skip_blanks();
  if (!take_duration(cursor, step.duration, fault)) return std::nullopt;
  // Unlike the other step form, this one lets a ';' comment follow on the same line.
  if (cursor.at_end() || cursor.next_is(';')) return step;
  return refuse(fault, "expected '[' and a duration, a comment or the end of the line", cursor);
}

}  // namespace

bool is_skipped_line(std::string_view line) {
  Cursor cursor(line, 0);
  cursor.skip_blanks();
  if (cursor.at_end()) return true;
  if (!cursor.take(';')) return false;
  // A comment is skipped only when no carriage return or newline follows the ';'; "; a\rb" is not
  // skipped.
  return line.find_first_of("\r\n", cursor.position()) == std::string_view::npos;
}

void for_each_plan_line(std::istream& in,
                        const std::function<void(std::string_view, unsigned long)>& read) {
  std::string line;
  unsigned long number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string_view text(line);
    // getline drops the newline but keeps the carriage return of CRLF text, so one is removed here
    // and a second one stays.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // The view points into the reused line buffer, so `read` must copy anything it keeps past the
    // call.
    if (!is_skipped_line(text)) read(text, number);
  }
  // Only a stream error throws; reaching the end of the file ends the loop quietly, and the
  // failing line is taken as the one after the last line read.
  if (in.bad()) throw ParserError("Could not read the plan text at line ") << number + 1;
}

std::optional<StepLine> match_step_line(std::string_view line) {
  return match_step(line, false, nullptr);
}

std::optional<StepLine> match_printed_step_line(std::string_view line, std::string& fault) {
  return match_step(line, true, &fault);
}

std::optional<PddlStepLine> match_pddl_step_line(std::string_view line) {
  return match_pddl_step(line, nullptr);
}

std::optional<PddlStepLine> match_pddl_step_line(std::string_view line, std::string& fault) {
  return match_pddl_step(line, &fault);
}

bool has_pddl_step_head(std::string_view line) {
  Cursor cursor(line, 0);
  return take_start_time(cursor) && cursor.next_is('(');
}

std::optional<StepArgument> match_step_argument(std::string_view text, std::size_t& position) {
  Cursor cursor(text, position);
  cursor.skip_blanks();
  // Every argument, the first included, must start with a comma, which is why the argument text
  // carries a leading one.
  if (!cursor.take(',')) return std::nullopt;
  cursor.skip_blanks();

  // A number is tried before the words, and "true" and "false" before a general word, so "true"
  // gets kTrue rather than kWord.
  StepArgument argument{};
  const std::size_t sign = cursor.position();
  const bool negative = cursor.take('-');
  // The number's text starts at the sign, so "-5/2" keeps its minus. A sign without digits after
  // it is refused rather than read as a word.
  if (const auto number = cursor.take_number(&argument.has_fraction)) {
    argument.kind = StepArgument::Kind::kNumber;
    argument.text = text.substr(sign, cursor.position() - sign);
  } else if (negative) {
    return std::nullopt;
  } else if (cursor.take_word("true")) {
    argument.kind = StepArgument::Kind::kTrue;
    argument.text = "true";
  } else if (cursor.take_word("false")) {
    argument.kind = StepArgument::Kind::kFalse;
    argument.text = "false";
  } else if (const auto word = cursor.take_run(is_word_char)) {
    argument.kind = StepArgument::Kind::kWord;
    argument.text = *word;
  } else {
    return std::nullopt;
  }
  cursor.skip_blanks();
  // position advances only on success; a failed match leaves it where the caller had it.
  position = cursor.position();
  return argument;
}

}  // namespace dravo
