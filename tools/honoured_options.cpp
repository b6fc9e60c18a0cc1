/*
 * Checks a command line against the options the planning command acts on, before the library's
 * parser reads it, and prints those options as help. given_words walks the arguments, reads each
 * long or short option through the library's table (its letter, whether a value follows), refuses
 * any not in honoured_options, collects its values, and copies the words into for_parser.
 * check_given then refuses repeats and empty values once every word is read.
 * print_honoured_options walks the same list in its order, using the table for each option's
 * written forms.
 */
#include "honoured_options.hpp"

#include <cctype>

#include "command_line.hpp"
#include "core/errors.hpp"
#include "option_values.hpp"

namespace dravo::tool {

// Built once, on the first call. The order here is the help's order: a heading is printed whenever
// an entry's algorithms differ from the entry before, so options for the same planners must stay
// next to each other or their heading repeats.
const std::vector<HonouredOption>& honoured_options() {
  static const std::vector<HonouredOption> options{
      {"help", {}, "", "this text"},
      {"algorithm",
       {},
       "NAME",
       "ftp: forward temporal search (the default)\n"
       "didoror: best-first search, open states in\n"
       "the order of (1 - W) g + W h (see -w)\n"
       "iw: iterated width\n"
       "smt: bounded-horizon SMT"},
      {"plan-epsilon",
       {},
       "Q",
       "time between dependent happenings, a number\n"
       "written without an exponent, at least " +
           smallest_plan_epsilon_text() +
           "\n"
           "(the validator's rounding of event times\n"
           "brings two happenings up to 3/4 of it closer;\n"
           "default 0.01)"},
      {"rational-precision", {}, "", "print times and durations as exact rationals"},
      {"output-plan",
       {},
       "FILE",
       "write the plan that was validated to FILE too,\n"
       "without the verdict, when the run ends (left\n"
       "empty without a plan); never an input file"},
      {"logging-level",
       {},
       "N",
       "write the library's log lines up to level N\n"
       "(0-5) on standard error; without it, a\n"
       "terminal gets the search's progress lines\n"
       "every few seconds, -l 0 silences them"},
      {"ftp-heuristic", {"ftp"}, "NAME...", "hadd (default), hff, hmax, hlandmarks, hsize,\nblind"},
      {"ftp-deordering", {"ftp"}, "", "enable deordering"},
      {"ftp-deordering-plan", {"ftp"}, "", "deorder the plan found"},
      {"weak-equality",
       {"ftp"},
       "",
       "skip a state whose values and number of\n"
       "running steps match one expanded before;\n"
       "where that finds no plan, search again\n"
       "without it"},
      {"simultaneity",
       {"ftp"},
       "",
       "apply a step's events due at one time as\n"
       "one (its start's as it opens): far fewer\n"
       "states, but no plan where two steps must\n"
       "start together"},
      {"ftp-diamond",
       {"ftp"},
       "N",
       "compress the search: open sets of up to N\n"
       "non-interfering actions at once (0: any size;\n"
       "-1, the default: off)"},
      {"disable-prune-actions", {"ftp"}, "", "disable action pruning in the grounding"},
      {"weight",
       {"ftp", "didoror", "iw"},
       "W",
       "weight of the heuristic, from 0 to 1\n"
       "(default 0.5): open states in the order of\n"
       "(1 - W) g + W h"},
      {"didoror-heuristic",
       {"didoror", "iw"},
       "NAME",
       "hmax (default), hadd, hff, hlandmarks, blind"},
      {"didoror-goals-serialization", {"didoror", "iw"}, "", "reach the goals one after the other"},
      {"time-triggered",
       {"didoror", "iw"},
       "",
       "print the partial-order plan found only as\n"
       "the time-triggered plan it schedules to"},
      {"iw-disable-tuple-computation-in-initial-states",
       {"iw"},
       "",
       "skip the tuples of the initial states"},
      {"smt-max-horizon",
       {"smt"},
       "N",
       "try horizons 2 to N - 1, N at least 3\n"
       "(default 100)"},
      {"smt-optimal", {"smt"}, "", "optimise the problem's metrics"},
  };
  return options;
}

namespace {

// Null for a name the command does not honour, even when the library's table knows it.
const HonouredOption* honoured(const std::string& name) {
  for (const HonouredOption& option : honoured_options()) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

const Configuration::CommandLineForm& form_of(const Configuration& table,
                                              const HonouredOption& option) {
  const Configuration::CommandLineForm* form = table.form_named(option.name);
  // Every honoured option must have a form in the library's table; a missing one is a fault of the
  // two lists, not of the user, hence InternalError.
  if (form == nullptr) throw InternalError("The option table has no option ") << option.name;
  return *form;
}

[[noreturn]] void refuse_option(const std::string& word) {
  throw CommandLineError("This command does not take the option " + word +
                         "; --help lists those it takes");
}

// The parser reads "-h" and "--help" in any form as a call for its own help,
// which lists every option of the library: the command answers only the two
// words themselves.
void check_help_form(const HonouredOption& option, const std::string& word) {
  if (option.name != "help" || word == "-h" || word == "--help") return;
  throw CommandLineError("Write -h or --help as a word of its own, not " + word);
}

// "--name" or "--name=value", added to `named`. Returns whether the next
// word is its value.
bool read_long_option(const Configuration& table, const std::string& word,
                      std::vector<GivenOption>& named) {
  const std::size_t equals = word.find('=');
  // For "--plan-epsilon=0.02", equals is 14 and the name is substr(2, 12), "plan-epsilon"; without
  // '=', equals is npos and the length npos - 2 still runs to the word's end.
  const std::string name = word.substr(2, equals - 2);
  const HonouredOption* option = honoured(name);
  // Looked for before the refusal of unknown names, so that --validate gets a message about where
  // it belongs.
  if (name == "validate") {
    throw CommandLineError(
        "--validate PLAN goes first, before the problem files; --help shows "
        "the usage");
  }
  if (option == nullptr) refuse_option("--" + name);
  check_help_form(*option, word);
  named.push_back({option, "--" + name, {}});
  if (equals != std::string::npos) named.back().values.push_back(word.substr(equals + 1));
  // True only for an option that takes a value and was written without '=': the next argument is
  // then its value.
  return form_of(table, *option).takes_value && equals == std::string::npos;
}

// "-x", "-xy" (two flags) or "-xVALUE", added to `named`. Returns whether the
// next word is the value of its last flag.
bool read_short_options(const Configuration& table, const std::string& word,
                        std::vector<GivenOption>& named) {
  // Letters are read as flags one by one. The first letter whose option takes a value ends the
  // word: "-w0.3" gives it "0.3", while a trailing letter such as "-w" takes the next argument.
  for (std::size_t at = 1; at < word.size(); ++at) {
    const Configuration::CommandLineForm* form = table.form_flagged(word[at]);
    const HonouredOption* option = form != nullptr ? honoured(form->name) : nullptr;
    if (option == nullptr) refuse_option(std::string("-") + word[at]);
    check_help_form(*option, word);
    named.push_back({option, std::string("-") + word[at], {}});
    if (!form->takes_value) continue;
    if (at + 1 < word.size() && word[at + 1] == '=') {
      // The parser would read the value with its '=' ("-a=iw" as "=iw").
      throw CommandLineError("Write -" + std::string(1, word[at]) + " VALUE or --" + option->name +
                             "=VALUE, not " + word);
    }
    // The letter is the word's last, so its value is the next argument.
    if (at + 1 == word.size()) return true;
    named.back().values.push_back(word.substr(at + 1));
    return false;
  }
  return false;
}

bool is_option(const std::string& word) {
  // A lone "-" and words such as "-1" are not options, so a negative number can be read as a value
  // or as a plain word.
  if (word.size() < 2 || word[0] != '-') return false;
  return word[1] == '-' || std::isalpha(static_cast<unsigned char>(word[1]));
}

// Whether the option takes the words after its first value too ("-B hff hadd").
bool takes_several(const HonouredOption& option) {
  const std::string& value = option.value;
  // True for "NAME...", false for "N" or an empty value.
  return value.size() > 3 && value.compare(value.size() - 3, 3, "...") == 0;
}

// The parser would take the last of two values, or both words of a flag
// given twice, without a word; an empty value reads as 0 for a number.
void check_given(const std::vector<GivenOption>& given) {
  // Options are compared by their HonouredOption pointer, so "-e" and "--plan-epsilon" count as
  // the same option given twice.
  for (auto option = given.begin(); option != given.end(); ++option) {
    for (auto earlier = given.begin(); earlier != option; ++earlier) {
      if (earlier->option != option->option) continue;
      throw CommandLineError("The option " + described(*option) + " is given twice; give it once");
    }
    for (const std::string& value : option->values) {
      if (!value.empty()) continue;
      throw CommandLineError("The option " + described(*option) +
                             " is given an empty value; --help shows what it takes");
    }
  }
}

// The column where the help texts start.
constexpr std::size_t kHelpColumn = 32;

void print_option_line(std::ostream& out, const Configuration& table,
                       const HonouredOption& option) {
  // A forms text shorter than kHelpColumn is padded up to it (16 characters get 16 spaces). A
  // longer one, such as the iw tuple option's, puts its help on the next line at the column. Each
  // '\n' in the help is followed by the indent, so that every line lines up.
  const Configuration::CommandLineForm& form = form_of(table, option);
  std::string forms = "  ";
  if (form.flag != 0) forms += std::string("-") + form.flag + ", ";
  forms += "--" + option.name;
  if (form.takes_value && !option.value.empty()) forms += " " + option.value;
  const std::string indent(kHelpColumn, ' ');
  out << forms;
  if (forms.size() < kHelpColumn) {
    out << std::string(kHelpColumn - forms.size(), ' ');
  } else {
    out << "\n" << indent;
  }
  for (const char c : option.help) {
    out << c;
    if (c == '\n') out << indent;
  }
  out << "\n";
}

}  // namespace

// With an empty prefix, {"ftp", "didoror", "iw"} gives "ftp, didoror and iw"; one name gives that
// name alone, and none gives "".
std::string listed(const std::vector<std::string>& names, const std::string& prefix) {
  std::string text;
  for (std::size_t at = 0; at < names.size(); ++at) {
    if (at > 0) text += at + 1 == names.size() ? " and " : ", ";
    text += prefix + names[at];
  }
  return text;
}

GivenWords given_words(const Configuration& table, const std::vector<std::string>& args) {
  GivenWords words;
  for (std::size_t at = 0; at < args.size(); ++at) {
    const std::string& word = args[at];
    // The words after "--" are not checked as options. They go to others, and "--" together with
    // them goes to for_parser unchanged.
    if (word == "--") {  // the parser takes the words after it as files
      words.others.insert(words.others.end(), args.begin() + at + 1, args.end());
      words.for_parser.insert(words.for_parser.end(), args.begin() + at, args.end());
      break;
    }
    if (!is_option(word)) {
      words.others.push_back(word);
      words.for_parser.push_back(word);
      continue;
    }
    // word[1] exists, since is_option needs at least two characters.
    const bool value_follows = word[1] == '-' ? read_long_option(table, word, words.options)
                                              : read_short_options(table, word, words.options);
    words.for_parser.push_back(word);
    // back() is the option just read: each reader either pushes at least one entry or throws.
    GivenOption& given = words.options.back();
    if (!value_follows) {
      // A value in the option's own word ("--ftp-heuristic=hadd") is its
      // last: the parser, which would run on into the files, is told so.
      if (takes_several(*given.option) && !given.values.empty()) words.for_parser.push_back("--");
      continue;
    }
    if (at + 1 == args.size()) {
      throw CommandLineError("The option " + described(given) + " needs a value after it");
    }
    // The first value is taken whatever it looks like, even "-1". An option whose value ends in
    // "..." then takes every word up to the next option, the next "--" or the end.
    given.values.push_back(args[++at]);
    words.for_parser.push_back(args[at]);
    while (takes_several(*given.option) && at + 1 < args.size() && !is_option(args[at + 1]) &&
           args[at + 1] != "--") {
      given.values.push_back(args[++at]);
      words.for_parser.push_back(args[at]);
    }
  }
  // Run after every word is read, so a repeat is found wherever its two uses stand.
  check_given(words.options);
  return words;
}

const std::vector<std::string>* values_given(const std::vector<GivenOption>& given,
                                             const std::string& name) {
  // Returns the first match; check_given leaves at most one per option.
  for (const GivenOption& option : given) {
    if (option.option->name == name) return &option.values;
  }
  return nullptr;
}

std::string described(const GivenOption& given) {
  const std::string long_form = "--" + given.option->name;
  return given.written == long_form ? long_form : given.written + " (" + long_form + ")";
}

void print_honoured_options(std::ostream& out, const Configuration& table) {
  const std::vector<std::string>* planners = nullptr;
  for (const HonouredOption& option : honoured_options()) {
    // planners points at the previous entry's algorithms, so the first entry gets no heading and a
    // heading comes only where the set of planners changes.
    if (planners != nullptr && *planners != option.algorithms) {
      out << "\n" << listed(option.algorithms) << ":\n";
    }
    planners = &option.algorithms;
    print_option_line(out, table, option);
  }
}

}  // namespace dravo::tool
