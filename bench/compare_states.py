#!/usr/bin/env python3
"""Runs two builds of the plan command side by side on the competition instances of bench/data
that the PDDL reader takes (or on folders of problems) and prints, per problem, the states each
expanded, its CPU seconds and its answer: a plan valid by plan_check.py beside this script
("yes"), `No plan found` ("none"), or no answer within the limit ("-"). Ends with the plans lost,
the answers lost (a plan or `No plan found` that the new build no longer gives within the limit)
and the problems whose states grew, with or without a plan.

  compare_states.py OLD_COMMAND NEW_COMMAND [--cpu SECONDS] [--jobs N] [--sets a,b]
                    [--dirs DIR,DIR] [-- ARGS...]

OLD_COMMAND and NEW_COMMAND are paths of `dravo-plan` (for example a release build of the main
before a change and of the change). ARGS go to both (for example `-B hmax`, `-d` or `-e 2`; plans
are checked at the `-e` given, else 0.01). --dirs takes folders whose subfolders each hold a
domain.pddl and a problem.pddl (as gen_temporal.py writes them) instead of the competition sets.
The sets named temporal-read/ are those of bench/data/temporal written afresh for each run into a
scratch folder, the files lower-cased and the predicate `at` renamed `at_`: the reader takes no
predicate named like a keyword.
Exit 1 when a plan or an answer is lost or states grew, else 0.
"""
import argparse
import concurrent.futures
import os
import re
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
SETS = ["temporal/crewplanning-2008", "temporal/matchcellar-2011", "temporal/satellite-time-simple",
        "temporal/pegsol-2008", "temporal/parking-2011", "temporal/floortile-2011",
        "temporal-read/zenotravel-time-simple", "temporal-read/rovers-time-simple"]
READABLE = "temporal-read/"
AT_PREDICATE = re.compile(r"\((\s*)at(?=\s)(?!\s+(?:start|end)\b)")  # not `(at start` nor `(at end`


def set_folder(name, scratch):
    """The folder of the set NAME; a temporal-read/ set is first written into SCRATCH."""
    if not name.startswith(READABLE):
        return os.path.join(DATA, name)
    source = os.path.join(DATA, "temporal", name[len(READABLE):])
    if not os.path.isdir(source):
        return source
    folder = os.path.join(scratch, name)
    os.makedirs(folder, exist_ok=True)
    for file in os.listdir(source):
        with open(os.path.join(source, file)) as original, open(os.path.join(folder, file), "w") as copy:
            copy.write(AT_PREDICATE.sub(r"(\1at_", original.read().lower()))
    return folder


def epsilon(args):
    return args[args.index("-e") + 1] if "-e" in args[:-1] else "0.01"


def run(command, domain, problem, args, cpu):
    def limit():
        resource.setrlimit(resource.RLIMIT_CPU, (cpu, cpu))
        resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))
    with tempfile.TemporaryDirectory() as scratch:
        out_path, err_path = os.path.join(scratch, "plan"), os.path.join(scratch, "err")
        with open(out_path, "w") as out, open(err_path, "w") as err:
            child = subprocess.Popen([command, domain, problem, "-l", "3"] + args, stdout=out,
                                     stderr=err, preexec_fn=limit)
            _, status, usage = os.wait4(child.pid, 0)
        rc = os.waitstatus_to_exitcode(status)
        states = re.findall(r"States expanded: (\d+)", open(err_path).read())
        valid = rc == 0 and subprocess.run(
            [sys.executable, os.path.join(HERE, "plan_check.py"), "--strict", "--tolerance", epsilon(args),
             domain, problem, out_path], capture_output=True, text=True).stdout.startswith("Plan valid")
    return {"states": int(states[-1]) if states else None, "valid": valid, "rc": rc,
            "cpu": usage.ru_utime + usage.ru_stime}


def parse_options():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--cpu", type=int, default=20)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--sets", default=",".join(SETS))
    parser.add_argument("--dirs", default="")
    argv = sys.argv[1:]
    extra = argv[argv.index("--") + 1:] if "--" in argv else []
    options = parser.parse_args(argv[:argv.index("--")] if "--" in argv else argv)
    options.args = extra
    return options


def find_cases(options, scratch):
    cases = []
    for top in filter(None, options.dirs.split(",")):
        for sub in sorted(os.listdir(top)):
            folder = os.path.join(top, sub)
            if os.path.exists(os.path.join(folder, "problem.pddl")):
                cases.append((sub, 0, os.path.join(folder, "domain.pddl"), os.path.join(folder, "problem.pddl")))
    for name in ([] if options.dirs else options.sets.split(",")):
        folder = set_folder(name, scratch)
        for i in range(1, 11):
            problem = os.path.join(folder, "instance-%d.pddl" % i)
            if os.path.exists(problem):
                cases.append((name, i, os.path.join(folder, "domain.pddl"), problem))
    return cases


def compare(options, cases):
    def both(case):
        _, _, domain, problem = case
        return (run(options.old, domain, problem, options.args, options.cpu),
                run(options.new, domain, problem, options.args, options.cpu))

    lost, unanswered, grew = [], [], []

    def answer(r):
        return "yes" if r["valid"] else ("none" if r["rc"] == 3 else "-")
    print("| problem | old states | new states | old CPU s | new CPU s | old answer | new answer |")
    print("|---|---|---|---|---|---|---|")
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        for case, (old, new) in zip(cases, pool.map(both, cases)):
            label = case[0].split("/")[-1] + (" %d" % case[1] if case[1] else "")
            print("| %s | %s | %s | %.2f | %.2f | %s | %s |" % (label, old["states"], new["states"], old["cpu"],
                  new["cpu"], answer(old), answer(new)))
            if old["valid"] and not new["valid"]:
                lost.append(label)
            elif answer(old) == "none" and answer(new) == "-":
                unanswered.append(label)
            elif answer(old) == answer(new) != "-" and new["states"] and old["states"] and new["states"] > old["states"]:
                grew.append("%s (%d -> %d)" % (label, old["states"], new["states"]))
    print("\nplans lost: %s" % (", ".join(lost) or "none"))
    print("answers lost: %s" % (", ".join(unanswered) or "none"))
    print("states grew: %s" % (", ".join(grew) or "none"))
    return 1 if lost or unanswered or grew else 0


def main():
    options = parse_options()
    with tempfile.TemporaryDirectory() as scratch:
        return compare(options, find_cases(options, scratch))


if __name__ == "__main__":
    sys.exit(main())
