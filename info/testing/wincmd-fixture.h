// Helpers for the unit tests of the window commands, footnotes and the
// visited-node menu: the reader on the fake terminal over a small manual
// written by the test, nodes looked up by name, and generated nodes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/report.h"
#include "base/settings.h"
#include "document/filesys.h"
#include "document/nodes.h"
#include "screen/window.h"
#include "session/echo-area.h"
#include "testing/session-fixture.h"
#include "testing/testfiles.h"
#include "xalloc.h"

namespace wincmd_test {

// A generated node over a copy of text, as help and listings are.
inline NODE *generated_node(const char *text, const char *name = "*Help*") {
  NODE *node = static_cast<NODE *>(xzalloc(sizeof(NODE)));
  node->contents = xstrdup(text);
  node->nodelen = static_cast<int64_t>(strlen(text));
  name_internal_node(node, const_cast<char *>(name));
  return node;
}

inline int chain_length() {
  int n = 0;
  for (WINDOW *w = windows; w; w = w->next)
    n++;
  return n;
}

inline WINDOW *nth_window(int n) {
  WINDOW *w = windows;
  while (w && n-- > 0)
    w = w->next;
  return w;
}

// The reader on cols x rows over a manual made of nodes (each a node_text
// of testfiles.h), with nothing in its window yet. Each manual has a name
// of its own, since a file is also found by its name alone among the files
// that earlier tests loaded.
class Reader : public ::testing::Test {
 protected:
  void start(const std::vector<std::string> &nodes, int cols = 80, int rows = 24) {
    static int manuals = 0;
    file_name = "wc" + std::to_string(++manuals) + ".info";
    path = tmp.write(file_name, assemble("", nodes));
    start_reader(cols, rows);
    init_messages();
    echo_area_is_active = 0;
    auto_footnotes_p = 0;
    auto_tiling_p = 0;
  }
  void TearDown() override {
    auto_footnotes_p = 0;
    auto_tiling_p = 0;
    echo_area_is_active = 0;
  }

  NODE *node(const char *name) {
    NODE *n = info_get_node(path.c_str(), name, NODE_NAME_DEFAULT);
    EXPECT_NE(nullptr, n) << name;
    return n;
  }
  // Shows the named node in window, recording it in its history.
  void show(WINDOW *window, const char *name) { info_set_node_of_window(1, window, node(name)); }
  // Splits window with a new window below it showing the named node.
  WINDOW *split(WINDOW *window, const char *name) {
    WINDOW *was = active_window;
    active_window = window;
    WINDOW *made = window_make_window(node(name));
    active_window = was;
    EXPECT_NE(nullptr, made);
    if (made) remember_window_and_node(made, made->node);
    return made;
  }
  static std::string name_of(WINDOW *w) {
    return w && w->node && w->node->nodename ? w->node->nodename : "";
  }

  TempDir tmp;
  std::string file_name;
  std::string path;
};

}  // namespace wincmd_test
