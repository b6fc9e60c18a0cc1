/* Conversions beyond SWIG's own: owned text results, arrays of handles and
   of texts with their counts, long out-parameters and the single function
   value of a constant field.

   Arrays made for a call are temporaries with a small header that records how
   many elements Python gave and what keeps their contents alive; the count
   that C receives is checked against that length before the call, so C never
   reads past an array (the checks are derived from the header by
   gen_header_rules.py). The handles of an array are held for the call, as
   single handle arguments are (records.i). */

%header %{
#include <limits.h>

/* Holding the records of handle arguments for the length of a call
   (records.i): the holds from `from` to `to` are those of one argument. */
static int dravo_py_hold_for_call(PyObject *handle, Py_ssize_t *from, Py_ssize_t *to);
static void dravo_py_let_go_for_call(Py_ssize_t from, Py_ssize_t to);

typedef struct {
  Py_ssize_t length;              /* elements converted from Python */
  PyObject *keep;                 /* objects the elements point into, or NULL */
  Py_ssize_t held_from, held_to;  /* the holds of its handles for the call */
} dravo_py_array_header;

/* Keeps the elements aligned for any pointer or handle. */
#define DRAVO_PY_HEADER_SIZE ((sizeof(dravo_py_array_header) + 15) & ~(size_t)15)

static dravo_py_array_header *dravo_py_header_of(const void *items) {
  return (dravo_py_array_header *)((char *)items - DRAVO_PY_HEADER_SIZE);
}

/* A temporary array of `length` elements of `size` bytes, plus `extra`
   zeroed elements after them. */
static void *dravo_py_array_new(Py_ssize_t length, size_t size, Py_ssize_t extra) {
  char *block;
  if ((size_t)(length + extra) > (PY_SSIZE_T_MAX - DRAVO_PY_HEADER_SIZE) / size) {
    PyErr_NoMemory();
    return NULL;
  }
  block = (char *)PyMem_Calloc(1, DRAVO_PY_HEADER_SIZE + (size_t)(length + extra) * size);
  if (block == NULL) {
    PyErr_NoMemory();
    return NULL;
  }
  ((dravo_py_array_header *)block)->length = length;
  ((dravo_py_array_header *)block)->keep = NULL;
  ((dravo_py_array_header *)block)->held_from = ((dravo_py_array_header *)block)->held_to = 0;
  return block + DRAVO_PY_HEADER_SIZE;
}

static void dravo_py_array_free(const void *items) {
  dravo_py_array_header *header;
  if (items == NULL) return;
  header = dravo_py_header_of(items);
  dravo_py_let_go_for_call(header->held_from, header->held_to);
  Py_XDECREF(header->keep);
  PyMem_Free(header);
}

/* A sequence of proxies (or pointer objects) of one handle kind as an array of
   copies of their handles. Elements are read through the sequence protocol;
   None and proxies of other kinds are refused with `element_message`. */
static void *dravo_py_handle_array(PyObject *input, swig_type_info *type, size_t size,
                                   const char *element_message) {
  Py_ssize_t length, i;
  char *items;
  dravo_py_array_header *header;
  if (!PySequence_Check(input)) {
    PyErr_SetString(PyExc_TypeError, "Sequence object required");
    return NULL;
  }
  length = PySequence_Size(input);
  if (length < 0) return NULL;
  items = (char *)dravo_py_array_new(length, size, 0);
  if (items == NULL) return NULL;
  header = dravo_py_header_of(items);
  for (i = 0; i < length; ++i) {
    void *record = NULL;
    int res, held;
    PyObject *element = PySequence_GetItem(input, i);
    if (element == NULL) break;
    res = SWIG_ConvertPtr(element, &record, type, 0);
    if (!SWIG_IsOK(res) || record == NULL) {
      Py_DECREF(element);
      PyErr_SetString(PyExc_TypeError, element_message);
      break;
    }
    held = dravo_py_hold_for_call(element, &header->held_from, &header->held_to);
    Py_DECREF(element);
    if (held < 0) break;
    memcpy(items + (size_t)i * size, record, size);
  }
  if (i < length) {
    dravo_py_array_free(items);
    return NULL;
  }
  return items;
}

/* C would read a text only up to an embedded NUL (a path "a\0b" would open
   "a"): such a text is refused, as Python's own file functions refuse it.
   `length` excludes the terminating NUL. */
static int dravo_py_whole_text(const char *text, size_t length) {
  if (text == NULL || strlen(text) == length) return 1;
  PyErr_SetString(PyExc_ValueError, "embedded null character");
  return 0;
}

/* A list of str as an array of their UTF-8 texts followed by a null entry;
   each text must be whole. */
static const char **dravo_py_text_array(PyObject *input) {
  Py_ssize_t length, i;
  const char **items;
  PyObject *encodings;
  if (!PyList_Check(input)) {
    PyErr_SetString(PyExc_TypeError, "not a list");
    return NULL;
  }
  length = PyList_GET_SIZE(input);
  items = (const char **)dravo_py_array_new(length, sizeof(const char *), 1);
  if (items == NULL) return NULL;
  encodings = PyList_New(length);
  if (encodings == NULL) {
    dravo_py_array_free(items);
    return NULL;
  }
  dravo_py_header_of(items)->keep = encodings;
  for (i = 0; i < length; ++i) {
    PyObject *element = PyList_GET_ITEM(input, i);
    PyObject *encoded;
    if (!PyUnicode_Check(element)) {
      PyErr_SetString(PyExc_TypeError, "list must contain strings");
      break;
    }
    encoded = PyUnicode_AsUTF8String(element);
    if (encoded == NULL) break;
    PyList_SET_ITEM(encodings, i, encoded);
    items[i] = PyBytes_AS_STRING(encoded);
    if (!dravo_py_whole_text(items[i], (size_t)PyBytes_GET_SIZE(encoded))) break;
  }
  if (i < length) {
    dravo_py_array_free(items);
    return NULL;
  }
  return items;
}

/* One proxy of a function value as an array of one handle; None gives no
   array. Returns 0 when the argument is neither. */
static int dravo_py_single_handle_array(PyObject *input, swig_type_info *type, size_t size,
                                        void **items) {
  void *record = NULL;
  dravo_py_array_header *header;
  *items = NULL;
  if (input == Py_None) return 1;
  if (!SWIG_IsOK(SWIG_ConvertPtr(input, &record, type, 0)) || record == NULL) return 0;
  *items = dravo_py_array_new(1, size, 0);
  if (*items == NULL) return 0;
  memcpy(*items, record, size);
  header = dravo_py_header_of(*items);
  if (dravo_py_hold_for_call(input, &header->held_from, &header->held_to) == 0) return 1;
  dravo_py_array_free(*items);
  *items = NULL;
  return 0;
}

/* Refuses a count that would make C read past an array of the call. */
static int dravo_py_count_fits(const void *items, long long count, const char *entry,
                               int array_position, int count_position) {
  Py_ssize_t length = items != NULL ? dravo_py_header_of(items)->length : 0;
  if (count <= (long long)length) return 1;
  PyErr_Format(PyExc_ValueError,
               "in method '%s', argument %d: the count %lld exceeds the length %zd of argument %d",
               entry, count_position, count, length, array_position);
  return 0;
}

/* A text the C interface made for the caller: decoded strictly, then freed,
   also when decoding fails. */
static PyObject *dravo_py_owned_text(char *text) {
  PyObject *result;
  if (text == NULL) Py_RETURN_NONE;
  result = PyUnicode_DecodeUTF8(text, (Py_ssize_t)strlen(text), "strict");
  free(text);
  return result;
}
%}

