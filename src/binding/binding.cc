#include "binding/binding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace corvanth::py {
namespace {

// Sets a TypeError with `message`, NUL bytes and all (a keyword or a type
// name may hold one), and leaves it pending.
void set_type_error(const std::string& message) {
  PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace");
  if (text == nullptr) return;
  PyErr_SetObject(PyExc_TypeError, text);
  Py_DECREF(text);
}

[[noreturn]] void raise_type_error(const std::string& message) {
  set_type_error(message);
  throw PyErrorSet{};
}

// A keyword's name as the unexpected-keyword message shows it: its str(),
// with any character that has no UTF-8 form replaced.
std::string keyword_display(PyObject* name) {
  PyObject* text = PyObject_Str(name);
  PyObject* bytes = text != nullptr ? PyUnicode_AsEncodedString(text, "utf-8", "surrogatepass") : nullptr;
  Py_XDECREF(text);
  std::string out;
  if (bytes != nullptr) {
    PyObject* clean = PyUnicode_DecodeUTF8(PyBytes_AS_STRING(bytes), PyBytes_GET_SIZE(bytes), "replace");
    Py_DECREF(bytes);
    Py_ssize_t size = 0;
    const char* u = clean != nullptr ? PyUnicode_AsUTF8AndSize(clean, &size) : nullptr;
    if (u != nullptr) out.assign(u, static_cast<size_t>(size));
    Py_XDECREF(clean);
  }
  PyErr_Clear();
  return out;
}

// A new reference from an API call that must succeed; a NULL result is
// printed and becomes an internal fault, as the interpreter error alone
// would not say which call failed.
PyObject* checked(PyObject* obj) {
  if (obj == nullptr) {
    PyErr_Print();
    throw std::runtime_error("Python API call failed");
  }
  return obj;
}

void missing_arguments(const Signature& sig, PyObject** out, Py_ssize_t provided) {
  std::vector<const char*> missing;
  for (Py_ssize_t i = provided; i < sig.required; ++i)
    if (out[i] == nullptr) missing.push_back(sig.names[i]);
  if (missing.empty()) return;
  std::string names;
  for (size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) {
      if (missing.size() == 2) names += " and ";
      else if (i + 1 == missing.size()) names += ", and ";
      else names += ", ";
    }
    names += "'";
    names += missing[i];
    names += "'";
  }
  raise_type_error(std::string(sig.full_name) + " missing " + std::to_string(missing.size()) +
                   " required positional " + (missing.size() == 1 ? "argument" : "arguments") +
                   ": " + names);
}

void too_many_positional(const Signature& sig, Py_ssize_t given) {
  const char* was = given == 1 ? "was" : "were";
  std::string message = sig.full_name;
  if (sig.required != sig.count) {
    message += " takes from " + std::to_string(sig.required) + " to " + std::to_string(sig.count);
  } else {
    message += " takes " + std::to_string(sig.count);
  }
  message += " positional arguments but " + std::to_string(given) + " " + was + " given";
  raise_type_error(message);
}

// Places one keyword argument, or raises the duplicate / unexpected error.
void place_keyword(const Signature& sig, PyObject* name, PyObject* value, PyObject** out) {
  Py_ssize_t size = 0;
  const char* key = PyUnicode_Check(name) ? PyUnicode_AsUTF8AndSize(name, &size) : nullptr;
  if (key == nullptr) {
    // A name that is not a str, or has no UTF-8 form, names no parameter.
    PyErr_Clear();
    raise_type_error(std::string(sig.full_name) + " got an unexpected keyword argument '" +
                     keyword_display(name) + "'");
  }
  std::string_view k(key, static_cast<size_t>(size));
  for (Py_ssize_t i = 0; i < sig.count; ++i) {
    if (k == sig.names[i]) {
      if (out[i] != nullptr)
        raise_type_error(std::string(sig.full_name) + " got multiple values for argument '" +
                         sig.names[i] + "'");
      out[i] = value;
      return;
    }
  }
  raise_type_error(std::string(sig.full_name) + " got an unexpected keyword argument '" +
                   std::string(k) + "'");
}

std::string qualified_type_name(PyObject* obj) {
  PyObject* qualname = PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(obj)), "__qualname__");
  if (qualname != nullptr && PyUnicode_Check(qualname)) {
    Py_ssize_t size = 0;
    const char* s = PyUnicode_AsUTF8AndSize(qualname, &size);
    std::string name = s ? std::string(s, static_cast<size_t>(size)) : Py_TYPE(obj)->tp_name;
    Py_DECREF(qualname);
    if (s == nullptr) PyErr_Clear();
    return name;
  }
  Py_XDECREF(qualname);
  PyErr_Clear();
  return Py_TYPE(obj)->tp_name;
}

