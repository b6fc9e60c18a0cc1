"""The module's entries follow the C header: one per C function (destroy and
last-error functions excepted) in the header's order, after six entries per
handle kind and the method-binding helper."""
import pathlib
import re
import sys
import types

import rivoded
import _rivoded as m

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "bindings" / "python"))
import gen_header_rules  # noqa: E402

HOST_ATTRIBUTES = {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__"}


def header_functions():
    text = (ROOT / "include" / "dravo" / "api" / "dravo.h").read_text()
    return [name for name, _ in gen_header_rules.functions(text)]


def renames():
    text = (ROOT / "bindings" / "python" / "entries.i").read_text()
    return dict((c_name, entry) for entry, c_name in
                re.findall(r"^%rename\((_\w+)\) (\w+);", text, re.MULTILINE))


def test_module_holds_only_functions():
    names = [name for name in vars(m) if name not in HOST_ATTRIBUTES]
    assert all(isinstance(getattr(m, name), types.BuiltinFunctionType) for name in names)
    assert m.__doc__ is None


def test_entries_in_table_order():
    names = [name for name in vars(m) if name not in HOST_ATTRIBUTES]
    per_kind = [entry.format(kind) for kind in rivoded.HANDLE_KINDS for entry in (
        "{}_repr_set", "{}_repr_get", "new_{}", "delete_{}", "{}_swigregister", "{}_swiginit")]
    skipped = re.compile(r"^dravo_.*_destroy$|^dravo_get_last_error_message$|"
                         r"^dravo_reset_error_message$")
    renamed = renames()
    declared = header_functions()
    functions = [renamed.get(name, name) for name in declared if not skipped.match(name)]
    # The bridges close the table, each once the C function it calls is declared.
    bridges = ["py_" + name for name in (
        "dravo_simulated_effect_new", "dravo_do_ftp_planning_with_custom_heuristic",
        "dravo_do_didoror_planning_with_custom_heuristic") if name in declared]
    assert names == ["SWIG_PyInstanceMethod_New"] + per_kind + functions + bridges


def test_header_declares_the_frame():
    declared = header_functions()
    assert declared[:3] == ["dravo_get_last_error_message", "dravo_reset_error_message",
                            "dravo_get_version"]
    assert sum(name.endswith("_is_error") for name in declared) == 25
    assert sum(name.endswith("_destroy") for name in declared) == 24
