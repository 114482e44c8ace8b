#!/usr/bin/env python3
"""The families of scripts/check-real-documents.py --typed: which files make a
family, which bindings read which file, how a ReadError is grouped, and one
family run through the build's generator and compiler.
  usage: real_document_families_test.py SOURCE_DIR BUILD_DIR
"""

import importlib.machinery
import os
import sys
import tempfile
import types
import unittest

SOURCE_DIR, BUILD_DIR = sys.argv[1:3]
# The script's name holds hyphens, so it is loaded from its path.
loader = importlib.machinery.SourceFileLoader(
    "check_real_documents", os.path.join(SOURCE_DIR, "scripts", "check-real-documents.py"))
checker = types.ModuleType(loader.name)
loader.exec_module(checker)


def write_files(directory, files):
    for name, text in files.items():
        with open(os.path.join(directory, name), "w", encoding="utf-8") as stream:
            stream.write(text)


def family_of(directory, files):
    write_files(directory, files)
    paths = [os.path.join(directory, name) for name in sorted(files)]
    return checker.group_families([(p, checker.document_element(p)) for p in paths], 45)


class GroupingTest(unittest.TestCase):
    def test_families_by_uri_and_local_name(self):
        with tempfile.TemporaryDirectory() as directory:
            families = family_of(directory, {
                "a.xml": "<r/>",
                "b.xml": "<r><x/></r>",
                "copy-of-a.xml": "<r/>",
                "broken.xml": "<r><x></r>",
                "undeclared.xml": "<r><u:x/></r>",
                "prefixed.xml": '<p:doc xmlns:p="urn:one"/>',
                "default.xml": '<doc xmlns="urn:one"><i/></doc>',
                "other-uri.xml": '<doc xmlns="urn:two"/>',
                "no-uri.xml": "<doc/>",
            })
            got = [(f.uri, f.local, [os.path.basename(m) for m in f.members], f.copies)
                   for f in families]
        self.assertEqual(got, [("", "r", ["a.xml", "b.xml"], 1),
                               ("urn:one", "doc", ["default.xml", "prefixed.xml"], 0)])

    def test_a_large_family_is_spread_over_its_files(self):
        for items, cap, want in ((list(range(10)), 4, [0, 2, 5, 7]),
                                 (list(range(90)), 45, list(range(0, 90, 2))),
                                 (list(range(3)), 45, [0, 1, 2])):
            self.assertEqual(checker.spread(items, cap), want, (len(items), cap))


class FoldTest(unittest.TestCase):
    @staticmethod
    def reads(members):
        family = checker.Family("", "r", members, len(members), 0)
        return {fold.samples: sorted(fold.reads) for fold in checker.family_folds([family])}

    def test_each_file_is_read_by_its_siblings_and_by_the_next_file(self):
        siblings, one = checker.SIBLINGS, checker.ONE_FILE
        self.assertEqual(self.reads(["a", "b", "c"]), {
            ("b", "c"): [("r", siblings, "a")],
            ("a", "c"): [("r", siblings, "b")],
            ("a", "b"): [("r", siblings, "c")],
            ("b",): [("r", one, "a")],
            ("c",): [("r", one, "b")],
            ("a",): [("r", one, "c")],
        })
        # Of two files, both bindings are the other file's: one build for both reads.
        self.assertEqual(self.reads(["a", "b"]), {
            ("b",): [("r", one, "a"), ("r", siblings, "a")],
            ("a",): [("r", one, "b"), ("r", siblings, "b")],
        })


class CauseTest(unittest.TestCase):
    def test_read_errors_group_by_their_first_words(self):
        # Messages as the runtime's reader words them.
        for message, cause in (
                ("line 3, column 9, in /orders/order: missing required element <amount>",
                 "missing required element"),
                ("line 2, column 30, in /orders/order: missing required attribute id",
                 "missing required attribute"),
                ("line 5, column 12, in /orders/order: element <id> appears more than once",
                 "element appears more than once"),
                ('line 4, column 20, in /orders/order/amount: expected a number, found "1,5"',
                 "expected a number"),
                ('line 4, column 20, in /o/order: attribute id: expected an integer, found "x"',
                 "attribute: expected an integer"),
                ('line 7, column 1, in /a/b: expected true or false, found "yes, no"',
                 "expected true or false"),
                ('line 6, column 3, in /a: unexpected text "abc <def>"', "unexpected text"),
                ("line 1, column 7: expected document element <orders> in urn:x, found <orders> "
                 "in no namespace",
                 "expected document element"),
                ("line 0, column 0: cannot read /a b/c.xml: No such file or directory",
                 "cannot read")):
            self.assertEqual(checker.read_error_cause(message), cause, message)


class RunTest(unittest.TestCase):
    def test_a_family_read_by_bindings_of_this_build(self):
        # Sorted: one, three, two. From one and two, id is an integer and three's
        # "x" is not; the note that only two has is skipped where unknown.
        with tempfile.TemporaryDirectory() as directory:
            families = family_of(directory, {
                "one.xml": '<shop><item id="1"><price>2.5</price></item></shop>',
                "two.xml": '<shop><item id="2"><price>3</price><note>n</note></item></shop>',
                "three.xml": '<shop><item id="x"><price>4.5</price></item></shop>',
            })
            folds = checker.family_folds(families)
            tool = os.path.join(BUILD_DIR, "src", "tessaform")
            outcomes = [checker.run_fold(f, BUILD_DIR, SOURCE_DIR, tool) for f in folds]
            tallies, causes = checker.tally_folds(folds, outcomes)
        tally = tallies["shop"]
        self.assertEqual([(tally.read[k], tally.total[k]) for k in checker.FOLD_KINDS],
                         [(2, 3), (2, 3)])
        self.assertEqual({(kind, cause, os.path.basename(where))
                          for (kind, cause), failed in causes.items() for where, _ in failed},
                         {(checker.SIBLINGS, "attribute: expected an integer", "three.xml"),
                          (checker.ONE_FILE, "attribute: expected an integer", "three.xml")})


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
