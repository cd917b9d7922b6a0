/* Entry point of the extension module semantic_extractor: all of its code lives in the
   shared core library. */
#include <Python.h>

PyObject* corvanth_init_semantic_extractor(void);

PyMODINIT_FUNC PyInit_semantic_extractor(void) { return corvanth_init_semantic_extractor(); }
