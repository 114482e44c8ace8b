#!/usr/bin/env python3
"""Runs Tessaform on real XML documents and checks what the generated parsers read.

usage: check-real-documents.py --build BUILD_DIR [--limit N] [--jobs N] [--keep]
                               [--typed [--layout] [--families-only] [--family-cap N]
                                [--families-table FILE]] DIR_OR_FILE_LIST...

A directory is searched for *.xml files; a file named *.xml is a document; any
other file lists documents, one path a line. For each document the generator
runs in a fresh directory; the generated parser is compiled with g++ and
clang++ together with a driver that prints every value it reads, and the g++
build reads the document. Every value is compared with what Python's own XML
parser (minidom, over expat) finds in the document. Every difference is a
fault unless its cause is one of DESIGN_LIMITS, the README's list of what a
parser does not read by design. The report is printed; the exit status is 0
whatever it says, but with --typed (see below).
"""

import argparse
import concurrent.futures
import glob
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from collections import Counter
from dataclasses import dataclass, field
from xml.dom import Node, minidom
from xml.parsers import expat
from xml.parsers.expat import ExpatError

GENERATOR_TIMEOUT = 120
COMPILE_TIMEOUT = 600
RUN_TIMEOUT = 300

# How a failure counts: a fault to fix, or a known design limit.
FAULT, LIMIT = "fault", "design limit"

# What a parser does not read, by design, as the README lists it under that
# heading; a failure of any other cause is a fault.
WHITESPACE_CAUSE = "text of white space only, which the DOM drops"
REPEATED_IN_RECORD_CAUSE = ("of several elements of one name directly inside a list record, "
                            "only the first is read")
REPEATED_AT_ENTRY_CAUSE = ("of several elements at the path of an enumeration entry, "
                           "only the first is read")
INSTRUCTION_CAUSE = "a processing instruction leaf: its XPath selects no node"
CDATA_AFTER_TEXT_CAUSE = ("in an element that holds text and a CDATA section, the CDATA entry "
                          "reads the first text")
DESIGN_LIMITS = frozenset((WHITESPACE_CAUSE, REPEATED_IN_RECORD_CAUSE, REPEATED_AT_ENTRY_CAUSE,
                           INSTRUCTION_CAUSE, CDATA_AFTER_TEXT_CAUSE))


@dataclass
class Failure:
    stage: str
    cause: str
    reason: str
    count: int = 1

    @property
    def kind(self):
        return LIMIT if self.cause in DESIGN_LIMITS | TYPED_DESIGN_LIMITS else FAULT


@dataclass
class DocResult:
    path: str
    namespaces: str = ""  # "", "default namespace", "prefixes" or both
    accepted: bool = False
    gxx_clean: bool = False
    clang_clean: bool = False
    dump_right: bool = False
    read_right: bool = False
    values_compared: int = 0
    values_equal: int = 0
    failures: list = field(default_factory=list)
    kept_dir: str = ""


# ---------------------------------------------------------------- processes


def run_command(args, cwd, timeout):
    """Runs `args`; returns (status, stdout, stderr), status None on time-out."""
    process = subprocess.Popen(args, cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True)
    try:
        out, err = process.communicate(timeout=timeout)
        return process.returncode, out, err
    except subprocess.TimeoutExpired:
        # The compilers' own children must go too: end the session we made.
        os.killpg(process.pid, signal.SIGKILL)
        out, err = process.communicate()
        return None, out, err


def status_text(status):
    if status is None:
        return "timed out"
    if status < 0:
        return "killed by signal %s" % signal.Signals(-status).name
    return "exit status %d" % status


def short(value, width=70):
    text = repr(value)
    return text if len(text) <= width else text[:width - 1] + "…'"


# ---------------------------------------------------------------- the document in Python

BLANK = " \t\r\n"  # what the runtime counts as white space
TEXTS = (Node.TEXT_NODE, Node.CDATA_SECTION_NODE)


def is_blank_text(node):
    return node.nodeType == Node.TEXT_NODE and not node.data.strip(BLANK)


def node_step(node):
    """The name a node adds to a leaf's path, as the generator's walk names it."""
    if node.nodeType == Node.ELEMENT_NODE:
        return node.tagName
    if node.nodeType == Node.PROCESSING_INSTRUCTION_NODE:
        return node.target
    return node.nodeName  # #cdata-section, #comment


def text_of(node, keep_blank):
    """An element's text: its descendant text and CDATA, in document order."""
    if node.nodeType in TEXTS:
        return node.data
    parts, stack = [], list(reversed(node.childNodes))
    while stack:
        child = stack.pop()
        if child.nodeType == Node.ELEMENT_NODE:
            stack.extend(reversed(child.childNodes))
        elif child.nodeType in TEXTS and (keep_blank or not is_blank_text(child)):
            parts.append(child.data)
    return "".join(parts)


@dataclass
class Leaf:
    path: tuple
    text: str
    node: object


class SampleModel:
    """The document as Python's parser reads it, with the runtime's rules on top.

    Values come in two readings: as the document holds them (keep_blank) and
    as the runtime's DOM does, without white-space-only text nodes; the second
    only serves to tell a known design limit from a wrong value.
    """

    def __init__(self, data):
        self.document = minidom.parseString(data)
        self.root = self.document.documentElement
        self.by_path = {}   # element path -> elements, in document order
        self.path_of = {}   # element -> its path
        self.leaves = []    # in document order
        self._children = {}
        self._walk()
        self.namespaces = self._namespace_use()

    def _add_element(self, element, path):
        self.by_path.setdefault(path, []).append(element)
        self.path_of[element] = path

    def _walk(self):
        # Iterative, so that deep documents do not hit Python's recursion limit.
        top = (self.root.tagName,)
        self._add_element(self.root, top)
        stack = [(child, top) for child in reversed(self.root.childNodes)]
        while stack:
            node, parent_path = stack.pop()
            if node.nodeType == Node.TEXT_NODE:
                if not is_blank_text(node):
                    self.leaves.append(Leaf(parent_path, node.data, node))
            elif node.nodeType == Node.ELEMENT_NODE:
                path = parent_path + (node.tagName,)
                self._add_element(node, path)
                if is_leaf_element(node):
                    self.leaves.append(Leaf(path, "", node))
                else:
                    stack.extend((child, path) for child in reversed(node.childNodes))
            elif node.nodeType in (Node.CDATA_SECTION_NODE, Node.COMMENT_NODE,
                                   Node.PROCESSING_INSTRUCTION_NODE):
                self.leaves.append(Leaf(parent_path + (node_step(node),), node.data, node))

    def _namespace_use(self):
        uses = set()
        for path, elements in self.by_path.items():
            if ":" in path[-1]:
                uses.add("prefixes")
            for element in elements:
                for name in element.attributes.keys():
                    if name == "xmlns":
                        uses.add("default namespace")
                    elif name.startswith("xmlns:"):
                        uses.add("prefixes")
        return " and ".join(sorted(uses))

    def expected_dump(self):
        lines = []
        for leaf in self.leaves:
            lines.append("/" + "/".join(leaf.path) + "\n" + leaf.text + "\n")
        return "".join(lines).encode("utf-8")

    def first_child(self, element, step, keep_blank):
        """What selectSingleNode(step) finds below `element`: a child element or text()."""
        key = (element, keep_blank)
        table = self._children.get(key)
        if table is None:
            table = {}
            for child in element.childNodes:
                if child.nodeType == Node.ELEMENT_NODE:
                    table.setdefault(child.tagName, child)
                elif child.nodeType in TEXTS and (keep_blank or not is_blank_text(child)):
                    table.setdefault("text()", child)
            self._children[key] = table
        return table.get(step)

    def select_all(self, xpath):
        """The elements that an absolute path of child steps selects."""
        return self.by_path.get(tuple(xpath.split("/")[1:]), [])

    def select_first(self, xpath, keep_blank):
        steps = xpath.split("/")[1:]
        if steps and steps[-1] == "text()":
            for element in self.by_path.get(tuple(steps[:-1]), []):
                found = self.first_child(element, "text()", keep_blank)
                if found is not None:
                    return found
            return None
        found = self.by_path.get(tuple(steps), [])
        return found[0] if found else None

    def entry_value(self, xpath, keep_blank):
        node = self.select_first(xpath, keep_blank)
        return "" if node is None else text_of(node, keep_blank)

    def field_value(self, record, step, keep_blank):
        node = self.first_child(record, step, keep_blank)
        return "" if node is None else text_of(node, keep_blank)


# ---------------------------------------------------------------- the generated code


@dataclass
class Entry:
    ident: str
    xpath: str


@dataclass
class Field:
    ident: str
    step: str
    optional: bool


@dataclass
class ListBlock:
    type_name: str
    xpath: str
    fields: list


@dataclass
class Generated:
    name: str        # file stem: <Name>.h, <Name>.cpp
    class_name: str  # C<Ident>
    entries: list
    lists: list


class GeneratedCodeError(Exception):
    pass


C_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "?": "?"}


def c_escape(match):
    code = match.group(1)
    if code[0] == "x":
        return chr(int(code[1:], 16))
    if code[0] in "01234567":
        return chr(int(code, 8))
    return C_ESCAPES.get(code, code)


def c_string(literal):
    """The text of a C string literal's body (the generator escapes little or nothing)."""
    return re.sub(r"\\(x[0-9a-fA-F]+|[0-7]{1,3}|.)", c_escape, literal)


HEADER_CLASS = re.compile(r"^class (C\S+)\n\{", re.M)
HEADER_STRUCT = re.compile(r"^typedef struct tag(\S+)\n\{\n((?:\tstring \S+;\n)*)\}(\S+);", re.M)
HEADER_ENUM = re.compile(r"^\tenum EmDataType\n\t\{\n((?:\t\t\S+,\n)*)\t\};", re.M)
SOURCE_ROW = re.compile(r'^\t\{C\S+?::EmDataType::(\S+), _T\("((?:[^"\\]|\\.)*)"\)\},$', re.M)
SOURCE_SELECT = re.compile(r'^\tpsNodeList = p?X?\S*->selectNodes\("((?:[^"\\]|\\.)*)"\);$')
SOURCE_RECORD = re.compile(r"^\t+(\S+) a\1;$")
SOURCE_FIELD = re.compile(
    r'^\t+a(\S+?)\.(\S+)=\(const TCHAR\*\)psElement->selectSingleNode\("((?:[^"\\]|\\.)*)"\)'
    r"->Gettext\(\);$")
