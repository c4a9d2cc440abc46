"""The reader's own manuals of doc/, the tutorial info.info and the guide
readerguide.info, read by the built reader: generated from their sources,
every node found at its tag, every pointer, menu item, cross reference and
index entry leading to the node it names, every option of the usage text
documented where --show-options leads, the tutorial opened by H, the help
window opened where the manuals say, and the tutorial's part for small
screens answering each step past the screen that asks for it."""

import os
import re
import shutil
import subprocess
import sys
import unittest

from harness import SOURCE, SandboxTest, Tmux, program

DOC = os.path.join(os.path.abspath(SOURCE), "doc")
MANUALS = ("info", "readerguide")
HEADER = re.compile(rb"^File: ([^,\n]+),  Node: ([^,\n]+)")


def read(name):
    with open(os.path.join(DOC, name + ".info"), "rb") as f:
        return f.read()


def nodes(text):
    """The (name, text) of every node of an Info file, in file order."""
    out = []
    for part in text.split(b"\x1f\n")[1:]:
        m = HEADER.match(part)
        if m:
            out.append((m.group(2).decode(), part))
    return out


def paragraphs(text):
    """The paragraphs of a node's prose, each on one line; menu lines are
    left out."""
    out = [""]
    for line in text.split("\n")[1:]:
        if line.startswith("* "):
            continue
        line = line.strip()
        if not line:
            if out[-1]:
                out.append("")
            continue
        out[-1] += (" " if out[-1] else "") + line
    return [p for p in out if p]


def links(manual, text):
    """Every link of a node's text as (where, file, node, line): the header's
    pointers, the menu items and the cross references; file is the manual's
    own when the link names none, line 0 when it gives none."""
    found = []

    def add(where, target, line=0):
        target = " ".join(target.split())
        m = re.match(r"\(([^)]+)\)(.*)", target)
        file, node = (m.group(1), m.group(2) or "Top") if m else (manual, target)
        found.append((where, file, node, line))

    header = text.split(b"\n", 1)[0].decode()
    for word, target in re.findall(r"(Next|Prev|Up): ([^,\n]+)", header):
        add(word, target)
    body = text.decode()
    if "\n* Menu:" in body:
        menu = body.split("\n* Menu:", 1)[1]
        for label, target, line in re.findall(r"(?m)^\* ([^:\n]+):(?!:)\s+([^.,\t\n]+)[.,\t](?:\s+\(line +(\d+)\))?",
                                              menu):
            add("menu item " + label, target, int(line or 0))
        for label in re.findall(r"(?m)^\* ([^:\n]+)::", menu):
            add("menu item " + label, label)
    for label, target in re.findall(r"\*[Nn]ote\s+([^:]+?):(?!:)\s+([^.,]+)[.,]", body):
        add("reference " + label, target)
    for label in re.findall(r"\*[Nn]ote\s+([^:]+?)::", body):
        add("reference " + label, label)
    return found


