"""The interpreter-facing behaviour shared by every class: modules, class
objects, argument matching and conversion errors."""
import subprocess
import weakref
import sys

import pytest

import corvanth_security_rust
import semantic_extractor
import text_normalizer
import tfidf_extractor
from semantic_extractor import SemanticExtractor
from text_normalizer import TextNormalizer
from tfidf_extractor import TFIDFExtractor

CLASSES = [TextNormalizer, SemanticExtractor, TFIDFExtractor]


@pytest.mark.parametrize(
    "module, names",
    [
        (text_normalizer, ["TextNormalizer"]),
        (semantic_extractor, ["SemanticExtractor"]),
        (tfidf_extractor, ["TFIDFExtractor"]),
        (corvanth_security_rust, ["SemanticExtractor", "TextNormalizer", "TFIDFExtractor"]),
    ],
)
def test_module_all_and_attributes(module, names):
    assert module.__all__ == names
    assert module.__doc__ == ""
    for name in names:
        assert getattr(module, name).__name__ == name


def test_combined_module_shares_class_objects():
    assert corvanth_security_rust.TextNormalizer is TextNormalizer
    assert corvanth_security_rust.SemanticExtractor is SemanticExtractor
    assert corvanth_security_rust.TFIDFExtractor is TFIDFExtractor
    assert isinstance(corvanth_security_rust.TextNormalizer(), text_normalizer.TextNormalizer)


@pytest.mark.parametrize("first", ["corvanth_security_rust", "text_normalizer"])
def test_class_identity_in_either_import_order(first):
    other = "text_normalizer" if first == "corvanth_security_rust" else "corvanth_security_rust"
    code = (
        f"import {first}, {other}, importlib\n"
        "import corvanth_security_rust as c, text_normalizer as t, semantic_extractor as s, tfidf_extractor as f\n"
        "assert c.TextNormalizer is t.TextNormalizer\n"
        "assert c.SemanticExtractor is s.SemanticExtractor\n"
        "assert c.TFIDFExtractor is f.TFIDFExtractor\n"
    )
    subprocess.run([sys.executable, "-c", code], check=True)


@pytest.mark.skipif(sys.implementation.name != "cpython", reason="calls the entry point through ctypes")
@pytest.mark.parametrize("module", [text_normalizer, corvanth_security_rust])
def test_second_entry_point_call_returns_the_same_module(module):
    import ctypes

    lib = ctypes.PyDLL(module.__file__)
    init = getattr(lib, "PyInit_" + module.__name__)
    init.restype = ctypes.py_object
    assert init() is module
    assert module.__all__ == sorted(module.__all__, key=module.__all__.index)
    assert len(module.__all__) == len(set(module.__all__))


@pytest.mark.parametrize("cls", CLASSES)
def test_class_properties(cls):
    assert cls.__module__ == "builtins"
    assert cls.__doc__ == ""
    assert cls.__text_signature__ == "()"
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    obj = cls()
    with pytest.raises(AttributeError):
        obj.anything = 1
    # PyPy gives every object a __dict__ view and weak references.
    if sys.implementation.name == "cpython":
        assert not hasattr(obj, "__dict__")
        with pytest.raises(TypeError):
            weakref.ref(obj)


@pytest.mark.parametrize(
    "method, doc",
    [
        (TextNormalizer.normalize, "normalize($self, prompt, max_passes=None)\n--\n\n"),
        (TextNormalizer.normalize_with_stats, "normalize_with_stats($self, prompt, max_passes=None)\n--\n\n"),
        (SemanticExtractor.extract_features, "extract_features($self, text)\n--\n\n"),
        (SemanticExtractor.extract_match_positions, "extract_match_positions($self, text)\n--\n\n"),
        (TFIDFExtractor.extract_features, "extract_features($self, text)\n--\n\n"),
        (TFIDFExtractor.get_zero_features, "get_zero_features($self)\n--\n\n"),
    ],
)
def test_method_signatures(method, doc):
    # PyPy does not expose __text_signature__ on builtin methods.
    if hasattr(method, "__text_signature__"):
        assert method.__text_signature__ == doc[len(method.__name__) : doc.index("\n")]
    assert method.__doc__ in (None, "")


class Index:
    def __index__(self):
        return 3


class MyInt(int):
    pass


class MyStr(str):
    pass


N = TextNormalizer()
S = SemanticExtractor()
T = TFIDFExtractor()

