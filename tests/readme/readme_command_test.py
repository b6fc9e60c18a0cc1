#!/usr/bin/python3
"""Runs the README's command sessions as a reader of a fresh clone would.

    readme_command_test.py ROOT DRAVO_PLAN

Every session of README.md (a fenced block whose lines starting with "$ " are
commands and whose other lines are what they print) that calls
scripts/plan.sh is run, command by command, in a scratch folder that holds
ROOT's top-level entries, so that a path out of the clone ("../...") does not
resolve. DRAVO_PLAN stands in for scripts/plan.sh, which would build it again,
under the name scripts/plan.sh. What each command prints, standard error
included, must be exactly the lines the README shows after it.
"""
import os
import shlex
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # leaves the source tree as it was
from readme_example_test import exit_on_term, fenced_blocks  # noqa: E402

SCRIPT = "scripts/plan.sh"


def plan_sessions(readme):
    """[(command, printed lines)] of each session that runs the script."""
    sessions = []
    for _, body in fenced_blocks(readme.splitlines()):
        if not body or not body[0].startswith("$ "):
            continue
        steps = []
        for line in body:
            if line.startswith("$ "):
                steps.append((line[2:], []))
            else:
                steps[-1][1].append(line)
        if any(command.startswith(SCRIPT + " ") for command, _ in steps):
            sessions.append(steps)
    return sessions


def shell_line(command, tool):
    """The command, with the built tool run as the script when it names it."""
    if not command.startswith(SCRIPT + " "):
        return command
    return "exec -a %s %s%s" % (SCRIPT, shlex.quote(tool), command[len(SCRIPT):])


def clone_like(root, scratch):
    for entry in os.listdir(root):
        os.symlink(os.path.join(root, entry), os.path.join(scratch, entry))


def failures_of(steps, tool, scratch):
    failures = []
    for command, printed in steps:
        result = subprocess.run(["bash", "-c", shell_line(command, tool)], cwd=scratch,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                timeout=120)
        wanted = "".join(line + "\n" for line in printed)
        if result.stdout != wanted:
            failures.append("$ %s\n--- printed (exit %d):\n%s--- the README shows:\n%s"
                            % (command, result.returncode, result.stdout, wanted))
    return failures


def main(args):
    exit_on_term()
    root, tool = os.path.abspath(args[0]), os.path.abspath(args[1])
    with open(os.path.join(root, "README.md")) as readme:
        sessions = plan_sessions(readme.read())
    if not sessions:
        print("FAILED: the README shows no session that runs %s" % SCRIPT)
        return 1
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        clone_like(root, scratch)
        for steps in sessions:
            failures += failures_of(steps, tool, scratch)
    for failure in failures:
        print("FAILED: a README command\n" + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
