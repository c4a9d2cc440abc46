"""Where info looks for files: INFOPATH, --directory, --file, the directories
derived from PATH, and the dir file's menu."""

import gzip
import os
import unittest

from harness import SandboxTest
from infodoc import info_file, node


def doc(text):
    return info_file([node("Top", text)])


class SearchPath(SandboxTest):
    def setUp(self):
        super().setUp()
        for d in ("A", "B", "X", "Y", "Z"):
            os.mkdir(self.sb.path(d))

    def top_of(self, *args, env=None):
        r = self.sb.run("info", *args, env=env)
        if r.status != 0:
            return r.err_text
        return r.out.split(b"\n\n", 1)[1].decode()

    def test_infopath_order_and_trailing_colon(self):
        self.sb.write("A/m.info", doc("from A"))
        self.sb.write("B/m.info", doc("from B"))
        self.sb.write("B/onlyb.info", doc("from B only"))
        self.sb.write("here.info", doc("from the current directory"))
        a, b = self.sb.path("A"), self.sb.path("B")
        self.assertEqual("from A\n", self.top_of("-f", "m", env={"INFOPATH": a + ":" + b}))
        self.assertEqual("from B only\n", self.top_of("-f", "onlyb", env={"INFOPATH": a + ":" + b}))
        # Only a trailing colon brings in the default path, and "." with it.
        self.assertEqual(
            "info: here: No such file or directory\n", self.top_of("-f", "here", env={"INFOPATH": a + ":" + b})
        )
        self.assertEqual(
            "from the current directory\n", self.top_of("-f", "here", env={"INFOPATH": a + ":" + b + ":"})
        )
        self.assertEqual("from the current directory\n", self.top_of("-f", "here", env={"INFOPATH": None}))

    def test_directories_replace_infopath(self):
        self.sb.write("X/m.info", doc("from X"))
        self.sb.write("Y/m.info", doc("from Y"))
        self.sb.write("infodir/inpath.info", doc("from INFOPATH"))
        x, y = self.sb.path("X"), self.sb.path("Y")
        self.assertEqual("from Y\n", self.top_of("-d", x, "-d", y, "-f", "m"))
        self.assertEqual("from X\n", self.top_of("-d", y, "-d", x, "-f", "m"))
        self.assertEqual("info: inpath: No such file or directory\n", self.top_of("-d", x, "-f", "inpath"))
        # The directory of --file goes in front of them all.
        self.sb.write("Y/other.info", doc("other from Y"))
        self.sb.write("Z/other.info", doc("other from Z"))
        self.sb.write("Z/main.info", info_file([node("Top", "main", menu=[("Far", "(other)")])]))
        self.assertEqual(
            "other from Z\n", self.top_of("-d", y, "-f", self.sb.path("Z", "main.info"), "Far")
        )

    def test_directories_derived_from_path(self):
        os.makedirs(self.sb.path("tools", "bin"))
        os.makedirs(self.sb.path("tools", "share", "info"))
        self.sb.write("tools/share/info/tool.info", doc("tool manual"))
        path = self.sb.path("tools", "bin") + ":/bin"
        self.assertEqual(
            "tool manual\n", self.top_of("-f", "tool", env={"INFOPATH": "PATH", "PATH": path})
        )
        self.assertEqual(
            "info: tool: No such file or directory\n",
            self.top_of("-f", "tool", env={"INFOPATH": "PATH", "PATH": "/bin"}),
        )


class DirMenu(SandboxTest):
    def setUp(self):
        super().setUp()
        self.dir_top = node(
            "Top",
            "The directory.",
            file="dir",
            menu=[("Alpha", "(alpha)"), ("Beta", "(beta)Intro"), ("Local", "Here")],
        )
        here = node("Here", "a node of the dir file", file="dir")
        self.sb.write("infodir/dir.gz", gzip.compress(info_file([self.dir_top, here])))
        self.sb.write("infodir/alpha.info", info_file([node("Top", "alpha top", menu=[("Sub", "")]), node("Sub", "s")]))
        self.sb.write("infodir/beta.info", info_file([node("Top", "beta top"), node("Intro", "beta intro")]))
        self.sb.write("infodir/gamma.info", doc("gamma top"))

    def test_menu_items_from_the_dir_node(self):
        r = self.sb.run("info")
        self.assertEqual((0, self.dir_top + node("Here", "a node of the dir file", file="dir")), (r.status, r.out), r)
        r = self.sb.run("info", "alpha")
        self.assertEqual((0, node("Top", "alpha top", menu=[("Sub", "")]) + node("Sub", "s")), (r.status, r.out), r)
        r = self.sb.run("info", "BETA")
        self.assertEqual((0, node("Intro", "beta intro")), (r.status, r.out), r)

    def test_first_argument_may_name_a_file(self):
        r = self.sb.run("info", "gamma")
        self.assertEqual((0, doc("gamma top").split(b"\x1f\nTag")[0].split(b"\x1f\n", 1)[1]), (r.status, r.out), r)
        r = self.sb.run("info", "delta")
        self.assertEqual((0, b""), (r.status, r.out), r)
        self.assertEqual("info: No menu item `delta' in node `(dir.gz)Top'.\n", r.err_text)


if __name__ == "__main__":
    unittest.main()
