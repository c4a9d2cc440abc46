// The reader's own manuals (doc/info.info, the tutorial, and
// doc/readerguide.info) against the reader itself: every key they name runs
// the command they say, in the key style they say; the guide has an entry
// for every command with all of its keys in both styles, and one for every
// user variable with its values and its initial value, and its index leads
// to each of them; every link, as the reader finds and parses links, is
// one that the text means and leads to the node it names.
//
// Keys are compared by the names the reader gives them (the names of help
// and describe-key), on a terminal that sends the common xterm strings.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "commands/search.h"
#include "document/filesys.h"
#include "document/index.h"
#include "document/nodes.h"
#include "document/references.h"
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

// The manuals as the reader loads them, from the doc directory alone (the
// search path is set anew each time: every test starts without one).
FILE_BUFFER *loaded_manual(const char *name) {
  zap_infopath();
  info_add_path(QM_DOC_DIR, PATH_IN_FRONT);
  return info_find_file(name);
}

// The paragraphs of a node's prose, each on one line: lines joined with a
// blank, a paragraph ended by an empty line. Menu lines are left out.
std::vector<std::string> paragraphs_of(const Node &node) {
  std::vector<std::string> out(1);
  for (size_t i = 1; i < node.lines.size(); i++) {
    std::string line = node.lines[i];
    if (line.rfind("* ", 0) == 0) continue;
    line.erase(0, line.find_first_not_of(' '));
    if (line.empty()) {
      if (!out.back().empty()) out.emplace_back();
      continue;
    }
    out.back() += (out.back().empty() ? "" : " ") + line;
  }
  return out;
}

// Where move-to-next-xref stops in a node, each with the offset where the
// label of the link begins: every "*note" in either case, and every line
// that begins with "* " but the menu's marker line.
std::vector<std::pair<int64_t, int64_t>> link_stops(NODE *node) {
  auto label_start = [node](int64_t at) {
    while (at < node->nodelen && (node->contents[at] == ' ' || node->contents[at] == '\t'))
      at++;
    return at;
  };
  std::vector<std::pair<int64_t, int64_t>> stops;
  for (int64_t at = 0; (at = info_search_in_node("*Note", node, at, nullptr, 1, 0, 0)) >= 0; at++)
    stops.emplace_back(at, label_start(at + 5));
  for (int64_t at = 0; (at = info_search_in_node("\n* ", node, at, nullptr, 1, 0, 0)) >= 0; at++)
    if (std::string(node->contents + at,
                    static_cast<size_t>(std::min<int64_t>(8, node->nodelen - at))) != "\n* Menu:")
      stops.emplace_back(at + 1, label_start(at + 3));
  return stops;
}

// Every link of both manuals as the reader finds and parses them. Each
// place where move-to-next-xref stops opens a menu item or a cross
// reference that the parser reads, so that RET there follows that link and
// no other; and each link, followed as select-reference-this-line follows
// it, reaches the very node it names in the manual it names. A quoted
// "*note" in explanatory text is a stop that opens no link.
TEST_F(Manuals, EveryLinkIsOneTheTextMeansAndLeadsToTheNodeItNames) {
  int links = 0;
  for (const char *manual : {"info", "readerguide"}) {
    FILE_BUFFER *fb = loaded_manual(manual);
    ASSERT_NE(nullptr, fb) << manual;
    for (TAG **tag = fb->tags; tag && *tag; tag++) {
      if ((*tag)->nodelen == 0) continue;  // an anchor
      NODE *node = info_get_node_of_file_buffer((*tag)->nodename, fb);
      ASSERT_NE(nullptr, node) << (*tag)->nodename;
      const std::string where = std::string(manual) + " node " + node->nodename;
      REFERENCE **refs =
          info_concatenate_references(info_xrefs_of_node(node), info_menu_of_node(node));
      for (const auto &[stop, label] : link_stops(node)) {
        bool opens = false;
        for (REFERENCE **r = refs; r && *r; r++)
          opens |= (*r)->start == label;
        EXPECT_TRUE(opens) << where << ": a stop that opens no link: "
                           << std::string(node->contents + stop,
                                          std::min<int64_t>(40, node->nodelen - stop));
      }
      for (REFERENCE **r = refs; r && *r; r++) {
        SCOPED_TRACE(where + ", link " + (*r)->label);
        const char *file = (*r)->filename ? (*r)->filename : node->filename;
        const char *name = (*r)->nodename ? (*r)->nodename : "Top";
        NODE *target = info_get_node(file, name, NODE_NAME_VERBATIM);
        ASSERT_NE(nullptr, target) << file << " " << name;
        // The node it names: "(file)node" names both.
        std::string named_file = (*r)->filename ? (*r)->filename : manual;
        std::string named_node = name;
        if (named_node[0] == '(' && named_node.find(')') != std::string::npos) {
          named_file = named_node.substr(1, named_node.find(')') - 1);
          named_node = named_node.substr(named_node.find(')') + 1);
          if (named_node.empty()) named_node = "Top";
        }
        EXPECT_EQ(named_node, target->nodename);
        EXPECT_EQ(named_file + ".info", filename_non_directory(target->filename));
        if ((*r)->line_number > 0) {
          EXPECT_LE((*r)->line_number,
                    std::count(target->contents, target->contents + target->nodelen, '\n'));
        }
        free(target);
        links++;
      }
      info_free_references(refs);
      free(node);
    }
  }
  EXPECT_GT(links, 100);
}

