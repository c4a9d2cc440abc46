#include "session/history.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <string>

#include "document/man.h"
#include "document/search.h"
#include "screen/signals.h"
#include "testing/session-fixture.h"
#include "testing/testfiles.h"
#include "xalloc.h"

namespace {

std::string hundred_text = numbered_lines(100);
NODE hundred = make_node(hundred_text, "Hundred");
std::string empty_text;
NODE empty_node = make_node(empty_text, "Empty");

std::string other_text = numbered_lines(30);
NODE other = make_node(other_text, "Other");

NODE *generated_node(const char *text) {
  NODE *node = static_cast<NODE *>(xzalloc(sizeof(NODE)));
  node->filename = "";
  node->contents = xstrdup(text);
  node->nodelen = static_cast<int64_t>(strlen(text));
  node->flags = NF_GENERATED;
  return node;
}

TEST(History, EntriesArePlacesAndGoingBackRestoresThem) {
  start_reader();
  WINDOW *w = active_window;
  info_set_node_of_window(0, w, &hundred);
  INFO_WINDOW *iw = get_info_window_of_window(w);
  ASSERT_NE(nullptr, iw);
  // The same node at its initial place adds nothing; after moving it does.
  info_set_node_of_window(1, w, &hundred);
  EXPECT_EQ(1, iw->nodes_index);
  set_window_pagetop(w, 50);
  info_set_node_of_window(1, w, &hundred);
  EXPECT_EQ(2, iw->nodes_index);
  EXPECT_EQ(50, iw->pagetops[0]);  // the place left was saved

  // Moving on saves the place even when the caller did not ask for it.
  set_window_pagetop(w, 70);
  info_set_node_of_window(0, w, &other);
  ASSERT_EQ(3, iw->nodes_index);
  EXPECT_EQ(70, iw->pagetops[1]);
  EXPECT_EQ(w->line_starts[0], other.contents);
  EXPECT_EQ(&other, iw->nodes[2]);
  EXPECT_EQ(nullptr, iw->nodes[3]);

  // Back to entry 1, then another node: it is appended, nothing is dropped.
  iw->current = 1;
  window_set_node_of_window(w, iw->nodes[1]);
  info_set_node_of_window(1, w, &other);
  EXPECT_EQ(4, iw->nodes_index);
  EXPECT_EQ(3, iw->current);
  EXPECT_EQ(&other, iw->nodes[2]);

  // A fresh record of the node shown, at the same place, becomes the
  // entry's record, so that its place is saved when the window moves on.
  NODE again = other;
  info_set_node_of_window(1, w, &again);
  EXPECT_EQ(4, iw->nodes_index);
  EXPECT_EQ(&again, iw->nodes[3]);
  set_window_pagetop(w, 9);
  info_set_node_of_window(1, w, &hundred);
  EXPECT_EQ(9, iw->pagetops[3]);
}

TEST(History, GeneratedNodesAreFreedOnceAndNotWhileHeld) {
  start_reader();
  NODE *help = generated_node("help text\n");
  info_set_node_of_window(1, active_window, help);
  info_set_node_of_window(1, active_window, &hundred);
  info_set_node_of_window(1, active_window, help);  // twice in one history
  WINDOW *second = window_make_window(nullptr);     // shows the same record
  ASSERT_NE(nullptr, second);
  remember_window_and_node(second, help);
  ASSERT_EQ(2, info_windows_index);

  forget_window_and_nodes(windows);
  EXPECT_EQ(1, info_windows_index);
  EXPECT_EQ(nullptr, get_info_window_of_window(windows));
  window_delete_window(windows);
  EXPECT_EQ(help, second->node);
  EXPECT_EQ('h', second->node->contents[0]);  // still held: not freed
  char *text = help->contents;
  forget_window_and_nodes(second);  // frees the record once
  EXPECT_EQ(0, info_windows_index);
  free(text);
}

TEST(HistoryDeathTest, AHistoryWithoutItsWindowIsAnInternalError) {
  EXPECT_DEATH(
      {
        start_reader();
        WINDOW gone{};
        remember_window_and_node(&gone, &hundred);
        consistency_check_info_windows();
      },
      "internal error");
}

// Deferred freeing.

bool registered(const char *text) {
  for (int i = 0; i < gcable_pointers_index; i++)
    if (gcable_pointers[i] == text) return true;
  return false;
}

TEST(DeferredFreeing, TextsGoOnceNoHistoryUsesThem) {
  start_reader();
  info_set_node_of_window(1, active_window, &hundred);
  NODE *help = generated_node("help\n");
  add_gcable_pointer(help->contents);
  WINDOW *help_window = window_make_window(help);
  ASSERT_NE(nullptr, help_window);
  remember_window_and_node(help_window, help);
  NODE *list = generated_node("list\n");
  add_gcable_pointer(list->contents);
  EXPECT_TRUE(registered(help->contents));

  // Closing the help window: the next registration frees its text, also
  // when no other generated text is in use.
  const char *help_text = help->contents;
  forget_window_and_nodes(help_window);
  window_delete_window(help_window);
  NODE *notes = generated_node("notes\n");
  add_gcable_pointer(notes->contents);
  EXPECT_FALSE(registered(help_text));
  EXPECT_FALSE(registered(list->contents));  // never shown
  EXPECT_TRUE(registered(notes->contents));

  // A text shown in two windows goes only after both stopped showing it.
  info_set_node_of_window(1, active_window, notes);
  WINDOW *two = window_make_window(notes);
  ASSERT_NE(nullptr, two);
  remember_window_and_node(two, notes);
  const char *notes_text = notes->contents;
  forget_window_and_nodes(two);
  window_delete_window(two);
  gc_pointers();
  EXPECT_TRUE(registered(notes_text));
  forget_window_and_nodes(active_window);
  gc_pointers();
  EXPECT_FALSE(registered(notes_text));
  free(list);
}

// A regular-expression search keeps the matches of the text it searched; a
// generated text freed when no history uses it must not leave them to a new
// text that the allocator puts at the same address.
TEST(DeferredFreeing, FreedTextsLeaveNoMatchesBehind) {
  start_reader();
  info_set_node_of_window(1, active_window, &hundred);
  auto first_match = [](char *text) {
    SEARCH_BINDING binding{text, 0, static_cast<int64_t>(strlen(text)), 0};
    int64_t offset = -1;
    EXPECT_EQ(0, regexp_search("beta", &binding, &offset, nullptr));
    return offset;
  };
  std::string first(200, 'x'), second(200, 'y');
  first.replace(50, 4, "beta");
  second.replace(120, 4, "beta");
  char *old_text = xstrdup(first.c_str());
  EXPECT_EQ(50, first_match(old_text));
  add_gcable_pointer(old_text);
  gc_pointers();  // no history shows it: freed
  char *new_text = xstrdup(second.c_str());  // of the same size, mostly where the old one was
  EXPECT_EQ(120, first_match(new_text));
  free(new_text);
}

// Manual-page nodes held in histories follow the pseudo-file's text when it
// moves: a man program that writes pages of 400 lines makes it grow.
class ManualPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempDir;
    std::string path =
        dir->write("man",
                   "#!/bin/sh\n"
                   "case \"$2\" in\n"
                   "  ok) printf 'NAME\\n  ok - a page\\n' ;;\n"
                   "  big*) i=0; while [ $i -lt 400 ]; do echo \"line $i of $2, long enough\"; "
                   "i=$((i+1)); done ;;\n"
                   "esac\n");
    chmod(path.c_str(), 0755);
    setenv("INFO_MAN_COMMAND", path.c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static TempDir *dir;
};
TempDir *ManualPages::dir = nullptr;

std::string text_of(const NODE *n) {
  return std::string(n->contents, static_cast<size_t>(n->nodelen));
}

TEST_F(ManualPages, HeldNodesSurviveTheTextMoving) {
  setup_screen(80, 24);
  manpage_text_moved_hook = renew_manpage_nodes;
  NODE *first = make_manpage_node("big0");
  ASSERT_TRUE(first);
  NODE *loose = make_manpage_node("big0");  // held by nobody but this test
  std::string first_text = text_of(first);
  window_set_node_of_window(windows, first);
  remember_window_and_node(windows, first);
  INFO_WINDOW *history = get_info_window_of_window(windows);
  ASSERT_TRUE(history);

  FILE_BUFFER *fb = info_find_file("*manpages*");
  ASSERT_TRUE(fb);
  const char *old_text = fb->contents;
  for (int i = 1; fb->contents == old_text && i < 50; i++) {
    std::string name = "big" + std::to_string(i);
    NODE *n = make_manpage_node(name.c_str());
    ASSERT_TRUE(n) << name;
    free(n->nodename);
    free(n);
  }
  ASSERT_NE(old_text, fb->contents) << "the text never moved";

  // The history and the window hold a node of the new text.
  NODE *renewed = history->nodes[0];
  ASSERT_NE(first, renewed);
  EXPECT_EQ(renewed, windows->node);
  EXPECT_GE(renewed->contents, fb->contents);
  EXPECT_LE(renewed->contents + renewed->nodelen, fb->contents + fb->filesize);
  // The same page, now followed by the next page's leading newlines.
  EXPECT_EQ(first_text + "\n\n", text_of(renewed));
  EXPECT_STREQ("big0", renewed->nodename);
  EXPECT_GE(windows->line_starts[0], fb->contents);
  // Nodes held elsewhere still read their old text, which is kept.
  EXPECT_EQ(first_text, text_of(loose));
  // Every page is still found.
  for (const char *name : {"big0", "big1", "ok"}) {
    NODE *n = make_manpage_node(name);
    ASSERT_TRUE(n) << name;
    free(n->nodename);
    free(n);
  }
  window_set_node_of_window(windows, nullptr);
  free(renewed->nodename);
  free(renewed);
  free(loose->nodename);
  free(loose);
}

// A resize that leaves no room for every window deletes some, and their
// histories go with them.
class Resize : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGWINCH, SIG_DFL);
    start_reader();
    window_set_node_of_window(windows, &node);
    remember_window_and_node(windows, &node);
    initialize_info_signal_handler();
  }
  void TearDown() override { terminal_prepared_p = 0; }
  StdinAtDevNull stdin_at_dev_null;
  std::string text = numbered_lines(100);
  NODE node = make_node(text, "Lines");
};

TEST_F(Resize, BelowRoomForEveryWindowDropsTheirHistories) {
  ASSERT_NE(nullptr, window_make_window(&node));
  remember_window_and_node(windows->next, &node);
  active_window = windows->next;
  ASSERT_NE(nullptr, window_make_window(&node));
  remember_window_and_node(windows->next->next, &node);
  ASSERT_EQ(3, info_windows_index);
  raise(SIGWINCH);
  fake.reset(80, 9);
  EXPECT_EQ(1, info_signal_pending_work());
  int n = 0;
  for (WINDOW *w = windows; w; w = w->next, n++)
    EXPECT_NE(nullptr, get_info_window_of_window(w));
  EXPECT_EQ(n, info_windows_index);
  EXPECT_LT(n, 3);
  consistency_check_info_windows();
}

}  // namespace
