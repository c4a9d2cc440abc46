// The reader's own manuals (doc/info.info, the tutorial, and
// doc/readerguide.info) against the reader itself: every key they name runs
// the command they say, in the key style they say; the guide has an entry
// for every command with all of its keys in both styles, and one for every
// user variable with its values and its initial value.
//
// Keys are compared by the names the reader gives them (the names of help
// and describe-key), on a terminal that sends the common xterm strings.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "screen/terminal.h"
#include "session/command-table.h"
#include "session/documentation.h"
#include "session/variables.h"

namespace {

std::string read_manual(const char *name) {
  std::ifstream in(std::string(QM_DOC_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Node {
  std::string name;
  std::vector<std::string> lines;
};

// The nodes of an Info file, up to its tag table.
std::vector<Node> nodes_of(const std::string &text) {
  std::vector<Node> nodes;
  size_t at = 0;
  while ((at = text.find("\x1f\n", at)) != std::string::npos) {
    at += 2;
    size_t end = text.find('\x1f', at);
    std::string body = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (body.rfind("Tag Table:", 0) == 0) break;
    Node node;
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);)
      node.lines.push_back(line);
    std::smatch m;
    if (!node.lines.empty() && std::regex_search(node.lines[0], m, std::regex("Node: ([^,\t]+)")))
      node.name = m[1];
    nodes.push_back(node);
  }
  return nodes;
}

// What each key name runs in one top-level map: the command names, or
// "(prefix)" for a key that leads to more keys.
using Bindings = std::map<std::string, std::set<std::string>>;

void collect(KEYMAP *map, const std::string &prefix, Bindings &out) {
  for (int key = 1; key < 256; key++) {
    const KEYMAP_ENTRY &entry = map->entries[key];
    std::string keys = prefix + static_cast<char>(key);
    if (entry.kind == KM_KEYMAP) {
      if (!entry.keymap) continue;
      out[pretty_keyseq(keys.c_str())].insert("(prefix)");
      collect(entry.keymap, keys, out);
      continue;
    }
    COMMAND *command = entry.command;
    // Bound to many keys at once and registered for none; the guide
    // describes them in words.
    if (!command || command->handler == info_do_lowercase_version || command->handler == ea_insert)
      continue;
    out[pretty_keyseq(keys.c_str())].insert(command->name);
  }
}

struct Style {
  Bindings info, echo;
};

const char *const kXtermKeys[] = {nullptr,   "\033OC", "\033OD", "\033OA",  "\033OB", "\033[5~",
                                  "\033[6~", "\033OH", "\033OF", "\033[3~", "\033[2~"};

// The bindings that the session start installs in one style, without a
// key file of the user's.
Style bindings_of_style(bool vi) {
  setenv("HOME", "/nonexistent-home-of-the-manuals-test", 1);
  unsetenv("BINDCOMP");
  for (int code = TK_RIGHT; code <= TK_INSERT; code++)
    keymap_terminal_keys[code] = kXtermKeys[code];
  term_kr = kXtermKeys[TK_RIGHT];
  term_kl = kXtermKeys[TK_LEFT];
  term_ku = kXtermKeys[TK_UP];
  term_kd = kXtermKeys[TK_DOWN];
  term_kP = kXtermKeys[TK_PGUP];
  term_kN = kXtermKeys[TK_PGDN];
  term_kh = kXtermKeys[TK_HOME];
  term_ke = kXtermKeys[TK_END];
  term_kx = kXtermKeys[TK_DELETE];
  term_ki = kXtermKeys[TK_INSERT];
  vi_keys_p = vi;
  initialize_info_keymaps();
  Style style;
  collect(info_keymap, "", style.info);
  collect(echo_area_keymap, "", style.echo);
  keymap_discard_keymap(info_keymap, nullptr);
  keymap_discard_keymap(echo_area_keymap, nullptr);
  info_keymap = echo_area_keymap = nullptr;
  vi_keys_p = 0;
  return style;
}

// The echo-area commands run from the echo area's map, all others from the
// map of the windows.
const Bindings &map_for(const Style &style, const std::string &command) {
  return command.rfind("echo-area-", 0) == 0 ? style.echo : style.info;
}

std::vector<std::string> tokens(const std::string &keys) {
  std::vector<std::string> out;
  std::istringstream in(keys);
  for (std::string t; in >> t;)
    out.push_back(t);
  return out;
}

// A key that the guide need not list: an arrow key in the form that the
// terminal does not send (ESC [ A for an xterm's ESC O A), or a meta key
// whose ESC form runs the same command.
bool left_unlisted(const Bindings &map, const std::string &keys, const std::string &command) {
  std::vector<std::string> t = tokens(keys);
  for (size_t i = 0; i + 2 < t.size(); i++)
    if (t[i] == "ESC" && (t[i + 1] == "[" || t[i + 1] == "O") && t[i + 2].size() == 1 &&
        t[i + 2][0] >= 'A' && t[i + 2][0] <= 'D')
      return true;
  if (keys.rfind("M-", 0) == 0) {
    auto escape = map.find("ESC " + keys.substr(2));
    return escape != map.end() && escape->second.count(command);
  }
  return false;
}

// The quoted keys of a list "'a', 'b', 'c'" or "none"; false when the
// text is neither.
bool parse_key_list(const std::string &text, std::vector<std::string> &keys) {
  keys.clear();
  if (text == "none") return true;
  // A key is quoted; the key ' itself is written '''.
  static const std::regex key("'('|[^']+)'");
  size_t at = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it) {
    std::string between = text.substr(at, static_cast<size_t>(it->position()) - at);
    if (between != (keys.empty() ? "" : ", ")) return false;
    keys.push_back((*it)[1]);
    at = static_cast<size_t>(it->position() + it->length());
  }
  return at == text.size() && !keys.empty();
}

constexpr const char *kIndent = "     ";
constexpr const char *kListIndent = "               ";

// The text of a labelled line ("     Keys:     ...") with the lines that
// continue it; advances i past them. False when line i has another label.
bool labelled(const std::vector<std::string> &lines, size_t &i, const std::string &label,
              std::string &text) {
  std::string head = kIndent + label;
  if (i >= lines.size() || lines[i].rfind(head, 0) != 0) return false;
  text = lines[i].substr(head.size());
  text.erase(0, text.find_first_not_of(' '));
  for (i++; i < lines.size() && lines[i].rfind(kListIndent, 0) == 0 &&
            lines[i].size() > strlen(kListIndent) && lines[i][strlen(kListIndent)] == '\'';
       i++)
    text += " " + lines[i].substr(strlen(kListIndent));
  return true;
}

class Manuals : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tutorial = new std::string(read_manual("info.info"));
    guide = new std::string(read_manual("readerguide.info"));
    styles = new Style[2]{bindings_of_style(false), bindings_of_style(true)};
  }
  static void TearDownTestSuite() {
    delete tutorial;
    delete guide;
    delete[] styles;
  }

  static std::string *tutorial, *guide;
  static Style *styles;  // [0] default, [1] vi-like
};

