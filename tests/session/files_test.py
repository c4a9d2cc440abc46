"""Files in the session: view-file shows a whole file as one node or says
why it cannot; print-node hands the node's text to INFO_PRINT_COMMAND and
reports a command that cannot be started or fails."""

import os
import unittest

from sessionlib import SessionTest, manual, wait_row


class ViewFile(SessionTest):
    def test_files_found_and_not(self):
        self.sb.write("notes.txt", "First line of the notes.\nSecond line.\n")
        t = self.start_manual()
        cases = (
            (self.sb.path("notes.txt"), None),
            (self.sb.path("nowhere.txt"), "%s: No such file or directory" % self.sb.path("nowhere.txt")),
            (self.sb.dir, "%s: Is a directory" % self.sb.dir),
        )
        for answer, message in cases:
            with self.subTest(answer=answer):
                t.send("C-x", "C-f")
                wait_row(t, 23, "Find file:")
                t.send_literal(answer)
                t.send("Enter")
                if message is None:
                    # The prompt goes once the file is shown.
                    rows = t.wait_rows(lambda rows: rows[22] == "-----Info: (notes.txt)*, 2 lines --All".ljust(80, "-")
                                       and rows[23] == "", "the file shown, the prompt gone")
                    self.assertEqual(["First line of the notes.", "Second line."], rows[:2])
                    t.send("l")
                    t.wait_rows(lambda rows: rows[0] == "File: test.info,  Node: Top,  Next: Long"
                                and rows[22].startswith("-----Info: (test.info)Top, "), "the manual back")
                else:
                    # The message can come before the window is drawn again.
                    t.wait_rows(lambda rows: rows[23] == message and rows[22].startswith("-----Info: (test.info)Top, "),
                                "%r below the manual" % message)
        t.send("q")
        self.assertEqual(0, t.wait_exit())


class PrintNode(SessionTest):
    def test_print_commands(self):
        printed = self.sb.path("printed")
        stub = self.sb.write("print-stub", '#!/bin/sh\ncat > "%s"\n' % printed, mode=0o755)
        node_text = manual()[0]
        # (INFO_PRINT_COMMAND, the echo area after print-node, the text
        # the command received or None)
        cases = (
            (stub, "Done.", node_text),
            (">" + printed, "Done.", node_text),
            ("exit 3", "Printing command `exit 3' failed with status 3.", None),
            (">" + self.sb.path("nodir", "out"), "Cannot open pipe to `%s'." % self.sb.path("nodir", "out"), None),
        )
        for command, message, received in cases:
            with self.subTest(command=command):
                if os.path.exists(printed):
                    os.remove(printed)
                t = self.start_manual(env={"INFO_PRINT_COMMAND": command})
                t.send("M-x")
                t.send_literal("print-node")
                t.send("Enter")
                wait_row(t, 23, message)
                if received is None:
                    self.assertFalse(os.path.exists(printed))
                else:
                    self.assertEqual(received, self.sb.read("printed"))
                t.send("q")
                self.assertEqual(0, t.wait_exit())
                t.kill()


if __name__ == "__main__":
    unittest.main()
