"""Deeply nested goals (connectives inside one another, or a negation inside
another), read from PDDL or ANML text or built through the C interface. A
million levels are refused with "expression nested too deeply" before any
walk; the deepest goal taken goes through every entry (reading, the four
planners, the validator, the PDDL and ANML texts and the SMV model) on the
default stack, and so does a long flat conjunction g and g and ... g, which
is one level however long. Each deep run has an interpreter of its own, so a
stack overflow fails one case only."""
import pytest

import rivoded
import _rivoded as m
from conftest import run_python

DEPTH = 1_000_000
NESTED = "InvalidParameterError: expression nested too deeply"

PDDL_DOMAIN = """(define (domain switch) (:requirements :durative-actions :negative-preconditions)
 (:predicates (on))
 (:durative-action flip :parameters () :duration (= ?duration 5)
   :condition (at start (not (on))) :effect (at end (on))))
"""
PDDL_PLAN = "0: action_flip() [5]\n"

ANML_PROBLEM = """fluent boolean g;
[start] g := false;
action a() { duration := 5; [end] g := true; };
[end] {goal};
"""
ANML_PLAN = "0: a() [5]\n"



def write(folder, name, text):
    path = folder / name
    path.write_text(text)
    return str(path)


def pddl_problem(env, folder, shape, depth):
    if shape == "chain":  # (and (on) (and (on) ... (on))), depth conjunctions
        goal = "(and (on) " * depth + "(on)" + ")" * depth
    else:  # conjunctions of one conjunct, or negations
        goal = ("(and " if shape == "connectives" else "(not ") * depth + "(on)" + ")" * depth
    text = "(define (problem p) (:domain switch) (:init) (:goal " + goal + "))"
    problem = m.dravo_parse_pddl(env, write(folder, "domain.pddl", PDDL_DOMAIN),
                                 write(folder, "problem.pddl", text))
    return problem, PDDL_PLAN


def anml_goal(shape, depth):
    if shape == "chain":
        return "g and " * depth + "g"
    if shape == "connectives":  # g and (g or (g and ... g))
        return "".join("g %s (" % ("or" if i % 2 else "and") for i in range(depth)) + "g" + ")" * depth
    return "not " * depth + "g"


def anml_problem(env, folder, shape, depth):
    text = ANML_PROBLEM.replace("{goal}", anml_goal(shape, depth))
    return m.dravo_parse_anml(env, write(folder, "problem.anml", text)), ANML_PLAN


def built_goal(env, ref, shape, depth):
    goal = ref
    for i in range(depth):
        if shape == "not":
            goal = m.dravo_expr_make_not(env, goal)
        elif shape == "connectives" and i % 2:
            goal = m.dravo_expr_make_or(env, ref, goal)
        else:
            goal = m.dravo_expr_make_and(env, ref, goal)
    return goal


def built_problem(env, folder, shape, depth):
    """The ANML problem built entry by entry through the C interface."""
    g = m._dravo_fluent_new(env, "g", m.dravo_boolean_type(env), [], 0, [], 0)
    ref = m._dravo_expr_make_fluent_reference(env, g, [], 0)
    goal = built_goal(env, ref, shape, depth)

    def at(anchor, e):
        return m.dravo_expr_make_temporal_expression(env, m.dravo_expr_make_point_interval(env, anchor), e)

    start, end = m.dravo_expr_make_start_anchor(env), m.dravo_expr_make_end_anchor(env)
    body = [m.dravo_expr_make_assign(env, m.dravo_expr_make_duration_anchor(env),
                                     m.dravo_expr_make_integer_constant(env, 5)),
            at(end, m.dravo_expr_make_assign(env, ref, m.dravo_expr_make_true(env)))]
    action = m._dravo_action_new(env, "a", [], 0, [], 0, body, 2, [], 0)
    statements = [at(start, m.dravo_expr_make_assign(env, ref, m.dravo_expr_make_false(env))),
                  at(end, goal)]
    problem = m._dravo_problem_new(env, [action], 1, [g], 1, [], 0, [], 0, [], 0, statements, 2)
    return problem, ANML_PLAN


SOURCES = {"pddl": pddl_problem, "anml": anml_problem, "c": built_problem}


def ttplan_text(plan):
    return "no plan" if m.dravo_ttplan_is_error(plan) else m.dravo_ttplan_get_string(plan)


