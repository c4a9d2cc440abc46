"""Builders of small Info documents for the end-to-end tests of info."""

SEP = b"\x1f\n"


def node(name, body="", next=None, prev=None, up=None, file="test.info", menu=None):
    """The text of one node after its separator: header line, blank line, body,
    and optionally a menu of (label, target) pairs ("" target: label::)."""
    header = "File: %s,  Node: %s" % (file, name)
    for label, value in (("Next", next), ("Prev", prev), ("Up", up)):
        if value:
            header += ",  %s: %s" % (label, value)
    text = header + "\n\n" + body
    if body and not body.endswith("\n"):
        text += "\n"
    if menu:
        text += "\n* Menu:\n\n"
        for label, target in menu:
            text += "* %s::\n" % label if not target else "* %s: %s.\n" % (label, target)
    return text.encode("utf-8") if isinstance(text, str) else text


def name_of(node_bytes):
    header = node_bytes.split(b"\n", 1)[0]
    return header.split(b"Node: ", 1)[1].split(b",", 1)[0].decode()


def assemble(nodes, preamble=b"This is a test document.\n"):
    """(text, positions): the nodes after separators, with their offsets."""
    text = bytearray(preamble)
    positions = []
    for n in nodes:
        positions.append(len(text))
        text += SEP + n
    return bytes(text), positions


def tag_table(entries, indirect=False):
    """entries: (name, position, is_anchor) triples."""
    out = b"\x1f\nTag Table:\n" + (b"(Indirect)\n" if indirect else b"")
    for name, pos, anchor in entries:
        out += b"%s: %s\x7f%d\n" % (b"Ref" if anchor else b"Node", name.encode(), pos)
    return out + b"\x1f\nEnd Tag Table\n"


def info_file(nodes, preamble=b"This is a test document.\n", anchors=(), shift=None):
    """A file with a correct tag table (shift: name -> offset error)."""
    text, positions = assemble(nodes, preamble)
    entries = []
    for n, pos in zip(nodes, positions):
        name = name_of(n)
        entries.append((name, pos + (shift or {}).get(name, 0), False))
    for name, pos in anchors:
        entries.append((name, pos, True))
    return text + tag_table(entries)


def split_document(base, nodes_per_file, preamble=b"Split test document.\n"):
    """{file name: bytes} of a split document: the main file `base` with
    its indirect table and tag table, and subfiles base-1, base-2, ..."""
    files = {}
    entries = []
    indirect = b"\x1f\nIndirect:\n"
    virtual = 0
    p = len(preamble)
    for i, nodes in enumerate(nodes_per_file, 1):
        name = "%s-%d" % (base, i)
        text, positions = assemble(nodes, preamble)
        indirect += b"%s: %d\n" % (name.encode(), virtual)
        for n, pos in zip(nodes, positions):
            entries.append((name_of(n), pos - p + virtual, False))
        files[name] = text
        virtual += len(text) - p
    files[base] = preamble + indirect + tag_table(entries, indirect=True)
    return files


def expected_output(nodes):
    """What info writes for these nodes: each node's text, nothing between."""
    return b"".join(nodes)