SOURCE_OPTIONAL = re.compile(
    r'^\t+a(\S+?)\.(\S+)=GetChildText\(psElement,"((?:[^"\\]|\\.)*)"\);$')


def read_text(path):
    with open(path, "rb") as stream:
        return stream.read().decode("utf-8", "surrogateescape").replace("\r\n", "\n")


def parse_list_blocks(source):
    lists, current = [], None
    for line in source.split("\n"):
        select = SOURCE_SELECT.match(line)
        if select:
            current = ListBlock("", c_string(select.group(1)), [])
            lists.append(current)
            continue
        if current is None:
            continue
        record = SOURCE_RECORD.match(line)
        if record and not current.type_name:
            current.type_name = record.group(1)
            continue
        for pattern, optional in ((SOURCE_FIELD, False), (SOURCE_OPTIONAL, True)):
            found = pattern.match(line)
            if found:
                current.fields.append(Field(found.group(2), c_string(found.group(3)), optional))
    return lists


def parse_generated(directory, sample_name):
    headers = [n for n in os.listdir(directory) if n.endswith(".h") and n != sample_name]
    if len(headers) != 1:
        raise GeneratedCodeError("expected one generated header, found %d" % len(headers))
    name = headers[0][:-2]
    if not os.path.exists(os.path.join(directory, name + ".cpp")):
        raise GeneratedCodeError("no %s.cpp beside %s.h" % (name, name))
    header = read_text(os.path.join(directory, headers[0]))
    source = read_text(os.path.join(directory, name + ".cpp"))
    found_class = HEADER_CLASS.search(header)
    if not found_class:
        raise GeneratedCodeError("no class in the header")
    enum = HEADER_ENUM.search(header)
    enum_entries = re.findall(r"\t\t(\S+),", enum.group(1)) if enum else []
    entries = [Entry(ident, c_string(xpath)) for ident, xpath in SOURCE_ROW.findall(source)]
    if [e.ident for e in entries] != enum_entries:
        raise GeneratedCodeError("the enumeration and the table of XPaths differ")
    structs = {m.group(3): re.findall(r"\tstring (\S+);", m.group(2))
               for m in HEADER_STRUCT.finditer(header)}
    lists = parse_list_blocks(source)
    for block in lists:
        if structs.get(block.type_name) != [f.ident for f in block.fields]:
            raise GeneratedCodeError("struct %s and its Parse() block differ" % block.type_name)
    return Generated(name, found_class.group(1), entries, lists)


def check_names(sample_name, generated):
    """The file and class names, where the stem is plain ASCII."""
    stem = sample_name.split(".")[0]
    if not stem.isascii() or not stem:
        return []
    name = stem.lower()
    name = name[0].upper() + name[1:] + "Parser"
    class_name = "C" + re.sub(r"[^A-Za-z0-9_]", "_", name)
    if (generated.name, generated.class_name) == (name, class_name):
        return []
    return [Failure("names", "file or class name", "expected %s / %s, got %s / %s"
                    % (name, class_name, generated.name, generated.class_name))]


# ---------------------------------------------------------------- the driver

DRIVER_HEAD = r"""#include "%(name)s.h"

#include <cstdio>
#include <string>

namespace {

// One value a line: the bytes that would break a line are escaped. Unused
// when the parser has neither entries nor lists.
[[maybe_unused]] void Print(const char* tag, const std::string& value) {
  std::fputs(tag, stdout);
  std::fputc(' ', stdout);
  for (const char c : value) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      std::fputs("\\\\", stdout);
    } else if (byte < 0x20 || byte == 0x7f) {
      std::printf("\\x%%02x", byte);
    } else {
      std::fputc(c, stdout);
    }
  }
  std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  %(cls)s parser(argv[1]);
  const bool parsed = parser.Parse();
  std::puts(parsed ? "parse ok" : "parse failed");
"""

DRIVER_LIST = """  if (parsed) {
    std::printf("list %%zu\\n", parser.Get%(type)s().size());
    for (const auto& record : parser.Get%(type)s()) {
%(fields)s    }
  }
"""


def driver_source(generated):
    parts = [DRIVER_HEAD % {"name": generated.name, "cls": generated.class_name}]
    for entry in generated.entries:
        parts.append('  Print("entry", parser.GetXMLValueByType(%s::EmDataType::%s));\n'
                     % (generated.class_name, entry.ident))
    for block in generated.lists:
        fields = "".join('      Print("field", record.%s);\n' % f.ident for f in block.fields)
        fields = fields or "      static_cast<void>(record);  // a list of comments only\n"
        parts.append(DRIVER_LIST % {"type": block.type_name, "fields": fields})
    parts.append("  return 0;\n}\n")
    return "".join(parts)


def unescape(raw):
    out, i = bytearray(), 0
    while i < len(raw):
        if raw[i] == 0x5C and raw[i + 1:i + 2] == b"\\":
            out.append(0x5C)
            i += 2
        elif raw[i] == 0x5C and raw[i + 1:i + 2] == b"x":
            out.append(int(raw[i + 2:i + 4], 16))
            i += 4
        else:
            out.append(raw[i])
            i += 1
    return out.decode("utf-8", "surrogateescape")


@dataclass
class DriverOutput:
    parsed: bool
    entries: list
    lists: list  # per list: records, each a list of field values


def parse_driver_output(out, generated):
    lines = out.split(b"\n")
    position = 0

    def take(tag):
        nonlocal position
        if position >= len(lines) or not lines[position].startswith(tag + b" "):
            raise ValueError("expected a %r line at line %d" % (tag.decode(), position + 1))
        position += 1
        return lines[position - 1][len(tag) + 1:]

    if not lines or lines[0] not in (b"parse ok", b"parse failed"):
        raise ValueError("no parse line")
    parsed = lines[0] == b"parse ok"
    position = 1
    entries = [unescape(take(b"entry")) for _ in generated.entries]
    lists = []
    if parsed:
        for block in generated.lists:
            count = int(take(b"list"))
            lists.append([[unescape(take(b"field")) for _ in block.fields]
                          for _ in range(count)])
    return DriverOutput(parsed, entries, lists)


# ---------------------------------------------------------------- comparisons


def leaf_member(leaf):
    """The node whose value holds the leaf: a text leaf's element, else the leaf."""
    node = leaf.node
    return node.parentNode if node.nodeType == Node.TEXT_NODE else node


def xpath_of(model, element):
    """The absolute path of an element; the document's own is empty."""
    return "" if element is model.document else "/" + "/".join(model.path_of[element])


def leaf_read_check(model, generated):
    """Is every leaf of the document the node that some entry or field reads?"""
    lists = {block.xpath: block for block in generated.lists}
    entries = {entry.xpath for entry in generated.entries}
    touched, failures = set(), []
    for leaf in model.leaves:
        if leaf.node.nodeType == Node.COMMENT_NODE:
            continue  # comments take no part, by design
        member = leaf_member(leaf)
        holder_xpath = xpath_of(model, member.parentNode)
        step = "text()" if member.nodeType == Node.CDATA_SECTION_NODE else node_step(member)
        block = lists.get(holder_xpath)
        in_list = block is not None and any(f.step == step for f in block.fields)
        if in_list:
            read = model.first_child(member.parentNode, step, keep_blank=False)
        elif holder_xpath + "/" + step in entries:
            read = model.select_first(holder_xpath + "/" + step, keep_blank=False)
        else:
            failures.append(Failure("model", "leaf read by no entry or field",
                                    "leaf /%s %s" % ("/".join(leaf.path), short(leaf.text))))
            continue
        touched.add((holder_xpath, step))
        if read is not member:
            failures.append(unread_leaf(leaf, member, read, in_list, "/" + "/".join(leaf.path)))
    return failures + untouched(generated, model, touched)


def unread_leaf(leaf, member, read, in_list, where):
    what = "nothing" if read is None else short(text_of(read, False), 40)
    text = "leaf %s %s, but its XPath reads %s" % (where, short(leaf.text, 40), what)
    if member.nodeType == Node.PROCESSING_INSTRUCTION_NODE:
        return Failure("model", INSTRUCTION_CAUSE, text)
    if member.nodeType == Node.CDATA_SECTION_NODE:
        if read.nodeType == Node.TEXT_NODE:
            return Failure("model", CDATA_AFTER_TEXT_CAUSE, text)
        return Failure("model", "text() step reads another CDATA section of the element", text)
    # An element leaf's path always selects some element of its name.
    if read.parentNode is not member.parentNode:
        text += " (under another parent)"
    else:
        text += " (it is no. %d of its name)" % sibling_number(member)
    if not holds_own_leaf(read):
        text += "; the one read holds no leaf of its own"
    return Failure("model", REPEATED_IN_RECORD_CAUSE if in_list else REPEATED_AT_ENTRY_CAUSE, text)


def is_leaf_element(element):
    return all(is_blank_text(child) for child in element.childNodes)


def holds_own_leaf(element):
    """Whether the element gives a leaf of its own name: it is empty or holds text."""
    return is_leaf_element(element) or any(
        child.nodeType == Node.TEXT_NODE and not is_blank_text(child)
        for child in element.childNodes)


def sibling_number(element):
    siblings = [c for c in element.parentNode.childNodes
                if c.nodeType == Node.ELEMENT_NODE and c.tagName == element.tagName]
    return siblings.index(element) + 1


def untouched(generated, model, touched):
    """Entries and fields that no leaf of the document stands behind."""
    failures = []
    for entry in generated.entries:
        if tuple(entry.xpath.rsplit("/", 1)) not in touched:
            failures.append(Failure("model", "entry for no leaf of the document",
                                    "entry %s %s" % (entry.ident, entry.xpath)))
    for block in generated.lists:
        if not model.select_all(block.xpath):
            failures.append(Failure("model", "list XPath selects no element",
                                    "list %s %s" % (block.type_name, block.xpath)))
        for f in block.fields:
            if (block.xpath, f.step) not in touched:
                failures.append(Failure("model", "field for no leaf of the document",
                                        "field %s.%s %s/%s" % (block.type_name, f.ident,
                                                               block.xpath, f.step)))
    return failures


def required_missing(model, generated):
    """A field every record of the sample has is read as required; check that."""
    failures = []
    for block in generated.lists:
        for number, record in enumerate(model.select_all(block.xpath), 1):
            for f in block.fields:
                if not f.optional and model.first_child(record, f.step, False) is None:
                    failures.append(Failure(
                        "model", "field read as required but a record of the sample lacks it",
                        "list %s (%s) field %s: record %d has no %r" % (
                            block.type_name, block.xpath, f.ident, number, f.step)))
    return failures


