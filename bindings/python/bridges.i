/* Trampolines: C callbacks of the library's callback types that call a
   Python callable passed as their user data.

   The callable receives views: non-owning pointer objects (wrapped in the
   registered proxy classes) of the trampoline's own copies of the handles
   (its by-value parameters).
   When the call returns, the views forget their address, so a view that the
   callable kept fails cleanly when used later.

   A callable that raises (or a heuristic whose result is no number) cannot
   hand its exception through C: it is kept (frame.i) and raised by the entry
   whose C call ran it. Until then the trampolines call no Python: a heuristic
   scores every state as a dead end (-1) so that the search ends soon, and a
   simulated effect writes no values. */

%header %{
/* A view of a handle copy: the bare pointer object and what the callable
   gets (its proxy, or the pointer object itself without a registered class). */
typedef struct {
  PyObject *pointer;
  PyObject *view;
} dravo_py_view;

static int dravo_py_view_open(dravo_py_view *view, void *record, swig_type_info *type) {
  SwigPyClientData *data = (SwigPyClientData *)type->clientdata;
  view->pointer = SwigPyObject_New(record, type, 0);
  view->view = NULL;
  if (view->pointer == NULL) return 0;
  if (data != NULL) {
    view->view = SWIG_Python_NewShadowInstance(data, view->pointer);
  } else {
    Py_INCREF(view->pointer);
    view->view = view->pointer;
  }
  return view->view != NULL;
}

static void dravo_py_view_close(dravo_py_view *view) {
  if (view->pointer != NULL) ((SwigPyObject *)view->pointer)->ptr = NULL;
  Py_XDECREF(view->view);
  Py_XDECREF(view->pointer);
}

/* Calls the callable with views of the handle copies and returns its result,
   or NULL with the exception kept. The views are closed in any case. */
static PyObject *dravo_py_call_with_views(PyObject *callable, void **records,
                                          swig_type_info **types, int count) {
  dravo_py_view views[4] = {{NULL, NULL}, {NULL, NULL}, {NULL, NULL}, {NULL, NULL}};
  PyObject *arguments = NULL, *result = NULL;
  int opened = 0, i;
  while (opened < count && dravo_py_view_open(&views[opened], records[opened], types[opened]))
    ++opened;
  if (opened == count) arguments = PyTuple_New(count);
  if (arguments != NULL) {
    for (i = 0; i < count; ++i) {
      Py_INCREF(views[i].view);
      PyTuple_SET_ITEM(arguments, i, views[i].view);
    }
    result = PyObject_Call(callable, arguments, NULL);
  }
  if (result == NULL) dravo_py_keep_exception();
  Py_XDECREF(arguments);
  for (i = 0; i < count; ++i) dravo_py_view_close(&views[i]);
  return result;
}

static void PythonCallBack(dravo_classical_state state, dravo_interpretation interpretation,
                           dravo_vector_expr arguments, dravo_vector_expr output,
                           void *user_data) {
  void *records[4] = {&state, &interpretation, &arguments, &output};
  swig_type_info *types[4] = {SWIGTYPE_p_dravo_classical_state, SWIGTYPE_p_dravo_interpretation,
                              SWIGTYPE_p_dravo_vector_expr, SWIGTYPE_p_dravo_vector_expr};
  if (dravo_py_keeping()) return;
  Py_XDECREF(dravo_py_call_with_views((PyObject *)user_data, records, types, 4));
}

static double PythonHeuristic(dravo_classical_state state, dravo_interpretation interpretation,
                              void *user_data) {
  void *records[2] = {&state, &interpretation};
  swig_type_info *types[2] = {SWIGTYPE_p_dravo_classical_state, SWIGTYPE_p_dravo_interpretation};
  PyObject *result;
  double value;
  if (dravo_py_keeping()) return -1.0;
  result = dravo_py_call_with_views((PyObject *)user_data, records, types, 2);
  if (result == NULL) return -1.0;
  value = PyFloat_AsDouble(result);
  Py_DECREF(result);
  if (value == -1.0 && PyErr_Occurred()) dravo_py_keep_exception();
  return value;
}
%}
