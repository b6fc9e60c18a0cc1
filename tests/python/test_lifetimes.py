"""Handles outlive the proxies of what they were made from: an environment,
problem or plan that Python collects first stays alive, under the handles
that use it, until the last of them goes."""
import gc
import pathlib
import sys

import pytest

import rivoded
import _rivoded as m
from conftest import heap_in_use
from problem_support import build_problem, walk

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "api"
DOMAIN = str(FIXTURES / "robots_domain.pddl")
PROBLEM = str(FIXTURES / "robots_problem.pddl")


def load(domain, problem):
    env = m.dravo_env_new()
    return m.dravo_parse_pddl(env, domain, problem)


def step_texts(steps):
    """What each step holds, parameters included (expressions of the
    environment)."""
    return [(m.dravo_ttplan_step_get_start_time(s), m.dravo_ttplan_step_get_duration(s),
             m.dravo_action_get_name(m.dravo_ttplan_step_get_action(s)),
             [m.dravo_expr_get_anml(m.dravo_ttplan_step_get_parameter(s, i))
              for i in range(m.dravo_ttplan_step_get_num_parameters(s))])
            for s in steps]


def test_a_problem_plans_after_its_environment_was_collected():
    problem = load(DOMAIN, PROBLEM)
    gc.collect()
    plan = m._dravo_do_ftp_planning(problem)
    assert m.dravo_ttplan_get_string(plan) == "0: action_move(l1, l2) [5]\n"
    assert m.dravo_ttplan_validate(problem, plan) == 1


def test_steps_outlive_their_plan_problem_and_environment():
    env = m.dravo_env_new()
    problem = m.dravo_parse_pddl(env, DOMAIN, PROBLEM)
    plan = m._dravo_do_ftp_planning(problem)
    assert m.dravo_ttplan_validate(problem, plan) == 1
    iterator = m._dravo_ttplan_get_steps(plan)
    steps = walk(iterator, m.dravo_ttplan_step_iter_next, m.dravo_ttplan_step_is_error)
    expected = step_texts(steps)
    assert expected == [("0", "5", "action_move", ["l1", "l2"])]
    del env, problem, plan, iterator
    gc.collect()
    assert step_texts(steps) == expected


def test_an_explicitly_deleted_environment_lives_on_under_its_problem():
    env = m.dravo_env_new()
    problem = m.dravo_parse_pddl(env, DOMAIN, PROBLEM)
    m.delete_dravo_env(env)
    m.delete_dravo_env(env)  # a second delete does nothing
    with pytest.raises(ValueError, match="^invalid null reference in method 'dravo_parse_pddl', "
                                         "argument 1 of type 'dravo_env'$"):
        m.dravo_parse_pddl(env, DOMAIN, PROBLEM)
    plan = m._dravo_do_ftp_planning(problem)
    assert m.dravo_ttplan_validate(problem, plan) == 1
    m.delete_dravo_problem(problem)
    assert m.dravo_ttplan_get_string(plan) == "0: action_move(l1, l2) [5]\n"


