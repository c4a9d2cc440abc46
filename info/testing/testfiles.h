// Helpers for the unit tests of the document-access units: a private
// directory for fixture files and builders of Info file texts.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// A temporary directory removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/qm-unit-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) {
    }
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::string &dir() const { return dir_; }
  std::string path(const std::string &name) const { return dir_ + "/" + name; }
  // Writes data to name (directories are not created); returns its path.
  std::string write(const std::string &name, const std::string &data) const {
    std::ofstream out(path(name), std::ios::binary);
    out << data;
    return path(name);
  }

 private:
  std::string dir_;
};

// The text of a node after its separator: a header line and a body.
inline std::string node_text(const std::string &name, const std::string &body,
                             const std::string &links = "") {
  return "File: test.info,  Node: " + name + links + "\n\n" + body + "\n";
}

// A file text: the preamble, then each node after a "\x1f\n" separator.
// Fills positions with the separators' offsets.
inline std::string assemble(const std::string &preamble, const std::vector<std::string> &nodes,
                            std::vector<int64_t> *positions = nullptr) {
  std::string text = preamble;
  for (const std::string &n : nodes) {
    if (positions) positions->push_back(static_cast<int64_t>(text.size()));
    text += "\x1f\n" + n;
  }
  return text;
}

// One line of a tag table.
inline std::string tag_line(const std::string &name, int64_t pos, bool anchor = false) {
  return std::string(anchor ? "Ref: " : "Node: ") + name + "\x7f" + std::to_string(pos) + "\n";
}

// A tag table holding the given lines.
inline std::string tag_table(const std::string &lines, bool indirect = false) {
  return std::string("\x1f\nTag Table:\n") + (indirect ? "(Indirect)\n" : "") + lines +
         "\x1f\nEnd Tag Table\n";
}
