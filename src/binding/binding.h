// The binding layer: the only code that touches the interpreter's C API.
//
// It matches call arguments by position and keyword with the interpreter's
// own wording for argument errors, converts texts and counts to their native
// forms, turns the analysers' plain C++ results into new interpreter objects,
// and turns any C++ exception that escapes an analyser into PanicException.
// Every method of every class goes through `guard`, so no exception ever
// crosses into the interpreter.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "common/features.h"

namespace corvanth::py {

// Thrown after an interpreter error has been set: the method returns NULL
// with that error pending.
struct PyErrorSet {};

// A method's parameter list, for argument matching and error messages.
struct Signature {
  const char* full_name;      // "TextNormalizer.normalize()"
  const char* const* names;   // parameter names in order
  Py_ssize_t count;           // number of parameters
  Py_ssize_t required;        // the first `required` parameters are required
};

// Matches fast-call arguments (`args`, `nargs`, `kwnames`) against `sig` and
// stores borrowed references in `out[0 .. sig.count)`, NULL for an omitted
// optional parameter. Throws PyErrorSet with the interpreter's TypeError.
void match_fastcall(const Signature& sig, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames, PyObject** out);

// The same for a constructor's argument tuple and keyword dictionary.
void match_tuple_dict(const Signature& sig, PyObject* args, PyObject* kwargs, PyObject** out);

// The UTF-8 view of a `str` argument (valid until the object dies). A
// non-str raises "argument '<param>': '<type>' object cannot be converted to
// 'PyString'"; a str with no UTF-8 form passes the interpreter's
// UnicodeEncodeError through.
std::string_view text_arg(PyObject* obj, const char* param);

// An unsigned 64-bit count; NULL or None gives `fallback`.
uint64_t u64_arg(PyObject* obj, const char* param, uint64_t fallback);

// A class's name without its module: what follows the last dot of tp_name
// (CPython's tp_name of these classes is "builtins.X", PyPy's is "X").
const char* short_type_name(const PyTypeObject* type) noexcept;

// Raises "'<type>' object cannot be converted to '<class>'" unless `self`
// is an instance of `type`.
void check_receiver(PyObject* self, PyTypeObject* type);

#ifdef PYPY_VERSION
// Under PyPy, replaces each fast-call method of `methods` on `type`, whose
// first parameter is the text `text_param`, with a Python function that
// encodes that text to UTF-8 before it reaches C (see pypy_text.cc).
// Returns -1 with an interpreter error set on failure.
int install_text_wrappers(PyTypeObject* type, const PyMethodDef* methods, const char* text_param);

// The text that such a wrapper encoded, or nullopt if `obj` is not one.
std::optional<std::string_view> pre_encoded_text(PyObject* obj);

// A new str from valid UTF-8, filled in place; NULL with an error set on
// failure.
PyObject* new_wide_str(std::string_view s);
#endif

// Result builders; each returns a new reference or throws.
PyObject* to_str(std::string_view s);
PyObject* to_dict(const FeatureList& features);
PyObject* to_span_dict(const SpanLists& spans);

// Sets PanicException from an internal fault's message, and reports the
// message and `where` (the method or module) on stderr.
void raise_panic(const char* message, const char* where) noexcept;

// Runs `body` and returns its result; a C++ exception other than
// PyErrorSet becomes PanicException. `where` names the method for the
// fault report.
template <class F>
PyObject* guard(const char* where, F&& body) noexcept {
  try {
    return body();
  } catch (const PyErrorSet&) {
    return nullptr;
  } catch (const std::exception& e) {
    raise_panic(e.what(), where);
    return nullptr;
  } catch (...) {
    raise_panic(nullptr, where);
    return nullptr;
  }
}

// Module creation shared by the four entry points. `add_classes` adds the
// module's classes through `add_class`; the module is made once per process.
using ClassGetter = PyTypeObject* (*)();
PyObject* module_once(PyObject** cache, PyModuleDef* def, const ClassGetter* classes,
                      const char* const* names, size_t count) noexcept;

// The three class objects, each made once per process on first use.
PyTypeObject* text_normalizer_type();
PyTypeObject* semantic_extractor_type();
PyTypeObject* tfidf_extractor_type();

}  // namespace corvanth::py