def value_failure(label, expected, expected_dom, got):
    reason = "%s: expected %s, got %s" % (label, short(expected), short(got))
    if got == expected_dom:
        return Failure("read", WHITESPACE_CAUSE, reason)
    return Failure("read", "value differs", reason)


def compare_reads(model, generated, output, expect_parse, tally):
    failures = []
    for entry, got in zip(generated.entries, output.entries):
        expected = model.entry_value(entry.xpath, True)
        tally.count(got == expected)
        if got != expected:
            failures.append(value_failure("entry %s (%s)" % (entry.ident, entry.xpath), expected,
                                          model.entry_value(entry.xpath, False), got))
    if output.parsed != expect_parse:
        cause = "Parse() returned %s" % ("true" if output.parsed else "false")
        return failures + [Failure("read", cause, cause + " on the sample")]
    for block, records in zip(generated.lists, output.lists):
        failures += compare_list(model, block, records, tally)
    return failures


def compare_list(model, block, records, tally):
    expected = model.select_all(block.xpath)
    label = "list %s (%s)" % (block.type_name, block.xpath)
    if len(records) != len(expected):
        reason = "%s: expected %d records, got %d" % (label, len(expected), len(records))
        return [Failure("read", "record count differs", reason)]
    failures = []
    for number, (element, values) in enumerate(zip(expected, records), 1):
        for f, got in zip(block.fields, values):
            want = model.field_value(element, f.step, True)
            tally.count(got == want)
            if got != want:
                failures.append(value_failure(
                    "%s record %d field %s" % (label, number, f.ident), want,
                    model.field_value(element, f.step, False), got))
    return failures


def compare_dump(expected, got):
    if expected == got:
        return []
    want_lines, got_lines = expected.split(b"\n"), got.split(b"\n")
    for number, (want, line) in enumerate(zip(want_lines, got_lines), 1):
        if want != line:
            break
    else:
        number = min(len(want_lines), len(got_lines)) + 1
        want = want_lines[number - 1] if number <= len(want_lines) else b"<end>"
        line = got_lines[number - 1] if number <= len(got_lines) else b"<end>"
    want, line = (short(text.decode("utf-8", "replace")) for text in (want, line))
    return [Failure("dump", "leaf dump differs from the document's leaves",
                    "line %d: expected %s, got %s" % (number, want, line))]


# ---------------------------------------------------------------- compiling


def first_diagnostic(text):
    lines = [l for l in text.decode("utf-8", "replace").splitlines() if l.strip()]
    for line in lines:
        if re.search(r"\b(warning|error|fatal error):", line):
            return line.strip()
    return lines[0].strip() if lines else ""


def diagnostic_cause(line):
    """The diagnostic without its place and the names it quotes, to group by."""
    text = re.sub(r"^.*?\b(warning|error|fatal error):", r"\1:", line)
    return re.sub(r"(['‘\"]).*?(['’\"])", r"\1…\2", text)[:120]


def compile_with(compiler, directory, generated, source_dir, build_dir):
    output = "driver-" + compiler
    args = [compiler, "-std=c++17", "-Wall", "-Wextra",
            "-I" + os.path.join(source_dir, "runtime"), "-I" + os.path.join(source_dir, "src"),
            "-isystem", "/usr/include/libxml2", generated.name + ".cpp", "driver.cpp",
            os.path.join(build_dir, "runtime", "libtessaform_runtime.a"),
            os.path.join(build_dir, "src", "libtessaform_platform.a"), "-lxml2", "-o", output]
    status, out, err = run_command(args, directory, COMPILE_TIMEOUT)
    diagnostics = out + err
    if status == 0 and not diagnostics.strip():
        return [], os.path.join(directory, output)
    line = first_diagnostic(diagnostics) or status_text(status)
    built = os.path.join(directory, output) if status == 0 else None
    return [Failure(compiler, diagnostic_cause(line), line)], built


# ---------------------------------------------------------------- one document


def generator_failure(status, out, path):
    message = next((l for l in out.decode("utf-8", "replace").splitlines()[::-1] if l.strip()), "")
    if status is None or status < 0 or not message:
        message = status_text(status)
    # Whether expat takes the document tells a broken sample from a generator fault.
    with open(path, "rb") as stream:
        _, rejected = load_model(stream.read())
    verdict = "expat rejects it too" if rejected else "expat accepts it"
    reason = message + (" (%s)" % rejected[0].reason if rejected else "")
    return Failure("generator", "not accepted: %s (%s)" % (message, verdict), reason)


class Tally:
    """How many values a document's reads were compared on, and how many were equal."""

    def __init__(self):
        self.compared = self.equal = 0

    def count(self, equal):
        self.compared += 1
        self.equal += int(equal)


def read_document(model, generated, binary, directory, sample_name, tally):
    """Runs the g++ build on the sample and compares what it read."""
    status, out, err = run_command([binary, sample_name], directory, RUN_TIMEOUT)
    if status != 0:
        message = " ".join(err.decode("utf-8", "replace").split())[:100]
        return [Failure("run", "driver " + status_text(status), message)]
    try:
        output = parse_driver_output(out, generated)
    except ValueError as error:
        return [Failure("run", "driver output unreadable", str(error))]
    expect_parse = not required_missing(model, generated)
    return compare_reads(model, generated, output, expect_parse, tally)


def load_model(data):
    try:
        return SampleModel(data), []
    except (ExpatError, ValueError, UnicodeError, LookupError) as error:
        return None, [Failure("python", "Python's parser rejects the document", str(error)[:120])]


def check_document(path, build_dir, source_dir, tool, keep):
    result = DocResult(path)
    directory = tempfile.mkdtemp(prefix="realdoc-")
    sample_name = os.path.basename(path)
    try:
        shutil.copyfile(path, os.path.join(directory, sample_name))
        status, out, _ = run_command([tool, sample_name], directory, GENERATOR_TIMEOUT)
        if status != 0:
            result.failures.append(generator_failure(status, out, path))
            return result
        result.accepted = True
        check_accepted(result, directory, sample_name, out, build_dir, source_dir)
        return result
    except Exception as error:  # pylint: disable=broad-except
        # One document that trips the checker must not end the whole report.
        result.failures.append(Failure("checker", "the checker itself failed",
                                       "%s: %s" % (type(error).__name__, str(error)[:100])))
        return result
    finally:
        if keep and any(f.kind != LIMIT for f in result.failures):
            result.kept_dir = directory
        else:
            shutil.rmtree(directory, ignore_errors=True)


def check_accepted(result, directory, sample_name, dump, build_dir, source_dir):
    with open(os.path.join(directory, sample_name), "rb") as stream:
        model, failures = load_model(stream.read())
    result.failures += failures
    if model:
        result.namespaces = model.namespaces
        result.failures += compare_dump(model.expected_dump(), dump)
    try:
        generated = parse_generated(directory, sample_name)
    except GeneratedCodeError as error:
        result.failures.append(Failure("generated code", "generated code not understood",
                                       str(error)))
        return
    result.failures += check_names(sample_name, generated)
    if model:
        result.failures += leaf_read_check(model, generated) + required_missing(model, generated)
    with open(os.path.join(directory, "driver.cpp"), "w", encoding="utf-8",
              errors="surrogateescape") as stream:
        stream.write(driver_source(generated))
    gxx_failures, binary = compile_with("g++", directory, generated, source_dir, build_dir)
    clang_failures, _ = compile_with("clang++", directory, generated, source_dir, build_dir)
    result.failures += gxx_failures + clang_failures
    result.gxx_clean, result.clang_clean = not gxx_failures, not clang_failures
    if model and binary:
        tally = Tally()
        result.failures += read_document(model, generated, binary, directory, sample_name, tally)
        result.values_compared, result.values_equal = tally.compared, tally.equal
    elif model:
        result.failures.append(Failure("run", "not run: the g++ build failed", "no binary"))
    result.failures = merge_failures(result.failures)
    result.dump_right = model is not None and not any(f.stage == "dump" for f in result.failures)
    result.read_right = model is not None and binary is not None and not any(
        f.stage in ("model", "read", "run") for f in result.failures)


def merge_failures(failures):
    """One line per stage and cause in a document: its first reason and a count."""
    merged = {}
    for failure in failures:
        key = (failure.stage, failure.cause)
        if key in merged:
            merged[key].count += 1
        else:
            merged[key] = failure
    return list(merged.values())


# ---------------------------------------------------------------- the typed mode

TYPED_MAX_BYTES = 4 * 1024 * 1024  # larger documents are counted, not tried
TYPED_JOBS = 6  # the most documents compiled at once by default

# What a typed binding does not keep, by design; a difference of any other
# cause is a fault.
BLANK_STRUCT_TEXT_CAUSE = ("text of white space only is no value of an element that has "
                           "attributes, holds elements elsewhere, or is the document element")
OTHER_ENCODING_CAUSE = "a document in another encoding than UTF-8 is written in UTF-8"
INDENTED_MIXED_CAUSE = ("white space of mixed content changes where the writer indents "
                        "(the layout keeps it)")
TYPED_DESIGN_LIMITS = frozenset((BLANK_STRUCT_TEXT_CAUSE, OTHER_ENCODING_CAUSE,
                                 INDENTED_MIXED_CAUSE))
# Stages of documents that take no part in the comparison: no fault of the binding.
NOT_WELL_FORMED, PYTHON_REFUSES = "not well-formed", "python"
NOT_COMPARED = (NOT_WELL_FORMED, PYTHON_REFUSES)

