#!/usr/bin/env python3
"""Plans PDDL problems with the plan command and checks every printed plan
with an independent PDDL 2.1 checker, so that a plan is judged by the text a
user reads.

    bench/plan_check_sweep.py --tool DRAVO_PLAN --checker PLAN_CHECK
        [--checker-option OPTION]... [--time-limit S] [--jobs N] [--keep DIR]
        PROBLEMS [-- PLANNER OPTIONS]

PLAN_CHECK is a PDDL 2.1 plan checker written in Python, run as
"PLAN_CHECK DOMAIN PROBLEM PLAN [OPTION...]" and exiting 0 on a plan it
accepts; each --checker-option is passed to it ("--strict",
"--tolerance=0.001").

PROBLEMS is a text file of lines "DOMAIN PROBLEM" (paths), or a folder of
generated problems (each subfolder with domain.pddl and problem.pddl). For
each problem the command runs with the planner options; of a plan it prints
(after "Scheduled as:" where it prints a partial-order plan first) the
verdict line is stripped and the rest handed to the checker. Prints one line
per problem and the counts: the command's verdict (valid, invalid), the
checker's (accepted, rejected), no plan, timeout, refused; then how many
plans printed at most how many decimal places.
"""

import argparse
import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile


def problems_of(source):
    if os.path.isdir(source):
        for name in sorted(os.listdir(source)):
            folder = os.path.join(source, name)
            domain = os.path.join(folder, "domain.pddl")
            if os.path.isfile(domain):
                yield name, domain, os.path.join(folder, "problem.pddl")
        return
    with open(source, encoding="utf-8") as listing:
        for line in listing:
            words = line.split()
            if len(words) == 2:
                label = os.path.relpath(words[1], os.path.dirname(os.path.dirname(words[1])))
                yield label, words[0], words[1]


def printed_plan(output):
    """The time-triggered plan text of the command's output, without the lines
    around it (comments for a PDDL problem, plain for a plan in the library's form)."""
    if "Scheduled as:\n" in output:
        output = output.split("Scheduled as:\n", 1)[1]
    lines = [line for line in output.splitlines()
             if line.strip() and not line.startswith((";", "Plan valid", "Plan invalid"))]
    return "\n".join(lines) + "\n"


def decimal_places(plan):
    """The most decimal places of a time or duration in the plan text."""
    numbers = re.findall(r"^\s*([0-9.]+)\s*:|\[\s*([0-9.]+)\s*\]", plan, re.MULTILINE)
    places = [len(n.split(".")[1]) if "." in n else 0 for pair in numbers for n in pair if n]
    return max(places, default=0)


def check(args, label, domain, problem):
    command = [args.tool, domain, problem] + args.planner_options
    try:
        run = subprocess.run(command, capture_output=True, text=True, timeout=args.time_limit)
    except subprocess.TimeoutExpired:
        return label, "timeout", "", None
    if run.returncode == 3:
        return label, "no plan", "", None
    if run.returncode not in (0, 1) or "Plan " not in run.stdout:
        return label, "refused", (run.stderr.strip().splitlines() or [""])[-1], None
    verdict = "valid" if run.returncode == 0 else "invalid"
    folder = args.keep or tempfile.mkdtemp()
    plan = os.path.join(folder, label.replace("/", "-") + ".plan")
    printed = printed_plan(run.stdout)
    with open(plan, "w", encoding="utf-8") as text:
        text.write(printed)
    checked = subprocess.run(
        [sys.executable, args.checker, domain, problem, plan] + args.checker_option,
        capture_output=True, text=True)
    if not args.keep:
        shutil.rmtree(folder)
    accepted = "accepted" if checked.returncode == 0 else "rejected"
    detail = "" if checked.returncode == 0 else checked.stdout.strip() + checked.stderr.strip()
    return label, f"{verdict}/{accepted}", detail, decimal_places(printed)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--checker", required=True)
    parser.add_argument("--checker-option", action="append", default=[])
    parser.add_argument("--time-limit", type=float, default=10)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--keep")
    parser.add_argument("problems")
    parser.add_argument("planner_options", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if args.planner_options[:1] == ["--"]:
        args.planner_options = args.planner_options[1:]
    if not os.path.isfile(args.checker):
        sys.exit(f"{sys.argv[0]}: no plan checker at {args.checker}")
    if not os.path.exists(args.problems):
        sys.exit(f"{sys.argv[0]}: no problems at {args.problems}")
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    counts = collections.Counter()
    places = collections.Counter()
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        runs = [pool.submit(check, args, *entry) for entry in problems_of(args.problems)]
        for run in runs:
            label, outcome, detail, printed_places = run.result()
            counts[outcome] += 1
            shown = "" if printed_places is None else f" ({printed_places} places)"
            print(f"{label}: {outcome}{shown} {detail}".rstrip(), flush=True)
            if printed_places is not None:
                places[printed_places] += 1
    print("counts: " + ", ".join(f"{outcome} {n}" for outcome, n in sorted(counts.items())))
    print("decimal places: " + ", ".join(f"{n} plans at {p}" for p, n in sorted(places.items())))


if __name__ == "__main__":
    main()
