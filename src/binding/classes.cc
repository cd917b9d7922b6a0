// The three analyser classes. Each method matches and converts its
// arguments, calls the C++ analyser and converts the result; the class
// objects are made once per process and shared by every module that
// registers them.
#include <cstring>
#include <string>
#include <new>

#include "binding/binding.h"
#include "semantic_extractor/extractor.h"
#include "text_normalizer/normalizer.h"
#include "tfidf_extractor/extractor.h"

namespace corvanth::py {
namespace {

// A method body: gets the receiver, already checked, and the matched
// arguments, and returns a new reference or throws.
using Body = PyObject* (*)(PyObject* self, PyObject* const* argv);

// Every fast-call method: match the arguments, check the receiver, then run
// the body. The receiver is checked after the arguments are matched, so an
// argument error wins, as callers of the interpreter's own methods expect.
template <const Signature& Sig, PyTypeObject* (*Type)(), Body body>
PyObject* method(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guard(Sig.full_name, [&]() -> PyObject* {
    PyObject* argv[2];  // no method has more parameters
    match_fastcall(Sig, args, nargs, kwnames, argv);
    check_receiver(self, Type());
    return body(self, argv);
  });
}

using FastMethod = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

// The method table stores every method under the one-argument type; the
// flags tell the interpreter the real calling convention.
template <FastMethod F>
PyCFunction as_cfunction() {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(F));
}

// A constructor that takes no arguments; `init` fills the new instance.
template <const Signature& Sig, void (*init)(PyObject*)>
PyObject* construct(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return guard(Sig.full_name, [&]() -> PyObject* {
    match_tuple_dict(Sig, args, kwargs, nullptr);
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) throw PyErrorSet{};
    try {
      init(self);
    } catch (...) {
      Py_DECREF(self);
      throw;
    }
    return self;
  });
}

const char* const kTextParam[] = {"text"};
const char* const kNormalizeParams[] = {"prompt", "max_passes"};

// ---------------------------------------------------------------- TextNormalizer

struct NormalizerObject {
  PyObject_HEAD
  uint64_t max_passes;
};

const Signature kNormalizerNewSig{"TextNormalizer.__new__()", nullptr, 0, 0};
const Signature kNormalizeSig{"TextNormalizer.normalize()", kNormalizeParams, 2, 1};
const Signature kNormalizeStatsSig{"TextNormalizer.normalize_with_stats()", kNormalizeParams, 2, 1};

void normalizer_init(PyObject* self) {
  reinterpret_cast<NormalizerObject*>(self)->max_passes = text_normalizer::kDefaultMaxPasses;
}

// The prompt and the pass limit, converted in parameter order.
std::pair<std::string_view, uint64_t> normalizer_args(PyObject* self, PyObject* const* argv) {
  std::string_view prompt = text_arg(argv[0], "prompt");
  uint64_t passes = u64_arg(argv[1], "max_passes", reinterpret_cast<NormalizerObject*>(self)->max_passes);
  return {prompt, passes};
}

PyObject* normalize_body(PyObject* self, PyObject* const* argv) {
  auto [prompt, passes] = normalizer_args(self, argv);
  return to_str(text_normalizer::normalize(prompt, passes));
}

PyObject* normalize_with_stats_body(PyObject* self, PyObject* const* argv) {
  auto [prompt, passes] = normalizer_args(self, argv);
  return to_dict(text_normalizer::normalize_with_stats(prompt, passes));
}

