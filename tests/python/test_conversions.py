"""Conversions of arrays, text lists, counts, texts and out-parameters, through
the probe module, which is built from the same interface files as _rivoded."""
import pathlib
import textwrap

import pytest

import rivoded
import _rivoded as m
import _rivoded_probe as probe
from conftest import run_python


@pytest.fixture
def exprs(env):
    # Expression proxies with non-null records; the probe never reads through
    # their repr.
    made = []
    for _ in range(3):
        proxy = rivoded.dravo_expr()
        m.dravo_expr_repr_set(proxy, m.dravo_env_repr_get(env))
        made.append(proxy)
    return made


def test_handle_sequences(exprs):
    assert probe.dravo_probe_count_exprs(exprs, 3) == 3
    assert probe.dravo_probe_count_exprs(tuple(exprs), 2) == 2  # a shorter count reads fewer
    assert probe.dravo_probe_count_exprs([], 0) == 0
    assert probe.dravo_probe_count_exprs("", 0) == 0  # an empty str is an empty sequence
    assert probe.dravo_probe_count_exprs(exprs, -1) == 0


@pytest.mark.parametrize("sequence, message", [
    ({1, 2}, "Sequence object required"),
    ({}, "Sequence object required"),
    ((x for x in ()), "Sequence object required"),
    ("ab", "Invalid type for argument, dravo_expr object expected"),
    ([rivoded.dravo_env()], "Invalid type for argument, dravo_expr object expected"),
    ([None], "Invalid type for argument, dravo_expr object expected"),
])
def test_handle_sequence_errors(sequence, message):
    with pytest.raises(TypeError) as raised:
        probe.dravo_probe_count_exprs(sequence, 0)
    assert str(raised.value) == message


def test_count_beyond_a_sequence_is_refused(exprs):
    with pytest.raises(ValueError) as raised:
        probe.dravo_probe_count_exprs(exprs[:1], 2)
    assert str(raised.value) == ("in method 'dravo_probe_count_exprs', argument 2: "
                                 "the count 2 exceeds the length 1 of argument 1")


def test_sequence_whose_items_fail():
    class Broken:
        def __len__(self):
            return 2

        def __getitem__(self, index):
            raise KeyError(index)

    with pytest.raises(KeyError):
        probe.dravo_probe_count_exprs(Broken(), 2)


def test_text_lists():
    assert probe.dravo_probe_join(["a", "b", "c"], 3) == "a|b|c"
    assert probe.dravo_probe_join(["a", "b"], 1) == "a"
    assert probe.dravo_probe_join([], 0) == ""
    assert probe.dravo_probe_join(["é"], 1) == "é"
    with pytest.raises(UnicodeEncodeError):
        probe.dravo_probe_join(["\udc80"], 1)
    with pytest.raises(ValueError, match="the count 3 exceeds the length 2 of argument 1"):
        probe.dravo_probe_join(["a", "b"], 3)


def test_texts_with_an_embedded_null_are_refused():
    # Run apart, as a text cut at its NUL could reach anything in C.
    fixtures = pathlib.Path(__file__).resolve().parents[1] / "fixtures" / "api"
    result = run_python(textwrap.dedent(f"""
        import rivoded, _rivoded as m, _rivoded_probe as probe
        env = m.dravo_env_new()
        action = rivoded.dravo_action()
        post = rivoded.dravo_expr()
        calls = [
            lambda: m.dravo_parse_anml(env, {str(fixtures / "robots.anml")!r} + "\\0.bak"),
            lambda: m.dravo_parse_pddl(env, {str(fixtures / "robots_domain.pddl")!r},
                                       {str(fixtures / "robots_problem.pddl")!r} + "\\0"),
            lambda: m.dravo_user_type_new(env, "Ro\\0bot"),
            lambda: m.dravo_env_set_string_option(env, "\\0", "x"),
            lambda: m._dravo_ttplan_step_new("1\\0", action, [], 0, "2", post),
            lambda: m._dravo_ttplan_step_new("1", action, [], 0, "2\\0", post),
            lambda: probe.dravo_probe_join(["a", "b\\0c"], 2),
            lambda: m._dravo_fluent_new(env, "f", m.dravo_boolean_type(env), ["\\0"], 1, [], 0),
        ]
        for call in calls:
            try:
                call()
                print("accepted")
            except ValueError as error:
                print(error)
        print(m.dravo_user_type_new(env, "Robot") is not None)
    """))
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["embedded null character"] * 8 + ["True"]


