// The library's option table. Names, defaults, groups, allowed values and help
// texts are part of the interface (callers set options by name); keep them,
// typos included, exactly as they are.

#include "core/options.hpp"

#include "core/configuration.hpp"

namespace dravo {

// Registers each option with one call, in the order shown. Each call passes the name, the help
// text and the group. Integer, float, string and vector options then pass a default, string and
// vector options pass a list of values, and an optional short letter comes last. Each short letter
// in this table is used once; letters that differ only in case, such as d and D or o and O, count
// as different.
void register_library_options(Configuration& c) {
  // generic
  c.add_integer_option(
      "logging-level",
      "The logging level in the range 0..5 with 0 being no-long and 5 being all log.", "generic", 0,
      'l');
  // Boolean options pass no default: after the group comes only the short letter.
  c.add_boolean_option("debug", "Enables debug mode, letting exceptions to propagate to top-level.",
                       "generic", 'D');
  c.add_boolean_option("pddl", "Expect a PDDL specification instead of an ANML one.", "generic",
                       'P');
  // The first braced list is the default, empty here, and the second holds the fourteen
  // transformer names given as the option's values; as a vector option it can name several of
  // them.
  c.add_vector_string_option(
      "transformer", "The transformer to apply to the input problem.", "generic", {},
      {"flattener", "action-grounder", "full-grounder", "bounder", "empty-conditions-compiler",
       "partial-order-compiler", "temporal-uncertainty-compiler", "intermediate-effects-compiler",
       "usertype-fluents-compiler", "contains-compiler", "set-compiler", "constant-promoter",
       "free-var-params-compiler", "forall-compiler"},
      't');
  c.add_boolean_option("showproblem", "Print the planning problem after transforming it.",
                       "generic", 'p');
  // A string option with a short letter must also pass the values list, empty here, because the
  // letter is the last argument; string options without a letter end after the default.
  c.add_string_option("bounding-problem", "File name of the bounding problem used by the bounder.",
                      "generic", "", {}, 'b');
  c.add_boolean_option("disable-prune-actions", "Disable actions pruning in the grounding.",
                       "generic", 'u');

  // transform
  c.add_string_option("output", "Output file name of the transformed problem.", "transform", "");

  // convert-to
  c.add_string_option("target", "The target format to which to convert the problem.", "convert-to",
                      "", {"pddl", "ltl", "uppaal", "smv"});
  // The pddl target writes two outputs, domain and problem, while output-model serves the uppaal,
  // ltl and smv targets of the list above.
  c.add_string_option("output-domain", "Output file name of the PDDL domain.", "convert-to", "");
  c.add_string_option("output-problem", "Output file name of the PDDL problem.", "convert-to", "");
  c.add_string_option("output-model", "Output file name of the UPPAAL, LTL or SMV model.",
                      "convert-to", "");
  c.add_string_option("output-query", "Output file name of the UPPAAL query.", "convert-to", "");

  // trace-to-plan
  c.add_string_option("input-format", "The format of the input trace.", "trace-to-plan", "",
                      {"uppaal", "smv"});
  c.add_string_option("trace", "The trace to be converted.", "trace-to-plan", "");
  c.add_string_option("output-plan", "Output file name of the converted plan.", "trace-to-plan",
                      "");

  // validate
  c.add_string_option("plan", "Name of the file containing the plan to validate.", "validate", "");

  // code-generate
  c.add_boolean_option("problem-free", "Generate a problem free planner.", "code-generate", 'f');
  // Both defaults are relative paths, so when left unset the generated planner and simulator are
  // named relative to the current working directory.
  c.add_string_option("output-planner", "Output file name of the generated planner.",
                      "code-generate", "./gplanner");
  c.add_string_option("output-simulator", "Output file name of the generated simulator.",
                      "code-generate", "./gsimulator");

  // solve
  c.add_string_option("algorithm", "Name of the algorithm to be used.", "solve", "ftp",
                      {"smt", "smt-incr", "didoror", "ftp", "rlftp", "iw", "ctp"}, 'a');
  // Held as text, not as a float: plan_epsilon reads it through rational_from_string, so the
  // default "0.01" becomes exactly 1/100. Text that is not a number above zero is refused there
  // when it is read.
  c.add_string_option(
      "plan-epsilon",
      "The time quantum used to separate two actions in a partial-order-termoral plan.", "solve",
      "0.01", {}, 'e');
  c.add_boolean_option("rational-precision", "Forces the plan timing to have a rational precision.",
                       "solve", 'R');
  c.add_boolean_option("time-triggered", "Forces the produced plan to be a time-triggered plan.",
                       "solve", 'T');
  c.add_boolean_option("mission", "Forces the produced plan to be a mission plan.", "solve", 'M');
  c.add_integer_option("smt-max-horizon", "maximal number of steps in SMT-based planning.", "solve",
                       100, 'H');
  c.add_boolean_option("smt-optimal", "Finds an optimal plan", "solve", 'O');
  c.add_integer_option("smt-optimization-rounds",
                       "Number of optimization steps in SMT-based planning.", "solve", 0, 'o');
  // A float option with default 0.5. The range of 0 to 1 appears only in the help text, since no
  // bounds are passed here.
  c.add_float_option("weight", "Weight parameter for weighted A*, between 0 and 1.", "solve", 0.5,
                     'w');
  // The default hmax is one of the five listed names.
  c.add_string_option("didoror-heuristic", "Name of the heuristic to be used in didoror.", "solve",
                      "hmax", {"hadd", "hlandmarks", "hmax", "hff", "blind"}, 'A');
  c.add_boolean_option("didoror-goals-serialization", "Enables goals serialization in didoror.",
                       "solve", 'S');
  // A vector option whose default is the one-element list hadd, chosen from eight names, so more
  // than one heuristic can be named.
  c.add_vector_string_option(
      "ftp-heuristic", "Name of the heuristic to be used in ftp.", "solve", {"hadd"},
      {"hadd", "hlandmarks", "hmax", "hff", "hsize", "blind", "rlvalue", "rldistance"}, 'B');
  c.add_boolean_option("ftp-deordering", "Enables deordering in ftp planner.", "solve", 'd');
  c.add_boolean_option("ftp-deordering-plan", "Enables plan deordering in ftp planner.", "solve",
                       'r');
  c.add_boolean_option("weak-equality", "Enables weak equality in ftp and ctp planner.", "solve",
                       'k');
  c.add_boolean_option("simultaneity",
                       "Prunes simultaneous-requiring paths in ftp and ctp planner.", "solve", 's');
  c.add_integer_option("ftp-diamond", "Compresses the search of the ftp planner.", "solve", -1,
                       'j');
  // rlftp-model carries the letter m, so it passes an empty values list; the rlftp options after
  // it pass no letter at all.
  c.add_string_option("rlftp-model", "Name of the file containing the NN to use as heuristic.",
                      "solve", "", {}, 'm');
  c.add_float_option("rlftp-gamma", "The gamma value used in RL.", "solve", 0.99);
  c.add_integer_option("rlftp-max-plan-size", "The max plan size value.", "solve", 1200);
  // The rlftp state-vector flags come in two kinds by name: per their help texts, the disable
  // flags remove an input and the use flags add one.
  c.add_boolean_option("rlftp-disable-use-fluents-as-input",
                       "Disables the use of fluents as input in the state vector.", "solve");
  c.add_boolean_option("rlftp-disable-use-actions-as-input",
                       "Disables the use of actions as input in the state vector.", "solve");
  c.add_boolean_option("rlftp-use-is-applicable-as-input",
                       "Enables the use of is applicable actions as input in the state vector.",
                       "solve");
  c.add_boolean_option("rlftp-use-was-applied-as-input",
                       "Enables the use of applied actions as input in the state vector.", "solve");
  c.add_boolean_option(
      "rlftp-use-will-be-applicable-as-input",
      "Enables the use of possible applicable actions as input in the state vector.", "solve");
  c.add_boolean_option("rlftp-disable-use-constants-as-input",
                       "Disables the use of constants as input in the state vector.", "solve");
  c.add_boolean_option("rlftp-disable-use-goals-as-input",
                       "Disables the use of goals as input in the state vector.", "solve");
  c.add_boolean_option("rlftp-disable-use-tn-as-input",
                       "Disables the use of tn as input in the state vector.", "solve");
  c.add_boolean_option("rlftp-use-heuristic-as-input",
                       "Enables the use of heuristic as input in the state vector.", "solve");
  c.add_boolean_option("rlftp-use-makespan-as-input",
                       "Enables the use of makespan as input in the state vector.", "solve");
  // The default 1 is one of the four levels, 0 to 3, listed in the help text.
  c.add_integer_option("subgoals-reward",
                       "Level of subgoals reward: 0 no reward, 1 once per path, 2 when it is "
                       "achieved, 3 continuous reward.",
                       "solve", 1);

  // repl
  c.add_boolean_option(
      "disable-shell",
      "Disables the interactive shell, allowing only the execution of the input files.", "repl",
      'x');

  // solve (registered last)
  c.add_boolean_option("iw-disable-tuple-computation-in-initial-states",
                       "Disables the tuple computation in the initial states.", "solve", 'c');
}

}  // namespace dravo