PyMethodDef kNormalizerMethods[] = {
    {"normalize", as_cfunction<method<kNormalizeSig, text_normalizer_type, normalize_body>>(),
     METH_FASTCALL | METH_KEYWORDS, "normalize($self, prompt, max_passes=None)\n--\n\n"},
    {"normalize_with_stats",
     as_cfunction<method<kNormalizeStatsSig, text_normalizer_type, normalize_with_stats_body>>(),
     METH_FASTCALL | METH_KEYWORDS, "normalize_with_stats($self, prompt, max_passes=None)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr}};

// ---------------------------------------------------------------- SemanticExtractor

struct SemanticObject {
  PyObject_HEAD
};

const Signature kSemanticNewSig{"SemanticExtractor.__new__()", nullptr, 0, 0};
const Signature kSemanticFeaturesSig{"SemanticExtractor.extract_features()", kTextParam, 1, 1};
const Signature kSemanticPositionsSig{"SemanticExtractor.extract_match_positions()", kTextParam, 1, 1};

void semantic_init(PyObject*) {}

PyObject* semantic_features_body(PyObject*, PyObject* const* argv) {
  return to_dict(semantic::extract_features(text_arg(argv[0], "text")));
}

PyObject* semantic_positions_body(PyObject*, PyObject* const* argv) {
  return to_span_dict(semantic::extract_match_positions(text_arg(argv[0], "text")));
}

PyMethodDef kSemanticMethods[] = {
    {"extract_features",
     as_cfunction<method<kSemanticFeaturesSig, semantic_extractor_type, semantic_features_body>>(),
     METH_FASTCALL | METH_KEYWORDS, "extract_features($self, text)\n--\n\n"},
    {"extract_match_positions",
     as_cfunction<method<kSemanticPositionsSig, semantic_extractor_type, semantic_positions_body>>(),
     METH_FASTCALL | METH_KEYWORDS, "extract_match_positions($self, text)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr}};

// ---------------------------------------------------------------- TFIDFExtractor

struct TfidfObject {
  PyObject_HEAD
  tfidf::TfidfExtractor* extractor;
};

const Signature kTfidfNewSig{"TFIDFExtractor.__new__()", nullptr, 0, 0};
const Signature kTfidfFeaturesSig{"TFIDFExtractor.extract_features()", kTextParam, 1, 1};

void tfidf_init(PyObject* self) {
  reinterpret_cast<TfidfObject*>(self)->extractor = new tfidf::TfidfExtractor();
}

void tfidf_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  delete reinterpret_cast<TfidfObject*>(self)->extractor;
  type->tp_free(self);
  Py_DECREF(type);
}

PyObject* tfidf_features_body(PyObject* self, PyObject* const* argv) {
  const auto* extractor = reinterpret_cast<TfidfObject*>(self)->extractor;
  return to_dict(extractor->extract_features(text_arg(argv[0], "text")));
}

PyObject* tfidf_get_zero_features(PyObject* self, PyObject*) {
  return guard("TFIDFExtractor.get_zero_features()", [&]() -> PyObject* {
    check_receiver(self, tfidf_extractor_type());
    return to_dict(tfidf::TfidfExtractor::zero_features());
  });
}

PyMethodDef kTfidfMethods[] = {
    {"extract_features", as_cfunction<method<kTfidfFeaturesSig, tfidf_extractor_type, tfidf_features_body>>(),
     METH_FASTCALL | METH_KEYWORDS, "extract_features($self, text)\n--\n\n"},
    {"get_zero_features", tfidf_get_zero_features, METH_NOARGS, "get_zero_features($self)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr}};

// ---------------------------------------------------------------- type objects

void plain_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  type->tp_free(self);
  Py_DECREF(type);
}

#ifdef PYPY_VERSION
// PyPy lets a class without BASETYPE be subclassed; refusing in
// __init_subclass__ gives the same TypeError that CPython raises.
PyObject* refuse_subclass(PyObject* cls, PyObject*, PyObject*) {
  auto* type = reinterpret_cast<PyTypeObject*>(cls);
  const char* base = type->tp_base != nullptr ? type->tp_base->tp_name : "?";
  const char* dot = std::strrchr(base, '.');
  PyErr_Format(PyExc_TypeError, "type '%s' is not an acceptable base type", dot ? dot + 1 : base);
  return nullptr;
}

// PyPy gives instances of these classes an attribute dictionary; refusing
// every attribute assignment keeps them as closed as on CPython.
int refuse_setattr(PyObject* self, PyObject* name, PyObject*) {
  const char* attr = PyUnicode_Check(name) ? PyUnicode_AsUTF8(name) : nullptr;
  if (attr == nullptr) {
    PyErr_Clear();
    attr = "?";
  }
  const char* type_name = Py_TYPE(self)->tp_name;
  const char* dot = std::strrchr(type_name, '.');
  std::string message = std::string("'") + (dot ? dot + 1 : type_name) + "' object has no attribute '" + attr + "'";
  PyErr_SetString(PyExc_AttributeError, message.c_str());
  return -1;
}

PyMethodDef kRefuseSubclass = {"__init_subclass__",
                               reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(refuse_subclass)),
                               METH_VARARGS | METH_KEYWORDS | METH_CLASS, nullptr};
#endif

// Makes a class object: the dotted name puts "builtins" in __module__, the
// doc carries only the text signature "()", and without BASETYPE, a dict or
// a weak-reference slot the class cannot be subclassed and its instances
// take no attributes.
PyTypeObject* make_type(const char* name, const char* doc, int basicsize, newfunc tp_new,
                        destructor dealloc, PyMethodDef* methods) {
  PyType_Slot slots[] = {
      {Py_tp_doc, const_cast<char*>(doc)},
      {Py_tp_new, reinterpret_cast<void*>(tp_new)},
      {Py_tp_dealloc, reinterpret_cast<void*>(dealloc)},
      {Py_tp_methods, methods},
#ifdef PYPY_VERSION
      {Py_tp_setattro, reinterpret_cast<void*>(refuse_setattr)},
#endif
      {0, nullptr},
  };
  PyType_Spec spec{name, basicsize, 0, Py_TPFLAGS_DEFAULT, slots};
  PyObject* type = PyType_FromSpec(&spec);
  if (type == nullptr) return nullptr;
  // CPython strips the signature and leaves "" as the docstring; PyPy leaves
  // None, so the docstring is set the same way on both.
  PyObject* empty = PyUnicode_FromString("");
  int rc = empty == nullptr ? -1 : PyObject_SetAttrString(type, "__doc__", empty);
  Py_XDECREF(empty);
#ifdef PYPY_VERSION
  if (rc == 0) {
    PyObject* refuse = PyDescr_NewClassMethod(reinterpret_cast<PyTypeObject*>(type), &kRefuseSubclass);
    rc = refuse == nullptr ? -1 : PyObject_SetAttrString(type, "__init_subclass__", refuse);
    Py_XDECREF(refuse);
  }
#endif
  if (rc < 0) {
    Py_DECREF(type);
    return nullptr;
  }
  return reinterpret_cast<PyTypeObject*>(type);
}

}  // namespace

PyTypeObject* text_normalizer_type() {
  static PyTypeObject* type = nullptr;
  if (type == nullptr)
    type = make_type("builtins.TextNormalizer", "TextNormalizer()\n--\n\n", sizeof(NormalizerObject),
                     construct<kNormalizerNewSig, normalizer_init>, plain_dealloc, kNormalizerMethods);
  return type;
}

PyTypeObject* semantic_extractor_type() {
  static PyTypeObject* type = nullptr;
  if (type == nullptr)
    type = make_type("builtins.SemanticExtractor", "SemanticExtractor()\n--\n\n", sizeof(SemanticObject),
                     construct<kSemanticNewSig, semantic_init>, plain_dealloc, kSemanticMethods);
  return type;
}

PyTypeObject* tfidf_extractor_type() {
  static PyTypeObject* type = nullptr;
  if (type == nullptr)
    type = make_type("builtins.TFIDFExtractor", "TFIDFExtractor()\n--\n\n", sizeof(TfidfObject),
                     construct<kTfidfNewSig, tfidf_init>, tfidf_dealloc, kTfidfMethods);
  return type;
}

}  // namespace corvanth::py
