// Module creation for the four entry points. Each module is made once per
// process; the component modules add their own class, the combined module
// adds all three, and every module reaches the same class objects.
#include "binding/binding.h"
#include "binding/modules.h"

namespace corvanth::py {
namespace {

template <size_t N>
struct ModuleSpec {
  PyModuleDef def;
  PyObject* cache;
  ClassGetter classes[N];
  const char* names[N];

  PyObject* init() noexcept { return module_once(&cache, &def, classes, names, N); }
};

// An m_size of 0 rather than -1: the import system then calls the entry
// point again on a re-import, which hands back the cached module, instead of
// filling a new module from a copy of the first one's dictionary.
#define CORVANTH_MODULE_DEF(name) \
  PyModuleDef { PyModuleDef_HEAD_INIT, name, "", 0, nullptr, nullptr, nullptr, nullptr, nullptr }

ModuleSpec<1> text_normalizer_module{
    CORVANTH_MODULE_DEF("text_normalizer"), nullptr, {text_normalizer_type}, {"TextNormalizer"}};
ModuleSpec<1> semantic_extractor_module{
    CORVANTH_MODULE_DEF("semantic_extractor"), nullptr, {semantic_extractor_type}, {"SemanticExtractor"}};
ModuleSpec<1> tfidf_extractor_module{
    CORVANTH_MODULE_DEF("tfidf_extractor"), nullptr, {tfidf_extractor_type}, {"TFIDFExtractor"}};
ModuleSpec<3> combined_module{CORVANTH_MODULE_DEF("corvanth_security_rust"),
                              nullptr,
                              {semantic_extractor_type, text_normalizer_type, tfidf_extractor_type},
                              {"SemanticExtractor", "TextNormalizer", "TFIDFExtractor"}};

}  // namespace
}  // namespace corvanth::py

extern "C" {
PyObject* corvanth_init_text_normalizer() { return corvanth::py::text_normalizer_module.init(); }
PyObject* corvanth_init_semantic_extractor() { return corvanth::py::semantic_extractor_module.init(); }
PyObject* corvanth_init_tfidf_extractor() { return corvanth::py::tfidf_extractor_module.init(); }
PyObject* corvanth_init_corvanth_security_rust() { return corvanth::py::combined_module.init(); }
}
