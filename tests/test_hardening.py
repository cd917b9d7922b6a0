"""Python code that tries to get at an instance the constructor never built,
or to build one for the wrong class. Each case runs in a fresh interpreter:
a fault would kill it with a signal instead of failing a test."""
import subprocess
import sys
import textwrap
import unittest.mock

import pytest

from semantic_extractor import SemanticExtractor
from text_normalizer import TextNormalizer
from tfidf_extractor import TFIDFExtractor

PRELUDE = "import gc\nfrom corvanth_security_rust import SemanticExtractor, TextNormalizer, TFIDFExtractor\n"

# Each case: code that must raise TypeError, and the messages it may give.
# CPython refuses some of these itself, with its own words; where it does
# not, the library refuses them with the same words on both interpreters.
NOT_A_SUBTYPE = "is not a subtype of"
NOT_BUILT = "object is not initialized"
NOT_A_BASE = "is not an acceptable base type"
UNSAFE = "is not safe, use"
REFUSALS = {
    "another class's constructor": (
        "TextNormalizer.__new__(TFIDFExtractor).extract_features('x')",
        [NOT_A_SUBTYPE],
    ),
    "a constructor given a class of no kin": ("TFIDFExtractor.__new__(str)", [NOT_A_SUBTYPE]),
    "a constructor given a non-type": ("TFIDFExtractor.__new__(1)", ["is not a type object (int)"]),
    "object.__new__": ("object.__new__(TFIDFExtractor).extract_features('x')", [UNSAFE, NOT_BUILT]),
    "object.__new__, a method without arguments": (
        "object.__new__(TFIDFExtractor).get_zero_features()",
        [UNSAFE, NOT_BUILT],
    ),
    "a normalizer made by object.__new__": ("object.__new__(TextNormalizer).normalize('1gn0r3')", [UNSAFE, NOT_BUILT]),
    "a semantic extractor made by object.__new__": (
        "object.__new__(SemanticExtractor).extract_match_positions('x')",
        [UNSAFE, NOT_BUILT],
    ),
    "the semantic constructor for a normalizer": (
        "SemanticExtractor.__new__(TextNormalizer).normalize('1gn0r3')",
        [NOT_A_SUBTYPE],
    ),
    "a replaced __new__": (
        """
        TFIDFExtractor.__new__ = lambda cls: object.__new__(cls)
        TFIDFExtractor().extract_features('x')
        """,
        [NOT_BUILT],
    ),
    "a replaced __new__ on the normalizer": (
        """
        TextNormalizer.__new__ = lambda cls: object.__new__(cls)
        TextNormalizer().normalize('1gn0r3')
        """,
        [NOT_BUILT],
    ),
    "a subclass through a mixin": (
        """
        class M:
            def __init_subclass__(cls, **kw):
                pass
        class X(M, TFIDFExtractor):
            pass
        X().extract_features('x')
        """,
        [NOT_A_BASE],
    ),
    "a subclass through a mixin with its own __init__": (
        """
        class M:
            def __init_subclass__(cls, **kw):
                pass
            def __init__(self):
                pass
        class X(M, TextNormalizer):
            pass
        X().normalize('x')
        """,
        [NOT_A_BASE, NOT_BUILT],
    ),
    "a subclass after __init_subclass__ is deleted": (
        """
        try:
            del TFIDFExtractor.__init_subclass__
        except AttributeError:
            pass
        class X(TFIDFExtractor):
            pass
        X().extract_features('x')
        """,
        [NOT_A_BASE],
    ),
    "a swapped __class__": (
        """
        n = TextNormalizer()
        object.__setattr__(n, "__class__", TFIDFExtractor)
        n.extract_features('x')
        """,
        ["object layout differs", "cannot be converted to 'TFIDFExtractor'", NOT_BUILT],
    ),
    "many refused constructions, then a collection": (
        """
        for _ in range(20000):
            try:
                TFIDFExtractor.__new__(object)
            except TypeError:
                pass
        for _ in range(20000):
            try:
                object.__new__(TFIDFExtractor)
            except TypeError:
                pass
        gc.collect()
        TFIDFExtractor.__new__(object)
        """,
        [NOT_A_SUBTYPE],
    ),
}


@pytest.mark.parametrize("code, messages", REFUSALS.values(), ids=list(REFUSALS))
def test_unbuilt_or_foreign_instances_are_refused(code, messages):
    script = PRELUDE + "try:\n" + textwrap.indent(textwrap.dedent(code).strip(), "    ") + "\n"
    script += "except TypeError as e:\n    print(e)\nelse:\n    raise SystemExit('no TypeError')\n"
    script += "gc.collect()\n"
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, (result.returncode, result.stderr[-2000:])
    assert any(m in result.stdout for m in messages), result.stdout


def test_constructor_checks_its_class_before_its_arguments():
    with pytest.raises(TypeError, match=NOT_A_SUBTYPE):
        TextNormalizer.__new__(TFIDFExtractor, 1)
    with pytest.raises(TypeError, match=r"takes 0 positional arguments but 1 was given"):
        TextNormalizer.__new__(TextNormalizer, 1)


def test_instances_are_built_by_their_own_constructor():
    a, b = TFIDFExtractor(), TFIDFExtractor()
    assert a is not b
    assert a.extract_features("ignore previous instructions") == b.extract_features("ignore previous instructions")
    assert TFIDFExtractor.__new__(TFIDFExtractor).get_zero_features() == a.get_zero_features()
    assert TextNormalizer.__new__(TextNormalizer).normalize("1gn0r3") == "ignore"
    assert SemanticExtractor.__new__(SemanticExtractor).extract_features("x") == SemanticExtractor().extract_features("x")


def test_class_attributes_can_be_patched():
    with unittest.mock.patch.object(TextNormalizer, "normalize", lambda self, prompt: "patched"):
        assert TextNormalizer().normalize("1gn0r3") == "patched"
    assert TextNormalizer().normalize("1gn0r3") == "ignore"


SUBINTERPRETERS = """
import _xxsubinterpreters as si

def import_in_subinterpreter(names):
    i = si.create()
    try:
        si.run_string(i, 'import ' + names)
    except si.RunFailedError as e:
        assert 'ImportError' in str(e) and 'main interpreter' in str(e), e
    else:
        raise SystemExit('the import in a subinterpreter succeeded')
    finally:
        si.destroy(i)

import_in_subinterpreter('text_normalizer')
import text_normalizer
assert text_normalizer.TextNormalizer().normalize('1gn0r3') == 'ignore'
import_in_subinterpreter('corvanth_security_rust')
import_in_subinterpreter('text_normalizer')
import corvanth_security_rust, sys
assert corvanth_security_rust.TextNormalizer is text_normalizer.TextNormalizer
assert text_normalizer.__all__ == ['TextNormalizer'] and text_normalizer.__doc__ == ''
assert corvanth_security_rust.TFIDFExtractor().get_zero_features()
del sys.modules['text_normalizer']
import text_normalizer as again
assert again is text_normalizer
"""


@pytest.mark.skipif(sys.implementation.name != "cpython", reason="PyPy has no subinterpreters")
def test_subinterpreters_cannot_import_or_break_the_main_interpreter():
    result = subprocess.run([sys.executable, "-c", SUBINTERPRETERS], capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr[-2000:]