TYPED_HELP = """\
typed mode (--typed): each document on its own is the one sample of
`tessaform --typed`; the binding is compiled with a driver by g++ and by
clang++ (-std=c++17 -Wall -Wextra -Wpedantic: any warning is a fault) against
the build's runtime libraries, and the g++ build reads the document, writes
it, reads what it wrote and checks that both are equal. Python's expat then
reads the document and the written one, names as {uri}local (an encoding
that expat lacks is decoded by iconv first, as libxml2 decodes it), and pairs
each element with the one at its place in the written document: the same
path of names, each numbered among its parent's children of that name. Of
each pair it compares the sequence of child names (children reordered), the
namespace declarations as (prefix, URI) (lost, added, or moved to another
element), the prefix of the element and of each attribute (prefix changed),
and the values: the text of an element without child elements, each
attribute, and of mixed content the inner text (changed, lost, added). An
element without a pair is told where it is the outermost (element lost,
added). The multisets of those values, without places, are counted too.
Documents over %d MB are counted but not tried; what libxml2 refuses is
counted as not well-formed. Differences are faults unless they are one of
TYPED_DESIGN_LIMITS:
  %s.

With --layout the driver also reads the document with
ReadOptions::keepLayout and writes it to a third file, which must equal the
document byte for byte; where the bytes differ, expat's events of both are
compared: the XML declaration, comments, processing instructions, CDATA
sections, every character data with its white space, start tags with their
attributes and namespace declarations in order, end tags. Quoting,
references and the DOCTYPE do not show in them: "bytes differ but events
equal" is counted, not a fault; the first event that differs is (layout
lost). A runtime without keepLayout is told once, as one fault.

Then the families: documents of one document element (namespace URI and
local name, as xmllint reads them), of at least two distinct contents
(byte-for-byte copies count once), at most --family-cap of them spread evenly
over their sorted paths. Each file is read, with the default options, by a
binding of its family's other files (siblings) and by a binding of the next
file, cyclically (one file); a failed read counts by the first words of its
ReadError, a failed generation or compile by its own cause. A file that reads
is written back and compared with the file as above, element by element,
unknown content included; it is equal when no fault is found.

The exit status is 1 when a fault is reported, else 0.
""" % (TYPED_MAX_BYTES >> 20, ";\n  ".join(sorted(TYPED_DESIGN_LIMITS)))

TYPED_DRIVER = r"""#include "%(header)s"

#include <cstdio>

// Reads the document, writes it, reads that again: it must be equal.%(layout_note)s
int main(int argc, char** argv) {
  if (argc != %(arguments)d) return 2;
  const char* step = "read";
  try {
    const auto document = %(ns)s::Read(argv[1]);
    step = "write";
    %(ns)s::Write(document, argv[2]);
    step = "read back";
    if (!(%(ns)s::Read(argv[2]) == document)) {
      std::puts("unequal: the written document reads back different");
      return 1;
    }
%(layout)s  } catch (const tessaform::ReadError& error) {
    std::printf("%%s: ReadError: %%s\n", step, error.what());
    return 1;
  } catch (const tessaform::WriteError& error) {
    std::printf("%%s: WriteError: %%s\n", step, error.what());
    return 1;
  }
  std::puts("ok");
  return 0;
}
"""

WRITTEN, LAYOUT_WRITTEN = "written.xml", "written-layout.xml"
# Only with --layout: a runtime without keepLayout still compiles the driver.
TYPED_DRIVER_LAYOUT = """\
    step = "layout read";
    ::tessaform::ReadOptions options;
    options.keepLayout = true;
    const auto kept = %(ns)s::Read(argv[1], options);
    step = "layout write";
    %(ns)s::Write(kept, argv[3]);
"""
LAYOUT_NOTE = "\n// Then reads it keeping its layout and writes that to a third file."
LAYOUT_PROBE = """#include "tessaform_binding.h"

int main() {
  tessaform::ReadOptions options;
  options.keepLayout = true;
  return options.keepLayout ? 0 : 1;
}
"""


def typed_driver(header, namespace, layout):
    return TYPED_DRIVER % {"header": header, "ns": namespace, "arguments": 4 if layout else 3,
                           "layout": TYPED_DRIVER_LAYOUT % {"ns": namespace} if layout else "",
                           "layout_note": LAYOUT_NOTE if layout else ""}


def layout_refusal(source_dir):
    """Why the runtime cannot read with keepLayout, or "" when it can: told once
    instead of as a compile failure of every document."""
    with tempfile.TemporaryDirectory(prefix="realdoc-layout-") as directory:
        with open(os.path.join(directory, "probe.cpp"), "w", encoding="utf-8") as stream:
            stream.write(LAYOUT_PROBE)
        status, out, err = run_command(
            ["g++", "-std=c++17", "-fsyntax-only", "-I" + os.path.join(source_dir, "runtime"),
             "-I" + os.path.join(source_dir, "src"), "-isystem", "/usr/include/libxml2",
             "probe.cpp"], directory, COMPILE_TIMEOUT)
    if status == 0:
        return ""
    return first_diagnostic(out + err) or status_text(status)


@dataclass
class TypedResult:
    path: str
    too_large: bool = False
    well_formed: bool = True
    generated: bool = False
    gxx_clean: bool = False
    clang_clean: bool = False
    read: bool = False
    round_trip: bool = False
    values_compared: int = 0
    values_matched: int = 0
    shape: Counter = field(default_factory=Counter)  # of compare_shapes
    layout: str = ""  # with --layout: LAYOUT_IDENTICAL, LAYOUT_EVENTS_EQUAL or LAYOUT_LOST
    failures: list = field(default_factory=list)
    kept_dir: str = ""


class ValueReading:
    """The values of a document as expat reads it, names as {uri}local.

    Three multisets: (path, text) of every element without child elements,
    (path, attribute, value) of every attribute, and (path, inner text) of
    every element with text that is not white space only beside child elements.
    """

    # Attributes that the internal DTD defaults count, as libxml2 reports them too.
    def __init__(self, data):
        self.texts, self.attributes, self.mixed = Counter(), Counter(), Counter()
        self._open = []  # per open element: path, own text, inner text, has a child
        parser = expat.ParserCreate(namespace_separator=" ")
        parser.buffer_text = True
        parser.StartElementHandler = self._start
        parser.EndElementHandler = self._end
        parser.CharacterDataHandler = self._text
        parser.Parse(data, True)

    @staticmethod
    def _name(expat_name):
        uri, _, local = expat_name.rpartition(" ")
        return "{%s}%s" % (uri, local) if uri else local

    def _start(self, name, attributes):
        parent = self._open[-1] if self._open else None
        if parent:
            parent[3] = True
        path = (parent[0] if parent else "") + "/" + self._name(name)
        for attribute, value in attributes.items():
            self.attributes[(path, self._name(attribute), value)] += 1
        self._open.append([path, [], [], False])

    def _text(self, data):
        self._open[-1][1].append(data)
        self._open[-1][2].append(data)

    def _end(self, _name):
        path, own, inner, has_child = self._open.pop()
        inner_text = "".join(inner)
        if not has_child:
            self.texts[(path, inner_text)] += 1
        elif "".join(own).strip(BLANK):
            self.mixed[(path, inner_text)] += 1
        if self._open:
            self._open[-1][2].append(inner_text)


def difference(want, got):
    """Both values, from a little before where they first differ."""
    if want is None or got is None:
        return "document %s, written %s" % tuple("nothing" if v is None else short(v)
                                                 for v in (want, got))
    start = next((i for i, (a, b) in enumerate(zip(want, got)) if a != b),
                 min(len(want), len(got)))
    skip = max(0, start - 10)
    return "from character %d: document %s, written %s" % (start, short(want[skip:]),
                                                           short(got[skip:]))


def compare_values(result, original, written):
    """The multisets' figures; their failures are told by place in compare_shapes."""
    for attribute in ("texts", "attributes", "mixed"):
        want, got = getattr(original, attribute), getattr(written, attribute)
        result.values_compared += sum(want.values())
        result.values_matched += sum((want & got).values())


# What a user reads back: every element at its place among its siblings, with
# its prefix, its namespace declarations and its values. An element's place is
# its path of names, each with its number among the siblings of that name, so
# that a lost or added sibling of another name does not shift the pairing.
NAME_SEPARATOR = "\x01"  # no character of a name or URI


def expanded_name(expat_name):
    """({uri}local, prefix) of a name that expat reads with namespace_prefixes."""
    parts = expat_name.split(NAME_SEPARATOR)
    if len(parts) == 1:
        return parts[0], ""
    return "{%s}%s" % (parts[0], parts[1]), parts[2] if len(parts) == 3 else ""


def place_step(name, number):
    return "/" + name + ("[%d]" % number if number > 1 else "")


@dataclass
class ShapeElement:
    place: str
    parent: str            # the parent's place, "" for the document element
    prefix: str
    declarations: frozenset  # (prefix, URI), "" for the default prefix or no URI
    attributes: dict       # {uri}local -> (prefix, value)
    children: list = field(default_factory=list)  # (name, number), in document order
    text: object = None    # as ValueReading: of an element without children, or mixed
    mixed: bool = False


class DocumentShape:
    """Every element of a document as expat reads it, by its place."""

    def __init__(self, data):
        self.elements = {}  # place -> ShapeElement, in document order
        self._open = []     # per open element: element, own text, inner text, names seen
        self._declared = []
        parser = expat.ParserCreate(namespace_separator=NAME_SEPARATOR)
        parser.namespace_prefixes = parser.ordered_attributes = parser.buffer_text = True
        parser.StartNamespaceDeclHandler = self._declare
        parser.StartElementHandler = self._start
        parser.EndElementHandler = self._end
        parser.CharacterDataHandler = self._text
        parser.Parse(data, True)

    def _declare(self, prefix, uri):
        self._declared.append((prefix or "", uri or ""))

    def _start(self, expat_name, attributes):
        name, prefix = expanded_name(expat_name)
        parent = self._open[-1] if self._open else None
        parent_place = parent[0].place if parent else ""
        number = 1
        if parent:
            number = parent[3][name] = parent[3].get(name, 0) + 1
            parent[0].children.append((name, number))
        values = {}
        for i in range(0, len(attributes), 2):
            attribute, attribute_prefix = expanded_name(attributes[i])
            values[attribute] = (attribute_prefix, attributes[i + 1])
        element = ShapeElement(parent_place + place_step(name, number), parent_place, prefix,
                               frozenset(self._declared), values)
        self._declared = []
        self.elements[element.place] = element
        self._open.append((element, [], [], {}))

    def _text(self, data):
        self._open[-1][1].append(data)
        self._open[-1][2].append(data)

    def _end(self, _name):
        element, own, inner, _ = self._open.pop()
        inner_text = "".join(inner)
        if not element.children:
            element.text = inner_text
        elif "".join(own).strip(BLANK):
            element.text, element.mixed = inner_text, True
        if self._open:
            self._open[-1][2].append(inner_text)


def names_from(children, start):
    shown = [name + ("[%d]" % number if number > 1 else "") for name, number in
             children[start:start + 3]]
    return ", ".join(shown) + (", …" if len(children) > start + 3 else "") or "nothing"


