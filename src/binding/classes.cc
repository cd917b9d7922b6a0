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

// ---------------------------------------------------------------- TextNormalizer

struct NormalizerObject {
  PyObject_HEAD
  uint64_t max_passes;
};

const char* const kNormalizeParams[] = {"prompt", "max_passes"};
const Signature kNormalizeSig{"TextNormalizer.normalize()", kNormalizeParams, 2, 1};
const Signature kNormalizeStatsSig{"TextNormalizer.normalize_with_stats()", kNormalizeParams, 2, 1};
const Signature kNormalizerNewSig{"TextNormalizer.__new__()", nullptr, 0, 0};

PyObject* normalizer_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return guard([&]() -> PyObject* {
    match_tuple_dict(kNormalizerNewSig, args, kwargs, nullptr);
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) throw PyErrorSet{};
    reinterpret_cast<NormalizerObject*>(self)->max_passes = text_normalizer::kDefaultMaxPasses;
    return self;
  });
}

PyObject* normalizer_normalize(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames) {
  return guard([&]() -> PyObject* {
    PyObject* argv[2];
    match_fastcall(kNormalizeSig, args, nargs, kwnames, argv);
    check_receiver(self, text_normalizer_type(), "TextNormalizer");
    auto* obj = reinterpret_cast<NormalizerObject*>(self);
    std::string_view prompt = text_arg(argv[0], "prompt");
    uint64_t passes = u64_arg(argv[1], "max_passes", obj->max_passes);
    return to_str(text_normalizer::normalize(prompt, passes));
  });
}

PyObject* normalizer_normalize_with_stats(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                          PyObject* kwnames) {
  return guard([&]() -> PyObject* {
    PyObject* argv[2];
    match_fastcall(kNormalizeStatsSig, args, nargs, kwnames, argv);
    check_receiver(self, text_normalizer_type(), "TextNormalizer");
    auto* obj = reinterpret_cast<NormalizerObject*>(self);
    std::string_view prompt = text_arg(argv[0], "prompt");
    uint64_t passes = u64_arg(argv[1], "max_passes", obj->max_passes);
    return to_dict(text_normalizer::normalize_with_stats(prompt, passes));
  });
}

PyMethodDef kNormalizerMethods[] = {
    {"normalize", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(normalizer_normalize)),
     METH_FASTCALL | METH_KEYWORDS, "normalize($self, prompt, max_passes=None)\n--\n\n"},
    {"normalize_with_stats",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(normalizer_normalize_with_stats)),
     METH_FASTCALL | METH_KEYWORDS, "normalize_with_stats($self, prompt, max_passes=None)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr}};

// ---------------------------------------------------------------- SemanticExtractor

struct SemanticObject {
  PyObject_HEAD
};

const char* const kTextParam[] = {"text"};
const Signature kSemanticFeaturesSig{"SemanticExtractor.extract_features()", kTextParam, 1, 1};
const Signature kSemanticPositionsSig{"SemanticExtractor.extract_match_positions()", kTextParam, 1, 1};
const Signature kSemanticNewSig{"SemanticExtractor.__new__()", nullptr, 0, 0};

PyObject* semantic_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return guard([&]() -> PyObject* {
    match_tuple_dict(kSemanticNewSig, args, kwargs, nullptr);
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) throw PyErrorSet{};
    return self;
  });
}

PyObject* semantic_extract_features(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                    PyObject* kwnames) {
  return guard([&]() -> PyObject* {
    PyObject* argv[1];
    match_fastcall(kSemanticFeaturesSig, args, nargs, kwnames, argv);
    check_receiver(self, semantic_extractor_type(), "SemanticExtractor");
    return to_dict(semantic::extract_features(text_arg(argv[0], "text")));
  });
}

PyObject* semantic_extract_match_positions(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                           PyObject* kwnames) {
  return guard([&]() -> PyObject* {
    PyObject* argv[1];
    match_fastcall(kSemanticPositionsSig, args, nargs, kwnames, argv);
    check_receiver(self, semantic_extractor_type(), "SemanticExtractor");
    return to_span_dict(semantic::extract_match_positions(text_arg(argv[0], "text")));
  });
}

PyMethodDef kSemanticMethods[] = {
    {"extract_features",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(semantic_extract_features)),
     METH_FASTCALL | METH_KEYWORDS, "extract_features($self, text)\n--\n\n"},
    {"extract_match_positions",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(semantic_extract_match_positions)),
     METH_FASTCALL | METH_KEYWORDS, "extract_match_positions($self, text)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr}};

// ---------------------------------------------------------------- TFIDFExtractor

struct TfidfObject {
  PyObject_HEAD
  tfidf::TfidfExtractor* extractor;
};

const Signature kTfidfFeaturesSig{"TFIDFExtractor.extract_features()", kTextParam, 1, 1};
const Signature kTfidfNewSig{"TFIDFExtractor.__new__()", nullptr, 0, 0};

PyObject* tfidf_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return guard([&]() -> PyObject* {
    match_tuple_dict(kTfidfNewSig, args, kwargs, nullptr);
    auto extractor = std::make_unique<tfidf::TfidfExtractor>();
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) throw PyErrorSet{};
    reinterpret_cast<TfidfObject*>(self)->extractor = extractor.release();
    return self;
  });
}

void tfidf_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  delete reinterpret_cast<TfidfObject*>(self)->extractor;
  type->tp_free(self);
  Py_DECREF(type);
}

PyObject* tfidf_extract_features(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                 PyObject* kwnames) {
  return guard([&]() -> PyObject* {
    PyObject* argv[1];
    match_fastcall(kTfidfFeaturesSig, args, nargs, kwnames, argv);
    check_receiver(self, tfidf_extractor_type(), "TFIDFExtractor");
    auto* obj = reinterpret_cast<TfidfObject*>(self);
    return to_dict(obj->extractor->extract_features(text_arg(argv[0], "text")));
  });
}

PyObject* tfidf_get_zero_features(PyObject* self, PyObject*) {
  return guard([&]() -> PyObject* {
    check_receiver(self, tfidf_extractor_type(), "TFIDFExtractor");
    return to_dict(tfidf::TfidfExtractor::zero_features());
  });
}

PyMethodDef kTfidfMethods[] = {
    {"extract_features",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(tfidf_extract_features)),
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
    type = make_type("builtins.TextNormalizer", "TextNormalizer()\n--\n\n",
                     sizeof(NormalizerObject), normalizer_new, plain_dealloc, kNormalizerMethods);
  return type;
}

PyTypeObject* semantic_extractor_type() {
  static PyTypeObject* type = nullptr;
  if (type == nullptr)
    type = make_type("builtins.SemanticExtractor", "SemanticExtractor()\n--\n\n",
                     sizeof(SemanticObject), semantic_new, plain_dealloc, kSemanticMethods);
  return type;
}

PyTypeObject* tfidf_extractor_type() {
  static PyTypeObject* type = nullptr;
  if (type == nullptr)
    type = make_type("builtins.TFIDFExtractor", "TFIDFExtractor()\n--\n\n", sizeof(TfidfObject),
                     tfidf_new, tfidf_dealloc, kTfidfMethods);
  return type;
}

}  // namespace corvanth::py
