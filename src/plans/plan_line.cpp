#include "plans/plan_line.hpp"

#include <istream>
#include <string>

#include "core/errors.hpp"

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

bool is_pddl_name_char(char c) {
  return is_word_char(c) || c == '-';
}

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
    if (text_.substr(position_, word.size()) != word) return false;
    position_ += word.size();
    return true;
  }

 private:
  std::string_view text_;
  std::size_t position_;
};

// The head of a step line, " time : ", leaving the cursor after the colon's blanks.
std::optional<std::string_view> take_start_time(Cursor& cursor) {
  cursor.skip_blanks();
  const auto start_time = cursor.take_number();
  if (!start_time) return std::nullopt;
  cursor.skip_blanks();
  if (!cursor.take(':')) return std::nullopt;
  cursor.skip_blanks();
  return start_time;
}

// A bracketed duration "[ number ] " into `duration` when one starts here;
// false for a malformed one. Without "[" nothing is taken.
bool take_duration(Cursor& cursor, std::optional<std::string_view>& duration) {
  if (!cursor.take('[')) return true;
  cursor.skip_blanks();
  duration = cursor.take_number();
  if (!duration) return false;
  cursor.skip_blanks();
  if (!cursor.take(']')) return false;
  cursor.skip_blanks();
  return true;
}

}  // namespace

bool is_skipped_line(std::string_view line) {
  Cursor cursor(line, 0);
  cursor.skip_blanks();
  if (cursor.at_end()) return true;
  if (!cursor.take(';')) return false;
  return line.find_first_of("\r\n", cursor.position()) == std::string_view::npos;
}

void for_each_plan_line(std::istream& in,
                        const std::function<void(std::string_view, unsigned long)>& read) {
  std::string line;
  unsigned long number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string_view text(line);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!is_skipped_line(text)) read(text, number);
  }
  if (in.bad()) throw ParserError("Could not read the plan text at line ") << number + 1;
}

std::optional<StepLine> match_step_line(std::string_view line) {
  StepLine step;
  Cursor cursor(line, 0);
  const auto start_time = take_start_time(cursor);
  if (!start_time) return std::nullopt;
  step.start_time = *start_time;

  const auto first_name = cursor.take_run(is_word_char);
  if (!first_name) return std::nullopt;
  if (cursor.take('.')) {
    const auto action = cursor.take_run(is_word_char);
    if (!action) return std::nullopt;
    step.object = *first_name;
    step.action = *action;
  } else {
    step.action = *first_name;
  }
  cursor.skip_blanks();
  if (!cursor.take('(')) return std::nullopt;

  if (!cursor.next_is(')')) {
    const std::size_t begin = cursor.position();
    if (!cursor.take_run(is_argument_char)) return std::nullopt;
    while (cursor.take(',')) {
      cursor.skip_blanks();
      if (!cursor.take_run(is_argument_char)) return std::nullopt;
    }
    step.arguments = line.substr(begin, cursor.position() - begin);
  }
  if (!cursor.take(')')) return std::nullopt;

  cursor.skip_blanks();
  std::optional<std::string_view> duration;
  if (!take_duration(cursor, duration) || !duration || !cursor.at_end()) return std::nullopt;
  step.duration = *duration;
  return step;
}

std::optional<PddlStepLine> match_pddl_step_line(std::string_view line) {
  PddlStepLine step;
  Cursor cursor(line, 0);
  const auto start_time = take_start_time(cursor);
  if (!start_time) return std::nullopt;
  step.start_time = *start_time;
  if (!cursor.take('(')) return std::nullopt;
  cursor.skip_blanks();
  const auto action = cursor.take_run(is_pddl_name_char);
  if (!action) return std::nullopt;
  step.action = *action;
  for (cursor.skip_blanks(); !cursor.take(')'); cursor.skip_blanks()) {
    const auto argument = cursor.take_run(is_pddl_name_char);
    if (!argument) return std::nullopt;
    step.arguments.push_back(*argument);
  }
  cursor.skip_blanks();
  if (!take_duration(cursor, step.duration)) return std::nullopt;
  if (cursor.at_end() || cursor.next_is(';')) return step;
  return std::nullopt;
}

std::optional<StepArgument> match_step_argument(std::string_view text, std::size_t& position) {
  Cursor cursor(text, position);
  cursor.skip_blanks();
  if (!cursor.take(',')) return std::nullopt;
  cursor.skip_blanks();

  StepArgument argument{};
  if (const auto number = cursor.take_number(&argument.has_fraction)) {
    argument.kind = StepArgument::Kind::kNumber;
    argument.text = *number;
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
  position = cursor.position();
  return argument;
}

}  // namespace dravo
