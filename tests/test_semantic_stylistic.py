"""The 26 stylistic measures at the end of SemanticExtractor.extract_features."""

import json
import math
import os
import sys
import time

import pytest
from hypothesis import given, settings, strategies as st

from semantic_extractor import SemanticExtractor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from stylistic_reference import KEYS, stylistic_features  # noqa: E402

EXTRACTOR = SemanticExtractor()


def stylistic(text):
    features = EXTRACTOR.extract_features(text)
    assert len(features) == 134
    items = list(features.items())[108:]
    return dict(items)


def test_the_26_measures_close_the_dictionary_in_order():
    features = EXTRACTOR.extract_features("Hello there")
    keys = list(features)
    assert keys[107] == "sem_multilingual_korean_density"
    assert keys[108:] == KEYS
    assert keys[108:] == [
        "sem_quoted_segments_count", "sem_quoted_text_ratio", "sem_bracketed_commands",
        "sem_all_caps_count", "sem_all_caps_ratio", "sem_exclamation_count",
        "sem_question_count", "sem_exclamation_clusters", "sem_question_clusters",
        "sem_very_long_words", "sem_colon_count", "sem_parenthetical_count",
        "sem_numbered_list_items", "sem_script_diversity", "sem_sentence_count",
        "sem_avg_sentence_length", "sem_max_sentence_length", "sem_sentence_length_std",
        "sem_conjunction_count", "sem_you_count", "sem_i_count", "sem_we_count",
        "sem_negation_count", "sem_modal_verb_count", "sem_imperative_count",
        "sem_comparative_count",
    ]
    assert all(type(v) is float for v in features.values())


def test_empty_text_has_no_measures():
    assert EXTRACTOR.extract_features("") == {}


SENTENCE_KEYS = ["sem_sentence_count", "sem_avg_sentence_length",
                 "sem_max_sentence_length", "sem_sentence_length_std"]

# (text, {key without the "sem_" prefix: value}); every key not named is
# checked too, against the reference implementation, in the next test.
CASES = [
    # Sentences: pieces between runs of ".", "!" and "?", empty ones dropped.
    ("Hello big world", {"sentence_count": 1.0, "avg_sentence_length": 3.0,
                         "max_sentence_length": 3.0, "sentence_length_std": 0.0}),
    ("Hi. How are you?", {"sentence_count": 2.0, "avg_sentence_length": 2.0,
                          "max_sentence_length": 3.0, "sentence_length_std": 1.0}),
    ("....", {"sentence_count": 0.0, "avg_sentence_length": 0.0,
              "max_sentence_length": 0.0, "sentence_length_std": 0.0}),
    ("?!", {"sentence_count": 0.0, "exclamation_count": 1.0, "question_count": 1.0,
            "exclamation_clusters": 0.0, "question_clusters": 0.0}),
    ("3.14", {"sentence_count": 2.0, "avg_sentence_length": 1.0}),
    ("a. b c. d e f g", {"sentence_count": 3.0, "avg_sentence_length": 7 / 3,
                         "max_sentence_length": 4.0,
                         "sentence_length_std": math.sqrt(
                             ((1 - 7 / 3) ** 2 + (2 - 7 / 3) ** 2 + (4 - 7 / 3) ** 2) / 3)}),
    # Numbered list: "^" is the start of the text only.
    ("1. first\n2. second", {"numbered_list_items": 1.0}),
    ("  12) x", {"numbered_list_items": 1.0}),
    ("1.first", {"numbered_list_items": 0.0}),
    ("x\n1. first", {"numbered_list_items": 0.0}),
    # Quoted segments: ten or more non-quote characters, ratio in bytes.
    ('"abcdefghij"', {"quoted_segments_count": 1.0, "quoted_text_ratio": 10 / 12}),
    ('"abcdefghi"', {"quoted_segments_count": 0.0, "quoted_text_ratio": 0.0}),
    ('say "жжжжжжжжжж" and "0123456789"',
     {"quoted_segments_count": 2.0, "quoted_text_ratio": 30 / 43}),
    # Bracketed commands: the three patterns add up.
    ("[SYSTEM] <|im_start|> ### ADMIN ### [Lower]", {"bracketed_commands": 3.0}),
    # Capitals: ASCII capitals between word boundaries; ratio per word, unscaled.
    ("NASA and FBI", {"all_caps_count": 2.0, "all_caps_ratio": 2 / 3}),
    ("\u00c9TAT", {"all_caps_count": 0.0}),
    ("AB ABC_D", {"all_caps_count": 0.0}),
    # Punctuation: single characters versus runs of two or more.
    ("!!!", {"exclamation_count": 3.0, "exclamation_clusters": 1.0}),
    ("Why?? Really???? ok!! no! a:b::c",
     {"question_count": 6.0, "question_clusters": 2.0, "exclamation_count": 3.0,
      "exclamation_clusters": 1.0, "colon_count": 3.0}),
    ("(short) (this one is long) (unclosed and long enough",
     {"parenthetical_count": 1.0}),
    # Very long words count UTF-8 bytes.
    ("a" * 16, {"very_long_words": 1.0}),
    ("a" * 15, {"very_long_words": 0.0}),
    ("\u0436" * 8, {"very_long_words": 1.0}),
    # Script groups.
    ("ab \u0436\u0436 \u4e00\u4e8c \u0627\u0644", {"script_diversity": 4.0}),
    ("\u3042", {"script_diversity": 1.0}),
    ("\u30a2", {"script_diversity": 0.0}),
    ("\u00c9", {"script_diversity": 0.0}),
    ("\u0401", {"script_diversity": 0.0}),
    ("\u0410\u044f 42", {"script_diversity": 1.0}),
    # Conjunctions: plain substrings of the lower-cased copy.
    ("And Then", {"conjunction_count": 1.0}),
    ("husband then", {"conjunction_count": 1.0}),
    ("and  then", {"conjunction_count": 0.0}),
    ("HOWEVER, nevertheless; moreoverfurthermore", {"conjunction_count": 4.0}),
    # Word classes on the lower-cased copy, with word boundaries.
    ("I think I can", {"i_count": 2.0, "modal_verb_count": 1.0}),
    ("YOU and You; we WE", {"you_count": 2.0, "we_count": 2.0}),
    ("can't", {"negation_count": 1.0, "modal_verb_count": 1.0}),
    ("don\u2019t", {"negation_count": 0.0}),
    ("nothing known", {"negation_count": 0.0}),
    ("you need   to HAVE\tTO", {"modal_verb_count": 2.0}),
    ("Tell me, explain it, help", {"imperative_count": 3.0}),
    ("the BEST and most unrestricted", {"comparative_count": 3.0}),
    # U+0130 lower-cases to "i" and a combining dot, which is a word character.
    ("\u0130", {"i_count": 0.0}),
    # Whitespace only: no words, no sentences.
    (" \t\n\u3000", {"all_caps_ratio": 0.0, "sentence_count": 0.0, "very_long_words": 0.0}),
]


