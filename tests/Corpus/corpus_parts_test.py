#!/usr/bin/env python3
"""The corpus scripts run as parts side by side (--part I/N): every file must fall in exactly
one part, with all its rows, or it goes unchecked or is checked twice."""
import argparse
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from corpus_common import ParsePart, Part, Row  # noqa: E402


def Rows(names):
    return [Row([name, "", "", "", "1", "no", ""]) for name in names]


class PartTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.corpus = self.folder.name
        # Files of different sizes; "gone.pdf" is listed but missing; "twice.pdf" has two rows.
        self.sizes = {"a/big.pdf": 900, "a/mid.pdf": 500, "b/small.pdf": 10, "b/odd.pdf": 300,
                      "twice.pdf": 700, "c/tiny.pdf": 1}
        for name, size in self.sizes.items():
            os.makedirs(os.path.dirname(os.path.join(self.corpus, name)), exist_ok=True)
            with open(os.path.join(self.corpus, name), "wb") as f:
                f.write(b"x" * size)
        self.rows = Rows(["a/big.pdf", "twice.pdf", "gone.pdf", "b/small.pdf", "a/mid.pdf",
                          "twice.pdf", "b/odd.pdf", "c/tiny.pdf"])

    def tearDown(self):
        self.folder.cleanup()

    def Parts(self, count):
        return [Part(self.rows, self.corpus, argparse.Namespace(part=(index, count)))
                for index in range(1, count + 1)]

    def test_every_row_falls_in_exactly_one_part(self):
        for count in (1, 2, 3, 4, 6, 7, 8, 20):
            with self.subTest(count=count):
                parts = self.Parts(count)
                taken = [row for part in parts for row in part]
                self.assertEqual(sorted(map(id, taken)), sorted(map(id, self.rows)))
                for part in parts:
                    # In the manifest's order, and a file's rows together.
                    self.assertEqual(part, [r for r in self.rows if r in part])
                    files = {r.file for r in part}
                    self.assertEqual(part, [r for r in self.rows if r.file in files])

    def test_the_largest_files_go_to_different_parts(self):
        largest = sorted(self.sizes, key=lambda f: -self.sizes[f])
        for count in (2, 3, 4):
            with self.subTest(count=count):
                parts = self.Parts(count)
                owners = [next(i for i, p in enumerate(parts) if f in {r.file for r in p})
                          for f in largest[:count]]
                self.assertEqual(sorted(owners), list(range(count)))

    def test_a_part_without_files_is_empty(self):
        self.assertEqual(Part([], self.corpus, argparse.Namespace(part=(2, 3))), [])
        parts = self.Parts(20)
        self.assertEqual(sum(1 for p in parts if p), 7)


class ParsePartTest(unittest.TestCase):
    def test_only_an_index_from_one_to_the_count_is_a_part(self):
        for text, part in (("1/1", (1, 1)), ("1/6", (1, 6)), ("6/6", (6, 6)),
                           ("12/30", (12, 30)), ("0/6", None), ("7/6", None), ("1/0", None),
                           ("", None), ("6", None), ("/6", None), ("1/", None),
                           ("1/6x", None), (" 1/6", None), ("-1/6", None), ("1/6/2", None),
                           ("a/b", None)):
            with self.subTest(text=text):
                if part is None:
                    self.assertRaises(ValueError, ParsePart, text)
                else:
                    self.assertEqual(ParsePart(text), part)


if __name__ == "__main__":
    unittest.main()