/* A returned char * is a heap copy made for the caller (const char * is
   borrowed and keeps SWIG's conversion). */
%typemap(out, noblock=1) char * {
  $result = dravo_py_owned_text($1);
  if ($result == NULL) SWIG_fail;
}

/* An array of handles of one kind; expanded for every kind by records.i. */
%define DRAVO_HANDLE_ARRAY(TYPE)
%typemap(in, noblock=1) TYPE * {
  $1 = (TYPE *)dravo_py_handle_array($input, $descriptor(TYPE *), sizeof(TYPE),
                                     "Invalid type for argument, " #TYPE " object expected");
  if ($1 == NULL) SWIG_fail;
}
%typemap(freearg, noblock=1) TYPE * {
  dravo_py_array_free($1);
}
%enddef

/* A text argument: SWIG's conversion (None is a null pointer), refusing a
   text with an embedded NUL. */
%typemap(in, noblock=1) char *, const char * (int res, char *buf = 0, size_t size = 0,
                                              int alloc = 0) {
  res = SWIG_AsCharPtrAndSize($input, &buf, &size, &alloc);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  if (size > 0 && !dravo_py_whole_text(buf, size - 1)) SWIG_fail;
  $1 = ($1_ltype)buf;
}
%typemap(freearg, noblock=1) char *, const char * {
  if (alloc$argnum == SWIG_NEWOBJ) free((char *)buf$argnum);
}

/* A list of texts, followed by its count. */
%typemap(in, noblock=1) const char ** {
  $1 = ($1_ltype)dravo_py_text_array($input);
  if ($1 == NULL) SWIG_fail;
}
%typemap(freearg, noblock=1) const char ** {
  dravo_py_array_free($1);
}

/* The values of a constant field: one function value proxy, or None, counted
   together with the instances before it. */
%typemap(arginit, noblock=1) dravo_function_value [] {
  $1 = NULL; /* SWIG leaves array parameters uninitialised; freearg reads it */
}
%typemap(in, noblock=1) dravo_function_value [] (void *items = 0) {
  if (!dravo_py_single_handle_array($input, $descriptor(dravo_function_value *),
                                    sizeof(dravo_function_value), &items)) {
    if (!PyErr_Occurred()) {
      %argument_fail(SWIG_TypeError, "$type", $symname, $argnum);
    }
    SWIG_fail;
  }
  $1 = (dravo_function_value *)items;
}
%typemap(freearg, noblock=1) dravo_function_value [] {
  dravo_py_array_free($1);
}

/* long out-parameters: no Python argument; the result becomes the list
   [C result, first value, ...]. */
%typemap(in, numinputs=0, noblock=1) long * (long value = 0) {
  $1 = &value;
}
%typemap(argout, noblock=1) long * {
  $result = SWIG_Python_AppendOutput($result, PyLong_FromLong(*$1));
}

/* The bridges take any Python object as the callable, except None. */
%typemap(in, noblock=1) PyObject *callable {
  if ($input == Py_None) {
    PyErr_Format(PyExc_TypeError, "in method '%s', argument %d: a callable is required, not None",
                 "$symname", $argnum);
    SWIG_fail;
  }
  $1 = $input;
}

/* A callback argument takes None or a pointer object of its kind (Python
   callables go through the bridge entries); a wrong one is named by the C
   declarator of the callback type, not by the typedef. */
%define DRAVO_CALLBACK_ARGUMENT(TYPE, DECLARATOR)
%typemap(in, noblock=1) TYPE (int res) {
  res = SWIG_ConvertFunctionPtr($input, (void **)(&$1), $descriptor);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, DECLARATOR, $symname, $argnum);
  }
}
%enddef
DRAVO_CALLBACK_ARGUMENT(dravo_simulated_effect_callback,
    "void (*)(dravo_classical_state,dravo_interpretation,dravo_vector_expr,dravo_vector_expr,void *)")
DRAVO_CALLBACK_ARGUMENT(dravo_heuristic_callback,
    "double (*)(dravo_classical_state,dravo_interpretation,void *)")

/* Every pointer kind the module knows, also those no entry uses yet. */
%types(char **, long *, dravo_simulated_effect_callback, dravo_heuristic_callback);

/* The state vector: the first n values as floats, then the array is freed.
   The array is as long as the whole vector, never shorter than the state
   size, so an n above the state size is refused before the call. */
%typemap(check, noblock=1) size_t n {
  if ($1 > (size_t)dravo_get_state_size(arg1)) {
    dravo_reset_error_message();
    PyErr_SetString(PyExc_ValueError, "n is larger than the simulator's state size");
    SWIG_fail;
  }
}
%typemap(out, noblock=1) float * {
  {
    size_t count = arg3, i;
    $result = PyList_New((Py_ssize_t)count);
    for (i = 0; $result != NULL && i < count; ++i) {
      PyObject *item = PyFloat_FromDouble((double)$1[i]);
      if (item == NULL) {
        Py_CLEAR($result);
        break;
      }
      PyList_SET_ITEM($result, (Py_ssize_t)i, item);
    }
    free($1);
    if ($result == NULL) SWIG_fail;
  }
}