// Re-labels a pending TypeError raised while converting `param` as
// "argument '<param>': <message>", keeping the original's cause; any other
// pending error passes unchanged.
[[noreturn]] void relabel_conversion_error(const char* param) {
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  // Only TypeError itself is re-labelled; its subclasses pass unchanged.
  if (type != PyExc_TypeError) {
    PyErr_Restore(type, value, traceback);
    throw PyErrorSet{};
  }
  std::string message;
  PyObject* cause = nullptr;
  if (value != nullptr) {
    PyObject* s = PyObject_Str(value);
    if (s != nullptr) {
      Py_ssize_t size = 0;
      const char* u = PyUnicode_AsUTF8AndSize(s, &size);
      if (u != nullptr) message.assign(u, static_cast<size_t>(size));
      Py_DECREF(s);
    }
    cause = PyException_GetCause(value);
  }
  PyErr_Clear();
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);
  std::string full = std::string("argument '") + param + "': " + message;
  PyObject* error = PyObject_CallFunction(PyExc_TypeError, "s#", full.data(), static_cast<Py_ssize_t>(full.size()));
  if (error == nullptr) {
    Py_XDECREF(cause);
    throw PyErrorSet{};
  }
  // Set even when there is no cause, which marks the new error's context
  // as suppressed: the re-labelled error replaces the first, it does not
  // follow from it.
  PyException_SetCause(error, cause);  // steals `cause`
  PyErr_SetObject(PyExc_TypeError, error);
  Py_DECREF(error);
  throw PyErrorSet{};
}

PyObject* panic_type() {
  static PyObject* type = nullptr;
  if (type == nullptr) {
    type = PyErr_NewExceptionWithDoc("pyo3_runtime.PanicException",
                                     "An internal fault of the native analysers.",
                                     PyExc_BaseException, nullptr);
  }
  return type;
}

// A new str from valid UTF-8, or NULL with an interpreter error set.
PyObject* new_str(std::string_view s) {
#ifdef PYPY_VERSION
  // A lead byte of 0xC4 or more starts a character above U+00FF.
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0xC4) return new_wide_str(s);
#endif
  return PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size()));
}

PyObject* key_object(const char* key) {
  // Keys are static strings, so their interpreter objects are made once and
  // reused by every dictionary.
  static std::unordered_map<const char*, PyObject*> cache;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  PyObject* obj = checked(PyUnicode_InternFromString(key));
  cache.emplace(key, obj);
  return obj;
}

PyObject* value_object(const FeatureValue& value) {
  struct Visitor {
    PyObject* operator()(double v) const { return PyFloat_FromDouble(v); }
    PyObject* operator()(int64_t v) const { return PyLong_FromLongLong(v); }
    PyObject* operator()(uint64_t v) const { return PyLong_FromUnsignedLongLong(v); }
    PyObject* operator()(bool v) const { return PyBool_FromLong(v); }
    PyObject* operator()(const std::string& v) const { return new_str(v); }
  };
  return checked(std::visit(Visitor{}, value));
}

}  // namespace

void match_fastcall(const Signature& sig, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames, PyObject** out) {
  for (Py_ssize_t i = 0; i < sig.count; ++i) out[i] = nullptr;
  if (nargs > sig.count) too_many_positional(sig, nargs);
  for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = args[i];
  if (kwnames != nullptr) {
    Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t i = 0; i < nkw; ++i)
      place_keyword(sig, PyTuple_GET_ITEM(kwnames, i), args[nargs + i], out);
  }
  missing_arguments(sig, out, nargs);
}

void match_tuple_dict(const Signature& sig, PyObject* args, PyObject* kwargs, PyObject** out) {
  for (Py_ssize_t i = 0; i < sig.count; ++i) out[i] = nullptr;
  Py_ssize_t nargs = args != nullptr ? PyTuple_GET_SIZE(args) : 0;
  if (nargs > sig.count) too_many_positional(sig, nargs);
  for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = PyTuple_GET_ITEM(args, i);
  if (kwargs != nullptr) {
    Py_ssize_t pos = 0;
    PyObject *key, *value;
    while (PyDict_Next(kwargs, &pos, &key, &value)) place_keyword(sig, key, value, out);
  }
  missing_arguments(sig, out, nargs);
}

std::string_view text_arg(PyObject* obj, const char* param) {
#ifdef PYPY_VERSION
  if (auto text = pre_encoded_text(obj)) return *text;
#endif
  if (!PyUnicode_Check(obj)) {
    set_type_error("'" + qualified_type_name(obj) + "' object cannot be converted to 'PyString'");
    relabel_conversion_error(param);
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(obj, &size);
  if (data == nullptr) relabel_conversion_error(param);
  return std::string_view(data, static_cast<size_t>(size));
}

uint64_t u64_arg(PyObject* obj, const char* param, uint64_t fallback) {
  if (obj == nullptr || obj == Py_None) return fallback;
  PyObject* index = PyNumber_Index(obj);
  if (index == nullptr) relabel_conversion_error(param);
  unsigned long long value = PyLong_AsUnsignedLongLong(index);
  Py_DECREF(index);
  if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) relabel_conversion_error(param);
  return value;
}

const char* short_type_name(const PyTypeObject* type) noexcept {
  const char* dot = std::strrchr(type->tp_name, '.');
  return dot != nullptr ? dot + 1 : type->tp_name;
}

