"""The protocol of every entry: argument counts and conversions, the last
error message, and DravoError."""
import sys
import types

import pytest

import rivoded
import _rivoded as m
from conftest import last_error_message


def test_failure_raises_dravo_error_with_the_c_message(env):
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_env_set_integer_option(env, "weight", 1)
    assert str(raised.value) == "InvalidParameterError: Undefined option weight"
    assert raised.value.args == ("InvalidParameterError: Undefined option weight",)


def test_only_the_message_decides_failure(env):
    with pytest.raises(rivoded.DravoError):
        m.dravo_env_get_warning(env, 0)
    # The next entry clears the message before its call and succeeds.
    assert m.dravo_env_set_float_option(env, "weight", 0.25) == 0
    assert m.dravo_env_get_warnings_num(env) == 0


def test_error_object_gives_the_deref_message(module):
    empty = rivoded.dravo_env()
    assert m.dravo_env_is_error(empty) == 1
    with pytest.raises(rivoded.DravoError, match="^InternalError: Error-object passed to deref function$"):
        m.dravo_env_set_boolean_option(empty, "debug", 1)


def test_range_message_of_warnings(env):
    with pytest.raises(rivoded.DravoError) as raised:
        m.dravo_env_get_warning(env, 3)
    assert str(raised.value) == "vector::_M_range_check: __n (which is 3) >= this->size() (which is 0)"


@pytest.mark.parametrize("call, exception, message", [
    (lambda e: m.dravo_env_is_error(None), ValueError,
     "invalid null reference in method 'dravo_env_is_error', argument 1 of type 'dravo_env'"),
    (lambda e: m.dravo_env_is_error(5), TypeError,
     "in method 'dravo_env_is_error', argument 1 of type 'dravo_env'"),
    (lambda e: m.dravo_env_is_error(rivoded.dravo_problem()), TypeError,
     "in method 'dravo_env_is_error', argument 1 of type 'dravo_env'"),
    (lambda e: m.dravo_set_logging_level(2147483648), OverflowError,
     "in method 'dravo_set_logging_level', argument 1 of type 'int'"),
    (lambda e: m.dravo_set_logging_level("2"), TypeError,
     "in method 'dravo_set_logging_level', argument 1 of type 'int'"),
    (lambda e: m.dravo_set_logging_level(1.0), TypeError,
     "in method 'dravo_set_logging_level', argument 1 of type 'int'"),
    (lambda e: m.dravo_env_get_warning(e, -1), OverflowError,
     "in method 'dravo_env_get_warning', argument 2 of type 'unsigned int'"),
    (lambda e: m.dravo_env_set_integer_option(e, "smt-max-horizon", 2**31), OverflowError,
     "in method 'dravo_env_set_integer_option', argument 3 of type 'int'"),
    (lambda e: m.dravo_env_set_float_option(e, "weight", 1e39), OverflowError,
     "in method 'dravo_env_set_float_option', argument 3 of type 'float'"),
    (lambda e: m.dravo_env_set_float_option(e, "weight", 10**400), TypeError,
     "in method 'dravo_env_set_float_option', argument 3 of type 'float'"),
    (lambda e: m.dravo_env_set_string_option(e, b"plan-epsilon", "0.1"), TypeError,
     "in method 'dravo_env_set_string_option', argument 2 of type 'char const *'"),
    (lambda e: m.dravo_env_set_string_option(e, "plan-epsilon", "\udc80"), TypeError,
     "in method 'dravo_env_set_string_option', argument 3 of type 'char const *'"),
])
def test_argument_errors(env, call, exception, message):
    with pytest.raises(exception) as raised:
        call(env)
    assert str(raised.value) == message


def test_argument_error_leaves_the_last_message_alone(env):
    with pytest.raises(rivoded.DravoError):
        m.dravo_env_set_integer_option(env, "weight", 1)
    with pytest.raises(OverflowError):
        m.dravo_set_logging_level(2**31)
    # The C function was not called and nothing cleared the message.
    assert last_error_message() == "InvalidParameterError: Undefined option weight"


