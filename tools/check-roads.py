#!/usr/bin/env python3
"""Fails when a hop of ARCHITECTURE.md's roads names a function its file
does not define:

    tools/check-roads.py [DOC [SOURCE_ROOT]]

DOC defaults to ARCHITECTURE.md and SOURCE_ROOT to the folder that holds it.
The roads are the sections whose heading begins with "Road". A hop is a
code span that names a file and a function ("`app/quit_menu.cpp: QuitMenu`")
or a function with an arrow right before or after it ("`MainLoop` →
`DispatchMainMenu`", "ends the field → `FieldEditor::Store`").
A hop without a file belongs to the file of the hop before it, unless it
names a class member ("`Terminal::Present`"): that one is looked for where
its class's members are, in any source file. A name qualified by a
namespace ("`keys::ForChar`") is defined inside that namespace.
"""

import os
import re
import sys
from pathlib import Path

ARROW = "→"
SPAN = re.compile(r"`([^`]+)`")
FILE_HOP = re.compile(r"^([\w./-]+\.(?:cpp|h)):\s*([\w:~]+)$")
NAME_HOP = re.compile(r"^[A-Za-z_]\w*(?:::[A-Za-z_~]\w*)*$")
SOURCE_SUFFIXES = (".cpp", ".h")


def roads(doc_text):
    """Each road: its heading, the line it starts on, and its text."""
    sections = re.split(r"^## ", doc_text, flags=re.M)
    line = 1
    found = []
    for index, section in enumerate(sections):
        if index > 0 and section.startswith("Road"):
            heading = section.splitlines()[0]
            found.append((heading, line, section))
        line += section.count("\n")
    return found


def hops(section, first_line):
    """The hops of one road in order: (line, file or None, name)."""
    spans = list(SPAN.finditer(section))
    joined = []
    for i, span in enumerate(spans):
        before = section[spans[i - 1].end() if i > 0 else 0 : span.start()].strip()
        after = section[span.end() : spans[i + 1].start() if i + 1 < len(spans) else len(section)].strip()
        joined.append(before.endswith(ARROW) or after.startswith(ARROW))
    found = []
    for span, arrowed in zip(spans, joined):
        text = " ".join(span.group(1).split())
        line = first_line + section.count("\n", 0, span.start())
        file_hop = FILE_HOP.match(text)
        if file_hop:
            found.append((line, file_hop.group(1), file_hop.group(2)))
        elif arrowed and NAME_HOP.match(text):
            found.append((line, None, text))
    return found


def strip_comments_and_strings(text):
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)


def closing_paren(text, start):
    depth = 0
    for index in range(start, len(text)):
        if text[index] == "(":
            depth += 1
        elif text[index] == ")":
            depth -= 1
            if depth == 0:
                return index
    return -1


TRAILER = re.compile(r"\s*(?:const|noexcept(?:\([^)]*\))?|override|final|&|&&|->\s*[\w:<>,\s*&]+?)*\s*([{:;=])")
SCOPE_HEAD = re.compile(r"\b(class|struct|namespace)\b\s*((?:\w+::)*\w+)?[^;{}()]*$")


def enclosing_scopes(text, position):
    """The names of the namespaces and classes open at `position`, outermost
    first, each as (kind, name); other braces (functions, blocks) count as
    ("block", "")."""
    stack = []
    last_break = 0
    for index in range(position):
        char = text[index]
        if char == "{":
            head = SCOPE_HEAD.search(text[last_break:index])
            stack.append((head.group(1), head.group(2) or "") if head else ("block", ""))
            last_break = index + 1
        elif char == "}":
            if stack:
                stack.pop()
            last_break = index + 1
        elif char == ";":
            last_break = index + 1
    return stack


def defines(text, qualifier, name):
    """Whether `text` (comments and strings gone) defines the function
    `qualifier::name`: written so, or inside the namespace or class the
    qualifier names, where a class member may also be declared alone (a
    virtual one, or one defined elsewhere)."""
    pattern = re.compile(r"(?<![\w.>:~])((?:\w+::)*)" + re.escape(name) + r"\s*\(")
    for match in pattern.finditer(text):
        close = closing_paren(text, match.end() - 1)
        trailer = TRAILER.match(text, close + 1) if close >= 0 else None
        if not trailer:
            continue
        written = match.group(1).rstrip(":")
        scopes = enclosing_scopes(text, match.start())
        if any(kind == "block" for kind, _ in scopes):
            continue  # a call or a local declaration, not a definition
        scope_names = "::".join(n for _, n in scopes if n)
        full = "::".join(part for part in (scope_names, written) if part)
        if qualifier and not (full == qualifier or full.endswith("::" + qualifier)):
            continue
        in_class = bool(scopes) and scopes[-1][0] in ("class", "struct") and not written
        if trailer.group(1) in "{:" or in_class:
            return True
    return False


class Sources:
    def __init__(self, root):
        self.root = root
        self.cache = {}

    def text(self, relative):
        if relative not in self.cache:
            path = self.root / relative
            self.cache[relative] = strip_comments_and_strings(path.read_text(encoding="utf-8")) if path.is_file() else None
        return self.cache[relative]

    def all_files(self):
        """Every source file of the tree, build trees and hidden folders left
        out."""
        for folder, subfolders, files in os.walk(self.root):
            subfolders[:] = sorted(d for d in subfolders if d != "build" and not d.startswith("."))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield (Path(folder) / name).relative_to(self.root).as_posix()


def split_name(name):
    qualifier, _, last = name.rpartition("::")
    return qualifier, last


def check(doc, root):
    sources = Sources(root)
    failures = []
    for heading, first_line, section in roads(doc.read_text(encoding="utf-8")):
        current_file = None
        for line, file, name in hops(section, first_line):
            qualifier, last = split_name(name)
            where = f"{doc.name}:{line} ({heading})"
            if file is not None:
                current_file = file
                text = sources.text(file)
                if text is None:
                    failures.append(f"{where}: {file} does not exist")
                elif not defines(text, qualifier, last):
                    failures.append(f"{where}: {file} does not define {name}")
            elif qualifier and qualifier[0].isupper():
                if current_file and defines(sources.text(current_file) or "", qualifier, last):
                    continue
                if not any(defines(sources.text(f), qualifier, last) for f in sources.all_files()):
                    failures.append(f"{where}: no file defines {name}")
            elif current_file is None:
                failures.append(f"{where}: {name} follows no hop that names a file")
            elif not defines(sources.text(current_file) or "", qualifier, last):
                failures.append(f"{where}: {current_file} (the hop before) does not define {name}")
    return failures


def main(argv):
    doc = Path(argv[1] if len(argv) > 1 else "ARCHITECTURE.md")
    root = Path(argv[2]) if len(argv) > 2 else doc.resolve().parent
    if not doc.is_file():
        sys.exit(f"{doc}: no such file")
    failures = check(doc, root)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
