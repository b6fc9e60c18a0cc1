#!/usr/bin/env python3
"""Instructions per phase of one `dravo-plan` run with the forward planner.

    valgrind --tool=callgrind --callgrind-out-file=OUT dravo-plan DOMAIN PROBLEM [ARGS] -l 3
    bench/callgrind_phases.py OUT [OUT ...]

Reads `callgrind_annotate --inclusive=yes` and prints one column of millions of
instructions per file. The phases are cut by functions' inclusive counts:

- start: the process before the command reads its files (loading, options);
- reading: the domain and problem read into the model;
- set-up: the planner made (compiling the problem, tables, the relaxation);
- search, heuristic: the evaluations of the search's states;
- search, other: the rest of the search (successors, network, lists);
- plan: the plan taken from the goal state's path;
- teardown: the search's states and the planner freed;
- verdict: the printed plan read back and checked.
"""

import re
import subprocess
import sys

# Phase: functions whose inclusive counts add up (a leading '-' takes away).
PHASES = [
    ("start", ["TOTAL", "-(anonymous namespace)::plan(", "dravo::Environment::Environment()",
               "dravo::tool::read_planning_command("]),
    ("reading", ["(anonymous namespace)::read_problem("]),
    ("set-up", ["dravo::tp::ftp::FtpPlanner::FtpPlanner(",
                "dravo::tp::TpPlanner::initialize_heuristic()"]),
    ("search, heuristic", ["*dravo::tp::TpPlanner::set_heuristics("]),
    ("search, other", ["dravo::tp::ftp::FtpPlanner::take_turns(",
                       "-*dravo::tp::TpPlanner::set_heuristics("]),
    ("plan", ["dravo::tp::ftp::FtpPlanner::build_plan("]),
    ("teardown", ["dravo::tp::ftp::FtpPlanner::_solve(", "-dravo::tp::ftp::FtpPlanner::take_turns(",
                  "-dravo::tp::ftp::FtpPlanner::build_plan(",
                  "dravo::tp::ftp::FtpPlanner::~FtpPlanner()",
                  "dravo::Environment::~Environment()"]),
    ("verdict", ["dravo::tool::checked_plan_text("]),
]


def inclusive_counts(path):
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", path],
                          capture_output=True, text=True, check=True).stdout
    counts = {}
    for line in text.splitlines():
        match = re.match(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+(.*)$", line)
        if not match:
            continue
        value = int(match.group(1).replace(",", ""))
        name = match.group(2)
        if name.startswith("PROGRAM TOTALS"):
            counts["TOTAL"] = value
        else:
            counts[name.split(":", 1)[1] if name.startswith("???:") else name] = value
    return counts


def inclusive(counts, pattern):
    # A leading '*' takes every function of that name (template instances,
    # recursion aside); otherwise the first that starts with it.
    if pattern == "TOTAL":
        return counts.get("TOTAL", 0)
    if pattern.startswith("*"):
        return max((v for k, v in counts.items() if k.startswith(pattern[1:])), default=0)
    return next((v for k, v in counts.items() if k.startswith(pattern)), 0)


def phases(path):
    counts = inclusive_counts(path)
    result = []
    for name, terms in PHASES:
        total = 0
        for term in terms:
            sign = -1 if term.startswith("-") else 1
            total += sign * inclusive(counts, term.lstrip("-"))
        result.append((name, total))
    result.append(("total", counts.get("TOTAL", 0)))
    return result


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    columns = [phases(path) for path in sys.argv[1:]]
    print("| phase | " + " | ".join(sys.argv[1:]) + " |")
    print("|---|" + "---|" * len(columns))
    for i, (name, _) in enumerate(columns[0]):
        cells = " | ".join(f"{column[i][1] / 1e6:,.1f}" for column in columns)
        print(f"| {name} | {cells} |")


if __name__ == "__main__":
    main()
