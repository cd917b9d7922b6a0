from semantic_extractor import SemanticExtractor as SemanticExtractor
from text_normalizer import TextNormalizer as TextNormalizer
from tfidf_extractor import TFIDFExtractor as TFIDFExtractor

__all__ = ["SemanticExtractor", "TextNormalizer", "TFIDFExtractor"]