def compare_children(element, other):
    """A reordering of the children both documents hold; lost and added ones are
    told by their places."""
    kept = set(element.children) & set(other.children)
    if [c for c in element.children if c in kept] == [c for c in other.children if c in kept]:
        return []
    start = next(i for i, (a, b) in enumerate(zip(element.children, other.children)) if a != b)
    return [Failure("order", "children reordered", "%s: from child %d: document %s; written %s"
                    % (element.place, start + 1, names_from(element.children, start),
                       names_from(other.children, start)))]


def shown_prefix(prefix):
    return prefix + ":" if prefix else "no prefix"


def compare_prefixes(element, other, tally):
    pairs = [(element.place, element.prefix, other.prefix)]
    pairs += [("%s @%s" % (element.place, name), prefix, other.attributes[name][0])
              for name, (prefix, _) in element.attributes.items() if name in other.attributes]
    failures = []
    for where, want, got in pairs:
        tally["prefixes"] += 1
        tally["prefixes kept"] += want == got
        if want != got:
            failures.append(Failure("namespaces", "prefix changed", "%s: document %s, written %s"
                                    % (where, shown_prefix(want), shown_prefix(got))))
    return failures


def place_values(element):
    """where -> (kind, value) of one element: its text and its attributes."""
    values = {}
    if element.text is not None:
        kind = "mixed content's inner text" if element.mixed else "element text"
        values[element.place] = (kind, element.text)
    for name, (_, value) in element.attributes.items():
        values["%s @%s" % (element.place, name)] = ("attribute value", value)
    return values


def same_value(kind, before, after):
    if kind == "attribute value":
        return before == after
    # An empty element that gained or lost children holds no text either way.
    return (before or "") == (after or "")


def words(text):
    """The words of a text between runs of white space: what indentation leaves alone."""
    return [word for word in re.split("[%s]+" % BLANK, text) if word]


def compare_places(element, other, tally):
    """The values of an element against those at its place in the written document;
    a text is named by the document's kind, which a lost child may change."""
    want, got = place_values(element), place_values(other)
    failures = []
    for where in list(want) + [w for w in got if w not in want]:
        kind = (want.get(where) or got[where])[0]
        before, after = want.get(where, (kind, None))[1], got.get(where, (kind, None))[1]
        equal = same_value(kind, before, after)
        if where in want:
            tally["places"] += 1
            tally["places equal"] += equal
        if equal:
            continue
        cause = "%s %s" % (kind, "lost" if where not in got else "added" if where not in want
                           else "changed")
        if kind == "element text" and before is not None and not before.strip(BLANK) \
                and not after:
            cause = BLANK_STRUCT_TEXT_CAUSE
        elif kind == "mixed content's inner text" and before is not None and after is not None \
                and words(before) == words(after):
            cause = INDENTED_MIXED_CAUSE
        failures.append(Failure("values", cause, "%s: %s" % (where, difference(before, after))))
    return failures


def shown_declaration(prefix, uri):
    return 'xmlns%s="%s"' % (":" + prefix if prefix else "", uri)


def compare_declarations(original, written, tally):
    """Each declaration at its element; one that is at another element has moved."""
    def declared(shape):
        return {(e.place,) + d for e in shape.elements.values() for d in e.declarations}

    want, got = declared(original), declared(written)
    tally["declarations"] += len(want)
    tally["declarations kept"] += len(want & got)
    added = sorted(got - want)
    failures = []
    for place, prefix, uri in sorted(want - got):
        moved = next((a for a in added if a[1:] == (prefix, uri)), None)
        if moved:
            added.remove(moved)
            failures.append(Failure("namespaces", "namespace declaration moved", "%s from %s to %s"
                                    % (shown_declaration(prefix, uri), place, moved[0])))
        elif place in written.elements:
            failures.append(Failure("namespaces", "namespace declaration lost",
                                    "%s: %s" % (place, shown_declaration(prefix, uri))))
    for place, prefix, uri in added:
        if place in original.elements:
            failures.append(Failure("namespaces", "namespace declaration added",
                                    "%s: %s" % (place, shown_declaration(prefix, uri))))
    return failures


def compare_shapes(original, written):
    """Failures of the written document against the document, each element against
    the one at its place, and a Counter of what was compared and kept."""
    tally, failures = Counter(), []
    for place, element in original.elements.items():
        tally["elements"] += 1
        other = written.elements.get(place)
        if other is None:
            # Only the outermost element lost is told; its content goes with it.
            if not element.parent or element.parent in written.elements:
                failures.append(Failure("order", "element lost", place))
            continue
        tally["elements in order"] += element.children == other.children
        failures += compare_children(element, other)
        failures += compare_prefixes(element, other, tally)
        failures += compare_places(element, other, tally)
    for place, element in written.elements.items():
        if place not in original.elements and (not element.parent
                                               or element.parent in original.elements):
            failures.append(Failure("order", "element added", place))
    return failures + compare_declarations(original, written, tally), tally


# What a document read with keepLayout and written back must keep: the events
# of expat, which do not tell quoting, references or the DOCTYPE apart.
LAYOUT_IDENTICAL, LAYOUT_EVENTS_EQUAL, LAYOUT_LOST = "identical", "events equal", "lost"


class LayoutEvents:
    """The events of a document as expat reports them, adjacent texts joined;
    attributes that the internal DTD defaults count, as in ValueReading."""

    def __init__(self, data):
        self.events = []
        parser = expat.ParserCreate()
        parser.ordered_attributes = parser.buffer_text = True
        parser.XmlDeclHandler = lambda *declared: self.events.append(("XML declaration",)
                                                                     + declared)
        parser.StartElementHandler = lambda name, attributes: self.events.append(
            ("start tag", name, tuple(attributes)))
        parser.EndElementHandler = lambda name: self.events.append(("end tag", name))
        parser.CharacterDataHandler = self._text
        parser.CommentHandler = lambda text: self.events.append(("comment", text))
        parser.ProcessingInstructionHandler = lambda target, text: self.events.append(
            ("processing instruction", target, text))
        parser.StartCdataSectionHandler = lambda: self.events.append(("CDATA start",))
        parser.EndCdataSectionHandler = lambda: self.events.append(("CDATA end",))
        parser.Parse(data, True)

    def _text(self, data):
        if self.events and self.events[-1][0] == "text":
            self.events[-1] = ("text", self.events[-1][1] + data)
        else:
            self.events.append(("text", data))


def shown_event(events, index):
    return short(events[index], 90) if index < len(events) else "the end"


def declarations_first(event):
    """A start tag as the writer writes one that it does not keep as written:
    the namespace declarations before the other attributes, each in its order."""
    if event[0] != "start tag":
        return event
    pairs = list(zip(event[2][0::2], event[2][1::2]))
    ordered = [p for p in pairs if p[0].startswith("xmlns")] + \
        [p for p in pairs if not p[0].startswith("xmlns")]
    return event[:2] + (tuple(value for pair in ordered for value in pair),)


def written_in_utf8(want, got):
    """Whether the documents differ only as a document in another encoding than UTF-8
    is written: in UTF-8, so declared, its start tags in the writer's form."""
    declared = want[:1] and want[0][0] == "XML declaration" and want[0][2]
    if not declared or declared.lower() in ("utf-8", "utf8") or not got:
        return False
    rest = [declarations_first(event) for event in want[1:]]
    return [("XML declaration", want[0][1], got[0][2]) + want[0][3:]] + rest == \
        [got[0]] + [declarations_first(event) for event in got[1:]]


def layout_difference(original, written):
    """None when both documents give the same events, else the Failure at the first
    event that differs."""
    want, got = LayoutEvents(original).events, LayoutEvents(written).events
    if want == got:
        return None
    if written_in_utf8(want, got):
        return Failure("layout", OTHER_ENCODING_CAUSE, "declared %s" % want[0][2])
    index = next((i for i, (a, b) in enumerate(zip(want, got)) if a != b),
                 min(len(want), len(got)))
    return Failure("layout", "layout lost", "event %d: document %s, written %s"
                   % (index + 1, shown_event(want, index), shown_event(got, index)))


def compare_layout(document_path, written_path):
    """(LAYOUT_IDENTICAL, LAYOUT_EVENTS_EQUAL or LAYOUT_LOST, failures)."""
    with open(document_path, "rb") as one, open(written_path, "rb") as other:
        if one.read() == other.read():
            return LAYOUT_IDENTICAL, []
    lost = layout_difference(decoded_document(document_path), decoded_document(written_path))
    if lost and lost.kind == LIMIT:
        return LAYOUT_EVENTS_EQUAL, [lost]
    return (LAYOUT_LOST, [lost]) if lost else (LAYOUT_EVENTS_EQUAL, [])


DECLARED_ENCODING = re.compile(rb"""^<\?xml[^>]*?encoding\s*=\s*["']([A-Za-z0-9._:-]+)["']""")
EXPAT_ENCODINGS = frozenset(("utf-8", "utf-16", "iso-8859-1", "us-ascii"))


def decoded_document(path):
    """Expat decodes what it can itself; the other encodings are decoded by
    iconv, as libxml2 decodes them, so that only the binding is compared."""
    with open(path, "rb") as stream:
        data = stream.read()
    declared = DECLARED_ENCODING.match(data)
    encoding = declared.group(1).decode("ascii").lower() if declared else ""
    if not encoding or encoding in EXPAT_ENCODINGS:
        return data
    status, out, err = run_command(["iconv", "-f", encoding, "-t", "UTF-8", path], None,
                                   RUN_TIMEOUT)
    if status != 0:
        raise ValueError("iconv cannot decode %s: %s" % (encoding, err.decode("utf-8", "replace")
                                                         .strip()[:80]))
    # Text goes in as UTF-8, whatever the declaration says.
    return out.decode("utf-8")


def libxml2_refusal(path):
    """What xmllint finds wrong with the document, or "" when it is well-formed."""
    status, out, err = run_command(["xmllint", "--noout", "--nonet", path], None,
                                   GENERATOR_TIMEOUT)
    lines = [l for l in (out + err).decode("utf-8", "replace").splitlines() if l.strip()]
    if status == 0 and not any("error" in l for l in lines):
        return ""
    return lines[0].strip().replace(path + ":", "line ", 1) if lines else status_text(status)