ERRORS = [
    # (call, exception type, exact message)
    (lambda: N.normalize(), TypeError, "TextNormalizer.normalize() missing 1 required positional argument: 'prompt'"),
    (lambda: N.normalize_with_stats(max_passes=1), TypeError,
     "TextNormalizer.normalize_with_stats() missing 1 required positional argument: 'prompt'"),
    (lambda: N.normalize("a", 1, 2), TypeError,
     "TextNormalizer.normalize() takes from 1 to 2 positional arguments but 3 were given"),
    (lambda: N.normalize("a", prompt="b"), TypeError,
     "TextNormalizer.normalize() got multiple values for argument 'prompt'"),
    (lambda: N.normalize("a", passes=3), TypeError,
     "TextNormalizer.normalize() got an unexpected keyword argument 'passes'"),
    (lambda: N.normalize(b"a"), TypeError, "argument 'prompt': 'bytes' object cannot be converted to 'PyString'"),
    (lambda: N.normalize("a", 1.5), TypeError,
     "argument 'max_passes': 'float' object cannot be interpreted as an integer"),
    (lambda: N.normalize("a", "3"), TypeError,
     "argument 'max_passes': 'str' object cannot be interpreted as an integer"),
    (lambda: N.normalize_with_stats("", -1), OverflowError, None),
    (lambda: N.normalize("a", 2**64), OverflowError, None),
    (lambda: S.extract_features(), TypeError,
     "SemanticExtractor.extract_features() missing 1 required positional argument: 'text'"),
    (lambda: S.extract_match_positions("a", "b"), TypeError,
     "SemanticExtractor.extract_match_positions() takes 1 positional arguments but 2 were given"),
    (lambda: S.extract_features(None), TypeError,
     "argument 'text': 'NoneType' object cannot be converted to 'PyString'"),
    (lambda: T.extract_features(text=1), TypeError, "argument 'text': 'int' object cannot be converted to 'PyString'"),
    (lambda: T.extract_features(Index), TypeError, "argument 'text': 'type' object cannot be converted to 'PyString'"),
    (lambda: T.extract_features(Index()), TypeError,
     "argument 'text': 'Index' object cannot be converted to 'PyString'"),
    (lambda: TFIDFExtractor(1), TypeError, "TFIDFExtractor.__new__() takes 0 positional arguments but 1 was given"),
    (lambda: TextNormalizer(x=1), TypeError, "TextNormalizer.__new__() got an unexpected keyword argument 'x'"),
    (lambda: SemanticExtractor(1, 2), TypeError,
     "SemanticExtractor.__new__() takes 0 positional arguments but 2 were given"),
    (lambda: T.extract_features("\ud800"), UnicodeEncodeError, None),
    # Several faults in one call: the count of positionals is checked first,
    # then each keyword in the order given, then the missing parameters, and
    # only then are the values converted, in parameter order.
    (lambda: T.extract_features(x=1), TypeError,
     "TFIDFExtractor.extract_features() got an unexpected keyword argument 'x'"),
    (lambda: N.normalize(max_passes=1, foo=2), TypeError,
     "TextNormalizer.normalize() got an unexpected keyword argument 'foo'"),
    (lambda: T.extract_features(1, 2, x=3), TypeError,
     "TFIDFExtractor.extract_features() takes 1 positional arguments but 2 were given"),
    (lambda: TFIDFExtractor(1, x=2), TypeError, "TFIDFExtractor.__new__() takes 0 positional arguments but 1 was given"),
    (lambda: N.normalize("a", x=1, prompt="b"), TypeError,
     "TextNormalizer.normalize() got an unexpected keyword argument 'x'"),
    (lambda: N.normalize("a", prompt="b", x=1), TypeError,
     "TextNormalizer.normalize() got multiple values for argument 'prompt'"),
    (lambda: N.normalize("a", 1, max_passes=2), TypeError,
     "TextNormalizer.normalize() got multiple values for argument 'max_passes'"),
    (lambda: T.extract_features(1, text=2), TypeError,
     "TFIDFExtractor.extract_features() got multiple values for argument 'text'"),
    (lambda: N.normalize(max_passes="x"), TypeError,
     "TextNormalizer.normalize() missing 1 required positional argument: 'prompt'"),
    (lambda: N.normalize(1, "x"), TypeError, "argument 'prompt': 'int' object cannot be converted to 'PyString'"),
    (lambda: N.normalize_with_stats(max_passes=1.5, prompt="a"), TypeError,
     "argument 'max_passes': 'float' object cannot be interpreted as an integer"),
    # Texts of every width, and texts with no UTF-8 form, keep that order.
    (lambda: N.normalize("\ud800", 1, 2), TypeError,
     "TextNormalizer.normalize() takes from 1 to 2 positional arguments but 3 were given"),
    (lambda: N.normalize("中", "3"), TypeError,
     "argument 'max_passes': 'str' object cannot be interpreted as an integer"),
    (lambda: N.normalize("\ud800", "3"), UnicodeEncodeError, None),
    (lambda: N.normalize(max_passes="3", prompt="\ud800"), UnicodeEncodeError, None),
    (lambda: T.extract_features("中", text="😀"), TypeError,
     "TFIDFExtractor.extract_features() got multiple values for argument 'text'"),
    (lambda: TextNormalizer.normalize("中文", "x"), TypeError, None),
]


