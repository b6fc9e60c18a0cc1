#!/usr/bin/python3
"""Runs an example of the README as a reader would, and compares its output.

    readme_example_test.py ROOT BUILD_DIR HEADING FILE [--sanitized]

The README section under the heading HEADING holds the example's source in the
first fenced block of FILE's language, and a session: a fenced block whose
lines starting with "$ " are commands and whose other lines are what they
print. The source is written to FILE (a path such as "build-lib/plan.c") in a
scratch folder of BUILD_DIR where the README's paths resolve ("include",
"examples", "tests" and "build-lib", the latter a folder of BUILD_DIR's
entries, so that what the session writes there stays in the scratch folder),
and where programs may run (the temporary folder may be mounted noexec); the
commands run there in one shell, which must print exactly the session's other
lines (standard error included) and exit 0. A command that is meant to fail shows
its exit code ("|| echo exit $?").

In a sanitized build the compiler line gets the sanitizer flags (the
program's first library must be AddressSanitizer's) and other commands run
with the sanitizer preloaded, as scripts/pytest.sh runs the interpreter.
"""
import os
import signal
import subprocess
import sys
import tempfile

LANGUAGES = {".c": "c", ".py": "python"}
SANITIZER_FLAGS = " -fsanitize=address,undefined -fno-sanitize-recover=undefined"
SCRATCH_PREFIX = "readme-example-"


def section_lines(readme, heading):
    lines = readme.splitlines()
    if heading not in lines:
        sys.exit("README has no section %r" % heading)
    start = lines.index(heading) + 1
    level = heading.split(" ")[0] + " "
    end = next((i for i in range(start, len(lines)) if lines[i].startswith(level)), len(lines))
    return lines[start:end]


def fenced_blocks(lines):
    """(info string, body lines) of each fenced block, in order."""
    blocks, info, body = [], None, []
    for line in lines:
        if info is None and line.startswith("```"):
            info, body = line[3:].strip(), []
        elif info is not None and line.startswith("```"):
            blocks.append((info, body))
            info = None
        elif info is not None:
            body.append(line)
    return blocks


def example_and_session(lines, language):
    blocks = fenced_blocks(lines)
    source = next((body for info, body in blocks if info == language), None)
    session = next((body for _, body in blocks if body and body[0].startswith("$ ")), None)
    if source is None or session is None:
        sys.exit("the section needs a ```%s block and a session block" % language)
    commands = [line[2:] for line in session if line.startswith("$ ")]
    printed = [line for line in session if not line.startswith("$ ")]
    return "\n".join(source) + "\n", commands, printed


def preload():
    libraries = [subprocess.check_output(["cc", "-print-file-name=" + name], text=True).strip()
                 for name in ("libasan.so", "libstdc++.so")]
    return " ".join(libraries)


def script_of(commands, sanitized):
    """The session as one shell script, under the sanitizer in a sanitized build."""
    lines = ["set -e", "exec 2>&1"]
    for command in commands:
        if not sanitized:
            lines.append(command)
        elif command.startswith("cc "):
            lines.append(command + SANITIZER_FLAGS)
        else:
            lines.append("LD_PRELOAD='%s' %s" % (preload(), command))
    return "\n".join(lines) + "\n"


def exit_on_term():
    """A TERM, as kill or timeout(1) sends, ends the script as Ctrl-C does: its scratch
    folder is still removed."""
    signal.signal(signal.SIGTERM, signal.default_int_handler)


def run_session(root, build_dir, file_name, source, commands, sanitized):
    with tempfile.TemporaryDirectory(prefix=SCRATCH_PREFIX, dir=build_dir) as scratch:
        for entry in ("include", "examples", "tests"):
            os.symlink(os.path.join(root, entry), os.path.join(scratch, entry))
        build_lib = os.path.join(scratch, "build-lib")
        os.mkdir(build_lib)
        # A program a reader compiled there before is not the session's.
        written = os.path.basename(file_name)
        for entry in os.listdir(build_dir):
            if entry in (written, os.path.splitext(written)[0]) or entry.startswith(SCRATCH_PREFIX):
                continue
            os.symlink(os.path.join(build_dir, entry), os.path.join(build_lib, entry))
        with open(os.path.join(scratch, file_name), "w") as out:
            out.write(source)
        environment = dict(os.environ, PWD=scratch)
        if file_name.endswith(".py"):
            # The interpreter keeps objects to its exit by design.
            environment["ASAN_OPTIONS"] = "detect_leaks=0"
            environment["PYTHONDONTWRITEBYTECODE"] = "1"
        return subprocess.run(["bash", "-c", script_of(commands, sanitized)], cwd=scratch,
                              env=environment, capture_output=True, text=True, timeout=300)


def main(args):
    exit_on_term()
    root, build_dir, heading, file_name = args[:4]
    sanitized = "--sanitized" in args[4:]
    with open(os.path.join(root, "README.md")) as readme:
        lines = section_lines(readme.read(), heading)
    language = LANGUAGES[os.path.splitext(file_name)[1]]
    source, commands, printed = example_and_session(lines, language)
    result = run_session(root, os.path.abspath(build_dir), file_name, source, commands, sanitized)
    wanted = "\n".join(printed) + "\n"
    if result.returncode != 0 or result.stdout != wanted:
        print("FAILED: the README's %s example (exit %d)" % (language, result.returncode))
        print("--- printed:\n" + result.stdout + "--- wanted:\n" + wanted)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
