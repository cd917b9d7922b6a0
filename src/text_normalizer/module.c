/* Entry point of the extension module text_normalizer: all of its code lives in the
   shared core library. */
#include <Python.h>

PyObject* corvanth_init_text_normalizer(void);

PyMODINIT_FUNC PyInit_text_normalizer(void) { return corvanth_init_text_normalizer(); }