def test_message_stays_set_after_the_failed_entry(env):
    with pytest.raises(rivoded.DravoError):
        m.dravo_env_get_warning(env, 1)
    assert last_error_message().startswith("vector::_M_range_check")
    m.dravo_get_version()
    assert last_error_message() is None


@pytest.mark.parametrize("call, message", [
    (lambda e: m.dravo_env_set_boolean_option(e, "debug"),
     "dravo_env_set_boolean_option expected 3 arguments, got 2"),
    (lambda e: m.dravo_env_set_boolean_option(e, "debug", 1, 2),
     "dravo_env_set_boolean_option expected 3 arguments, got 4"),
    (lambda e: m.dravo_env_swiginit(rivoded.dravo_env()),
     "swiginit expected 2 arguments, got 1"),
    (lambda e: m.dravo_env_swigregister((rivoded.dravo_env, rivoded.dravo_env)),
     "swigregister expected 1 arguments, got 2"),
])
def test_argument_count_errors(env, call, message):
    with pytest.raises(TypeError) as raised:
        call(env)
    assert str(raised.value) == message


def test_interpreter_checks_one_and_no_argument_forms(env):
    with pytest.raises(TypeError):
        m.dravo_get_version(env)
    with pytest.raises(TypeError):
        m.dravo_env_is_error()
    with pytest.raises(TypeError):
        m.dravo_env_is_error(env=env)


def test_scalar_conversions(env):
    assert m.dravo_set_logging_level(True) == 0
    assert m.dravo_set_logging_level(-3) == 0
    assert m.dravo_set_logging_level(9) == 0
    m.dravo_set_logging_level(1)
    assert m.dravo_env_set_boolean_option(env, "debug", 2) == 0
    assert m.dravo_env_set_float_option(env, "weight", float("inf")) == 0
    assert m.dravo_env_set_float_option(env, "weight", 3) == 0
    assert m.dravo_env_set_string_option(env, "plan-epsilon", "0.1") == 0


def test_none_text_is_a_null_text(env):
    with pytest.raises(rivoded.DravoError, match="^basic_string::_M_construct null not valid$"):
        m.dravo_env_set_string_option(env, "plan-epsilon", None)
    with pytest.raises(rivoded.DravoError, match="^basic_string::_M_construct null not valid$"):
        m.dravo_env_set_float_option(env, None, 0.5)


def test_text_list_option(env):
    assert m._dravo_env_set_vector_string_option(env, "ftp-heuristic", ["hadd"], 1) == 0
    assert m._dravo_env_set_vector_string_option(env, "ftp-heuristic", [], 0) == 0
    with pytest.raises(rivoded.DravoError, match="^InvalidParameterError: Undefined option nothing$"):
        m._dravo_env_set_vector_string_option(env, "nothing", ["hadd"], 1)
    with pytest.raises(TypeError, match="^not a list$"):
        m._dravo_env_set_vector_string_option(env, "ftp-heuristic", ("hadd",), 1)
    with pytest.raises(TypeError, match="^list must contain strings$"):
        m._dravo_env_set_vector_string_option(env, "ftp-heuristic", ["hadd", b"hff"], 2)


def test_count_beyond_the_list_is_refused_before_the_call(env):
    with pytest.raises(ValueError) as raised:
        m._dravo_env_set_vector_string_option(env, "ftp-heuristic", ["hadd"], 2)
    assert str(raised.value) == ("in method '_dravo_env_set_vector_string_option', argument 4: "
                                 "the count 2 exceeds the length 1 of argument 3")


def test_texts(env):
    assert m.dravo_get_version() == "Dravo v0.0.1"
    assert m.dravo_env_get_warnings_num(env) == 0


def test_missing_package_still_reports_the_message(env, monkeypatch):
    monkeypatch.setitem(sys.modules, "rivoded", types.ModuleType("rivoded"))
    with pytest.raises(RuntimeError) as raised:
        m.dravo_env_set_integer_option(env, "weight", 1)
    assert str(raised.value) == "InvalidParameterError: Undefined option weight"
    assert isinstance(raised.value.__context__, AttributeError)