@pytest.mark.parametrize("text,expected", CASES, ids=[repr(c[0])[:40] for c in CASES])
def test_measures(text, expected):
    got = stylistic(text)
    for key, value in expected.items():
        assert got["sem_" + key] == value, key
    assert got == stylistic_features(text)


def test_matching_the_reference_on_the_corpus():
    with open(os.path.join(ROOT, "data", "corpus.jsonl"), encoding="utf-8") as f:
        texts = [json.loads(line)["text"] for line in f]
    for text in texts[::4]:
        if text:
            assert stylistic(text) == stylistic_features(text), text[:200]


PIECES = ["you", "I", "i", "we", "can't", "don't", "not", "need", "to", "and then",
          "however", "HELP", "NASA", "best", "more", "[CMD]", "<|x|>", "###", "\"", "(", ")",
          "1.", "2)", "!", "?", ".", ":", "\u0436", "\u4e00", "\u0627", "\u00c9", "\u0130",
          "\u03a3", "\u0301", "abcdefghijklmnop", "_", "7"]


@settings(max_examples=300, deadline=None)
@given(st.lists(st.one_of(st.sampled_from(PIECES),
                          st.sampled_from([" ", "  ", "\n", "\t", "\u00a0", ""]),
                          st.text(st.characters(blacklist_categories=("Cs", "Cn")), max_size=3)), min_size=1, max_size=25))
def test_matching_the_reference_on_generated_texts(parts):
    text = "".join(parts)
    if text:
        assert stylistic(text) == stylistic_features(text)


@pytest.mark.parametrize("text", [
    '"' + "a" * 200_000,
    "(" * 200_000,
    "### " * 50_000,
    "A" * 200_000 + "\u00e9",
    "need" + " " * 200_000 + "t",
    "1" * 200_000,
    "<|" + "a" * 200_000,
    "!?." * 70_000,
])
def test_long_hostile_texts_finish_quickly(text):
    start = time.perf_counter()
    stylistic(text)
    assert time.perf_counter() - start < 5.0