// The guide's index names every command and every variable, and the entry
// of that name (the one index-search takes first) leads to the line that
// starts its description; the subjects that users look up are there too.
TEST_F(Manuals, IndexLeadsToEveryCommandAndVariable) {
  REFERENCE **entries = info_indices_of_file_buffer(loaded_manual("readerguide"));
  ASSERT_NE(nullptr, entries);
  // Where each name is described: its node, and its line there (the
  // header is line 1).
  std::map<std::string, std::pair<std::string, int>> described;
  for (const Node &node : nodes_of(*guide))
    for (size_t i = 1; i < node.lines.size(); i++)
      described.emplace(node.lines[i], std::make_pair(node.name, static_cast<int>(i + 1)));
  std::vector<std::string> names;
  for (const COMMAND *command = function_doc_array; command->name; command++)
    names.push_back(command->name);
  for (const INFO_VARIABLE *v = info_variables; v->name; v++)
    names.push_back(v->name);
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    auto at = described.find(name);
    ASSERT_NE(described.end(), at) << "not described";
    REFERENCE *entry = nullptr;
    for (REFERENCE **e = entries; *e && !entry; e++)
      if (index_entry_matches(*e, name.c_str(), name.size())) entry = *e;
    ASSERT_NE(nullptr, entry) << "no index entry";
    EXPECT_EQ(at->second.first, or_empty(entry->nodename));
    EXPECT_EQ(at->second.second, entry->line_number);
  }
  const char *const subjects[] = {"search", "window", "footnote", "key file", "dir", "compressed"};
  for (const char *subject : subjects) {
    bool found = false;
    for (REFERENCE **e = entries; *e; e++)
      found |= strstr((*e)->label, subject) != nullptr;
    EXPECT_TRUE(found) << subject;
  }
  info_free_references(entries);
}

// Forms that say more than the reader does unless they come with what
// makes them true: each paragraph of either manual (a command's entry is
// one) that holds the form also holds the qualification.
TEST_F(Manuals, TextsSayWhenTheirKeysDoWhatTheySay) {
  struct Rule {
    const char *form;
    const char *needs;
    const char *why;
  } rules[] = {
      {"'C-x C-c'", "interrupt character",
       "where C-c is the terminal's interrupt character, C-x C-c interrupts the reader"},
      {"'C-g'[^.]*\\b(answer|question)\\b|echo-area-abort", "\\bsecond\\b",
       "the first C-g empties an answer that holds text; only a second one gives up"},
  };
  for (const Rule &rule : rules) {
    int found = 0;
    for (const std::string *manual : {tutorial, guide})
      for (const Node &node : nodes_of(*manual))
        for (const std::string &text : paragraphs_of(node)) {
          if (!std::regex_search(text, std::regex(rule.form))) continue;
          found++;
          EXPECT_TRUE(std::regex_search(text, std::regex(rule.needs)))
              << rule.why << "; node " << node.name << ": " << text;
        }
    // Each form is in both manuals.
    EXPECT_GE(found, 2) << rule.form;
  }
}

// The tutorial names the keys of one style; its first node says which, and
// where the keys of the other are listed, in keys that work in both.
TEST_F(Manuals, TutorialSaysWhichKeyStyleItNames) {
  std::vector<Node> nodes = nodes_of(*tutorial);
  ASSERT_FALSE(nodes.empty());
  ASSERT_EQ("Top", nodes[0].name);
  std::string text;
  for (const std::string &paragraph : paragraphs_of(nodes[0]))
    text += paragraph + "\n";
  EXPECT_TRUE(std::regex_search(text, std::regex("keys of the default (key )?style"))) << text;
  EXPECT_NE(std::string::npos, text.find("'--vi-keys'")) << text;
  // Every key it names there runs the same command in both styles.
  static const std::regex mention("'([^'\\s][^']*)' \\(([a-z][a-z0-9-]*)\\)");
  int keys = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), mention), end; it != end; ++it, keys++)
    for (const Style &style : {styles[0], styles[1]}) {
      auto found = style.info.find((*it)[1]);
      ASSERT_NE(style.info.end(), found) << it->str();
      EXPECT_EQ(std::set<std::string>{(*it)[2]}, found->second) << it->str();
    }
  EXPECT_GT(keys, 0);
  // A link leads to the guide's account of the two styles.
  NODE *top = info_get_node_of_file_buffer("Top", loaded_manual("info"));
  ASSERT_NE(nullptr, top);
  REFERENCE **refs = info_xrefs_of_node(top);
  bool to_styles = false;
  for (REFERENCE **r = refs; r && *r; r++)
    to_styles |= strcmp(or_empty((*r)->filename), "readerguide") == 0 &&
                 strcmp(or_empty((*r)->nodename), "Key names") == 0;
  EXPECT_TRUE(to_styles);
  info_free_references(refs);
  free(top);
}

}  // namespace