def typed_compile(compiler, directory, header_stem, source_dir, build_dir):
    output = "driver-" + compiler
    args = [compiler, "-std=c++17", "-Wall", "-Wextra", "-Wpedantic",
            "-I" + os.path.join(source_dir, "runtime"), "-I" + os.path.join(source_dir, "src"),
            "-isystem", "/usr/include/libxml2", "-Igen", os.path.join("gen", header_stem + ".cpp"),
            "driver.cpp", os.path.join(build_dir, "runtime", "libtessaform_runtime.a"),
            os.path.join(build_dir, "src", "libtessaform_platform.a"), "-lxml2", "-o", output]
    status, out, err = run_command(args, directory, COMPILE_TIMEOUT)
    diagnostics = out + err
    if status == 0 and not diagnostics.strip():
        return [], os.path.join(directory, output)
    line = first_diagnostic(diagnostics) or status_text(status)
    stage = compiler + (" warning" if status == 0 else " error")
    return [Failure(stage, diagnostic_cause(line), line)], None


BINDING_NAMESPACE = re.compile(r"^namespace (\S+) \{$", re.M)


def generated_binding(directory):
    """The stem and C++ namespace of the binding in `directory`/gen."""
    headers = [n for n in os.listdir(os.path.join(directory, "gen")) if n.endswith(".h")]
    if len(headers) != 1:
        raise GeneratedCodeError("expected one generated header, found %d" % len(headers))
    namespace = BINDING_NAMESPACE.search(read_text(os.path.join(directory, "gen", headers[0])))
    if not namespace:
        raise GeneratedCodeError("no namespace in " + headers[0])
    return headers[0][:-2], namespace.group(1)


def typed_generate(result, directory, sample_name, tool):
    os.mkdir(os.path.join(directory, "gen"))
    status, out, _ = run_command([tool, "--typed", "--output-dir", "gen", "--", sample_name],
                                 directory, GENERATOR_TIMEOUT)
    if status == 0:
        result.generated = True
        return
    refusal = libxml2_refusal(result.path)
    if refusal and status == 1:
        result.well_formed = False
        result.failures.append(Failure(NOT_WELL_FORMED, "libxml2 refuses it", refusal))
        return
    message = next((l for l in out.decode("utf-8", "replace").splitlines()[::-1] if l.strip()),
                   "") if status == 1 else ""
    cause = re.sub(r"^tessaform: [^:]*(:\d+)?: ", "", message) or status_text(status)
    result.failures.append(Failure("generator", diagnostic_cause(cause), message or cause))


def typed_build_and_run(result, directory, sample_name, source_dir, build_dir, layout):
    """Compiles with both compilers; runs the g++ build. True when it wrote the document."""
    stem, namespace = generated_binding(directory)
    with open(os.path.join(directory, "driver.cpp"), "w", encoding="utf-8") as stream:
        stream.write(typed_driver(stem + ".h", namespace, layout))
    gxx, binary = typed_compile("g++", directory, stem, source_dir, build_dir)
    clang, _ = typed_compile("clang++", directory, stem, source_dir, build_dir)
    result.failures += gxx + clang
    result.gxx_clean, result.clang_clean = not gxx, not clang
    if not binary:
        return False
    outputs = [sample_name, WRITTEN] + ([LAYOUT_WRITTEN] if layout else [])
    status, out, err = run_command([binary] + outputs, directory, RUN_TIMEOUT)
    said = " ".join((out + err).decode("utf-8", "replace").split())
    if status == 0 and said == "ok":
        result.read = result.round_trip = True
        return True
    step = said.split(":", 1)[0] if status == 1 else "run"
    result.read = step not in ("read", "run")
    result.round_trip = step.startswith("layout")
    message = re.sub(r"^(layout )?\S+( back)?: ", "", said)[:160] or status_text(status)
    cause = re.sub(r"line \d+, column \d+(, in \S+)?: ", "", message)
    result.failures.append(Failure(step, diagnostic_cause(cause), message))
    return os.path.exists(os.path.join(directory, WRITTEN))


def typed_check_document(path, build_dir, source_dir, tool, keep, layout=False):
    result = TypedResult(path)
    try:
        result.too_large = os.path.getsize(path) > TYPED_MAX_BYTES
    except OSError as error:
        result.failures.append(Failure("checker", "the document cannot be opened", str(error)))
        return result
    if result.too_large:
        return result
    directory = tempfile.mkdtemp(prefix="realdoc-typed-")
    sample_name = os.path.basename(path)
    try:
        shutil.copyfile(path, os.path.join(directory, sample_name))
        typed_generate(result, directory, sample_name, tool)
        if result.generated:
            typed_compare(result, directory, sample_name, source_dir, build_dir, layout)
        result.failures = merge_failures(result.failures)
        return result
    except Exception as error:  # pylint: disable=broad-except
        # One document that trips the checker must not end the whole report.
        result.failures.append(Failure("checker", "the checker itself failed",
                                       "%s: %s" % (type(error).__name__, str(error)[:100])))
        return result
    finally:
        if keep and any(f.kind != LIMIT for f in result.failures if f.stage not in NOT_COMPARED):
            result.kept_dir = directory
        else:
            shutil.rmtree(directory, ignore_errors=True)


def typed_compare(result, directory, sample_name, source_dir, build_dir, layout):
    document = os.path.join(directory, sample_name)
    try:
        data = decoded_document(document)
        original = ValueReading(data), DocumentShape(data)
    except (ExpatError, ValueError, UnicodeError, LookupError) as error:
        result.failures.append(Failure(PYTHON_REFUSES, "Python's parser rejects the document",
                                       str(error)[:120]))
        original = None
    if not typed_build_and_run(result, directory, sample_name, source_dir, build_dir, layout):
        return
    if original is None:
        return
    try:
        data = decoded_document(os.path.join(directory, WRITTEN))
        written = ValueReading(data), DocumentShape(data)
    except (ExpatError, ValueError, UnicodeError, LookupError) as error:
        result.failures.append(Failure("values", "Python's parser rejects the written document",
                                       str(error)[:120]))
        return
    compare_values(result, original[0], written[0])
    failures, result.shape = compare_shapes(original[1], written[1])
    result.failures += failures
    if layout and os.path.exists(os.path.join(directory, LAYOUT_WRITTEN)):
        typed_compare_layout(result, document, os.path.join(directory, LAYOUT_WRITTEN))


def typed_compare_layout(result, document, written):
    try:
        result.layout, failures = compare_layout(document, written)
    except (ExpatError, ValueError, UnicodeError, LookupError) as error:
        result.layout = LAYOUT_LOST
        failures = [Failure("layout", "Python's parser rejects the layout's written document",
                            str(error)[:120])]
    result.failures += failures


def typed_print_counts(results, seconds):
    def count(test):
        return sum(1 for r in results if test(r))

    tried = [r for r in results if not r.too_large]
    print("documents found:                      %d" % len(results))
    print("  over %d MB, not tried:               %d" % (TYPED_MAX_BYTES >> 20,
                                                        len(results) - len(tried)))
    print("documents tried:                      %d" % len(tried))
    print("well-formed (libxml2 takes them):     %d" % count(lambda r: r.well_formed
                                                             and not r.too_large))
    print("binding generated:                    %d" % count(lambda r: r.generated))
    print("compiled warning-free by g++:         %d" % count(lambda r: r.gxx_clean))
    print("compiled warning-free by clang++:     %d" % count(lambda r: r.clang_clean))
    print("  by both:                            %d" % count(lambda r: r.gxx_clean and
                                                             r.clang_clean))
    print("read by its binding:                  %d" % count(lambda r: r.read))
    print("written back, read again and equal:   %d" % count(lambda r: r.round_trip))
    print("values compared: %d, matched: %d" % (sum(r.values_compared for r in results),
                                                sum(r.values_matched for r in results)))
    print("written back with every value kept:   %d" % count(
        lambda r: r.round_trip and r.values_compared == r.values_matched))
    shape = sum((r.shape for r in results), Counter())
    for what, kept, label in SHAPE_FIGURES:
        print("%-38s%d, %s: %d" % (what + ":", shape[what], label, shape[kept]))
    print("written back with every element, declaration, prefix and value at its place: %d"
          % count(lambda r: r.round_trip and r.shape and not shape_faults(r)))
    print("time: %.0f s" % seconds)


SHAPE_FIGURES = (("elements", "elements in order", "children in document order"),
                 ("places", "places equal", "values equal at their place"),
                 ("declarations", "declarations kept", "kept at their element"),
                 ("prefixes", "prefixes kept", "names with their prefix kept"))
SHAPE_STAGES = ("order", "namespaces", "values")


def shape_faults(result):
    return [f for f in result.failures if f.stage in SHAPE_STAGES and f.kind == FAULT]


def typed_faults(results):
    """The documents' faults: failures of no design limit, of documents compared."""
    return sum(1 for r in results for f in r.failures
               if f.kind == FAULT and f.stage not in NOT_COMPARED)


def print_layout(results, refusal):
    print("\nLayout (--layout): read with keepLayout, written, against the document's bytes:")
    if refusal:
        print("  not compared: the runtime cannot read with keepLayout: %s" % refusal)
        return
    states = Counter(r.layout for r in results if r.layout)
    print("  compared: %d; byte-identical: %d; bytes differ but events equal: %d; "
          "layout lost: %d" % (sum(states.values()), states[LAYOUT_IDENTICAL],
                               states[LAYOUT_EVENTS_EQUAL], states[LAYOUT_LOST]))
    for result in results:
        if result.layout == LAYOUT_EVENTS_EQUAL:
            print("  layout: bytes differ but events equal: %s" % result.path)


def typed_report(results, seconds, layout, refusal):
    """Prints the report; returns the number of faults."""
    typed_print_counts(results, seconds)
    if layout:
        print_layout(results, refusal)
    print("\nFailures (path: stage: cause: reason):")
    for result in sorted(results, key=lambda r: r.path):
        for f in result.failures:
            more = " (and %d more)" % (f.count - 1) if f.count > 1 else ""
            print("  %s: %s: %s: %s%s" % (result.path, f.stage, f.cause, f.reason, more))
        if result.kept_dir:
            print("  %s: kept in %s" % (result.path, result.kept_dir))
    refused = [r for r in results if any(f.stage in NOT_COMPARED for f in r.failures)]
    print("\nNot compared: refused by libxml2 or by Python's parser (%d):" % len(refused))
    for result in refused:
        for f in result.failures:
            if f.stage in NOT_COMPARED:
                print("  %s: %s" % (result.path, f.reason))
    print_summary([TypedResult(r.path, failures=[f for f in r.failures
                                                 if f.stage not in NOT_COMPARED])
                   for r in results])
    return typed_faults(results) + int(bool(refusal))