def handles_made_in_a_scope():
    """One handle of every kind that the module returns, with a reader of
    what it holds, and what each reader gave while everything lived. The
    environment, the problem and the plans are local here: their proxies die
    on return. An iterator is read once, so each case makes its handle anew
    for the reading taken here."""
    env = m.dravo_env_new()
    problem, parts = build_problem(env)
    robots = m.dravo_parse_pddl(env, DOMAIN, PROBLEM)
    plan = m._dravo_do_ftp_planning(robots)
    assert m.dravo_ttplan_validate(robots, plan) == 1
    partial = m.dravo_potplan_from_ttplan(plan)
    simulator = m.dravo_new_simulator(env, robots, 10)
    first = lambda iterator, next_item, is_error: walk(iterator, next_item, is_error)[0]

    def names(iterator, next_item, is_error, name):
        return [name(item) for item in walk(iterator, next_item, is_error)]

    def ttplan_step():
        return first(m._dravo_ttplan_get_steps(plan), m.dravo_ttplan_step_iter_next,
                     m.dravo_ttplan_step_is_error)

    def potplan_step():
        return first(m.dravo_potplan_get_steps(partial), m.dravo_potplan_step_iter_next,
                     m.dravo_potplan_step_is_error)

    def state_values(pair):
        simulator, state = pair
        return m.dravo_get_state_values(simulator, state, m.dravo_get_state_size(simulator))

    def expressions(iterator):
        return names(iterator, m.dravo_expr_iter_next, m.dravo_expr_is_error, m.dravo_expr_get_anml)

    cases = {
        "dravo_problem": (lambda: problem, m.dravo_problem_get_anml),
        "dravo_type": (lambda: m.dravo_instance_get_type(parts["l1"]), m.dravo_type_get_name),
        "dravo_expr": (lambda: parts["statements"][0], m.dravo_expr_get_anml),
        "dravo_action": (lambda: parts["move"],
                         lambda a: expressions(m._dravo_action_get_expressions(a))),
        "dravo_fluent": (lambda: parts["at"], m.dravo_fluent_get_anml),
        "dravo_constant": (lambda: parts["distance"], m.dravo_constant_get_anml),
        "dravo_function_value": (
            lambda: parts["distances"],
            lambda v: m.dravo_expr_get_anml(m.dravo_function_value_get_default_value(v))),
        "dravo_param": (lambda: m.dravo_parameter_new("l", parts["location"]),
                        lambda p: m.dravo_type_get_name(m.dravo_param_get_type(p))),
        "dravo_instance": (lambda: parts["l2"], m.dravo_instance_get_name),
        "dravo_ttplan": (lambda: plan, m.dravo_ttplan_get_string),
        "dravo_ttplan_step": (ttplan_step, lambda s: step_texts([s])),
        "dravo_potplan": (lambda: partial, m.dravo_potplan_get_string),
        "dravo_potplan_step": (potplan_step, lambda s: m.dravo_expr_get_anml(
            m.dravo_potplan_step_get_parameter(s, 0))),
        "dravo_simulator": (lambda: simulator, m.dravo_get_state_size),
        "dravo_state": (lambda: (simulator, m.dravo_get_initial_state(simulator)), state_values),
        "dravo_action_iter": (lambda: m._dravo_problem_get_actions(problem), lambda i: names(
            i, m.dravo_action_iter_next, m.dravo_action_is_error, m.dravo_action_get_name)),
        "dravo_fluent_iter": (lambda: m._dravo_problem_get_fluents(problem), lambda i: names(
            i, m.dravo_fluent_iter_next, m.dravo_fluent_is_error, m.dravo_fluent_get_anml)),
        "dravo_constant_iter": (lambda: m._dravo_problem_get_constants(problem), lambda i: names(
            i, m.dravo_constant_iter_next, m.dravo_constant_is_error, m.dravo_constant_get_anml)),
        "dravo_param_iter": (lambda: m._dravo_action_get_parameters(parts["move"]), lambda i: names(
            i, m.dravo_param_iter_next, m.dravo_param_is_error, m.dravo_param_get_name)),
        "dravo_instance_iter": (lambda: m._dravo_problem_get_instances(problem), lambda i: names(
            i, m.dravo_instance_iter_next, m.dravo_instance_is_error, m.dravo_instance_get_name)),
        "dravo_expr_iter": (lambda: m._dravo_problem_get_expressions(problem), expressions),
        "dravo_ttplan_step_iter": (lambda: m._dravo_ttplan_get_steps(plan), lambda i: step_texts(
            walk(i, m.dravo_ttplan_step_iter_next, m.dravo_ttplan_step_is_error))),
        "dravo_potplan_step_iter": (lambda: m.dravo_potplan_get_steps(partial), lambda i: names(
            i, m.dravo_potplan_step_iter_next, m.dravo_potplan_step_is_error,
            m.dravo_potplan_step_get_id)),
    }
    readings = {kind: read(make()) for kind, (make, read) in cases.items()}
    return {kind: (make(), read) for kind, (make, read) in cases.items()}, readings


def test_every_kind_of_handle_outlives_what_it_was_made_from():
    handles, readings = handles_made_in_a_scope()
    gc.collect()
    # The environment (the root) and the simulated effect (which has no reader
    # and lives in its action) aside, every kind an entry returns.
    returned = set(rivoded.HANDLE_KINDS) - {
        "dravo_env", "dravo_simulated_effect",
        "dravo_vector_expr", "dravo_interpretation", "dravo_classical_state"}  # callback views
    assert set(handles) == returned
    for kind, (handle, read) in handles.items():
        assert read(handle) == readings[kind], kind


def test_a_function_value_filled_with_expressions_keeps_their_environment():
    def filled():
        env = m.dravo_env_new()
        value = m.dravo_function_value_new()
        location = m.dravo_user_type_new(env, "Location")
        place = m.dravo_expr_make_instance_reference(env, m.dravo_instance_new(env, "l1", location))
        m._dravo_function_value_add_assignment(value, [place], 1,
                                               m.dravo_expr_make_integer_constant(env, 3))
        return value

    value = filled()
    gc.collect()
    assert m.dravo_expr_get_anml(
        m.dravo_function_value_get_jth_param_of_ith_assignment(value, 0, 0)) == "l1"


