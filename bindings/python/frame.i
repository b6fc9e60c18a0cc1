/* The protocol every entry of the module follows, and the kept exception of
   the callable bridges that the protocol reports.

   An entry converts its arguments, clears the C interface's last error
   message, calls the C function, and raises rivoded.DravoError when the call
   left a message (the C result is then dropped). A Python exception raised by
   a callable that the library called during the C call is kept (C cannot
   carry it) and raised by the entry instead, after the C result was converted
   and released again. */

%header %{
#include <string.h>

/* Depth of the C calls in progress: a callable bridged into the library may
   call entries while an outer entry's C call runs. */
static int dravo_py_call_depth = 0;

/* The exception kept from a failed callable, and the depth of the C call
   during which it happened. While one is kept, the trampolines call no
   Python. */
static struct {
  PyObject *type, *value, *traceback;
  int depth;
} dravo_py_kept = {NULL, NULL, NULL, 0};

static int dravo_py_keeping(void) { return dravo_py_kept.type != NULL; }

/* Moves the pending Python exception into the keep. */
static void dravo_py_keep_exception(void) {
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  if (dravo_py_keeping() || type == NULL) {
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return;
  }
  dravo_py_kept.type = type;
  dravo_py_kept.value = value;
  dravo_py_kept.traceback = traceback;
  dravo_py_kept.depth = dravo_py_call_depth;
}

/* True in an entry whose own C call ran the callable that failed. */
static int dravo_py_kept_for_this_entry(void) {
  return dravo_py_keeping() && dravo_py_kept.depth == dravo_py_call_depth + 1;
}

/* Releases the entry's result and raises the kept exception instead. The
   exception leaves the keep first: releasing a handle proxy runs its deleter,
   an entry of its own, which must not take it. */
static PyObject *dravo_py_discard_and_raise_kept(PyObject *result) {
  PyObject *type = dravo_py_kept.type, *value = dravo_py_kept.value,
           *traceback = dravo_py_kept.traceback;
  dravo_py_kept.type = dravo_py_kept.value = dravo_py_kept.traceback = NULL;
  Py_XDECREF(result);
  PyErr_Restore(type, value, traceback);
  return NULL;
}

/* Raises rivoded.DravoError(message). The package is looked up on every
   failure, never cached. Without the package or its class the message is
   still raised, as a RuntimeError whose context is the lookup's failure. */
static void dravo_py_raise_dravo_error(const char *message) {
  PyObject *text = PyUnicode_DecodeUTF8(message, (Py_ssize_t)strlen(message), "surrogateescape");
  PyObject *package, *error_class = NULL;
  if (text == NULL) return;
  package = PyImport_ImportModule("rivoded");
  if (package != NULL) {
    error_class = PyObject_GetAttrString(package, "DravoError");
    Py_DECREF(package);
  }
  if (error_class != NULL) {
    PyErr_SetObject(error_class, text);
    Py_DECREF(error_class);
  } else {
    PyObject *type, *value, *traceback, *new_type, *new_value, *new_traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyErr_SetObject(PyExc_RuntimeError, text);
    PyErr_Fetch(&new_type, &new_value, &new_traceback);
    PyErr_NormalizeException(&new_type, &new_value, &new_traceback);
    if (new_value != NULL && value != NULL) {
      PyException_SetContext(new_value, value); /* steals value */
      value = NULL;
    }
    PyErr_Restore(new_type, new_value, new_traceback);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
  }
  Py_DECREF(text);
}

/* After the C call: raises DravoError when a message is set and no kept
   exception of this entry takes precedence. */
static int dravo_py_c_call_failed(void) {
  const char *message;
  if (dravo_py_kept_for_this_entry()) return 0;
  message = dravo_get_last_error_message();
  if (message == NULL) return 0;
  dravo_py_raise_dravo_error(message);
  return 1;
}
%}

%exception {
  dravo_reset_error_message();
  ++dravo_py_call_depth;
  $action
  --dravo_py_call_depth;
  if (dravo_py_c_call_failed()) SWIG_fail;
}

/* The kept exception of a failed callable wins over the C result, which is
   released (a handle proxy destroys its handle as it dies). */
%typemap(ret, noblock=1) SWIGTYPE, SWIGTYPE *, void, int, unsigned int, long, double, float *,
                         char *, const char * {
  if (dravo_py_kept_for_this_entry()) return dravo_py_discard_and_raise_kept(resultobj);
}
