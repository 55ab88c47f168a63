"""Turns the YAML a content tool writes into the same document as JSON, which the game reads without its YAML
parser (a hundredth of the parse). The YAML is the plain kind the tools write: comment lines at the top, block
maps and lists of `- ` items by indentation, and on each line a plain, quoted or flow value; the JSON keeps the
header comments and the layout, one block entry a line, and every scalar's text as it was."""
import json
import re

NUMBER = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?$")
NULLS = {"", "~", "null", "Null", "NULL"}


class Raw(str):
    """A scalar's JSON text: a number, true, false or null as it stands, anything else quoted."""


def scalar(text):
    if text in NULLS:
        return Raw("null")
    if text in ("true", "false") or NUMBER.match(text):
        return Raw(text)
    return Raw(json.dumps(text, ensure_ascii=False))


class Flow:
    """Reads one line's value: a flow map or list, a quoted text, or a plain scalar."""

    def __init__(self, text, where):
        self.s, self.i, self.where = text, 0, where

    def fail(self, what):
        raise SystemExit(f"{self.where}: {what} in {self.s!r}")

    def space(self):
        while self.i < len(self.s) and self.s[self.i] == " ":
            self.i += 1
        if self.s.startswith("#", self.i) and (self.i == 0 or self.s[self.i - 1] == " "):
            self.i = len(self.s)

    def value(self, flow):
        self.space()
        c = self.s[self.i:self.i + 1]
        if c == "{":
            return self.collection("}")
        if c == "[":
            return self.collection("]")
        if c == '"':
            end = self.i + 1
            while self.s[end] != '"':
                end += 2 if self.s[end] == "\\" else 1
            text = json.loads(self.s[self.i:end + 1])
            self.i = end + 1
            return Raw(json.dumps(text, ensure_ascii=False))
        if c == "'":
            end = self.i + 1
            while True:
                end = self.s.index("'", end)
                if self.s[end + 1:end + 2] != "'":
                    break
                end += 2
            text = self.s[self.i + 1:end].replace("''", "'")
            self.i = end + 1
            return Raw(json.dumps(text, ensure_ascii=False))
        start = self.i
        while self.i < len(self.s):
            ch = self.s[self.i]
            if flow and ch in ",]}":
                break
            if ch == ":" and self.s[self.i + 1:self.i + 2] in (" ", ""):
                break
            if ch == "#" and self.s[self.i - 1] == " ":
                break
            self.i += 1
        return scalar(self.s[start:self.i].strip())

    def collection(self, close):
        self.i += 1
        out = {} if close == "}" else []
        while True:
            self.space()
            if self.s.startswith(close, self.i):
                self.i += 1
                return out
            if isinstance(out, dict):
                key = json.loads(self.value(True))
                self.space()
                if not self.s.startswith(":", self.i):
                    self.fail("expected ':'")
                self.i += 1
                out.setdefault(key, []).append(self.value(True))
            else:
                out.append(self.value(True))
            self.space()
            if self.s.startswith(","):
                self.i += 1
            elif self.s.startswith(",", self.i):
                self.i += 1
            elif not self.s.startswith(close, self.i):
                self.fail(f"expected ',' or '{close}'")

    def whole(self, flow=False):
        v = self.value(flow)
        self.space()
        if self.i != len(self.s):
            self.fail("text after the value")
        return v


class BlockMap(dict):
    """A map written a line an entry; its values are lists, to keep repeated keys."""


class BlockList(list):
    """A list written a line an item."""


def block(lines, at, indent, where):
    """The block map or list whose entries start at `indent` on lines[at:]: (its value, the next line)."""
    items = BlockList() if lines[at][1].startswith("- ") else BlockMap()
    while at < len(lines) and lines[at][0] == indent:
        text = lines[at][1]
        if isinstance(items, list):
            if not text.startswith("- "):
                break
            rest = text[2:]
            if re.match(r'[^\[{"\'#][^:#]*?:( |$)', rest):
                # `- key: value`: the item is a block map, whose first entry shares the dash's line
                lines[at] = (indent + 2, rest)
                value, at = block(lines, at, indent + 2, where)
            else:
                value = Flow(rest, where).whole()
                at += 1
            items.append(value)
            continue
        m = re.match(r'("(?:[^"\\]|\\.)*"|[^:#]+?):( |$)', text)
        if not m:
            raise SystemExit(f"{where}: expected `key: value` in {text!r}")
        key = json.loads(m.group(1)) if m.group(1).startswith('"') else m.group(1)
        rest = text[m.end():]
        at += 1
        if rest.strip() and not rest.lstrip().startswith("#"):
            value = Flow(rest, where).whole()
        elif at < len(lines) and (lines[at][0] > indent or (lines[at][0] == indent and lines[at][1].startswith("- "))):
            value, at = block(lines, at, lines[at][0], where)
        else:
            value = Raw("null")
        items.setdefault(key, []).append(value)
    return items, at


def emit(value, indent):
    """The JSON text of a value: block maps and lists a line an entry, flow ones on one line."""
    if isinstance(value, Raw):
        return str(value)
    block = isinstance(value, (BlockMap, BlockList))
    pad = "\n" + "  " * (indent + 1) if block else ""
    end = "\n" + "  " * indent if block else ""
    if isinstance(value, dict):
        parts = [f"{json.dumps(k, ensure_ascii=False)}: {emit(v, indent + 1)}" for k, vs in value.items() for v in vs]
    else:
        parts = [emit(v, indent + 1) for v in value]
    if not parts:
        return "{}" if isinstance(value, dict) else "[]"
    open_, close = ("{", "}") if isinstance(value, dict) else ("[", "]")
    return open_ + pad + ("," + (pad or " ")).join(parts) + end + close


def convert(text, where="content"):
    """The JSON form of a YAML document the tools write, header comments kept."""
    header, lines = [], []
    for line in text.splitlines():
        if not line.strip():
            continue
        if line.lstrip().startswith("#"):
            if not lines:
                header.append(line)
            continue
        lines.append((len(line) - len(line.lstrip(" ")), line.lstrip(" ")))
    root, at = block(lines, 0, 0, where)
    if at != len(lines):
        raise SystemExit(f"{where}: a line out of place: {lines[at][1]!r}")
    return "\n".join(header + [emit(root, 0)]) + "\n"