# ---------------------------------------------------------------- families of the typed mode

FAMILY_CAP = 45  # files of one family tried, so that one large family does not fill the run
FAMILY_NAMESPACE = "fam"
SIBLINGS, ONE_FILE = "siblings", "one file"
FOLD_KINDS = (SIBLINGS, ONE_FILE)
GENERATION_FAILED, COMPILE_FAILED = "generation failed", "compile failed"

FAMILY_DRIVER = r"""#include "%(header)s"

#include <cstdio>

// Reads the document with the default options and writes it back: what the
// binding has no field for must come back too.
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  try {
    %(ns)s::Write(%(ns)s::Read(argv[1]), argv[2]);
  } catch (const tessaform::ReadError& error) {
    std::printf("ReadError: %%s\n", error.what());
    return 1;
  } catch (const tessaform::WriteError& error) {
    std::printf("WriteError: %%s\n", error.what());
    return 1;
  }
  std::puts("ok");
  return 0;
}
"""


@dataclass
class Family:
    uri: str
    local: str
    members: list  # the files tried, in sorted order
    distinct: int  # well-formed files of this element with distinct contents
    copies: int    # files left out as byte-for-byte copies of another

    @property
    def name(self):
        return "{%s}%s" % (self.uri, self.local) if self.uri else self.local


@dataclass
class Fold:
    samples: tuple  # the binding's samples
    reads: list     # (family name, fold kind, document read)


def document_element(path):
    """(namespace URI, local name) of the document element, or None when libxml2
    refuses the document (the rule of libxml2_refusal) or it is not tried."""
    try:
        if os.path.getsize(path) > TYPED_MAX_BYTES:
            return None
    except OSError:
        return None
    # Local names hold no space; a broken URI might.
    query = 'concat(local-name(/*), " ", namespace-uri(/*))'
    status, out, err = run_command(["xmllint", "--noout", "--nonet", "--xpath", query, path],
                                   None, GENERATOR_TIMEOUT)
    if status != 0 or b"error" in err:
        return None
    local, _, uri = out.decode("utf-8", "replace").rstrip("\n").partition(" ")
    return uri, local


def file_digest(path):
    with open(path, "rb") as stream:
        return hashlib.sha256(stream.read()).digest()


