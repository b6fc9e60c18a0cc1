"""Plans from Python: built, printed, walked, read from a file and converted
between the two kinds."""
import pathlib

import pytest

import rivoded
import _rivoded as m
from problem_support import walk

FIXTURES = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "api"
DEREF = "InternalError: Error-object passed to deref function"


@pytest.fixture
def depot(env):
    """The depot problem with its load action and objects by name."""
    problem = m.dravo_parse_anml(env, str(FIXTURES / "depot.anml"))
    actions = walk(m._dravo_problem_get_actions(problem), m.dravo_action_iter_next,
                   m.dravo_action_is_error)
    objects = walk(m._dravo_problem_get_instances(problem), m.dravo_instance_iter_next,
                   m.dravo_instance_is_error)
    parts = {m.dravo_action_get_name(a): a for a in actions}
    parts.update({m.dravo_instance_get_name(o): o for o in objects})
    parts["problem"] = problem
    parts["done"] = m.dravo_expr_make_true(env)
    parts["arguments"] = [m.dravo_expr_make_instance_reference(env, parts[name])
                          for name in ("truck1", "pkg1")]
    return parts


def load_step(depot, start, duration="5/2"):
    return m._dravo_ttplan_step_new(start, depot["load"], depot["arguments"], 2, duration,
                                    depot["done"])


def tt_steps(plan):
    return walk(m._dravo_ttplan_get_steps(plan), m.dravo_ttplan_step_iter_next,
                m.dravo_ttplan_step_is_error)


def pot_ids(iterator):
    steps = walk(iterator, m.dravo_potplan_step_iter_next, m.dravo_potplan_step_is_error)
    return sorted(m.dravo_potplan_step_get_id(step) for step in steps)


def test_build_print_and_walk(env, depot):
    plan = m.dravo_ttplan_new(env)
    assert m.dravo_ttplan_get_size(plan) == 0
    assert m.dravo_ttplan_get_string(plan) == ""
    assert tt_steps(plan) == []
    assert m.dravo_ttplan_add_step(plan, load_step(depot, "0")) == 0
    assert m.dravo_ttplan_get_string(plan) == "0: load(truck1, pkg1) [2.5]\n"

    (step,) = tt_steps(plan)
    assert m.dravo_ttplan_step_get_start_time(step) == "0"
    assert m.dravo_ttplan_step_get_duration(step) == "5/2"
    assert m.dravo_action_equality(m.dravo_ttplan_step_get_action(step), depot["load"]) == 1
    assert m.dravo_ttplan_step_get_num_parameters(step) == 2
    assert m.dravo_expr_get_anml(m.dravo_ttplan_step_get_parameter(step, 0)) == "truck1"
    assert m.dravo_expr_equality(m.dravo_ttplan_step_get_post_condition(step), depot["done"]) == 1
    with pytest.raises(rivoded.DravoError, match=r"^vector::_M_range_check: __n \(which is 2\)"):
        m.dravo_ttplan_step_get_parameter(step, 2)


def test_steps_by_start_time_then_order_of_addition(env, depot):
    plan = m.dravo_ttplan_new(env)
    for start, duration in [("2", "1"), ("1", "2"), ("1/2", "3"), ("1", "4")]:
        m.dravo_ttplan_add_step(plan, load_step(depot, start, duration))
    assert m.dravo_ttplan_get_size(plan) == 4
    assert [(m.dravo_ttplan_step_get_start_time(s), m.dravo_ttplan_step_get_duration(s))
            for s in tt_steps(plan)] == [("1/2", "3"), ("1", "2"), ("1", "4"), ("2", "1")]


@pytest.mark.parametrize("given, read", [("7/2", "7/2"), ("4/2", "2"), ("-2/4", "-1/2")])
def test_start_times_are_exact(depot, given, read):
    assert m.dravo_ttplan_step_get_start_time(load_step(depot, given)) == read


def test_bad_step_arguments(env, depot):
    with pytest.raises(rivoded.DravoError):
        load_step(depot, "0.5")
    with pytest.raises(rivoded.DravoError, match="^" + DEREF + "$"):
        m._dravo_ttplan_step_new("0", depot["load"], depot["arguments"], 2, "1",
                                 rivoded.dravo_expr())
    with pytest.raises(ValueError):
        m._dravo_ttplan_step_new("0", depot["load"], depot["arguments"], 3, "1", depot["done"])
    with pytest.raises(TypeError, match="Invalid type for argument, dravo_expr object expected"):
        m._dravo_ttplan_step_new("0", depot["load"], [depot["load"]], 1, "1", depot["done"])


def test_object_action_step(env, depot):
    lab = m.dravo_expr_make_instance_reference(env, depot["lab"])
    step = m._dravo_ttplan_step_new_object_action("3", depot["load"], [lab], 1, "2", depot["done"],
                                                  depot["r1"])
    assert m.dravo_instance_equality(m.dravo_ttplan_step_get_instance(step), depot["r1"]) == 1
    plain = m.dravo_ttplan_step_get_instance(load_step(depot, "0"))
    assert m.dravo_instance_is_error(plain) == 0
    with pytest.raises(rivoded.DravoError, match="^" + DEREF + "$"):
        m.dravo_instance_get_name(plain)


