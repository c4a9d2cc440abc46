// The files of the index tests: manuals with index nodes in two directories
// of the search path, and a dir file that lists them.
#pragma once

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "document/references.h"
#include "testing/testfiles.h"

namespace index_files {

// A body of numbered lines: line k of the node (the header is line 1)
// reads "<name> L<k>", from line 3 on.
inline std::string numbered(const std::string &name, int count) {
  std::string body;
  for (int k = 3; k < count + 3; k++)
    body += name + " L" + std::to_string(k) + "\n";
  return body;
}

struct Entry {
  const char *label;
  const char *target;
  int line;  // 0: no line suffix
};

inline std::string index_body(const std::vector<Entry> &entries) {
  std::string body = "* Menu:\n\n";
  for (const Entry &e : entries) {
    body += std::string("* ") + e.label + ": " + e.target + ".";
    if (e.line) body += " (line " + std::to_string(e.line) + ")";
    body += "\n";
  }
  return body;
}

// A file of the nodes (name, text after the separator) with its tag table.
inline std::string tagged_file(const std::vector<std::pair<std::string, std::string>> &nodes) {
  std::vector<std::string> texts;
  for (const auto &n : nodes)
    texts.push_back(n.second);
  std::vector<int64_t> positions;
  std::string text = assemble("Preamble.\n", texts, &positions);
  std::string tags;
  for (size_t i = 0; i < nodes.size(); i++)
    tags += tag_line(nodes[i].first, positions[i]);
  return text + tag_table(tags);
}

// Intro's 32 lines: header, empty line, 30 numbered lines; its line 20
// also holds the word "gadget".
inline std::string intro_body() {
  std::string body = numbered("Intro", 30);
  size_t at = body.find("Intro L20\n");
  body.insert(at + 9, " gadget");
  return body;
}

// alpha's index, in tag order: Concept Index (0 foobar, 1 foo, 2 Foo),
// "Index notes" without a menu, Function index (3 bar-fn, 4 foo <1>,
// 5 gadget, 6 nolines, 7 far, 8 elsewhere), then "Last index", the last
// readable index node, which has no entries.
const std::vector<Entry> kConcepts = {
    {"foobar", "Usage", 25}, {"foo", "Intro", 5}, {"Foo", "Usage", 3}};
const std::vector<Entry> kFunctions = {{"bar-fn", "Intro", 7},  {"foo <1>", "Usage", 20},
                                       {"gadget", "Intro", 34}, {"nolines", "Usage", 0},
                                       {"far", "Intro", 999},   {"elsewhere", "(beta)Top", 4}};

inline std::string alpha_file() {
  return tagged_file({
      {"Top", node_text("Top", "The alpha manual.\n\n* Menu:\n* Intro::\n* Usage::\n")},
      {"Intro", node_text("Intro", intro_body())},
      {"Usage", node_text("Usage", numbered("Usage", 30))},
      {"Concept Index", node_text("Concept Index", index_body(kConcepts))},
      {"Index notes", node_text("Index notes", "No entries here.\n")},
      {"Function index", node_text("Function index", index_body(kFunctions))},
      {"Last index", node_text("Last index", "Nothing.\n")},
  });
}

inline std::string beta_file() {
  return tagged_file({
      {"Top", node_text("Top", numbered("Beta", 10))},
      {"Index", node_text("Index", index_body({{"foo in beta", "Top", 4},
                                               {"other", "Top", 0},
                                               {"a long entry that runs past the fortieth column",
                                                "Top", 0}}))},
  });
}

inline std::string gamma_file() {
  return tagged_file({
      {"Top", node_text("Top", "The gamma manual.\n")},
      {"Gamma Index",
       node_text("Gamma Index", index_body({{"Food", "Top", 0}, {"Lost", "Nowhere", 0}}))},
  });
}

inline std::string dir_text(const std::string &entries) {
  return "\x1f\nFile: dir,\tNode: Top,\tThis is the top of the INFO tree\n\nThe top.\n\n* "
         "Menu:\n\n" +
         entries;
}

// The files stay for the whole run: the reader caches where it found each
// name, and it never merges a dir file it has seen before.
inline TempDir files;

inline void write_files() {
  static bool written = false;
  if (written) return;
  written = true;
  for (const char *d : {"one", "two"})
    mkdir(files.path(d).c_str(), 0755);
  files.write("one/alpha.info", alpha_file());
  files.write("one/beta.info", beta_file());
  files.write("two/gamma.info", gamma_file());
  // Alpha twice (scanned once), a missing manual, and gamma named only by
  // its label.
  files.write("one/dir", dir_text("* Alpha: (alpha).       Alpha.\n"
                                  "* Alpha usage: (alpha)Usage.   Again.\n"
                                  "* Missing: (nosuchfile).   Gone.\n"));
  files.write("two/dir", dir_text("* Beta: (beta).    Beta.\n"
                                  "* gamma::          Gamma.\n"));
}

inline std::string labels(REFERENCE **refs) {
  std::string out;
  for (REFERENCE **r = refs; r && *r; r++)
    out += std::string(out.empty() ? "" : "|") + (*r)->label;
  return out;
}

}  // namespace index_files
