#include "document/man.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/references.h"
#include "base/settings.h"
#include "document/nodes.h"
#include "document/search.h"
#include "testing/testfiles.h"
#include "xalloc.h"

namespace {

std::string str(const char *s) {
  return s ? std::string(s) : std::string("<null>");
}

std::string cleaned(std::string text) {
  char *copy = xstrdup(text.c_str());
  clean_manpage(copy);
  std::string out = copy;
  free(copy);
  return out;
}

TEST(ManPage, PageAndSection) {
  struct Case {
    const char *request, *page, *section;
  } cases[] = {
      {"ls", "ls", nullptr},   {"printf(3)", "printf", "3"},
      {"open(2", "open", "2"}, {"x(3p)y(1)", "x", "3p"},
      {"()", "", ""},
  };
  for (const Case &c : cases) {
    get_page_and_section(c.request);
    EXPECT_EQ(str(c.page), str(manpage_pagename)) << c.request;
    EXPECT_EQ(str(c.section), str(manpage_section)) << c.request;
  }
}

TEST(ManPage, CleaningOverstrikes) {
  setlocale(LC_ALL, "C.UTF-8");
  raw_escapes_p = 1;
  show_malformed_multibyte_p = 0;
  struct Case {
    const char *text, *want;
  } cases[] = {
      {"_\bu_\bn_\bd_\be_\br", "under"},                     // underlined
      {"B\bBo\bol\bld\bd", "Bold"},                          // emboldened
      {"\xc3\xa9\b\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // a two-byte letter, bold
      {"ab\fc", "ac"},  // a form feed takes back the letter too
      {"\bx", "x"},     // nothing to take back
      {"ab\b\bc", "c"},
      {"\033[1mX\033[0m", "\033[1mX\033[0m"},  // colour sequences stay whole
      {"\033[1m\bX", "X"},                     // and go back as one unit
      {"a\xff"
       "b",
       "ab"},                          // an invalid byte is dropped
      {"end\xe2\x82", "end\xe2\x82"},  // an incomplete last character stays
      // The separator's byte never reaches the pseudo-file, where it would
      // end the page or begin a node of the page's making.
      {"one\x1f\nFile: *manpages*,  Node: ls\n", "one\nFile: *manpages*,  Node: ls\n"},
      {"a\x1f\bb", "b"},  // a dropped unit of one byte, as an invalid byte
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.want, cleaned(c.text)) << c.text;
  show_malformed_multibyte_p = 1;
  EXPECT_EQ(
      "a\xff"
      "b",
      cleaned("a\xff"
              "b"));
  show_malformed_multibyte_p = 0;
  raw_escapes_p = 0;
  EXPECT_EQ("\033[1X", cleaned("\033[1m\bX"));
  raw_escapes_p = 1;
}

// A page node over text (the header line, an empty line and the body).
NODE page_node(std::string &text) {
  NODE n{};
  n.filename = "*manpages*";
  n.nodename = const_cast<char *>("page");
  n.contents = text.data();
  n.nodelen = static_cast<int64_t>(text.size());
  n.flags = NF_MANPAGE;
  return n;
}

std::string labels(REFERENCE **refs) {
  std::string out;
  for (REFERENCE **r = refs; r && *r; r++) {
    out += std::string((*r)->label) + "@" + std::to_string((*r)->start) + "-" +
           std::to_string((*r)->end) + " ";
    EXPECT_STREQ((*r)->label, (*r)->nodename);
    EXPECT_STREQ("*manpages*", (*r)->filename);
    EXPECT_EQ(0, (*r)->line_number);
  }
  return out;
}

TEST(ManPage, ReferenceSection) {
  std::string see =
      "File: *manpages*,  Node: page,  Up: (dir)\n\nNAME\n  page\n\nSEE ALSO\n"
      "       cat(1), ls(1), word, foo(see here), bar(8\n\nAFTER\n  x(1)\n";
  NODE n = page_node(see);
  SEARCH_BINDING *s = find_reference_section(&n);
  ASSERT_TRUE(s);
  EXPECT_EQ("\n       cat(1), ls(1), word, foo(see here), bar(8",
            std::string(see.data() + s->start, s->end - s->start));
  size_t cat = see.find("cat(1)"), ls = see.find("ls(1)"), bar = see.find("bar(8");
  std::string want = "cat(1)@" + std::to_string(cat) + "-" + std::to_string(cat + 6) + " ls(1)@" +
                     std::to_string(ls) + "-" + std::to_string(ls + 5) + " bar(8@" +
                     std::to_string(bar) + "-" + std::to_string(bar + 5) + " ";
  REFERENCE **refs = xrefs_of_manpage(&n);
  EXPECT_EQ(want, labels(refs));
  info_free_references(refs);
  // info_xrefs_of_node hands page nodes to the page's own references.
  refs = info_xrefs_of_node(&n);
  EXPECT_EQ(want, labels(refs));
  info_free_references(refs);

  EXPECT_EQ(static_cast<int64_t>(ls), locate_manpage_xref(&n, static_cast<int64_t>(cat), 1));
  EXPECT_EQ(static_cast<int64_t>(cat), locate_manpage_xref(&n, static_cast<int64_t>(ls), -1));
  EXPECT_EQ(-1, locate_manpage_xref(&n, static_cast<int64_t>(cat), 0));
  EXPECT_EQ(-1, locate_manpage_xref(&n, static_cast<int64_t>(bar), 1));
  SEARCH_BINDING inside{n.contents, static_cast<int64_t>(cat), static_cast<int64_t>(bar), 0};
  refs = manpage_xrefs_in_binding(&n, &inside);
  EXPECT_EQ("ls(1)@" + std::to_string(ls) + "-" + std::to_string(ls + 5) + " ", labels(refs));
  info_free_references(refs);
  inside.start = static_cast<int64_t>(bar);
  EXPECT_EQ(nullptr, manpage_xrefs_in_binding(&n, &inside));

  // RELATED INFORMATION wins over SEE ALSO wherever it stands; an unindented
  // line ends the section.
  std::string both = "File: x\n\nSEE ALSO\n  a(1)\n\nRELATED INFORMATION\n  b(2)\nc(3)\n";
  NODE m = page_node(both);
  refs = xrefs_of_manpage(&m);
  EXPECT_EQ("b(2)@" + std::to_string(both.find("b(2)")) + "-" +
                std::to_string(both.find("b(2)") + 4) + " ",
            labels(refs));
  info_free_references(refs);
  std::string none = "File: x\n\nSee also\n  a(1)\n";
  NODE o = page_node(none);
  EXPECT_EQ(nullptr, find_reference_section(&o));
  EXPECT_EQ(nullptr, xrefs_of_manpage(&o));
}

TEST(ManPage, ExecutableFileInPath) {
  TempDir tmp;
  for (const char *d : {"a", "b", "c"})
    mkdir(tmp.path(d).c_str(), 0755);
  tmp.write("a/tool", "not executable");
  mkdir(tmp.path("b/tool").c_str(), 0755);  // a directory
  std::string tool = tmp.write("c/tool", "#!/bin/sh\n");
  chmod(tool.c_str(), 0755);
  std::string path = tmp.path("a") + "::" + tmp.path("b") + ":" + tmp.path("c") + "/";
  char *found = executable_file_in_path("tool", path.c_str());
  EXPECT_EQ(tmp.path("c/tool"), str(found));
  free(found);
  EXPECT_EQ(nullptr, executable_file_in_path("tool", nullptr));
  EXPECT_EQ(nullptr, executable_file_in_path("tool", tmp.path("a").c_str()));
  // An empty element is not the current directory.
  ASSERT_EQ(0, chdir(tmp.path("c").c_str()));
  EXPECT_EQ(nullptr, executable_file_in_path("tool", ":"));
  ASSERT_EQ(0, chdir("/"));
}

// The man program of every test below: a script whose behaviour the page
// name chooses. It records its arguments and its process id. The program
// is found once per run, so one script serves all the tests.
class ManProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempDir;
    std::string script =
        "#!/bin/sh\n"
        "d=" +
        dir->dir() +
        "\n"
        "echo \"$@\" >> \"$d/args\"\n"
        "echo $$ > \"$d/pid\"\n"
        "case \"$2\" in\n"
        "  ok|OK) printf 'NAME\\n  ok - a page\\n\\nSEE ALSO\\n  cat(1)\\n' ;;\n"
        "  bold) printf 'B\\bBo\\bol\\bld\\bd _\\bu\\n' ;;\n"
        "  big*) i=0; while [ $i -lt 400 ]; do echo \"line $i of $2, long enough\"; "
        "i=$((i+1)); done ;;\n"
        "  empty) ;;\n"
        "  fail) echo partial; exit 3 ;;\n"
        "  silent) sleep 60 ;;\n"
        "  stall) echo first; sleep 60 ;;\n"
        "  lingers) echo done; exec >&-; sleep 60 ;;\n"
        "  input) cat ;;\n"
        "esac\n";
    std::string path = dir->write("man", script);
    chmod(path.c_str(), 0755);
    setenv("INFO_MAN_COMMAND", path.c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  void SetUp() override { unlink(dir->path("args").c_str()); }

  static std::string read(const std::string &name) {
    std::ifstream in(dir->path(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The members of the process group that are still alive (not zombies).
  static std::vector<std::string> live_members(pid_t pgrp_wanted) {
    std::vector<std::string> live;
    DIR *proc = opendir("/proc");
    if (!proc) return {"/proc cannot be read"};
    while (struct dirent *e = readdir(proc)) {
      std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
      std::string line;
      if (!std::getline(in, line)) continue;
      // pid (comm) state ppid pgrp ...
      size_t paren = line.rfind(')');
      if (paren == std::string::npos) continue;
      std::istringstream fields(line.substr(paren + 2));
      char state;
      long ppid, pgrp;
      fields >> state >> ppid >> pgrp;
      if (pgrp == pgrp_wanted && state != 'Z') live.push_back(line);
    }
    closedir(proc);
    return live;
  }

  // The man program was reaped, and nothing it started still runs (a killed
  // orphan may stay a zombie when no process reaps orphans). A process that
  // was sent SIGKILL may take a moment to die on a loaded machine, so its
  // group is watched for up to five seconds.
  static void expect_no_process_left() {
    pid_t pid = static_cast<pid_t>(atoi(read("pid").c_str()));
    ASSERT_GT(pid, 0);
    EXPECT_EQ(-1, waitpid(-1, nullptr, WNOHANG));
    EXPECT_EQ(ECHILD, errno);
    std::vector<std::string> live = live_members(pid);
    for (int i = 0; i < 500 && !live.empty(); i++) {
      usleep(10000);
      live = live_members(pid);
    }
    for (const std::string &line : live)
      ADD_FAILURE() << "still running: " << line;
  }

  static TempDir *dir;
};
TempDir *ManProgram::dir = nullptr;

std::string contents(const char *page) {
  char *text = get_manpage_contents(page);
  std::string out = str(text);
  free(text);
  return out;
}

void record_signal(int) {}

TEST_F(ManProgram, ArgumentsOutputAndCleaning) {
  struct sigaction mine {
  }, before{}, after{};
  mine.sa_handler = record_signal;
  sigemptyset(&mine.sa_mask);
  sigaction(SIGCHLD, &mine, &before);
  EXPECT_EQ("NAME\n  ok - a page\n\nSEE ALSO\n  cat(1)\n", contents("ok"));
  EXPECT_EQ("Bold u\n", contents("bold(3)"));
  // The name reaches the program as one argument, whatever it holds.
  EXPECT_EQ("<null>", contents("a b; touch x(1 2)"));
  EXPECT_EQ("-a ok\n3 bold\n1 2 a b; touch x\n", read("args"));
  // The child-exit handler is the program's own again.
  sigaction(SIGCHLD, &before, &after);
  EXPECT_EQ(record_signal, after.sa_handler);
  expect_no_process_left();
}

TEST_F(ManProgram, NoPage) {
  // Names taken for options never reach the program.
  EXPECT_EQ("<null>", contents("-rf"));
  EXPECT_EQ("<null>", contents("ls(-k)"));
  EXPECT_EQ("", read("args"));
  // No output, a failing program, input that is /dev/null.
  EXPECT_EQ("<null>", contents("empty"));
  EXPECT_EQ("<null>", contents("fail"));
  EXPECT_EQ("<null>", contents("input"));
  expect_no_process_left();
}

// Each of these waits out the time-out once.
TEST_F(ManProgram, SilentProgramIsEnded) {
  EXPECT_EQ("<null>", contents("silent"));
  expect_no_process_left();
}

TEST_F(ManProgram, ProgramThatStallsIsEnded) {
  EXPECT_EQ("<null>", contents("stall"));
  expect_no_process_left();
}

TEST_F(ManProgram, ProgramThatDoesNotExitIsEnded) {
  EXPECT_EQ("<null>", contents("lingers"));
  expect_no_process_left();
}

std::string text_of(const NODE *n) {
  return std::string(n->contents, static_cast<size_t>(n->nodelen));
}

TEST_F(ManProgram, PagesAsNodesOfThePseudoFile) {
  NODE *ok = info_get_node("*manpages*", "ok", NODE_NAME_VERBATIM);
  ASSERT_TRUE(ok);
  EXPECT_EQ(
      "File: *manpages*,  Node: ok,  Up: (dir)\n\nNAME\n  ok - a page\n\nSEE ALSO\n  cat(1)\n",
      text_of(ok));
  EXPECT_EQ(static_cast<uint32_t>(NF_MANPAGE | NF_TAG_TABLE), ok->flags);
  EXPECT_STREQ("*manpages*", ok->filename);
  EXPECT_EQ(static_cast<int64_t>(strlen("File: *manpages*,  Node: ok,  Up: (dir)")),
            ok->body_start);
  REFERENCE **refs = info_xrefs_of_node(ok);
  ASSERT_TRUE(refs && refs[0]);
  EXPECT_STREQ("cat(1)", refs[0]->label);
  info_free_references(refs);

  // Another spelling finds the same page without running the program.
  NODE *again = make_manpage_node("OK");
  ASSERT_TRUE(again);
  EXPECT_STREQ("ok", again->nodename);
  EXPECT_EQ(ok->contents, again->contents);
  EXPECT_EQ("-a ok\n", read("args"));

  // A page that cannot be produced adds nothing.
  FILE_BUFFER *fb = info_find_file("*manpages*");
  ASSERT_TRUE(fb);
  int64_t size = fb->filesize;
  EXPECT_EQ(nullptr, make_manpage_node("empty"));
  EXPECT_EQ(size, fb->filesize);
  EXPECT_EQ(size, static_cast<int64_t>(fb->stat.st_size));
  // The whole-file node and the Top fallback do not run the program.
  EXPECT_EQ(nullptr, info_get_node("*manpages*", nullptr, NODE_NAME_DEFAULT));
  EXPECT_EQ("-a ok\n-a empty\n", read("args"));
  // A file that does not exist is tried as a page.
  NODE *fallback = info_get_node("bold", "Top", NODE_NAME_DEFAULT);
  ASSERT_TRUE(fallback);
  EXPECT_STREQ("bold", fallback->nodename);
  free(fallback->nodename);
  free(fallback);
  free(again->nodename);
  free(again);
  free(ok->nodename);
  free(ok);
}

// The body the script writes for a page named big...
std::string big_page(const std::string &name) {
  std::string text;
  for (int i = 0; i < 400; i++)
    text += "line " + std::to_string(i) + " of " + name + ", long enough\n";
  return text;
}

TEST_F(ManProgram, PseudoFilesOfTwoSpellingsGrowApart) {
  // "*manpages*" asked for in another case is a pseudo-file of its own: the
  // room of one text says nothing about the other's.
  FILE_BUFFER *lower = create_manpage_file_buffer();
  NODE *ok = get_manpage_node(lower, "ok");
  ASSERT_TRUE(ok);
  FILE_BUFFER *upper = create_manpage_file_buffer();
  NODE *big = get_manpage_node(upper, "big-a");
  ASSERT_TRUE(big);
  NODE *grown = get_manpage_node(lower, "big-b");
  ASSERT_TRUE(grown);
  EXPECT_EQ("File: *manpages*,  Node: big-b,  Up: (dir)\n\n" + big_page("big-b"), text_of(grown));
  EXPECT_EQ("File: *manpages*,  Node: big-a,  Up: (dir)\n\n" + big_page("big-a"), text_of(big));
  NODE *again = manpage_node_of_file_buffer(lower, "ok");
  ASSERT_TRUE(again);
  EXPECT_EQ(
      "File: *manpages*,  Node: ok,  Up: (dir)\n\nNAME\n  ok - a page\n\nSEE ALSO\n  cat(1)\n\n\n",
      text_of(again));
  for (NODE *n : {ok, big, grown, again}) {
    free(n->nodename);
    free(n);
  }
}

// Nodes held by the session point into the pseudo-file's text: when the text
// moves as it grows, the hook hears of the old text, which stays readable.
FILE_BUFFER *moved_file = nullptr;
const char *moved_text = nullptr;
int64_t moved_length = -1;
void record_move(FILE_BUFFER *fb, const char *old_text, int64_t old_len) {
  moved_file = fb;
  moved_text = old_text;
  moved_length = old_len;
}

TEST_F(ManProgram, AMovingTextIsReportedToTheHookAndKept) {
  manpage_text_moved_hook = record_move;
  NODE *first = make_manpage_node("big0");
  ASSERT_TRUE(first);
  const std::string first_text = text_of(first);
  FILE_BUFFER *fb = info_find_file("*manpages*");
  ASSERT_TRUE(fb);
  const char *old_text = fb->contents;
  int64_t old_len = fb->filesize;
  for (int i = 1; fb->contents == old_text && i < 50; i++) {
    old_len = fb->filesize;
    std::string name = "big" + std::to_string(i);
    NODE *n = make_manpage_node(name.c_str());
    ASSERT_TRUE(n) << name;
    free(n->nodename);
    free(n);
  }
  manpage_text_moved_hook = nullptr;
  ASSERT_NE(old_text, fb->contents) << "the text never moved";
  EXPECT_EQ(fb, moved_file);
  EXPECT_EQ(old_text, moved_text);
  EXPECT_EQ(old_len, moved_length);
  EXPECT_EQ(first_text, text_of(first));
  free(first->nodename);
  free(first);
}

}  // namespace
