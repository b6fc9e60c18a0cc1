#!/usr/bin/env python3
"""Runs the forward temporal planner with several option sets side by side over
the competition sets and compares them, every plan checked by the command's
validator and by an independent PDDL 2.1 checker.

    bench/ftp_options.py --checker PLAN_CHECK [--jobs N] [--cpu-limit S]
        [--memory-limit GIB] [--time-limit S] [--domains "A B ..."]
        [--instances "1 2 ..."] [--tool PATH] [--keep DIR] [-- OPTION_SET...]

Each OPTION_SET is one argument holding the planner options of one run ("" for
the defaults, "-s", "-k -s"); default: "" "-k" "-s" "-k -s". The first is the
reference. Each set of instances runs under bench/ftp_ipc.sh, one option set at
a time, at most --jobs (default 3) plan commands at once, each under
--cpu-limit seconds of processor time (default 20) and --memory-limit GiB of
address space (default 3); --time-limit (default 10 times the processor time)
only stops a run the machine's load starves. PLAN_CHECK is run as
"PLAN_CHECK DOMAIN PROBLEM PLAN --strict --tolerance EPSILON" and exits 0 on a
plan it accepts. Without --tool the plan command is built optimised as
scripts/plan.sh builds it. --keep DIR keeps every run's output and each set's
table under DIR/OPTIONS.

Prints the commit measured, one row per instance (answer, processor seconds and
makespan per option set), then a Markdown table: instances solved per set (a
plan the validator and the checker both accept) and, on the instances every
option set solves, the geometric means of processor time and makespan over the
reference's; then every instance where an option set answers `No plan found`
while the reference plans, and every plan a check rejected. Exit 1 when a plan
was rejected, else 0.
"""
import argparse
import concurrent.futures
import math
import os
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DOMAINS = ("crewplanning-2008 matchcellar-2011 satellite-time-simple pegsol-2008 "
           "parking-2011 floortile-2011")
FIELDS = ("instance", "solved", "seconds", "makespan", "expanded", "peak", "open", "cpu",
          "checker")


def arguments():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--checker", required=True)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--cpu-limit", type=int, default=20)
    parser.add_argument("--memory-limit", default="3")
    parser.add_argument("--time-limit", type=int)
    parser.add_argument("--domains", default=DOMAINS)
    parser.add_argument("--instances", default=" ".join(str(n) for n in range(1, 11)))
    parser.add_argument("--tool")
    parser.add_argument("--keep")
    parser.add_argument("option_sets", nargs="*")
    args = parser.parse_args()
    args.option_sets = args.option_sets or ["", "-k", "-s", "-k -s"]
    args.time_limit = args.time_limit or 10 * args.cpu_limit
    if args.jobs < 1:
        parser.error("--jobs needs at least 1")
    return args


def built_tool():
    """The plan command as scripts/plan.sh builds it (built now when stale)."""
    subprocess.run([os.path.join(ROOT, "scripts", "plan.sh"), "--help"], check=True,
                   stdout=subprocess.DEVNULL)
    build = os.environ.get("DRAVO_RELEASE_DIR", os.path.join(ROOT, "build-release"))
    return os.path.join(build, "tools", "dravo-plan")


def commit():
    """The commit of the sources measured, marked when the tree has changes."""
    return subprocess.run(["git", "-C", ROOT, "describe", "--always", "--dirty"],
                          capture_output=True, text=True, check=True).stdout.strip()


def parse_row(line):
    """One instance row of ftp_ipc.sh as a dict; the validator's verdict is the rest."""
    words = line.split(None, len(FIELDS))
    row = dict(zip(FIELDS, words))
    row["verdict"] = words[len(FIELDS)] if len(words) > len(FIELDS) else "-"
    return row


def run_set(args, tool, options, domain):
    """ftp_ipc.sh over one set with one option set: its rows."""
    command = [os.path.join(HERE, "ftp_ipc.sh"), "--tool", tool, "--checker", args.checker,
               "-c", str(args.cpu_limit), "-t", str(args.time_limit), "-m", args.memory_limit,
               "-d", domain, "-i", args.instances]
    keep = os.path.join(args.keep, options.replace(" ", "") or "default") if args.keep else None
    if keep:
        command += ["--keep", keep]
    run = subprocess.run(command + ["--"] + shlex.split(options), capture_output=True,
                         text=True, check=True)
    if keep:  # the set's table as it ends, so that a run stopped early keeps what it measured
        with open(os.path.join(keep, domain + ".table"), "w", encoding="utf-8") as table:
            table.write(run.stdout)
    return [parse_row(line) for line in run.stdout.splitlines()[1:] if line.strip()]


