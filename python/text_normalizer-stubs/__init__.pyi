from typing import Dict, Optional, Union, final

__all__ = ["TextNormalizer"]

@final
class TextNormalizer:
    def __new__(cls) -> "TextNormalizer": ...
    def normalize(self, prompt: str, max_passes: Optional[int] = None) -> str: ...
    def normalize_with_stats(
        self, prompt: str, max_passes: Optional[int] = None
    ) -> Dict[str, Union[str, int, float, bool]]: ...
