/* Entry point of the extension module corvanth_security_rust: all of its code lives in the
   shared core library. */
#include <Python.h>

PyObject* corvanth_init_corvanth_security_rust(void);

PyMODINIT_FUNC PyInit_corvanth_security_rust(void) { return corvanth_init_corvanth_security_rust(); }