def run_all(args, tool):
    """rows[options][instance] for every option set, at most args.jobs sets at once."""
    rows = {options: {} for options in args.option_sets}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        runs = {pool.submit(run_set, args, tool, options, domain): options
                for options in args.option_sets for domain in args.domains.split()}
        for done in concurrent.futures.as_completed(runs):
            for row in done.result():
                rows[runs[done]][row["instance"]] = row
    return rows


def solved(row):
    return row["solved"] == "yes" and row["verdict"] == "valid" and row["checker"] == "accepted"


def label(options):
    return f"`{options}`" if options else "(default)"


def print_instances(rows, option_sets, instances):
    print("| instance | " + " | ".join(label(o) for o in option_sets) + " |")
    print("|---|" + "---|" * len(option_sets))
    for instance in instances:
        cells = []
        for options in option_sets:
            row = rows[options][instance]
            answer = row["solved"] if not solved(row) else f"{row['makespan']}"
            cells.append(f"{answer}, {row['cpu']} s")
        print(f"| {instance} | " + " | ".join(cells) + " |")


def geometric_mean(values):
    return math.exp(sum(math.log(v) for v in values) / len(values))


def ratios(rows, options, reference, common, field):
    """The ratio of `field` of option set `options` over the reference's, per common instance;
    instances where the reference's value is 0 are left out."""
    pairs = [(float(rows[options][i][field]), float(rows[reference][i][field])) for i in common]
    return [max(value, 0.01) / max(base, 0.01) for value, base in pairs if base > 0 or value > 0]


def print_summary(rows, option_sets, domains, instances):
    reference = option_sets[0]
    common = [i for i in instances if all(solved(rows[o][i]) for o in option_sets)]
    print(f"\n{len(common)} instances solved with every option set; means over those against "
          f"{label(reference)}\n")
    print("| options | " + " | ".join(d.rsplit("-", 1)[0] if d[-1].isdigit() else d
                                      for d in domains) + " | solved | cpu | makespan |")
    print("|---|" + "---|" * (len(domains) + 3))
    for options in option_sets:
        per_domain = [sum(solved(rows[options][i]) for i in instances if i.startswith(d + "/"))
                      for d in domains]
        cpu = geometric_mean(ratios(rows, options, reference, common, "cpu")) if common else 0
        span = geometric_mean(ratios(rows, options, reference, common, "makespan")) if common else 0
        print(f"| {label(options)} | " + " | ".join(str(n) for n in per_domain) +
              f" | {sum(per_domain)} of {len(instances)} | {cpu:.2f} | {span:.2f} |")


def print_losses(rows, option_sets, instances):
    """Answers lost against the reference and rejected plans; the count of rejected plans."""
    reference = option_sets[0]
    rejected = 0
    for options in option_sets:
        for instance in instances:
            row = rows[options][instance]
            if row["solved"] == "no" and solved(rows[reference][instance]):
                print(f"{label(options)}: No plan found on {instance}, which "
                      f"{label(reference)} plans")
            if row["solved"] == "yes" and not solved(row):
                rejected += 1
                print(f"{label(options)}: plan of {instance} rejected: checker "
                      f"{row['checker']}, validator {row['verdict']}")
    return rejected


def main():
    args = arguments()
    tool = os.path.abspath(args.tool) if args.tool else built_tool()
    print(f"commit {commit()}, {args.cpu_limit} s of processor time and "
          f"{args.memory_limit} GiB per run, {args.jobs} runs at a time\n")
    rows = run_all(args, tool)
    domains = args.domains.split()
    instances = [i for d in domains for i in rows[args.option_sets[0]] if i.startswith(d + "/")]
    print_instances(rows, args.option_sets, instances)
    print_summary(rows, args.option_sets, domains, instances)
    print()
    return 1 if print_losses(rows, args.option_sets, instances) else 0


if __name__ == "__main__":
    sys.exit(main())
