#!/usr/bin/env python3
"""Adjusts the wrapper that SWIG generated, in three places.

- Method table: SWIG's fast proxy mode adds two helper entries to the front
  of the table, SWIG_PyInstanceMethod_New and SWIG_PyStaticMethod_New. The
  companion package uses the first; the module has no static methods, so the
  second entry is dropped.
- Binding a second pointer object to a proxy (the swiginit entries): SWIG
  releases the result of the append without testing it, which crashes when
  the object given is no pointer object; the fixed code raises the append's
  TypeError instead.
- The destroy function of a registered class ("__swig_destroy__"): SWIG reads
  the flags of any such attribute as a C function's and, for a one-argument
  one, later calls it as a C function, which crashes for a Python function or
  lambda. The fixed code takes only a C function for one, and calls anything
  else with a new non-owning pointer object of the same address and kind.

Each edit must find exactly what it expects, or the build fails: a change of
SWIG cannot go unnoticed.

Usage: fix_wrapper.py GENERATED_WRAPPER OUTPUT_WRAPPER
"""
import re
import sys

INSTANCE_ENTRY = '{ "SWIG_PyInstanceMethod_New", SWIG_PyInstanceMethod_New, METH_O, NULL},'
TABLE_START = re.compile(r"static PyMethodDef SwigMethods\[\] = \{\n\s*(.*)\n")
STATIC_ENTRY = re.compile(
    r'^\s*\{ "SWIG_PyStaticMethod_New", SWIG_PyStaticMethod_New, METH_O, NULL\},\n', re.MULTILINE)
UNCHECKED_APPEND = "      Py_DECREF(SwigPyObject_append((PyObject*) sthis, obj[1]));\n"
CHECKED_APPEND = """      PyObject *appended = SwigPyObject_append((PyObject*) sthis, obj[1]);
      if (!appended) return NULL;
      Py_DECREF(appended);
"""

UNCHECKED_DESTROY_FLAGS = (
    "      data->delargs = !(PyCFunction_GET_FLAGS(data->destroy) & METH_O);\n")
CHECKED_DESTROY_FLAGS = (
    "      data->delargs = !(PyCFunction_Check(data->destroy) &&\n"
    "                        (PyCFunction_GET_FLAGS(data->destroy) & METH_O));\n")


def fail(path, what):
    sys.exit(f"{path}: {what}; has the SWIG version changed?")


def main(source, target):
    with open(source, encoding="utf-8") as stream:
        text = stream.read()
    table = TABLE_START.search(text)
    if table is None or table.group(1).strip() != INSTANCE_ENTRY:
        fail(source, "the method table does not start with SWIG_PyInstanceMethod_New")
    text, removed = STATIC_ENTRY.subn("", text)
    if removed == 0:
        fail(source, "no SWIG_PyStaticMethod_New entry to remove")
    if text.count(UNCHECKED_APPEND) != 1:
        fail(source, "the unchecked append of SWIG_Python_InitShadowInstance was not found")
    text = text.replace(UNCHECKED_APPEND, CHECKED_APPEND)
    if text.count(UNCHECKED_DESTROY_FLAGS) != 1:
        fail(source, "the flags test of the destroy function was not found")
    text = text.replace(UNCHECKED_DESTROY_FLAGS, CHECKED_DESTROY_FLAGS)
    with open(target, "w", encoding="utf-8") as stream:
        stream.write(text)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
