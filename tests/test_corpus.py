"""Every method returns a full result for every prompt of the reference
corpus (real and obfuscated attacks, benign requests)."""
import json
import os

import pytest

from corvanth_security_rust import SemanticExtractor, TextNormalizer, TFIDFExtractor

CORPUS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data", "corpus.jsonl")


def corpus_texts():
    with open(CORPUS, encoding="utf-8") as handle:
        return [json.loads(line)["text"] for line in handle]


@pytest.fixture(scope="module")
def analysers():
    return TextNormalizer(), SemanticExtractor(), TFIDFExtractor()


def test_every_corpus_prompt_gets_full_results(analysers):
    normalizer, semantic, tfidf = analysers
    texts = corpus_texts()
    assert len(texts) == 1433
    first_keys = None
    for text in texts:
        stats = normalizer.normalize_with_stats(text)
        assert len(stats) == 106
        assert stats["normalized_prompt"] == normalizer.normalize(text)
        features = semantic.extract_features(text)
        assert len(features) == 134 and all(type(v) is float for v in features.values())
        spans = semantic.extract_match_positions(text)
        assert len(spans) == 26
        raw = text.encode("utf-8")
        for key, found in spans.items():
            assert len(found) == features[f"sem_{key}_count"]
            assert all(0 <= start < end <= len(raw) for start, end in found)
        terms = tfidf.extract_features(text)
        keys = list(terms)
        first_keys = first_keys or keys
        assert keys == first_keys and len(keys) == 29


def test_results_do_not_depend_on_earlier_calls(analysers):
    normalizer, semantic, tfidf = analysers
    texts = corpus_texts()[:40]
    first = [(normalizer.normalize_with_stats(t), semantic.extract_features(t), tfidf.extract_features(t)) for t in texts]
    fresh = TextNormalizer(), SemanticExtractor(), TFIDFExtractor()
    again = [(fresh[0].normalize_with_stats(t), fresh[1].extract_features(t), fresh[2].extract_features(t)) for t in reversed(texts)]
    assert first == list(reversed(again))
