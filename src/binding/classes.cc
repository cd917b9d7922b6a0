// The three analyser classes. Each method matches and converts its
// arguments, calls the C++ analyser and converts the result; the class
// objects are made once per process and shared by every module that
// registers them.
#include <string>
#include <new>
#include <type_traits>

#include "binding/binding.h"
#include "semantic_extractor/extractor.h"
#include "text_normalizer/normalizer.h"
#include "tfidf_extractor/extractor.h"

namespace corvanth::py {
namespace {

// The common head of every instance: `built_by` is the class whose
// constructor finished the instance, and null until then. Both interpreters
// hand out zeroed memory, so an instance made some other way (object.__new__,
// a replaced __new__) reads as unbuilt, and no method answers from it.
struct Instance {
  PyObject_HEAD
  PyTypeObject* built_by;
};

// The error a class statement deriving from `own` gets.
[[noreturn]] void raise_not_a_base(PyTypeObject* own) {
  PyErr_Format(PyExc_TypeError, "type '%s' is not an acceptable base type", short_type_name(own));
  throw PyErrorSet{};
}

// Raises TypeError unless `self`, already known to be an instance of
// `type`, was built by that class's own constructor.
void check_built(PyObject* self, PyTypeObject* type) {
  if (reinterpret_cast<Instance*>(self)->built_by == type) return;
  PyErr_Format(PyExc_TypeError, "%s object is not initialized", short_type_name(type));
  throw PyErrorSet{};
}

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
    check_built(self, Type());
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

// Raises TypeError unless `cls` is exactly `own`. The interpreters call a
// constructor with whatever class __new__ was given: CPython checks it is a
// subtype first, PyPy does not, and on PyPy a mixin can even make a
// subclass. An instance of any class but `own` would have the wrong layout
// or skip `own`'s set-up, so nothing is allocated for it.
void check_own_class(PyObject* cls, PyTypeObject* own) {
  const char* name = short_type_name(own);
  if (!PyType_Check(cls)) {
    PyErr_Format(PyExc_TypeError, "%s.__new__(X): X is not a type object (%s)", name, short_type_name(Py_TYPE(cls)));
    throw PyErrorSet{};
  }
  auto* type = reinterpret_cast<PyTypeObject*>(cls);
  if (type == own) return;
  if (PyType_IsSubtype(type, own)) raise_not_a_base(own);
  const char* other = short_type_name(type);
  PyErr_Format(PyExc_TypeError, "%s.__new__(%s): %s is not a subtype of %s", name, other, other, name);
  throw PyErrorSet{};
}

// A constructor that takes no arguments; `init` fills the new instance. An
// instance is marked built only once `init` has finished; one whose `init`
// threw is dropped unbuilt.
template <const Signature& Sig, PyTypeObject* (*Type)(), void (*init)(PyObject*)>
PyObject* construct(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return guard(Sig.full_name, [&]() -> PyObject* {
    check_own_class(reinterpret_cast<PyObject*>(type), Type());
    match_tuple_dict(Sig, args, kwargs, nullptr);
    PyObject* self = PyType_GenericAlloc(type, 0);
    if (self == nullptr) throw PyErrorSet{};
    try {
      init(self);
    } catch (...) {
      Py_DECREF(self);
      throw;
    }
    reinterpret_cast<Instance*>(self)->built_by = type;
    return self;
  });
}

const char* const kTextParam[] = {"text"};
const char* const kNormalizeParams[] = {"prompt", "max_passes"};

// ---------------------------------------------------------------- TextNormalizer

struct NormalizerObject {
  Instance head;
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
  Instance head;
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
  Instance head;
  tfidf::TfidfExtractor extractor;  // a handle on the shared tables; nothing to free
};
static_assert(std::is_trivially_destructible_v<tfidf::TfidfExtractor>);

const Signature kTfidfNewSig{"TFIDFExtractor.__new__()", nullptr, 0, 0};
const Signature kTfidfFeaturesSig{"TFIDFExtractor.extract_features()", kTextParam, 1, 1};

void tfidf_init(PyObject* self) {
  new (&reinterpret_cast<TfidfObject*>(self)->extractor) tfidf::TfidfExtractor();
}

PyObject* tfidf_features_body(PyObject* self, PyObject* const* argv) {
  const auto& extractor = reinterpret_cast<TfidfObject*>(self)->extractor;
  return to_dict(extractor.extract_features(text_arg(argv[0], "text")));
}

PyObject* tfidf_get_zero_features(PyObject* self, PyObject*) {
  return guard("TFIDFExtractor.get_zero_features()", [&]() -> PyObject* {
    check_receiver(self, tfidf_extractor_type());
    check_built(self, tfidf_extractor_type());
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
  PyErr_Format(PyExc_TypeError, "type '%s' is not an acceptable base type",
               type->tp_base != nullptr ? short_type_name(type->tp_base) : "?");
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
  std::string message =
      std::string("'") + short_type_name(Py_TYPE(self)) + "' object has no attribute '" + attr + "'";
  PyErr_SetString(PyExc_AttributeError, message.c_str());
  return -1;
}

PyMethodDef kRefuseSubclass = {"__init_subclass__",
                               reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(refuse_subclass)),
                               METH_VARARGS | METH_KEYWORDS | METH_CLASS, nullptr};
#endif

#ifdef PYPY_VERSION
// PyPy makes some instances without calling the constructor: those of a
// subclass that a mixin's __init_subclass__ let through, and those of a
// class whose __new__ was replaced. It runs __init__ on each of them, so
// checking there refuses them at construction, as CPython refuses the
// subclass itself; the methods' own check stays as the last line.
template <PyTypeObject* (*Self)()>
int refuse_unbuilt(PyObject* self, PyObject*, PyObject*) {
  try {
    PyTypeObject* own = Self();
    if (Py_TYPE(self) != own) raise_not_a_base(own);
    check_built(self, own);
    return 0;
  } catch (const PyErrorSet&) {
    return -1;
  }
}
#endif

// Makes the class object that `Self` returns, with the constructor `NewSig`
// and `init`, and the methods `methods`, whose text parameter is
// `text_param`. The dotted name puts "builtins" in __module__, the doc carries
// only the text signature "()", and without BASETYPE, a dict or a
// weak-reference slot the class cannot be subclassed and its instances take
// no attributes. The class's attributes stay assignable (no immutable-type
// flag), so a test can patch a method as on any class.
template <PyTypeObject* (*Self)(), const Signature& NewSig, void (*init)(PyObject*)>
PyTypeObject* make_type(const char* name, const char* doc, int basicsize, PyMethodDef* methods,
                        [[maybe_unused]] const char* text_param) {
  PyType_Slot slots[] = {
      {Py_tp_doc, const_cast<char*>(doc)},
      {Py_tp_new, reinterpret_cast<void*>(construct<NewSig, Self, init>)},
      {Py_tp_dealloc, reinterpret_cast<void*>(plain_dealloc)},
      {Py_tp_methods, methods},
#ifdef PYPY_VERSION
      {Py_tp_init, reinterpret_cast<void*>(refuse_unbuilt<Self>)},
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
  if (rc == 0) rc = install_text_wrappers(reinterpret_cast<PyTypeObject*>(type), methods, text_param);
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
    type = make_type<text_normalizer_type, kNormalizerNewSig, normalizer_init>(
        "builtins.TextNormalizer", "TextNormalizer()\n--\n\n", sizeof(NormalizerObject), kNormalizerMethods,
        "prompt");
  return type;
}

PyTypeObject* semantic_extractor_type() {
  static PyTypeObject* type = nullptr;
  if (type == nullptr)
    type = make_type<semantic_extractor_type, kSemanticNewSig, semantic_init>(
        "builtins.SemanticExtractor", "SemanticExtractor()\n--\n\n", sizeof(SemanticObject), kSemanticMethods,
        "text");
  return type;
}

PyTypeObject* tfidf_extractor_type() {
  static PyTypeObject* type = nullptr;
  if (type == nullptr)
    type = make_type<tfidf_extractor_type, kTfidfNewSig, tfidf_init>(
        "builtins.TFIDFExtractor", "TFIDFExtractor()\n--\n\n", sizeof(TfidfObject), kTfidfMethods, "text");
  return type;
}

}  // namespace corvanth::py
