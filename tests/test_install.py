"""The installed layout: four extension modules over one shared core."""
import os
import sys

import pytest

import corvanth_security_rust
import semantic_extractor
import text_normalizer
import tfidf_extractor

MODULES = [text_normalizer, semantic_extractor, tfidf_extractor, corvanth_security_rust]


def test_modules_come_from_one_directory_outside_the_sources():
    folders = {os.path.dirname(os.path.abspath(m.__file__)) for m in MODULES}
    assert len(folders) == 1
    source_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    assert not folders.pop().startswith(os.path.join(source_root, "src"))


@pytest.mark.skipif(not os.path.exists("/proc/self/maps"), reason="needs /proc")
def test_one_copy_of_the_core_is_loaded():
    with open("/proc/self/maps") as maps:
        cores = {line.split()[-1] for line in maps if "libcorvanth_core" in line}
    assert len(cores) == 1


def test_type_stubs_are_installed_beside_the_modules():
    site = os.path.dirname(os.path.abspath(text_normalizer.__file__))
    if "site-packages" not in site:
        pytest.skip("running against a build tree")
    for module in MODULES:
        stubs = os.path.join(site, module.__name__ + "-stubs")
        assert os.path.isfile(os.path.join(stubs, "__init__.pyi"))
        assert os.path.isfile(os.path.join(stubs, "py.typed"))
