// Passing text across the C API of PyPy without losing memory.
//
// PyPy 7.3's C-API layer keeps a wide-character copy of every str with a
// character above U+00FF that it hands to C or that C makes from UTF-8, and
// never frees it: each new prompt of that kind leaks about its length times
// two or four bytes, whatever the C side then does with it. Bytes objects and
// strs that C fills in place through PyUnicode_New are freed as they should
// be. So under PyPy the text-taking methods are Python functions that encode
// the text argument to UTF-8 before it crosses (marking it with a private
// bytes subclass), and the binding builds new non-Latin-1 strs in place.
// Argument matching, conversion and every message stay in C: a wrapper only
// forwards what it was given, with the text (the first parameter after self,
// by position or keyword) replaced by its UTF-8 form when it is a str. A str
// with no UTF-8 form is forwarded as it is, so that the binding raises its
// error in the usual order.
#include "binding/binding.h"

#ifdef PYPY_VERSION

#include <algorithm>

#include "unicode/unicode.h"

namespace corvanth::py {
namespace {

constexpr const char* kWrapperSource = R"(
class Utf8(bytes):
    __slots__ = ()

def encode(value):
    # The type, not isinstance(), and str's own encode: a subclass can
    # override neither.
    if issubclass(type(value), str):
        try:
            return Utf8(str.encode(value, "utf-8"))
        except UnicodeEncodeError:
            pass
    return value

def wrap(cls, name, param):
    call = cls.__dict__[name]
    def method(*args, **kwargs):
        if len(args) > 1:
            args = (args[0], encode(args[1])) + args[2:]
        elif param in kwargs:
            kwargs[param] = encode(kwargs[param])
        return call(*args, **kwargs)
    method.__name__ = name
    method.__qualname__ = cls.__name__ + "." + name
    method.__module__ = "builtins"
    method.__doc__ = call.__doc__
    setattr(cls, name, method)
)";

// The marker class of the source above; null until the source has run, and
// so until any wrapper exists.
PyObject* utf8_type = nullptr;

// The namespace the source above ran in, made on first use.
PyObject* wrapper_namespace() {
  static PyObject* ns = nullptr;
  if (ns != nullptr) return ns;
  PyObject* globals = PyDict_New();
  if (globals == nullptr) return nullptr;
  PyObject* result = nullptr;
  if (PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins()) == 0)
    result = PyRun_String(kWrapperSource, Py_file_input, globals, globals);
  if (result == nullptr) {
    Py_DECREF(globals);
    return nullptr;
  }
  Py_DECREF(result);
  utf8_type = PyDict_GetItemString(globals, "Utf8");
  ns = globals;
  return ns;
}

}  // namespace

int install_text_wrappers(PyTypeObject* type, const PyMethodDef* methods, const char* text_param) {
  PyObject* ns = wrapper_namespace();
  PyObject* wrap = ns != nullptr ? PyDict_GetItemString(ns, "wrap") : nullptr;
  if (wrap == nullptr) return -1;
  for (const PyMethodDef* m = methods; m->ml_name != nullptr; ++m) {
    if (!(m->ml_flags & METH_FASTCALL)) continue;  // takes no text
    PyObject* done = PyObject_CallFunction(wrap, "Oss", reinterpret_cast<PyObject*>(type), m->ml_name, text_param);
    if (done == nullptr) return -1;
    Py_DECREF(done);
  }
  return 0;
}

std::optional<std::string_view> pre_encoded_text(PyObject* obj) {
  if (utf8_type == nullptr || reinterpret_cast<PyObject*>(Py_TYPE(obj)) != utf8_type) return std::nullopt;
  char* data = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(obj, &data, &size) < 0) throw PyErrorSet{};
  std::string_view text(data, static_cast<size_t>(size));
  // The wrappers only make valid UTF-8, but the class can be reached from
  // Python; anything else it holds is not text.
  if (!uni::is_valid_utf8(text)) return std::nullopt;
  return text;
}

PyObject* new_wide_str(std::string_view s) {
  Py_ssize_t length = 0;
  char32_t widest = 0;
  for (size_t i = 0; i < s.size(); ++length) widest = std::max(widest, uni::next(s, i));
  PyObject* str = PyUnicode_New(length, static_cast<Py_UCS4>(widest));
  if (str == nullptr) return nullptr;
  const int kind = PyUnicode_KIND(str);
  void* data = PyUnicode_DATA(str);
  Py_ssize_t at = 0;
  for (size_t i = 0; i < s.size(); ++at) PyUnicode_WRITE(kind, data, at, uni::next(s, i));
  return str;
}

}  // namespace corvanth::py

#endif  // PYPY_VERSION