std::string *Manuals::tutorial = nullptr;
std::string *Manuals::guide = nullptr;
Style *Manuals::styles = nullptr;

TEST_F(Manuals, AreThere) {
  ASSERT_GT(tutorial->size(), 1000u);
  ASSERT_GT(guide->size(), 1000u);
  // The key names come out as help shows them.
  EXPECT_EQ(1u, styles[0].info.count("PgDn"));
  EXPECT_EQ(1u, styles[0].info.count("C-x o"));
  EXPECT_EQ(1u, styles[1].info.count("Z Z"));
}

TEST_F(Manuals, EveryCommandHasAnEntryWithAllItsKeysInBothStyles) {
  std::map<std::string, int> entries;
  for (const Node &node : nodes_of(*guide)) {
    const std::vector<std::string> &lines = node.lines;
    for (size_t i = 1; i < lines.size(); i++) {
      COMMAND *command = named_function(lines[i].c_str());
      if (!command) continue;
      const std::string name = lines[i];
      SCOPED_TRACE("entry " + name + " in node " + node.name);
      entries[name]++;
      size_t at = i + 1;
      if (command->handler == info_do_lowercase_version || command->handler == ea_insert) {
        // Described in words: every upper-case letter, every printable key.
        std::string ignored;
        EXPECT_FALSE(labelled(lines, at, "Keys:", ignored));
        continue;
      }
      const char *labels[] = {"Keys:", "Vi-like:"};
      for (int s = 0; s < 2; s++) {
        std::string text;
        ASSERT_TRUE(labelled(lines, at, labels[s], text)) << "no " << labels[s] << " line";
        std::vector<std::string> listed;
        ASSERT_TRUE(parse_key_list(text, listed)) << labels[s] << " " << text;
        const Bindings &map = map_for(styles[s], name);
        std::set<std::string> said(listed.begin(), listed.end());
        EXPECT_EQ(listed.size(), said.size()) << "a key listed twice: " << text;
        std::set<std::string> bound;
        for (const auto &[keys, commands] : map)
          if (commands.count(name) && !left_unlisted(map, keys, name)) bound.insert(keys);
        for (const std::string &keys : listed) {
          auto found = map.find(keys);
          if (found == map.end())
            ADD_FAILURE() << labels[s] << " '" << keys << "' is bound to nothing";
          else
            EXPECT_EQ(std::set<std::string>{name}, found->second)
                << labels[s] << " '" << keys << "' runs another command";
        }
        for (const std::string &keys : bound)
          EXPECT_TRUE(said.count(keys)) << labels[s] << " '" << keys << "' is not listed";
      }
      // The description follows, indented as the labels are.
      ASSERT_LT(at, lines.size());
      EXPECT_TRUE(lines[at].rfind(kIndent, 0) == 0 && lines[at].size() > 5 && lines[at][5] != ' ')
          << lines[at];
    }
  }
  for (COMMAND *command = function_doc_array; command->name; command++)
    EXPECT_EQ(1, entries[command->name]) << command->name;
}