def test_environments_are_destroyed_once_nothing_holds_them():
    """Environments kept for their problems and plans are still destroyed,
    whatever order the proxies go in."""
    def cycle():
        problem = load(DOMAIN, PROBLEM)
        plan = m._dravo_do_ftp_planning(problem)
        steps = m._dravo_ttplan_get_steps(plan)
        del problem, plan
        return m.dravo_ttplan_step_iter_next(steps)

    for _ in range(20):
        cycle()
    gc.collect()
    heap_before, blocks_before = heap_in_use(), sys.getallocatedblocks()
    for _ in range(200):
        cycle()
    gc.collect()
    heap_growth = heap_in_use() - heap_before
    # An environment kept by mistake is several kilobytes each time.
    assert heap_growth < 64 * 1024, heap_growth
    assert sys.getallocatedblocks() - blocks_before < 1000


PLANNERS_WITH_A_HEURISTIC = {
    "forward temporal": (m.py_dravo_do_ftp_planning_with_custom_heuristic,
                         m.dravo_ttplan_get_string),
    "didoror": (m.py_dravo_do_didoror_planning_with_custom_heuristic, m.dravo_potplan_get_string),
}


@pytest.mark.parametrize("planner", PLANNERS_WITH_A_HEURISTIC)
def test_a_heuristic_that_deletes_the_problem_and_environment_leaves_them_to_the_call(planner):
    """The deletes take effect when the planning call returns: the planner
    reads neither freed, and the plan keeps what it was made from."""
    plan_with, plan_text = PLANNERS_WITH_A_HEURISTIC[planner]
    reference_problem = load(DOMAIN, PROBLEM)
    reference = plan_with(reference_problem, lambda state, interpretation: 0)
    if planner == "forward temporal":
        assert m.dravo_ttplan_validate(reference_problem, reference) == 1

    env = m.dravo_env_new()
    problem = m.dravo_parse_pddl(env, DOMAIN, PROBLEM)
    calls = []

    def deleting(state, interpretation):
        if not calls:
            m.delete_dravo_problem(problem)
            m.delete_dravo_env(env)
            gc.collect()
        calls.append(state)
        return 0

    plan = plan_with(problem, deleting)
    assert len(calls) > 1
    with pytest.raises(ValueError, match="^invalid null reference"):
        m.dravo_parse_pddl(env, DOMAIN, PROBLEM)
    with pytest.raises(ValueError, match="^invalid null reference"):
        plan_with(problem, deleting)
    gc.collect()
    assert plan_text(plan) == plan_text(reference)
    if planner == "forward temporal":
        steps = walk(m._dravo_ttplan_get_steps(plan), m.dravo_ttplan_step_iter_next,
                     m.dravo_ttplan_step_is_error)
        assert step_texts(steps) == [("0", "5", "action_move", ["l1", "l2"])]


class DeletingSequence:
    """A sequence of handles whose reading deletes the given proxies, as a
    sequence of the caller's may run any code."""

    def __init__(self, items, deleted):
        self.items, self.deleted = items, deleted

    def __len__(self):
        return len(self.items)

    def __getitem__(self, index):
        for delete, proxy in self.deleted:
            delete(proxy)
        self.deleted = []
        return self.items[index]


def test_arguments_deleted_while_a_later_argument_is_read_live_to_the_end_of_the_call():
    env = m.dravo_env_new()
    location = m.dravo_user_type_new(env, "Location")
    place = m.dravo_expr_make_instance_reference(env, m.dravo_instance_new(env, "l1", location))
    value = m.dravo_function_value_new()
    three = m.dravo_expr_make_integer_constant(env, 3)
    # The places are read after `value` was converted: the call still fills it.
    m._dravo_function_value_add_assignment(
        value, DeletingSequence([place], [(m.delete_dravo_function_value, value)]), 1, three)
    with pytest.raises(ValueError, match="^invalid null reference"):
        m.dravo_function_value_get_jth_param_of_ith_assignment(value, 0, 0)

    # A result made while its arguments' proxies are deleted holds them still.
    fluent_env = m.dravo_env_new()
    problem = m.dravo_parse_pddl(fluent_env, DOMAIN, PROBLEM)
    fluents = walk(m._dravo_problem_get_fluents(problem), m.dravo_fluent_iter_next,
                   m.dravo_fluent_is_error)
    (located,) = [f for f in fluents if m.dravo_fluent_get_name(f) == "located"]
    places = walk(m._dravo_problem_get_instances(problem), m.dravo_instance_iter_next,
                  m.dravo_instance_is_error)
    l1 = m.dravo_expr_make_instance_reference(
        fluent_env, next(p for p in places if m.dravo_instance_get_name(p) == "l1"))
    reference = m._dravo_expr_make_fluent_reference(
        fluent_env, located,
        DeletingSequence([l1], [(m.delete_dravo_fluent, located), (m.delete_dravo_env, fluent_env),
                                (m.delete_dravo_problem, problem)]), 1)
    del fluents, places, l1
    gc.collect()
    assert m.dravo_expr_get_anml(reference) == "located(l1)"