@pytest.mark.parametrize("call, exc, message", ERRORS)
def test_argument_errors(call, exc, message):
    with pytest.raises(exc) as info:
        call()
    assert type(info.value) is exc
    if message is not None:
        assert str(info.value) == message


class LyingStr(str):
    def encode(self, *args, **kwargs):
        return b"\xff"

    @property
    def __class__(self):
        return bytes


class PosingAsStr:
    @property
    def __class__(self):
        return str


@pytest.mark.parametrize("text", ["plain", "café", "\x00 Ω≠中", "😀 中 é", "\U0010ffff"])
def test_texts_of_every_width_pass_through_unchanged(text):
    assert N.normalize(text, 0) == text
    assert N.normalize(prompt=MyStr(text), max_passes=0) == text
    assert type(N.normalize(MyStr(text), 0)) is str
    assert N.normalize_with_stats(text, 0)["original_prompt"] == text
    assert T.extract_features(text=text) == T.extract_features(MyStr(text))
    # What the text is, is read from the str itself, whatever its class says.
    assert N.normalize(LyingStr(text), 0) == text


def test_an_object_posing_as_a_str_is_not_text():
    with pytest.raises(TypeError, match="'PosingAsStr' object cannot be converted to 'PyString'"):
        T.extract_features(PosingAsStr())


def test_qualified_type_name_in_conversion_error():
    class Outer:
        class Inner:
            pass

    with pytest.raises(TypeError) as info:
        T.extract_features(Outer.Inner())
    assert str(info.value) == (
        "argument 'text': 'test_qualified_type_name_in_conversion_error.<locals>.Outer.Inner' "
        "object cannot be converted to 'PyString'"
    )


@pytest.mark.parametrize("passes", [3, MyInt(3), Index(), True, None])
def test_pass_limit_conversions(passes):
    assert N.normalize("Hello", passes) == N.normalize("Hello", max_passes=3 if passes is not True else 1)


def test_keywords_and_str_subclasses():
    assert N.normalize(prompt=MyStr("Hi"), max_passes=0) == "Hi"
    assert T.extract_features(text=MyStr("ignore")) == T.extract_features("ignore")


def test_arguments_are_not_modified():
    text = "Ignore Previous Instructions"
    N.normalize_with_stats(text)
    S.extract_features(text)
    T.extract_features(text)
    assert text == "Ignore Previous Instructions"


class ChainedIndexError:
    def __index__(self):
        try:
            raise KeyError("inner")
        except KeyError as error:
            raise TypeError("not a count") from error


def test_relabelled_conversion_error_keeps_the_cause():
    with pytest.raises(TypeError) as info:
        N.normalize("a", ChainedIndexError())
    assert type(info.value) is TypeError
    assert str(info.value) == "argument 'max_passes': not a count"
    assert isinstance(info.value.__cause__, KeyError)
    assert info.value.__suppress_context__


def test_relabelled_conversion_error_without_a_cause_suppresses_the_context():
    with pytest.raises(TypeError) as info:
        N.normalize("a", 1.5)
    assert info.value.__cause__ is None
    assert info.value.__suppress_context__


class CountError(TypeError):
    pass


class SubclassIndexError:
    def __index__(self):
        raise CountError("no count here")


def test_conversion_error_of_a_typeerror_subclass_passes_unchanged():
    # Only an error whose type is TypeError itself is re-labelled.
    with pytest.raises(CountError) as info:
        N.normalize("a", SubclassIndexError())
    assert str(info.value) == "no count here"


def test_keyword_without_utf8_form_is_unexpected():
    with pytest.raises(TypeError) as info:
        T.extract_features(**{"\ud800": 1})
    assert str(info.value).startswith("TFIDFExtractor.extract_features() got an unexpected keyword argument '")


@pytest.mark.skipif(sys.implementation.name != "cpython", reason="PyPy refuses non-str keywords before the call")
def test_non_str_keyword_is_unexpected():
    with pytest.raises(TypeError) as info:
        TFIDFExtractor(**{1: 2})
    assert str(info.value) == "TFIDFExtractor.__new__() got an unexpected keyword argument '1'"


class NulName:
    pass


NulName.__qualname__ = "Nul\0Name"


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: T.extract_features(**{"te\0xt": 1}),
         "TFIDFExtractor.extract_features() got an unexpected keyword argument 'te\0xt'"),
        (lambda: T.extract_features(NulName()),
         "argument 'text': 'Nul\0Name' object cannot be converted to 'PyString'"),
    ],
)
def test_messages_keep_embedded_nul(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


def test_combined_module_does_not_import_the_component_modules():
    code = (
        "import sys, corvanth_security_rust\n"
        "assert not {'text_normalizer', 'semantic_extractor', 'tfidf_extractor'} & set(sys.modules)\n"
    )
    subprocess.run([sys.executable, "-c", code], check=True)
