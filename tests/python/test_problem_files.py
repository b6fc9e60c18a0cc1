"""Problems read from ANML and PDDL files and written back, from Python."""
import os
import pathlib
import shutil
import tempfile

import pytest

import rivoded
import _rivoded as m
from problem_support import walk

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "api"


def test_parse_anml_and_walk(env):
    problem = m.dravo_parse_anml(env, str(FIXTURES / "robots.anml"))
    actions = walk(m._dravo_problem_get_actions(problem), m.dravo_action_iter_next,
                   m.dravo_action_is_error)
    assert [m.dravo_action_get_name(a) for a in actions] == ["charge", "move"]
    move = actions[1]
    parameters = walk(m._dravo_action_get_parameters(move), m.dravo_param_iter_next,
                      m.dravo_param_is_error)
    assert [m.dravo_type_get_name(m.dravo_param_get_type(p)) for p in parameters] == ["Location"] * 2
    body = walk(m._dravo_action_get_expressions(move), m.dravo_expr_iter_next, m.dravo_expr_is_error)
    assert sorted(m.dravo_expr_get_anml(e) for e in body) == sorted(
        ["(duration := 5)", "[start] at(from)", "[start] (at(from) := false)", "[end] (at(to) := true)"])
    constants = walk(m._dravo_problem_get_constants(problem), m.dravo_constant_iter_next,
                     m.dravo_constant_is_error)
    value = m.dravo_constant_get_value(constants[0])
    assert m._dravo_expr_get_integer_constant(env, m.dravo_function_value_get_default_value(value)) == [0, 1]


def test_parse_pddl(env):
    problem = m.dravo_parse_pddl(env, str(FIXTURES / "robots_domain.pddl"),
                                 str(FIXTURES / "robots_problem.pddl"))
    fluents = walk(m._dravo_problem_get_fluents(problem), m.dravo_fluent_iter_next,
                   m.dravo_fluent_is_error)
    assert [m.dravo_fluent_get_anml(f) for f in fluents] == ["located(location _param_l)",
                                                         "visited(location _param_l)"]
    statements = walk(m._dravo_problem_get_expressions(problem), m.dravo_expr_iter_next,
                      m.dravo_expr_is_error)
    assert "[end] visited(l2)" in [m.dravo_expr_get_anml(s) for s in statements]


def test_dump_and_read_back(env, tmp_path):
    problem = m.dravo_parse_anml(env, str(FIXTURES / "robots.anml"))
    path = tmp_path / "robots.anml"
    assert m.dravo_dump_anml(problem, str(path)) == 0
    assert path.read_text() == m.dravo_problem_get_anml(problem) + "\n"
    other = m.dravo_env_new()
    try:
        again = m.dravo_parse_anml(other, str(path))
        assert sorted(m.dravo_problem_get_anml(again).splitlines()) == sorted(
            m.dravo_problem_get_anml(problem).splitlines())
        del again
    finally:
        m.delete_dravo_env(other)


def test_file_errors(env, tmp_path):
    missing = str(tmp_path / "missing.anml")
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_parse_anml(env, missing)
    assert str(raised.value) == "File '" + missing + "' does not exist!"
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_parse_anml(env, str(tmp_path))
    assert str(raised.value) == "File '" + str(tmp_path) + "' cannot be read (Is a directory)"
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_parse_pddl(env, str(FIXTURES / "robots_domain.pddl"), missing)
    assert str(raised.value) == "InvalidParameterError: Input file '" + missing + "' does not exist!\n"
    with pytest.raises(rivoded.DravoError, match="^ParserError: .* at line 3$"):
        m.dravo_parse_anml(env, str(FIXTURES / "broken.anml"))
    with pytest.raises(TypeError, match="in method 'dravo_parse_anml', argument 2 of type 'char const \\*'"):
        m.dravo_parse_anml(env, b"robots.anml")


def unopened_paths(folder):
    """Paths that do not open for reading, each with the system's reason."""
    (folder / "loop_a").symlink_to("loop_b")
    (folder / "loop_b").symlink_to("loop_a")
    plain = folder / "plain.pddl"
    plain.write_text("(define (domain d))\n")
    locked = folder / "locked.pddl"
    locked.write_text("(define (domain d))\n")
    locked.chmod(0)
    return [(str(folder / "loop_a"), "Too many levels of symbolic links"),
            (str(plain / "x"), "Not a directory"),
            (str(locked), "Permission denied")]


def readable_copy(source, folder):
    """A copy of `source` in `folder` that any user may read."""
    copy = folder / source.name
    shutil.copyfile(source, copy)
    copy.chmod(0o644)
    return str(copy)