def test_wrong_callbacks_are_named_by_their_declarator(env):
    with pytest.raises(TypeError) as raised:
        m._dravo_simulated_effect_new(m.dravo_expr_make_start_anchor(env), [], 0,
                                      lambda *views: None, None)
    assert str(raised.value) == (
        "in method '_dravo_simulated_effect_new', argument 4 of type 'void (*)(dravo_classical_state,"
        "dravo_interpretation,dravo_vector_expr,dravo_vector_expr,void *)'")
    with pytest.raises(TypeError) as raised:
        probe.dravo_probe_run_heuristic(print, None, 1)
    assert str(raised.value) == ("in method 'dravo_probe_run_heuristic', argument 1 of type "
                                 "'double (*)(dravo_classical_state,dravo_interpretation,void *)'")
    assert probe.dravo_probe_run_effect(None, None, 0) == 0  # None is a null callback


def test_owned_and_borrowed_texts():
    with pytest.raises(UnicodeDecodeError):
        probe.dravo_probe_invalid_owned_text()
    assert probe.dravo_probe_invalid_borrowed_text() == "bad \udcff text"


def test_out_parameters_make_a_list():
    assert probe.dravo_probe_divide(7, 2) == [0, 3, 1]
    with pytest.raises(TypeError, match="expected 2 arguments, got 3"):
        probe.dravo_probe_divide(7, 2, 0)


def test_single_function_value_as_an_array(env):
    instance = rivoded.dravo_instance()
    value = rivoded.dravo_function_value()
    m.dravo_function_value_repr_set(value, m.dravo_env_repr_get(env))
    value.this.disown()  # its repr is no function value holder: never destroy it
    assert probe.dravo_probe_field([instance], value, 1) == 1
    assert probe.dravo_probe_field([], None, 0) == 0
    with pytest.raises(ValueError, match="argument 3: the count 1 exceeds the length 0 of argument 2"):
        probe.dravo_probe_field([instance], None, 1)
    with pytest.raises(ValueError, match="argument 3: the count 2 exceeds the length 1 of argument 1"):
        probe.dravo_probe_field([instance], value, 2)
    with pytest.raises(TypeError) as raised:
        probe.dravo_probe_field([instance], [value], 1)
    assert str(raised.value) == ("in method 'dravo_probe_field', argument 2 of type "
                                 "'dravo_function_value []'")


def test_optional_trailing_arguments(env):
    assert probe.dravo_probe_optional(env) == 1
    assert probe.dravo_probe_optional(env, 1) == 11
    assert probe.dravo_probe_optional(env, 0, 0) == 0
    with pytest.raises(TypeError) as raised:
        probe.dravo_probe_optional(env, 0, 0, 0)
    assert str(raised.value) == "dravo_probe_optional expected at most 3 arguments, got 4"
    with pytest.raises(TypeError) as raised:
        probe.dravo_probe_optional()
    assert str(raised.value) == "dravo_probe_optional expected at least 1 arguments, got 0"
    with pytest.raises(TypeError, match="argument 2 of type 'int'"):
        probe.dravo_probe_optional(env, None)
    assert probe.dravo_probe_reference(env) == 0  # null array, count 0
    assert probe.dravo_probe_reference(env, []) == 1000


def test_modules_share_the_type_table(env):
    # The probe module's results take the classes registered through _rivoded.
    assert type(probe.dravo_env_new()) is rivoded.dravo_env
    assert probe.dravo_env_is_error(env) == 0