// "'KEY' (command)", or several keys joined by commas, "or", "and" and
// "to" before one command name, anywhere in the prose of both manuals:
// each key runs that command in the default style.
TEST_F(Manuals, KeysNamedInTheTextRunTheCommandsNamedBesideThem) {
  static const std::regex mention(
      "((?:'(?:'|[^'\\s][^']*)'(?:, or |, | or | and | to ))*'(?:'|[^'\\s][^']*)') "
      "\\(([a-z][a-z0-9-]*)\\)");
  static const std::regex key("'('|[^']+)'");
  int checked = 0;
  for (const std::string *manual : {tutorial, guide}) {
    // Lines joined, so that a mention may break over two lines.
    std::string text = std::regex_replace(*manual, std::regex("\n *"), " ");
    for (std::sregex_iterator it(text.begin(), text.end(), mention), end; it != end; ++it) {
      const std::string keys = (*it)[1], name = (*it)[2];
      SCOPED_TRACE(it->str());
      ASSERT_NE(nullptr, named_function(name.c_str())) << name << " is no command";
      const Bindings &map = map_for(styles[0], name);
      for (std::sregex_iterator k(keys.begin(), keys.end(), key); k != end; ++k) {
        auto found = map.find((*k)[1]);
        ASSERT_NE(map.end(), found) << (*k)[1] << " is bound to nothing";
        EXPECT_EQ(std::set<std::string>{name}, found->second) << (*k)[1];
        checked++;
      }
    }
  }
  // The tutorial alone names more than fifty.
  EXPECT_GT(checked, 50);
}

// "'ESC x NAME'" tells to run a command by name.
TEST_F(Manuals, CommandsRunByNameExist) {
  static const std::regex by_name("'(ESC x|M-x) ([a-z][a-z0-9-]*)'");
  int checked = 0;
  for (const std::string *manual : {tutorial, guide}) {
    std::string text = std::regex_replace(*manual, std::regex("\n *"), " ");
    for (std::sregex_iterator it(text.begin(), text.end(), by_name), end; it != end; ++it) {
      SCOPED_TRACE(it->str());
      EXPECT_NE(nullptr, named_function(std::string((*it)[2]).c_str()));
      for (const Style &style : {styles[0], styles[1]})
        EXPECT_EQ(std::set<std::string>{"execute-command"}, style.info.at((*it)[1]));
      checked++;
    }
  }
  EXPECT_GT(checked, 1);
}

// The guide names only the ESC form of a meta key, saying that every meta
// key the reader binds runs what its ESC form runs.
TEST_F(Manuals, MetaKeysRunWhatTheirEscapeFormsRun) {
  for (const Style &style : {styles[0], styles[1]}) {
    for (const Bindings *map : {&style.info, &style.echo}) {
      for (const auto &[keys, commands] : *map) {
        if (keys.rfind("M-", 0) != 0 || keys.find(' ') != std::string::npos) continue;
        auto escape = map->find("ESC " + keys.substr(2));
        ASSERT_NE(map->end(), escape) << keys;
        EXPECT_EQ(commands, escape->second) << keys;
      }
    }
  }
}

TEST_F(Manuals, EveryVariableHasAnEntryWithItsValuesAndItsInitialValue) {
  std::map<std::string, int> entries;
  for (const Node &node : nodes_of(*guide)) {
    const std::vector<std::string> &lines = node.lines;
    for (size_t i = 1; i + 1 < lines.size(); i++) {
      const INFO_VARIABLE *var = nullptr;
      for (const INFO_VARIABLE *v = info_variables; v->name; v++)
        if (lines[i] == v->name) var = v;
      if (!var) continue;
      SCOPED_TRACE(lines[i]);
      entries[var->name]++;
      size_t at = i + 1;
      std::string text;
      if (!var->choices) {
        ASSERT_TRUE(labelled(lines, at, "Value:", text));
        EXPECT_EQ("a number, " + std::to_string(*var->value) + " by default", text);
        continue;
      }
      ASSERT_TRUE(labelled(lines, at, "Values:", text));
      // The value at the start is named first, marked as the default.
      const std::string initial = var->choices[*var->value];
      const std::string mark = "'" + initial + "' (the default)";
      ASSERT_EQ(0u, text.rfind(mark, 0)) << text;
      std::string rest = text.substr(mark.size());
      std::vector<std::string> others;
      ASSERT_TRUE(rest.empty() ||
                  (rest.rfind(", ", 0) == 0 && parse_key_list(rest.substr(2), others)))
          << text;
      std::set<std::string> said(others.begin(), others.end());
      said.insert(initial);
      std::set<std::string> choices;
      for (int c = 0; var->choices[c]; c++)
        choices.insert(var->choices[c]);
      EXPECT_EQ(choices, said);
      EXPECT_EQ(choices.size(), others.size() + 1);
    }
  }
  for (const INFO_VARIABLE *v = info_variables; v->name; v++)
    EXPECT_EQ(1, entries[v->name]) << v->name;
}

}  // namespace
