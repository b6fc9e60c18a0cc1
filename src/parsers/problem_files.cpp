#include "parsers/problem_files.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/concat_stream.hpp"
#include "core/errors.hpp"
#include "core/file_fault.hpp"
#include "model/problem_instance.hpp"
#include "parsers/anml_parser.hpp"
#include "parsers/pddl_parser.hpp"

namespace dravo {

namespace {

// The file stream leaves the errno of the read that failed.
[[noreturn]] void throw_unreadable(const std::string& path) {
  throw std::runtime_error(file_fault_message(path, "read", errno));
}

// A directory opens as a stream but fails on the first read: refuse it rather
// than reading it as an empty problem.
void check_readable(std::istream& in, const std::string& path) {
  errno = 0;
  in.peek();
  if (in.bad()) throw_unreadable(path);
}

void append_stream(std::istream& in, const std::string& path, std::string& text) {
  check_readable(in, path);
  char buffer[1 << 14];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw_unreadable(path);
}

// Appends the whole file to `text`. Each file is opened and read once, and
// only after the files before it: a pipe cannot be read twice, and the writer
// of a later pipe may be waiting for an earlier one to be drained.
void append_file(const std::string& path, std::string& text) {
  std::ifstream in;
  if (!open_for_reading(in, path, std::ios::binary)) throw_missing_input(path);
  append_stream(in, path, text);
}

// Skips blanks and ';' comments from `at`; the position of the next word.
std::size_t after_pddl_blanks(const std::string& text, std::size_t at) {
  while (at < text.size()) {
    if (text[at] == ';') {
      at = text.find('\n', at);
      if (at == std::string::npos) return text.size();
    } else if (std::isspace(static_cast<unsigned char>(text[at])) == 0) {
      return at;
    }
    ++at;
  }
  return at;
}

// Whether `text` holds `word`, in any case, at `at`; moves past it if so.
bool take_pddl_word(const std::string& text, std::size_t& at, const std::string& word) {
  at = after_pddl_blanks(text, at);
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  }
  at += word.size();
  return true;
}

// A PDDL domain or problem given where one ANML file was expected is refused
// by what it lacks, not by the ANML reader's error at its first line.
void refuse_pddl_alone(const std::string& text, const std::string& path) {
  std::size_t at = 0;
  if (!take_pddl_word(text, at, "(") || !take_pddl_word(text, at, "define") ||
      !take_pddl_word(text, at, "(")) {
    return;
  }
  if (take_pddl_word(text, at, "domain")) {
    throw ParserError(path) << ": a PDDL domain, given alone; its problem file is missing "
                               "(give the domain file, then the problem file)";
  }
  if (take_pddl_word(text, at, "problem")) {
    throw ParserError(path) << ": a PDDL problem, given alone; its domain file is missing "
                               "(give the domain file, then the problem file)";
  }
}

// How many parentheses `text` leaves open at its end, comments aside.
long open_parentheses(std::string_view text) {
  long open = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == ';') {
      at = text.find('\n', at);
      if (at == std::string_view::npos) break;
    } else if (text[at] == '(') {
      ++open;
    } else if (text[at] == ')') {
      --open;
    }
  }
  return open;
}

// A domain that leaves a parenthesis open takes the problem's text into
// itself, and the grammar's error would point into the problem file.
void refuse_unclosed_domain(std::string_view domain_text, const PddlFileLines& files) {
  if (open_parentheses(domain_text) <= 0) return;
  throw ParserError(files.locate(files.domain_lines))
      << ": the domain ends before its closing parenthesis";
}

std::shared_ptr<model::ProblemInstanceImpl> parse_text(PddlParser& parser,
                                                       const std::string& text) {
  std::istringstream in(text);
  in.unsetf(std::ios::skipws);
  return parser.parse_unresolved(in);
}

}  // namespace

std::shared_ptr<model::ProblemInstanceImpl> parse_anml_file(Environment& env,
                                                            const std::string& path) {
  std::ifstream file;
  if (!open_for_reading(file, path, std::ios::binary)) {
    throw std::runtime_error("File '" + path + "' does not exist!");
  }
  std::string text;
  append_stream(file, path, text);
  refuse_pddl_alone(text, path);
  AnmlParser parser(env);
  std::istringstream in(text);
  in.unsetf(std::ios::skipws);
  return parser.parse(in);
}

std::shared_ptr<model::ProblemInstanceImpl> parse_pddl_files(Environment& env,
                                                             const std::string& domain_path,
                                                             const std::string& problem_path,
                                                             PddlNames names) {
  std::string text;
  append_file(domain_path, text);
  if (!text.empty() && text.back() != '\n') text += '\n';
  const auto domain_lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const std::size_t domain_size = text.size();
  append_file(problem_path, text);
  const PddlFileLines files{domain_path, problem_path, domain_lines};
  const LineLocator locate = [&files](int line) { return files.locate(line); };
  PddlParser parser(env, names);
  parser.set_locator(locate);
  std::shared_ptr<model::ProblemInstanceImpl> parsed;
  try {
    parsed = parse_text(parser, text);
  } catch (const ParserError&) {
    refuse_unclosed_domain(std::string_view(text).substr(0, domain_size), files);
    throw;
  }
  check_definitions(parser.definitions(), files);
  if (names == PddlNames::as_pddl) {
    NameRenames renames =
        renames_for_uses(parser.name_uses(), parser.declarations(), parser.numeric_names(), locate);
    if (!renames.empty()) {
      parser.set_renames(std::move(renames));
      parsed = parse_text(parser, text);
    }
  }
  return parser.resolve(std::move(parsed));
}

}  // namespace dravo