def unprivileged(action):
    """What `action` returns (a str) for a user who is not root: as root, in
    a child process that runs as nobody (root reads every file)."""
    if os.geteuid() != 0:
        return action()
    out, into = os.pipe()
    child = os.fork()
    if child == 0:
        text = "<could not become nobody>"
        try:
            os.close(out)
            os.setgroups([])
            os.setgid(65534)
            os.setuid(65534)
            text = action()
        finally:
            os.write(into, text.encode())
            os._exit(0)
    os.close(into)
    with os.fdopen(out, "rb") as pipe:
        text = pipe.read().decode()
    os.waitpid(child, 0)
    return text


def raised_unprivileged(read):
    """The message of the DravoError `read` raises for a user who is not root."""
    def message():
        try:
            read()
        except rivoded.DravoError as error:
            return str(error)
        return "<read>"
    return unprivileged(message)


@pytest.fixture
def folder_nobody_reaches():
    """A fresh folder of mode 711 that a user who is not root may enter,
    removed afterwards: as root, in the first temporary folder nobody may
    pass through, as the temporary folder may be private to its user (as
    libpam-tmpdir makes it)."""
    for parent in (tempfile.gettempdir(), "/tmp", "/var/tmp", "/dev/shm"):
        try:
            folder = pathlib.Path(tempfile.mkdtemp(dir=parent))
        except OSError:
            continue  # not there, or not a folder this user may write in
        try:
            folder.chmod(0o711)
            if unprivileged(lambda: "yes" if os.access(folder, os.X_OK) else "no") == "yes":
                yield folder
                return
        finally:
            shutil.rmtree(folder)
    pytest.skip("no temporary folder lets nobody in ($TMPDIR, /tmp, /var/tmp, /dev/shm)")


def test_unopened_files_give_the_systems_reason(env, folder_nobody_reaches):
    # Each path meets its own reason. The readable input beside each path is
    # read by the same user, who may be unable to enter the checkout (as when
    # it lies in root's home folder).
    folder = folder_nobody_reaches
    domain, problem = (readable_copy(FIXTURES / name, folder)
                       for name in ("robots_domain.pddl", "robots_problem.pddl"))
    robots = m.dravo_parse_pddl(env, domain, problem)
    for path, reason in unopened_paths(folder):
        expected = "File '%s' cannot be read (%s)" % (path, reason)
        for read in (lambda: m.dravo_parse_anml(env, path),
                     lambda: m.dravo_parse_pddl(env, path, problem),
                     lambda: m.dravo_parse_pddl(env, domain, path),
                     lambda: m.dravo_parse_ttplan(robots, path)):
            assert raised_unprivileged(read) == expected


def test_pddl_text_and_files(env, tmp_path):
    problem = m.dravo_parse_pddl(env, str(FIXTURES / "robots_domain.pddl"),
                                 str(FIXTURES / "robots_problem.pddl"))
    text = m.dravo_problem_get_pddl(problem)
    assert text.startswith("Domain:\n(define (domain pddldomain)\n")
    domain_path, problem_path = tmp_path / "domain.pddl", tmp_path / "problem.pddl"
    assert m.dravo_dump_pddl(problem, str(domain_path), str(problem_path)) == 0
    assert text == ("Domain:\n" + domain_path.read_text() + "\nProblem:\n"
                    + problem_path.read_text() + "\n")
    again = m.dravo_parse_pddl(env, str(domain_path), str(problem_path))
    assert m.dravo_problem_get_pddl(again).count("(:durative-action ") == text.count(
        "(:durative-action ")
    unwritable = str(tmp_path / "missing" / "problem.pddl")
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_dump_pddl(problem, str(domain_path), unwritable)
    assert str(raised.value) == "Unable to open file '" + unwritable + "' for writing!"


def test_pddl_refusal(env):
    count = m._dravo_fluent_new(env, "count", m.dravo_integer_type(env), [], 0, [], 0)
    problem = m._dravo_problem_new(env, [], 0, [count], 1, [], 0, [], 0, [], 0, [], 0)
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_problem_get_pddl(problem)
    assert str(raised.value) == (
        "InternalError: The type of a fluent has to be boolean or rational only!")


MESSAGE_CASES = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "pddl_messages"


@pytest.mark.parametrize("case", sorted(p.name for p in MESSAGE_CASES.iterdir()))
def test_bad_pddl_is_refused_in_one_line(env, case):
    """Each case's `expected` line, as the C border gives it, the paths as passed."""
    folder = MESSAGE_CASES / case
    domain, problem = folder / "domain.pddl", folder / "problem.pddl"
    with pytest.raises(rivoded.DravoError) as raised:
        if domain.exists() and problem.exists():
            m.dravo_parse_pddl(env, str(domain), str(problem))
        else:
            m.dravo_parse_anml(env, str(domain if domain.exists() else problem))
    line = str(raised.value).replace(str(folder) + "/", "")
    assert line == (folder / "expected").read_text().rstrip("\n")
