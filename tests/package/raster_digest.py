#!/usr/bin/env python3
"""The SHA-256 of a 640 x 350 palette PNG's indices, one byte a pixel, row after row: the
golden run's raster digest."""
import hashlib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from page_test import read_png  # noqa: E402

width, height, _, indices = read_png(sys.argv[1])
assert (width, height) == (640, 350), (width, height)
print(hashlib.sha256(indices).hexdigest())