void check_receiver(PyObject* self, PyTypeObject* type) {
  if (self != nullptr && PyObject_TypeCheck(self, type)) return;
  std::string got = self != nullptr ? short_type_name(Py_TYPE(self)) : "NoneType";
  raise_type_error("'" + got + "' object cannot be converted to '" + short_type_name(type) + "'");
}

PyObject* to_str(std::string_view s) { return checked(new_str(s)); }

PyObject* to_dict(const FeatureList& features) {
  PyObject* dict = checked(PyDict_New());
  for (const Feature& f : features) {
    PyObject* value;
    try {
      value = value_object(f.value);
    } catch (...) {
      Py_DECREF(dict);
      throw;
    }
    int rc = PyDict_SetItem(dict, key_object(f.key), value);
    Py_DECREF(value);
    if (rc < 0) {
      Py_DECREF(dict);
      throw PyErrorSet{};
    }
  }
  return dict;
}

PyObject* to_span_dict(const SpanLists& spans) {
  PyObject* dict = checked(PyDict_New());
  for (const auto& [key, list] : spans) {
    PyObject* pylist = PyList_New(static_cast<Py_ssize_t>(list.size()));
    if (pylist == nullptr) {
      Py_DECREF(dict);
      checked(nullptr);
    }
    for (size_t i = 0; i < list.size(); ++i) {
      PyObject* tuple = Py_BuildValue("(nn)", static_cast<Py_ssize_t>(list[i].first),
                                      static_cast<Py_ssize_t>(list[i].second));
      if (tuple == nullptr) {
        Py_DECREF(pylist);
        Py_DECREF(dict);
        checked(nullptr);
      }
      PyList_SET_ITEM(pylist, static_cast<Py_ssize_t>(i), tuple);
    }
    int rc = PyDict_SetItem(dict, key_object(key), pylist);
    Py_DECREF(pylist);
    if (rc < 0) {
      Py_DECREF(dict);
      throw PyErrorSet{};
    }
  }
  return dict;
}

void raise_panic(const char* message, const char* where) noexcept {
  const char* text = message != nullptr && *message != '\0' ? message : "internal fault with no message";
  std::fprintf(stderr, "corvanth: internal fault in %s: %s\n", where, text);
  std::fflush(stderr);
  PyObject* type = panic_type();
  if (type == nullptr) {
    std::fprintf(stderr, "uncaught panic at ffi boundary\n");
    std::abort();
  }
  PyErr_SetString(type, text);
}

PyObject* module_once(PyObject** cache, PyModuleDef* def, const ClassGetter* classes,
                      const char* const* names, size_t count) noexcept {
#ifndef PYPY_VERSION
  // The class objects and the cached modules belong to the whole process,
  // and so to the interpreter that first made them; a subinterpreter would
  // share them with the main interpreter and could tear them down when it
  // ends. The definition's m_size of 0 makes the import system call the
  // entry point again in every interpreter, so the refusal is always seen.
  if (PyInterpreterState_Get() != PyInterpreterState_Main()) {
    PyErr_Format(PyExc_ImportError,
                 "%s can only be imported in the main interpreter: its classes are shared by the whole "
                 "process",
                 def->m_name);
    return nullptr;
  }
#endif
  if (*cache != nullptr) {
    Py_INCREF(*cache);
    return *cache;
  }
  return guard(def->m_name, [&]() -> PyObject* {
    PyObject* module = PyModule_Create(def);
    if (module == nullptr) throw PyErrorSet{};
    // PyPy leaves an empty module docstring unset; set it so that both
    // interpreters report "".
    PyObject* doc = PyUnicode_FromString(def->m_doc);
    int doc_rc = doc == nullptr ? -1 : PyObject_SetAttrString(module, "__doc__", doc);
    Py_XDECREF(doc);
    if (doc_rc < 0) {
      Py_DECREF(module);
      throw PyErrorSet{};
    }
    for (size_t i = 0; i < count; ++i) {
      PyTypeObject* type = classes[i]();
      if (type == nullptr) {
        Py_DECREF(module);
        throw PyErrorSet{};
      }
      // The name goes into __all__ (made on first use) before the attribute
      // is set, so a failure leaves no half-registered class behind.
      PyObject* all = PyObject_GetAttrString(module, "__all__");
      if (all == nullptr) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) {
          Py_DECREF(module);
          throw PyErrorSet{};
        }
        PyErr_Clear();
        all = PyList_New(0);
        if (all == nullptr || PyObject_SetAttrString(module, "__all__", all) < 0) {
          Py_XDECREF(all);
          Py_DECREF(module);
          throw PyErrorSet{};
        }
      }
      PyObject* name = PyUnicode_FromString(names[i]);
      int rc = name == nullptr ? -1 : PyList_Append(all, name);
      Py_DECREF(all);
      if (rc == 0) rc = PyObject_SetAttr(module, name, reinterpret_cast<PyObject*>(type));
      Py_XDECREF(name);
      if (rc < 0) {
        Py_DECREF(module);
        throw PyErrorSet{};
      }
    }
    Py_INCREF(module);
    *cache = module;
    return module;
  });
}

}  // namespace corvanth::py