def potplan_text(plan):
    return "no plan" if m.dravo_potplan_is_error(plan) else m.dravo_potplan_get_string(plan)


# What each entry answers on a problem (with the path of a plan file).
ENTRIES = {
    "read": lambda problem, plan: "read",
    "ftp": lambda problem, plan: ttplan_text(m._dravo_do_ftp_planning(problem)),
    "didoror": lambda problem, plan: potplan_text(m._dravo_do_didoror_planning(problem)),
    "iw": lambda problem, plan: potplan_text(m.dravo_do_iw_planning(problem)),
    "smt": lambda problem, plan: ttplan_text(m.dravo_do_smt_planning(problem, 10)),
    "validate": lambda problem, plan: str(m.dravo_ttplan_validate(problem, m.dravo_parse_ttplan(problem, plan))),
    "pddl": lambda problem, plan: m.dravo_problem_get_pddl(problem)[:40],
    "anml": lambda problem, plan: m.dravo_problem_get_anml(problem)[:40],
    "ltl": lambda problem, plan: m.dravo_problem_get_ltl(problem)[:40],
}


def answer(source, shape, depth, entry, folder):
    """What the entry answers on the problem of that goal, or the error's text."""
    env = m.dravo_env_new()
    try:
        problem, plan_text = SOURCES[source](env, folder, shape, depth)
        return ENTRIES[entry](problem, write(folder, "plan.txt", plan_text))
    except rivoded.DravoError as error:
        return "error: " + str(error)


SHAPES = ["connectives", "not"]


def answers_alone(source, depth, entry, folder, shapes=SHAPES):
    """`answer` for each shape, in an interpreter of its own that must end
    normally."""
    done = run_python("import pathlib, test_deep_nesting as t\n"
                      "print(repr([t.answer(%r, shape, %d, %r, pathlib.Path(%r)) for shape in %r]))"
                      % (source, depth, entry, str(folder), shapes))
    assert done.returncode == 0, done.stderr[-3000:]
    return eval(done.stdout)


@pytest.mark.parametrize("source", list(SOURCES))
def test_a_million_levels_are_refused_before_any_walk(source, tmp_path):
    assert answers_alone(source, DEPTH, "read", tmp_path) == ["error: " + NESTED] * len(SHAPES)


# Statements of up to 2000 levels are taken. A goal of 1998 operators is
# taken from every source (its fluent and its timing add a level each); one
# of 2000 operators is past the limit whatever its form.
DEEPEST = 1998
ANSWERS = {
    "read": "read",
    "ftp": "0: a() [5]\n",
    "didoror": "Steps to execute:\n 1) a() with duration 5\nSubject to:\n",
    "iw": "Steps to execute:\n 1) a() with duration 5\nSubject to:\n",
    "smt": "0: a() [5]\n",
    "validate": "1",
    "pddl": "Domain:\n(define (domain pddldomain)\n",
    "anml": "fluent boolean ",
    "ltl": "MODULE main\nVAR\n",
}


@pytest.mark.parametrize("entry", list(ENTRIES))
@pytest.mark.parametrize("source", list(SOURCES))
def test_the_deepest_goal_taken_passes_every_entry(source, entry, tmp_path):
    expected = ANSWERS[entry]
    if source == "pddl":
        expected = expected.replace("a()", "action_flip()")
    for answered in answers_alone(source, DEEPEST, entry, tmp_path):
        assert answered.startswith(expected)


@pytest.mark.parametrize("source", list(SOURCES))
def test_past_the_limit_is_refused(source, tmp_path):
    for shape in SHAPES:
        assert answer(source, shape, 2000, "read", tmp_path) == "error: " + NESTED


# A flat chain of this many conjunctions is one level: every entry takes it.
# The SMT solver's own work grows faster than the chain, so its chain is shorter.
CHAIN = 50_000
SMT_CHAIN = 5_000


@pytest.mark.parametrize("entry", list(ENTRIES))
@pytest.mark.parametrize("source", list(SOURCES))
def test_a_long_flat_conjunction_passes_every_entry(source, entry, tmp_path):
    expected = ANSWERS[entry]
    if source == "pddl":
        expected = expected.replace("a()", "action_flip()")
    length = SMT_CHAIN if entry == "smt" else CHAIN
    [answered] = answers_alone(source, length, entry, tmp_path, ["chain"])
    assert answered.startswith(expected)
