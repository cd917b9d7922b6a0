/* Entry point of the extension module tfidf_extractor: all of its code lives in the
   shared core library. */
#include <Python.h>

PyObject* corvanth_init_tfidf_extractor(void);

PyMODINIT_FUNC PyInit_tfidf_extractor(void) { return corvanth_init_tfidf_extractor(); }
