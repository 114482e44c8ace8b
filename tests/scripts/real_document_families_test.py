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


def shape_failures(document, written):
    failures, _ = checker.compare_shapes(checker.DocumentShape(document),
                                         checker.DocumentShape(written))
    return [(f.stage, f.cause, f.reason) for f in failures]


class ShapeTest(unittest.TestCase):
    """Pairs of a document and what a binding wrote of it, each with the failures
    that a reader of both, element by element, finds."""

    def test_each_difference_is_told_at_its_place(self):
        limit = checker.BLANK_STRUCT_TEXT_CAUSE
        for name, document, written, want in (
                ("only quoting and indentation differ",
                 "<r><a>1</a>\n<b x='2'/></r>", '<r>\n  <a>1</a>\n  <b x="2"/>\n</r>', []),
                ("children reordered",
                 "<r><a>1</a><b>2</b><c>3</c></r>", "<r><b>2</b><a>1</a><c>3</c></r>",
                 [("order", "children reordered",
                   "/r: from child 1: document a, b, c; written b, a, c")]),
                ("two values of one name swapped: the multiset is equal",
                 "<r><i>1</i><i>2</i></r>", "<r><i>2</i><i>1</i></r>",
                 [("values", "element text changed",
                   "/r/i: from character 0: document '1', written '2'"),
                  ("values", "element text changed",
                   "/r/i[2]: from character 0: document '2', written '1'")]),
                ("an unknown element lost, with its content",
                 "<r><a>1</a><extra><x>2</x></extra><b/></r>", "<r><a>1</a><b/></r>",
                 [("order", "element lost", "/r/extra")]),
                ("an unknown element of mixed content lost: the text stays",
                 "<p>a <x/> b</p>", "<p>a  b</p>", [("order", "element lost", "/p/x")]),
                ("an element added", "<r/>", "<r><z/></r>", [("order", "element added", "/r/z")]),
                ("an unknown attribute lost", '<r known="1" other="2"/>', '<r known="1"/>',
                 [("values", "attribute value lost", "/r @other: document '2', written nothing")]),
                ("a declaration moved to the document element",
                 '<r><p:a xmlns:p="urn:p"/></r>', '<r xmlns:p="urn:p"><p:a/></r>',
                 [("namespaces", "namespace declaration moved",
                   'xmlns:p="urn:p" from /r/{urn:p}a to /r')]),
                ("an unused declaration lost", '<r xmlns:u="urn:u"/>', "<r/>",
                 [("namespaces", "namespace declaration lost", '/r: xmlns:u="urn:u"')]),
                ("a declaration added", "<r/>", '<r xmlns:u="urn:u"/>',
                 [("namespaces", "namespace declaration added", '/r: xmlns:u="urn:u"')]),
                ("a prefix changed, of an element and an attribute",
                 '<r xmlns:p="urn:p" p:x="1"><p:a/></r>', '<r xmlns:q="urn:p" q:x="1"><q:a/></r>',
                 [("namespaces", "prefix changed", "/r @{urn:p}x: document p:, written q:"),
                  ("namespaces", "prefix changed", "/r/{urn:p}a: document p:, written q:"),
                  ("namespaces", "namespace declaration lost", '/r: xmlns:p="urn:p"'),
                  ("namespaces", "namespace declaration added", '/r: xmlns:q="urn:p"')]),
                ("the default namespace written with a prefix",
                 '<a xmlns="urn:a"/>', '<p:a xmlns:p="urn:a"/>',
                 [("namespaces", "prefix changed", "/{urn:a}a: document no prefix, written p:"),
                  ("namespaces", "namespace declaration lost", '/{urn:a}a: xmlns="urn:a"'),
                  ("namespaces", "namespace declaration added", '/{urn:a}a: xmlns:p="urn:a"')]),
                ("mixed content's text changed", "<p>a <b>x</b> c</p>", "<p>a <b>x</b>c</p>",
                 [("values", "mixed content's inner text changed",
                   "/p: from character 3: document 'a x c', written 'a xc'")]),
                ("mixed content indented anew: its words unchanged, a known limit",
                 "<r>\n   <a>t</a>tail\n   <b/>\n</r>", "<r>\n  <a>t</a>tail\n   <b/>\n</r>",
                 [("values", checker.INDENTED_MIXED_CAUSE,
                   "/r: from character 3: document '\\n   ttail\\n   \\n', "
                   "written '\\n  ttail\\n   \\n'")]),
                ("white space of an element with attributes, a known limit",
                 '<r a="1"> </r>', '<r a="1"/>',
                 [("values", limit, "/r: from character 0: document ' ', written ''")])):
            self.assertEqual(shape_failures(document, written), want, name)

    def test_what_was_compared_and_kept_is_counted(self):
        _, tally = checker.compare_shapes(
            checker.DocumentShape('<r xmlns:p="urn:p"><a p:x="1">1</a><b/></r>'),
            checker.DocumentShape('<r><b/><a xmlns:p="urn:p" x="1">1</a></r>'))
        # Elements r, a, b; the texts of a and b and the attribute p:x of a, which
        # comes back without a namespace; the names r, a, b; the declaration moved.
        self.assertEqual(dict(tally), {"elements": 3, "elements in order": 2, "places": 3,
                                       "places equal": 2, "declarations": 1,
                                       "declarations kept": 0, "prefixes": 3,
                                       "prefixes kept": 3})

    def test_a_family_write_back_is_compared_with_the_file(self):
        with tempfile.TemporaryDirectory() as directory:
            write_files(directory, {
                "file.xml": '<shop><item id="1" new="y"><price>2</price><note>n</note>'
                            "</item></shop>",
                "written.xml": '<shop><item id="1"><price>2</price></item></shop>'})
            got = checker.write_back_differences(os.path.join(directory, "file.xml"),
                                                 os.path.join(directory, "written.xml"))
        self.assertEqual([(f.cause, f.reason) for f in got], [
            ("attribute value lost", "/shop/item @new: document 'y', written nothing"),
            ("element lost", "/shop/item/note")])