class Manuals(SandboxTest):
    def setUp(self):
        super().setUp()
        # Installed as cmake --install does: the manuals and their entries
        # in a dir file of their own.
        for manual in MANUALS:
            shutil.copy(os.path.join(DOC, manual + ".info"), self.sb.path("infodir"))
            r = self.sb.run("dirmaint", self.sb.path("infodir", manual + ".info"), self.sb.path("infodir", "dir"))
            self.assertEqual(0, r.status, r)
        self.found = {}

    def written_node(self, *args):
        """The (file, node) of the header that info writes for args."""
        if args not in self.found:
            r = self.sb.run("info", "-o", "-", *args)
            self.assertEqual(0, r.status, (args, r))
            m = HEADER.match(r.out)
            self.assertTrue(m, (args, r))
            self.found[args] = m.group(1).decode(), m.group(2).decode()
        return self.found[args]

    def test_generated_from_their_sources(self):
        for manual in MANUALS:
            with self.subTest(manual=manual):
                out = subprocess.run(
                    [sys.executable, os.path.join(DOC, "make-info.py"), os.path.join(DOC, manual + ".txt"), "-"],
                    capture_output=True, check=True).stdout
                self.assertEqual(read(manual), out)

    def test_every_node_is_found_exactly_at_its_tag(self):
        for manual in MANUALS:
            names = [name for name, _ in nodes(read(manual))]
            self.assertGreater(len(names), 9)
            args = ["--strict-node-location", "-f", manual]
            for name in names:
                args += ["-n", name]
            r = self.sb.run("info", "-o", "-", *args)
            self.assertEqual(0, r.status, r)
            # Nothing but the progress of the writing is reported.
            self.assertEqual([], [l for l in r.err_text.splitlines()
                                  if not re.match(r"info: (Writing node .*\.\.\.|Done\.)$", l)])
            written = [m.decode() for m in re.findall(rb"(?m)^File: [^,\n]+,  Node: ([^,\n]+)", r.out)]
            self.assertEqual(names, written)

    def test_every_link_leads_to_the_node_it_names(self):
        checked = 0
        for manual in MANUALS:
            for name, text in nodes(read(manual)):
                for where, file, node, line in links(manual, text):
                    if file == "dir":
                        continue
                    with self.subTest(manual=manual, node=name, link=where):
                        got = self.written_node("-f", file, "-n", node)
                        self.assertEqual((file + ".info", node), got)
                        if line:
                            # An index entry's line lies inside its node.
                            target = dict(nodes(read(file)))[node]
                            self.assertLessEqual(line, target.count(b"\n"))
                    checked += 1
        self.assertGreater(checked, 150)

    def test_every_option_of_the_usage_text_is_documented(self):
        usage = self.sb.run("info", "--help").out_text
        options = set(re.findall(r"(?m)^ {2}(-\w),", usage))
        options |= set(re.findall(r"(--[\w-]+)", usage.split("Options:")[1].split("\n\n")[0]))
        self.assertGreater(len(options), 20)
        text = dict(nodes(read("readerguide")))["Invoking info"].decode()
        for option in sorted(options):
            self.assertRegex(text, r"'%s[ ='\n]" % re.escape(option))

    def test_show_options_finds_the_invocation_node(self):
        # The session starts (on the terminal of the test) and writes the
        # node it reached into the output file.
        out = self.sb.path("out.txt")
        for args in (["--show-options", "readerguide"], ["-O", "-f", "readerguide"], ["--usage", "info"]):
            with self.subTest(args=args):
                t = Tmux(self.sb, [program("info"), "-o", out] + args)
                self.addCleanup(t.kill)
                self.assertEqual(0, t.wait_exit())
                m = HEADER.match(self.sb.read("out.txt"))
                self.assertTrue(m, self.sb.read("out.txt")[:200])
                self.assertEqual((b"readerguide.info", b"Invoking info"), m.groups())

    def test_the_key_file_example_compiles_and_takes_effect(self):
        text = dict(nodes(read("readerguide")))["Custom keys"].decode()
        blocks = re.findall(r"(?m)^     (#(?:info|var)\n(?:     .*\n)+)", text)
        self.assertEqual(2, len(blocks), text)
        source = "".join(re.sub(r"(?m)^     ", "", b) for b in blocks)
        src = self.sb.write("home/.bindcomp", source)
        r = self.sb.run("bindcomp", src)
        self.assertEqual((0, b""), (r.status, r.err), r)
        t = Tmux(self.sb, [program("info"), "readerguide"])
        self.addCleanup(t.kill)
        t.wait_for("Welcome to Info")
        t.send("Escape", "x")
        t.send_literal("describe-variable")
        t.send("Enter")
        t.send_literal("scroll-behaviour")
        t.send("Enter")
        t.wait_for("scroll-behaviour (Page Only): ")
        t.send("C-x", "z")
        self.assertEqual(0, t.wait_exit())

    def test_H_opens_the_tutorial_at_the_part_for_the_screen(self):
        # A 24-line screen leaves 22 lines to the window: the part for small
        # screens; 30 lines are enough for the tutorial itself.
        for height, node in ((24, "Help-Small-Screen"), (30, "Help")):
            with self.subTest(height=height):
                t = Tmux(self.sb, [program("info"), "readerguide"], height=height)
                self.addCleanup(t.kill)
                t.wait_for("Welcome to Info")
                screen = t.wait_for("-----Info: (readerguide.info)Top,")
                self.assertTrue(screen.startswith("File: readerguide.info,  Node: Top,"), screen)
                t.send("H")
                t.wait_for("File: info.info,  Node: %s," % node)
                t.send("q")
                self.assertEqual(0, t.wait_exit())

    def test_the_help_window_opens_where_the_manuals_say(self):
        # Each manual says how tall a window must be for the help window to
        # open below it. One window has the screen but its mode line and
        # the echo area.
        claims = []
        for manual in MANUALS:
            for name, text in nodes(read(manual)):
                for p in paragraphs(text.decode()):
                    if not re.search(r"(get-help-window|[Hh]elp window).*\bbelow\b", p):
                        continue
                    m = re.search(r"\bwindow[^.]* has (\d+) lines or more", p)
                    self.assertTrue(m, "%s, node %s, says where the help window opens but not which "
                                       "window's height decides it: %s" % (manual, name, p))
                    claims.append(int(m.group(1)))
        self.assertEqual(2, len(claims))
        for lines in sorted(set(claims)):
            for height, below in ((lines + 2, True), (lines + 1, False)):
                with self.subTest(window=height - 2):
                    t = Tmux(self.sb, [program("info"), "readerguide"], height=height)
                    self.addCleanup(t.kill)
                    t.wait_for("Welcome to Info")
                    t.send("h")
                    screen = t.wait_for("-----Info: *Info Help*,")
                    self.assertEqual(below, "-----Info: (readerguide.info)Top," in screen, screen)
                    # x closes a help window of its own; l brings the node back
                    # into the window that the help took.
                    t.send("x" if below else "l")
                    t.wait_rows(lambda rows: not any("*Info Help*" in r for r in rows)
                                and any("-----Info: (readerguide.info)Top," in r for r in rows),
                                "the node back in a window of its own")
                    t.send("q")
                    self.assertEqual(0, t.wait_exit())

    def test_the_small_screen_part_answers_each_step_past_its_screen(self):
        # The part is shown in windows under 24 lines. Paging through it
        # at several such heights, no screen that asks for a step shows
        # what the step brings.
        text = dict(nodes(read("info")))["Help-Small-Screen"].decode()
        steps = (("press 'SPC' (scroll-forward), the space bar", "To see the part before again"),
                 ("Press 'SPC' (scroll-forward) again now.", "Good."))
        for ask, answer in steps:
            self.assertIn(ask, text)
            self.assertIn(answer, text)
        for height in (25, 24, 14):
            with self.subTest(window=height - 2):
                t = Tmux(self.sb, [program("info"), "-f", "info", "-n", "Help-Small-Screen"], height=height)
                self.addCleanup(t.kill)
                rows = t.wait_rows(lambda rows: "Node: Help-Small-Screen," in rows[0], "the part for small screens")
                seen = set()
                for _ in range(40):
                    shown = "\n".join(rows[: height - 2])
                    for ask, answer in steps:
                        self.assertFalse(ask in shown and answer in shown,
                                         "%r and %r on one screen:\n%s" % (ask, answer, shown))
                        seen |= {s for s in (ask, answer) if s in shown}
                    if "--Bot-" in rows[height - 2]:
                        break
                    before = rows
                    t.send("Space")
                    rows = t.wait_rows(lambda rows: rows != before, "the next screen")
                self.assertEqual(2 * len(steps), len(seen))
                t.send("q")
                self.assertEqual(0, t.wait_exit())


if __name__ == "__main__":
    unittest.main()