def test_walking_a_temporary_plan(env, depot):
    def make_plan():
        plan = m.dravo_ttplan_new(env)
        for start in ("3", "1", "2"):
            m.dravo_ttplan_add_step(plan, load_step(depot, start))
        return plan

    # The plan proxy dies at once; the cursor keeps the plan alive.
    steps = m._dravo_ttplan_get_steps(make_plan())
    assert [m.dravo_ttplan_step_get_start_time(s) for s in walk(
        steps, m.dravo_ttplan_step_iter_next, m.dravo_ttplan_step_is_error)] == ["1", "2", "3"]

    partial = m.dravo_potplan_new(env)
    m._dravo_potplan_add_step(partial, "0", depot["load"], depot["arguments"], 2, "1", depot["done"])
    iterator = m.dravo_potplan_get_steps(partial)
    del partial
    assert pot_ids(iterator) == [1]


def test_partial_order_plan(env, depot):
    plan = m.dravo_potplan_new(env)
    first = m._dravo_potplan_add_step(plan, "0", depot["load"], depot["arguments"], 2, "5/2",
                                      depot["done"])
    second = m._dravo_potplan_add_step(plan, "3/2", depot["load"], depot["arguments"], 2, "1",
                                       depot["done"])
    assert [m.dravo_potplan_step_get_id(s) for s in (first, second)] == [1, 2]
    assert m.dravo_potplan_get_size(plan) == 2
    assert pot_ids(m.dravo_potplan_get_steps(plan)) == [1, 2]
    assert pot_ids(m.dravo_potplan_get_predecessors(plan, first)) == []
    assert m.dravo_potplan_step_get_delay_time(second) == "3/2"
    assert m.dravo_potplan_step_get_duration(second) == "1"
    assert m.dravo_expr_get_anml(m.dravo_potplan_step_get_parameter(second, 1)) == "pkg1"
    assert m.dravo_potplan_get_string(plan) == (
        "Steps to execute:\n"
        " 1) load(truck1, pkg1) with duration 5/2\n"
        " 2) load(truck1, pkg1) with delay 3/2 with duration 1\n"
        "Subject to:\n")

    other = m.dravo_potplan_new(env)
    stranger = m._dravo_potplan_add_step(other, "0", depot["load"], depot["arguments"], 2, "1",
                                         depot["done"])
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_potplan_get_predecessors(plan, stranger)
    assert str(raised.value) == "InternalError: Trying to access precedences of a non-existing step!"


def test_read_from_a_file(env, depot, tmp_path):
    path = tmp_path / "plan.txt"
    path.write_text("; a comment\n0: load(truck1, pkg1) [2.5]\n\n1/2: r1.go(lab) [2]\n")
    plan = m.dravo_parse_ttplan(depot["problem"], str(path))
    assert m.dravo_ttplan_get_string(plan) == "0: load(truck1, pkg1) [2.5]\n0.5: r1.go(lab) [2]\n"

    missing = str(tmp_path / "missing.txt")
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_parse_ttplan(depot["problem"], missing)
    assert str(raised.value) == "File '" + missing + "' does not exist!"
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_parse_ttplan(depot["problem"], str(tmp_path))
    assert str(raised.value) == "ParserError: Could not read the plan text at line 1"
    path.write_text("0: load(truck1, pkg1) [\n")
    with pytest.raises(rivoded.DravoError, match="^ParserError: at line 1: expected a duration"):
        m.dravo_parse_ttplan(depot["problem"], str(path))
    # A step printed without a duration reads back without one.
    path.write_text("0: load(truck1, pkg1)\n")
    plan = m.dravo_parse_ttplan(depot["problem"], str(path))
    assert m.dravo_ttplan_get_string(plan) == "0: load(truck1, pkg1)\n"


def test_conversions(env, depot):
    plan = m.dravo_ttplan_new(env)
    m.dravo_ttplan_add_step(plan, load_step(depot, "2", "1"))
    m.dravo_ttplan_add_step(plan, load_step(depot, "1/2"))
    partial = m.dravo_potplan_from_ttplan(plan)
    assert m.dravo_potplan_get_size(partial) == 2
    delays = sorted(m.dravo_potplan_step_get_delay_time(s) for s in walk(
        m.dravo_potplan_get_steps(partial), m.dravo_potplan_step_iter_next,
        m.dravo_potplan_step_is_error))
    assert delays == ["1/2", "2"]
    again = m.dravo_ttplan_from_potplan(partial)
    assert m.dravo_ttplan_get_string(again) == m.dravo_ttplan_get_string(plan)


def test_error_objects(env, depot):
    no_step = m.dravo_ttplan_step_iter_next(m._dravo_ttplan_get_steps(m.dravo_ttplan_new(env)))
    assert m.dravo_ttplan_step_is_error(no_step) == 1
    with pytest.raises(rivoded.DravoError, match="^" + DEREF + "$"):
        m.dravo_ttplan_step_get_duration(no_step)
    with pytest.raises(rivoded.DravoError, match="^" + DEREF + "$"):
        m.dravo_ttplan_add_step(rivoded.dravo_ttplan(), load_step(depot, "0"))
    with pytest.raises(ValueError, match="invalid null reference in method 'dravo_ttplan_add_step', "
                                         "argument 1 of type 'dravo_ttplan'"):
        m.dravo_ttplan_add_step(None, load_step(depot, "0"))