class LayoutTest(unittest.TestCase):
    """A document and its write-back with keepLayout: the first expat event that differs."""

    def test_the_first_differing_event_is_told(self):
        for name, document, written, want in (
                ("quoting and references only",
                 "<?xml version='1.0'?>\n<a x='1' y='\"'>&amp;&#65;&gt;<![CDATA[<]]></a>",
                 '<?xml version="1.0"?>\n<a x="1" y="&quot;">&amp;A&gt;<![CDATA[<]]></a>', None),
                ("the DOCTYPE dropped", "<!DOCTYPE a>\n<a>\n</a>", "<a>\n</a>", None),
                ("a comment's text",
                 "<a><!-- one --></a>", "<a><!--one--></a>",
                 "event 2: document ('comment', ' one '), written ('comment', 'one')"),
                ("a comment lost",
                 "<a>\n  <!-- c -->\n  <b/>\n</a>", "<a>\n  <b/>\n</a>",
                 "event 3: document ('comment', ' c '), written ('start tag', 'b', ())"),
                ("white space lost", "<a> <b/></a>", "<a><b/></a>",
                 "event 2: document ('text', ' '), written ('start tag', 'b', ())"),
                ("attributes reordered", '<a x="1" y="2"/>', '<a y="2" x="1"/>',
                 "event 1: document ('start tag', 'a', ('x', '1', 'y', '2')), "
                 "written ('start tag', 'a', ('y', '2', 'x', '1'))"),
                ("the XML declaration's encoding lost",
                 '<?xml version="1.0" encoding="UTF-8"?><a/>', '<?xml version="1.0"?><a/>',
                 "event 1: document ('XML declaration', '1.0', 'UTF-8', -1), "
                 "written ('XML declaration', '1.0', None, -1)"),
                ("a processing instruction lost at the end", "<a/><?p x?>", "<a/>",
                 "event 3: document ('processing instruction', 'p', 'x'), written the end"),
                ("another encoding written in UTF-8, a known limit",
                 '<?xml version="1.0" encoding="US-ASCII"?><a/>',
                 '<?xml version="1.0" encoding="UTF-8"?><a/>', "declared US-ASCII"),
                ("another encoding, its declarations written first, a known limit",
                 '<?xml version="1.0" encoding="US-ASCII"?><a v="1" xmlns:p="urn:p"/>',
                 '<?xml version="1.0" encoding="UTF-8"?><a xmlns:p="urn:p" v="1"/>',
                 "declared US-ASCII"),
                ("another encoding and a text lost",
                 '<?xml version="1.0" encoding="US-ASCII"?><a>x</a>',
                 '<?xml version="1.0" encoding="UTF-8"?><a/>',
                 "event 1: document ('XML declaration', '1.0', 'US-ASCII', -1), "
                 "written ('XML declaration', '1.0', 'UTF-8', -1)")):
            lost = checker.layout_difference(document.encode(), written.encode())
            self.assertEqual(lost and lost.reason, want, name)

    def test_bytes_then_events(self):
        with tempfile.TemporaryDirectory() as directory:
            write_files(directory, {"document.xml": "<a x='1'>&#65;</a>",
                                    "same.xml": "<a x='1'>&#65;</a>",
                                    "quoted.xml": '<a x="1">A</a>',
                                    "other.xml": '<a x="2">A</a>'})
            got = [checker.compare_layout(os.path.join(directory, "document.xml"),
                                          os.path.join(directory, name))
                   for name in ("same.xml", "quoted.xml", "other.xml")]
        self.assertEqual([(state, [f.cause for f in failures]) for state, failures in got],
                         [(checker.LAYOUT_IDENTICAL, []), (checker.LAYOUT_EVENTS_EQUAL, []),
                          (checker.LAYOUT_LOST, ["layout lost"])])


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
                 "cannot read"),
                # With the option that would accept the document, as the runtime now adds it.
                ("line 17, column 67, in /Configure/New: element <New> appears more than once; "
                 "generate with --list /Configure/New to accept it",
                 "element appears more than once"),
                ("line 15, column 9, in /rss/channel/image: missing required element <height>; "
                 "generate with --optional /rss/channel/image/height to accept it",
                 "missing required element"),
                ("line 5, column 72, in /Configure: missing required attribute id; generate with "
                 "--optional /Configure/@id to accept it", "missing required attribute")):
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