def spread(items, cap):
    """At most `cap` of `items`, evenly spaced, the first always among them."""
    if len(items) <= cap:
        return list(items)
    return [items[i * len(items) // cap] for i in range(cap)]


def group_families(keyed_paths, cap):
    """Families from (path, document element or None) pairs: at least two files
    of distinct contents, the first path of each content kept."""
    by_element = {}
    for path, element in keyed_paths:
        if element is not None:
            by_element.setdefault(element, []).append(path)
    families = []
    for (uri, local), paths in sorted(by_element.items()):
        distinct = {}
        for path in sorted(set(paths)):
            distinct.setdefault(file_digest(path), path)
        kept = sorted(distinct.values())
        if len(kept) >= 2:
            families.append(Family(uri, local, spread(kept, cap), len(kept),
                                   len(set(paths)) - len(kept)))
    return families


def family_folds(families):
    """Each file is read by a binding of its family's other files and by one of
    the next file (cyclically); a set of samples is built once for all its reads."""
    folds = {}
    for family in families:
        members = family.members
        for number, target in enumerate(members):
            siblings = tuple(members[:number] + members[number + 1:])
            following = (members[(number + 1) % len(members)],)
            for kind, samples in ((SIBLINGS, siblings), (ONE_FILE, following)):
                folds.setdefault(samples, []).append((family.name, kind, target))
    return [Fold(samples, reads) for samples, reads in folds.items()]


def read_error_cause(message):
    """The first words of a ReadError, without its place, names, values and the
    option it suggests."""
    text = re.sub(r"^line \d+, column \d+(, in \S+)?: ", "", message)
    text = re.sub(r"; generate with .*", "", text)
    text = re.sub(r"^attribute \S+: ", "attribute: ", text)
    text = re.sub(r",? found .*", "", text)
    text = re.sub(r"^(cannot read|expected document element) .*", r"\1", text)
    text = re.sub(r"\s*(\"[^\"]*\"|<[^<>]*>)", "", text)
    text = re.sub(r"^(missing required attribute|unexpected \S+) \S+", r"\1", text)
    return " ".join(text.split()[:6])


def last_line(data):
    lines = [l.strip() for l in data.decode("utf-8", "replace").splitlines() if l.strip()]
    return lines[-1] if lines else ""


def build_fold_binding(directory, samples, build_dir, source_dir, tool):
    """The driver built from a binding of `samples`: (binary, None) or (None, (cause, detail))."""
    gen = os.path.join(directory, "gen")
    os.mkdir(gen)
    status, out, err = run_command([tool, "--typed", "--namespace", FAMILY_NAMESPACE,
                                    "--output-dir", "gen", "--"] + list(samples),
                                   directory, GENERATOR_TIMEOUT)
    # The stem follows the first sample and may change with the generator: glob it.
    headers = glob.glob(os.path.join(gen, "*Binding.h"))
    if status != 0 or len(headers) != 1:
        said = last_line(out + err) or status_text(status)
        return None, (GENERATION_FAILED, said if status != 0 else
                      "%d *Binding.h written" % len(headers))
    with open(os.path.join(directory, "driver.cpp"), "w", encoding="utf-8") as stream:
        stream.write(FAMILY_DRIVER % {"header": os.path.basename(headers[0]),
                                      "ns": FAMILY_NAMESPACE})
    sources = sorted(os.path.relpath(p, directory) for p in glob.glob(os.path.join(gen, "*.cpp")))
    args = (["g++", "-std=c++17", "-I" + os.path.join(source_dir, "runtime"),
             "-I" + os.path.join(source_dir, "src"), "-isystem", "/usr/include/libxml2", "-Igen"]
            + sources + ["driver.cpp", os.path.join(build_dir, "runtime", "libtessaform_runtime.a"),
                         os.path.join(build_dir, "src", "libtessaform_platform.a"), "-lxml2",
                         "-o", "driver"])
    status, out, err = run_command(args, directory, COMPILE_TIMEOUT)
    if status != 0:
        return None, (COMPILE_FAILED, first_diagnostic(out + err) or status_text(status))
    return os.path.join(directory, "driver"), None


@dataclass
class FoldRead:
    failure: tuple = None  # (cause, detail) when the binding does not read the file
    differences: list = field(default_factory=list)  # of the written file, when it reads


def write_back_differences(target, written):
    """The faults of the written file against the file, merged by cause."""
    try:
        original = DocumentShape(decoded_document(target))
    except (ExpatError, ValueError, UnicodeError, LookupError) as error:
        return [Failure(PYTHON_REFUSES, "Python's parser rejects the document", str(error)[:120])]
    try:
        failures, _ = compare_shapes(original, DocumentShape(decoded_document(written)))
    except (ExpatError, ValueError, UnicodeError, LookupError) as error:
        return [Failure("values", "Python's parser rejects the written document",
                        str(error)[:120])]
    return merge_failures([f for f in failures if f.kind == FAULT])


def read_with(binary, target, directory, written):
    """How the binding reads `target` and what its writing of it differs in."""
    status, out, err = run_command([binary, target, written], directory, RUN_TIMEOUT)
    said = " ".join((out + err).decode("utf-8", "replace").split())
    if status == 0 and said == "ok":
        return FoldRead(differences=write_back_differences(target, written))
    if status == 1 and said.startswith("ReadError: "):
        message = said[len("ReadError: "):]
        return FoldRead((read_error_cause(message), message[:200]))
    if status == 1 and said.startswith("WriteError: "):
        return FoldRead(differences=[Failure("write", "WriteError", said[:200])])
    return FoldRead(("driver " + status_text(status), said[:200]))


def run_fold(fold, build_dir, source_dir, tool):
    """{document: FoldRead} for every document the fold reads."""
    targets = list(dict.fromkeys(target for _, _, target in fold.reads))
    directory = tempfile.mkdtemp(prefix="realdoc-family-")
    try:
        binary, failure = build_fold_binding(directory, fold.samples, build_dir, source_dir,
                                             tool)
        return {t: FoldRead(failure) if failure else
                read_with(binary, t, directory, os.path.join(directory, "written-%d.xml" % i))
                for i, t in enumerate(targets)}
    except Exception as error:  # pylint: disable=broad-except
        # One fold that trips the checker must not end the whole report.
        failure = ("the checker itself failed", "%s: %s" % (type(error).__name__,
                                                           str(error)[:100]))
        return {t: FoldRead(failure) for t in targets}
    finally:
        shutil.rmtree(directory, ignore_errors=True)


@dataclass
class FamilyTally:
    read: Counter = field(default_factory=Counter)   # per fold kind
    equal: Counter = field(default_factory=Counter)  # read and written back without a fault
    total: Counter = field(default_factory=Counter)


def tally_folds(folds, outcomes):
    """Per family name a FamilyTally, and per (kind, cause) the (document, detail) failures."""
    tallies, causes = {}, {}
    for fold, outcome in zip(folds, outcomes):
        for family, kind, target in fold.reads:
            tally = tallies.setdefault(family, FamilyTally())
            tally.total[kind] += 1
            failure = outcome[target].failure
            if failure is None:
                tally.read[kind] += 1
                tally.equal[kind] += not outcome[target].differences
            else:
                causes.setdefault((kind, failure[0]), []).append((target, failure[1]))
    return tallies, causes


def write_back_causes(folds, outcomes):
    """Per (kind, cause) the (document, reason) of the write-backs that differ."""
    causes = {}
    for fold, outcome in zip(folds, outcomes):
        for _, kind, target in fold.reads:
            for f in outcome[target].differences:
                causes.setdefault((kind, f.cause), []).append((target, f.reason))
    return causes


def percent(part, whole):
    return "%.1f%%" % (100.0 * part / whole) if whole else "-"


def family_rows(families, tallies):
    """Rows of the report: element, files, then read/total for each fold kind."""
    rows = []
    for family in families:
        tally = tallies.get(family.name, FamilyTally())
        files = str(len(family.members))
        if family.distinct > len(family.members):
            files += " of %d" % family.distinct
        if family.copies:
            files += " (+%d cop%s)" % (family.copies, "y" if family.copies == 1 else "ies")
        rows.append([family.name, files] + ["%d/%d" % (count[k], tally.total[k])
                                            for k in FOLD_KINDS
                                            for count in (tally.read, tally.equal)])
    return rows


def family_totals(tallies):
    """Read and equal, per fold kind, of all families."""
    read = sum((t.read for t in tallies.values()), Counter())
    equal = sum((t.equal for t in tallies.values()), Counter())
    total = sum((t.total for t in tallies.values()), Counter())
    return ["%d/%d (%s)" % (count[k], total[k], percent(count[k], total[k]))
            for k in FOLD_KINDS for count in (read, equal)]


def cause_rows(causes):
    """Per cause: counts per fold kind, and one example."""
    names = sorted({cause for _, cause in causes},
                   key=lambda c: (-sum(len(causes.get((k, c), [])) for k in FOLD_KINDS), c))
    rows = []
    for cause in names:
        example = next(causes[(k, cause)][0] for k in FOLD_KINDS if (k, cause) in causes)
        rows.append([cause] + [str(len(causes.get((k, cause), []))) for k in FOLD_KINDS]
                    + ["%s: %s" % example])
    return rows


FAMILY_HEAD = ["document element", "files", "siblings read", "siblings equal",
               "one file read", "one file equal"]
CAUSE_HEAD = ["cause", "siblings", "one file", "example"]


def print_families(families, tallies, causes, differences, seconds):
    print("\nFamilies: documents of one document element, each read by a binding of "
          "its siblings and by one of the next file and written back; equal: the written "
          "file has every element, declaration, prefix and value of the file at its place "
          "(%d families):" % len(families))
    for row in family_rows(families, tallies):
        print("  %s: files %s; siblings %s read, %s equal; one file %s read, %s equal"
              % tuple(row))
    siblings, siblings_equal, one_file, one_file_equal = family_totals(tallies)
    print("files read by their siblings' binding:  %s" % siblings)
    print("  written back equal:                   %s" % siblings_equal)
    print("files read by one file's binding:       %s" % one_file)
    print("  written back equal:                   %s" % one_file_equal)
    print("family time: %.0f s" % seconds)
    print("\nFamily write-backs that differ from the file, by cause (siblings, one file; "
          "an example):")
    if not differences:
        print("  none")
    for cause, from_siblings, from_one, example in cause_rows(differences):
        print("  %s: %s, %s\n      %s" % (cause, from_siblings, from_one, example))
    print("\nFamily reads that failed, by cause (siblings, one file; an example):")
    if not causes:
        print("  none")
    for cause, from_siblings, from_one, example in cause_rows(causes):
        print("  %s: %s, %s\n      %s" % (cause, from_siblings, from_one, example))
    # The few that siblings do not read are what inference has to learn from.
    print("\nFiles that their siblings' binding does not read:")
    failed = sorted(f for (kind, _), group in causes.items() if kind == SIBLINGS for f in group)
    for path, detail in failed or [("  none", "")]:
        print("  %s: %s" % (path, detail) if detail else path)


def markdown_table(head, rows):
    def line(cells):
        return "| %s |\n" % " | ".join(c.replace("|", "\\|") for c in cells)
    return line(head) + line(["---"] * len(head)) + "".join(line(r) for r in rows)


def write_families_table(path, families, tallies, causes):
    text = (markdown_table(FAMILY_HEAD, family_rows(families, tallies)
                           + [["all %d families" % len(families),
                               str(sum(len(f.members) for f in families))]
                              + family_totals(tallies)])
            + "\n" + markdown_table(CAUSE_HEAD, cause_rows(causes)))
    with open(path, "w", encoding="utf-8") as stream:
        stream.write(text)


def check_families(paths, pool, cap, build_dir, tool, table):
    started = time.monotonic()
    elements = list(pool.map(document_element, paths, chunksize=16))
    families = group_families(zip(paths, elements), cap)
    folds = family_folds(families)
    source_dir = source_dir_of(build_dir)
    # The largest folds first, so that none is left alone at the end.
    order = sorted(range(len(folds)), key=lambda i: -len(folds[i].samples))
    futures = {i: pool.submit(run_fold, folds[i], build_dir, source_dir, tool) for i in order}
    outcomes = [futures[i].result() for i in range(len(folds))]
    tallies, causes = tally_folds(folds, outcomes)
    differences = write_back_causes(folds, outcomes)
    print_families(families, tallies, causes, differences, time.monotonic() - started)
    if table:
        write_families_table(table, families, tallies, causes)
    return sum(len(group) for (_, cause), group in differences.items()
               if cause != "Python's parser rejects the document")


# ---------------------------------------------------------------- collecting and reporting


def collect_documents(arguments):
    paths = []
    for argument in arguments:
        if os.path.isdir(argument):
            for top, dirs, files in os.walk(argument):
                dirs.sort()
                paths += [os.path.join(top, n) for n in sorted(files) if n.endswith(".xml")]
        elif argument.endswith(".xml"):
            paths.append(argument)
        else:
            with open(argument, encoding="utf-8") as stream:
                listed = [l.strip() for l in stream if l.strip() and not l.startswith("#")]
            paths += [p for p in listed if not os.path.isdir(p)]  # a folder may end in .xml
    return list(dict.fromkeys(paths))  # each document once, in order


def source_dir_of(build_dir):
    """The source tree the build was configured from, for the runtime's headers."""
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as stream:
            for line in stream:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def print_counts(results, seconds):
    def count(test):
        return sum(1 for r in results if test(r))

    accepted = [r for r in results if r.accepted]
    wrong = [r for r in accepted if not r.read_right]
    print("documents found:                 %d" % len(results))
    print("accepted by the generator:       %d" % len(accepted))
    print("compiled warning-free by g++:    %d" % count(lambda r: r.gxx_clean))
    print("compiled warning-free by clang++:%d" % count(lambda r: r.clang_clean))
    print("read right (every value equal):  %d" % count(lambda r: r.read_right))
    print("leaf dump equal to the document: %d" % count(lambda r: r.dump_right))
    print("values compared: %d, equal: %d" % (sum(r.values_compared for r in results),
                                              sum(r.values_equal for r in results)))
    print("not read right, only known design limits: %d" % sum(
        1 for r in wrong if read_kinds(r) == {LIMIT}))
    print("not read right, faults:                   %d" % sum(
        1 for r in wrong if FAULT in read_kinds(r)))
    print("  of them in documents using namespaces:  %d" % sum(
        1 for r in wrong if FAULT in read_kinds(r) and r.namespaces))
    print("documents using namespaces:      %d" % count(lambda r: r.namespaces))
    print("time: %.0f s" % seconds)


def read_kinds(result):
    return {f.kind for f in result.failures if f.stage in ("model", "read", "run")}


def print_failures(results):
    print("\nFailures (path: stage: cause: reason):")
    for result in sorted(results, key=lambda r: r.path):
        for f in result.failures:
            more = " (and %d more)" % (f.count - 1) if f.count > 1 else ""
            ns = " [%s]" % result.namespaces if result.namespaces and f.kind == FAULT else ""
            print("  %s: %s: %s%s: %s%s" % (result.path, f.stage, f.cause, ns, f.reason, more))
        if result.kept_dir:
            print("  %s: kept in %s" % (result.path, result.kept_dir))


def print_summary(results):
    groups = {}
    for result in results:
        for f in result.failures:
            groups.setdefault((f.kind, f.stage, f.cause), []).append((result.path, f))
    for kind, title in ((FAULT, "Faults"), (LIMIT, "Known design limits")):
        keys = sorted((k for k in groups if k[0] == kind), key=lambda k: -len(groups[k]))
        print("\n%s by cause (documents, examples):" % title)
        if not keys:
            print("  none")
        for key in keys:
            members = groups[key]
            print("  [%s] %s: %d document(s)" % (key[1], key[2], len(members)))
            for path, f in members[:3]:
                print("      %s: %s" % (path, f.reason))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0], epilog=TYPED_HELP,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the CMake build directory")
    parser.add_argument("--typed", action="store_true",
                        help="check typed bindings (tessaform --typed) instead; see below")
    parser.add_argument("--limit", type=int, default=0, help="check at most N documents")
    parser.add_argument("--jobs", type=int, default=0,
                        help="documents checked at once (default: the number of CPUs; "
                             "with --typed, half of them, at most %d)" % TYPED_JOBS)
    parser.add_argument("--keep", action="store_true",
                        help="keep the work directory of each document that fails")
    parser.add_argument("--families-only", action="store_true",
                        help="with --typed, check the families only, not each document")
    parser.add_argument("--family-cap", type=int, default=FAMILY_CAP,
                        help="files tried of one family (default %d)" % FAMILY_CAP)
    parser.add_argument("--families-table", metavar="FILE",
                        help="with --typed, write the families' figures as markdown tables")
    parser.add_argument("--layout", action="store_true",
                        help="with --typed, also read each document keeping its layout and "
                             "compare what is written with its bytes")
    parser.add_argument("inputs", nargs="+", metavar="DIR_OR_FILE_LIST")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build)
    tool = os.path.join(build_dir, "src", "tessaform")
    paths = [os.path.abspath(p) for p in collect_documents(args.inputs)]
    if args.limit:
        paths = paths[:args.limit]
    jobs = args.jobs or (min(TYPED_JOBS, (os.cpu_count() or 2) // 2) if args.typed
                         else os.cpu_count() or 1)
    source_dir = source_dir_of(build_dir)
    refusal = layout_refusal(source_dir) if args.typed and args.layout else ""
    layout = args.typed and args.layout and not refusal
    started = time.monotonic()
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, jobs)) as pool:
        if args.typed:
            faults = 0
            if not args.families_only:
                futures = [pool.submit(typed_check_document, p, build_dir, source_dir, tool,
                                       args.keep, layout) for p in paths]
                results = [future.result() for future in futures]
                faults += typed_report(results, time.monotonic() - started, args.layout,
                                       refusal)
            faults += check_families(paths, pool, args.family_cap, build_dir, tool,
                                     args.families_table)
            print("\nfaults: %d" % faults)
            return 1 if faults else 0
        futures = [pool.submit(check_document, p, build_dir, source_dir, tool, args.keep)
                   for p in paths]
        results = [future.result() for future in futures]
    print_counts(results, time.monotonic() - started)
    print_failures(results)
    print_summary(results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
