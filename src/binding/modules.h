// The entry points of the shared core. Each extension module is a shim whose
// PyInit_<name> calls the matching function here, so that all four modules
// share one copy of the core and of its class objects.
#pragma once

#include <Python.h>

extern "C" {
PyObject* corvanth_init_text_normalizer();
PyObject* corvanth_init_semantic_extractor();
PyObject* corvanth_init_tfidf_extractor();
PyObject* corvanth_init_corvanth_security_rust();
}
