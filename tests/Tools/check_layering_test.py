#!/usr/bin/env python3
"""The layering check refuses a map that no longer fits the tree: check_layering_test.py SRC."""
import copy
import importlib.util
import os
import sys

SRC = sys.argv[1]
spec = importlib.util.spec_from_file_location(
    "check_layering", os.path.join(os.path.dirname(__file__), "..", "..", "tools",
                                   "check_layering.py"))
layering = importlib.util.module_from_spec(spec)
spec.loader.exec_module(layering)

failed = False
top_files, split_pairs = copy.deepcopy(layering.TOP_FILES), copy.deepcopy(layering.SPLIT_PAIRS)
cases = (  # (what, change to the tables, text that a fault must hold; None: no fault)
    ("the tables as they stand", lambda: None, None),
    ("a file the table names that is gone",
     lambda: layering.TOP_FILES["PDF"]["Forms"].append("Field_Gone.cpp"),
     "TOP_FILES puts PDF/Field_Gone.cpp in room Forms, but there is no such file"),
    ("a split pair that is gone", lambda: layering.SPLIT_PAIRS["PDF"].add("Gone"),
     "SPLIT_PAIRS names PDF/Gone.h, but there is no such file"),
    ("a header and its source apart without a word",
     lambda: layering.SPLIT_PAIRS["PDF"].discard("Page"),
     "PDF/Page.cpp: room document, but its header PDF/Page.h is in room base"),
)
for what, change, expected in cases:
    layering.TOP_FILES, layering.SPLIT_PAIRS = copy.deepcopy(top_files), copy.deepcopy(split_pairs)
    change()
    faults = layering.check(SRC)
    ok = not faults if expected is None else any(expected in f for f in faults)
    if not ok:
        print("FAILED: %s\nfaults: %s" % (what, faults))
        failed = True
sys.exit(1 if failed else 0)
