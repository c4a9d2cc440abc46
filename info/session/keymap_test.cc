/*
 * Binds key sequences into maps, builds the two top-level maps from the defaults and from key
 * files written on the spot, and compares what the keys run with what the commands have
 * registered. The helpers at the top walk a map or a command's registration list, and
 * expect_consistent() checks the two against each other. The command table, the terminal's key
 * strings, the style flag and the reader's variables are shared by the whole process, so the
 * fixture clears or restores them after its tests. A test therefore sets the strings and the style
 * first, then builds the maps with initialize_with(), and only then reads info_keymap and
 * echo_area_keymap. A private map must be discarded by the test that made it, or its registrations
 * would stay in the shared command table.
 */
#include "session/keymap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bindcomp/key.h"
#include "replace-file.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/variables.h"
#include "testing/keyfile-test.h"
#include "xalloc.h"

namespace {

using namespace keyfile_test;

// Wraps sections in the opening and closing bytes that a valid file needs. The two together take
// 12 bytes, as the size arithmetic in DamagedKeyFilesAreReportedAndIgnored relies on.
std::string key_file(const std::string &sections) {
  return HEAD + sections + TAIL;
}

// There is no range check, so number must be that of a real command; to() does the check for
// callers that want an unbound slot.
COMMAND *cmd(int number) {
  return &function_doc_array[number];
}

// A number of COMMAND_COUNT or above gives a null command, which unbinds when it is bound. So
// bind(map, "b", COMMAND_COUNT) clears b, while bind(map, "b", CMD_info_quit) sets it.
KEYMAP_ENTRY to(int number) {
  KEYMAP_ENTRY entry;
  entry.kind = KM_COMMAND;
  entry.command = number < COMMAND_COUNT ? cmd(number) : nullptr;
  return entry;
}

// The keys pass through c_str(), so a NUL byte among them would end the sequence there. The entry
// is a local because the map takes a copy of it.
int bind(KEYMAP *map, const std::string &keys, int number) {
  KEYMAP_ENTRY entry = to(number);
  return keymap_bind_keyseq(map, keys.c_str(), &entry);
}

// The slot that keys lead to, or null when a byte before the last is no prefix.
const KEYMAP_ENTRY *slot(KEYMAP *map, const std::string &keys) {
  // keys must hold at least one byte. For C-x C-b the first pass finds the C-x slot, sees that it
  // is a prefix and moves to its nested map; the second pass is at the last byte and returns that
  // slot whatever its kind.
  for (size_t i = 0;; i++) {
    // Without the cast, a meta key such as 0xF8 could be a negative char and index before the
    // array.
    const KEYMAP_ENTRY &entry = map->entries[static_cast<unsigned char>(keys[i])];
    if (i + 1 == keys.size()) return &entry;
    if (entry.kind != KM_KEYMAP) return nullptr;
    map = entry.keymap;
  }
}

// The name of the command that keys run, "" when unbound, "(prefix)" for a prefix.
std::string runs(KEYMAP *map, const std::string &keys) {
  // An empty result stands for two states: the last slot is unbound, or an earlier byte is no
  // prefix. Call slot() where the difference matters.
  const KEYMAP_ENTRY *entry = slot(map, keys);
  if (!entry) return "";
  if (entry->kind == KM_KEYMAP) return "(prefix)";
  return entry->command ? entry->command->name : "";
}

// Lists the sequences newest first, the order of the command's own list, so element 0 is the
// latest binding. One list serves every top-level map, hence the filter on root. The strings are
// copies and stay valid after the map is discarded.
std::vector<std::string> registrations(const COMMAND *command, KEYMAP *root) {
  std::vector<std::string> out;
  for (FUNCTION_KEYSEQ *k = command->keys; k; k = k->next)
    if (k->map == root) out.push_back(k->keyseq);
  return out;
}

// Every registration leads to a slot that runs its command, none is there
// twice, and every bound slot of a top-level map (but those that register
// nothing) is found from its registration.
void expect_consistent(KEYMAP *root) {
  // First direction, from commands to slots. The table ends at a row with a null name.
  for (const COMMAND *c = function_doc_array; c->name; c++) {
    std::vector<std::string> seen = registrations(c, root);
    for (size_t i = 0; i < seen.size(); i++) {
      SCOPED_TRACE(std::string(c->name) + " registered for " + seen[i]);
      const KEYMAP_ENTRY *entry = slot(root, seen[i]);
      // A failed assertion returns from this function only, which keeps the next lines from using
      // a null entry; the calling test goes on.
      ASSERT_NE(nullptr, entry);
      EXPECT_EQ(KM_COMMAND, entry->kind);
      EXPECT_EQ(c, entry->command);
      // Comparing with the earlier sequences alone covers each pair once.
      for (size_t j = 0; j < i; j++)
        EXPECT_NE(seen[j], seen[i]);
    }
  }
  // Second direction, from slots to registrations. The list holds maps still to be visited, and
  // nested maps join it as they are met. The walk ends because each nested map belongs to a single
  // prefix slot, so no map leads back to one above it.
  std::vector<KEYMAP *> maps = {root};
  while (!maps.empty()) {
    KEYMAP *map = maps.back();
    maps.pop_back();
    for (int key = 0; key < 256; key++) {
      const KEYMAP_ENTRY &entry = map->entries[key];
      if (entry.kind == KM_KEYMAP) {
        // The kind has to be tested before command is read, since command and keymap share storage
        // in a union.
        maps.push_back(entry.keymap);
      } else if (entry.command && entry.command != cmd(CMD_info_do_lowercase_version) &&
                 entry.command != cmd(CMD_ea_insert)) {
        // The search starts from the nested map and the last key, but looks for a registration
        // made in root, because sequences are recorded against the top-level map and not against
        // the nested one.
        EXPECT_NE(nullptr, find_function_keyseq(map, key, root))
            << entry.command->name << " on key " << key;
      }
    }
  }
}

// Strings of an xterm-like terminal.
void xterm_keys() {
  // The cursor keys use the form ESC O letter and the paging and editing keys ESC [ digit ~, so
  // binding them nests maps under both ESC O and ESC [. The table keeps bare pointers, which is
  // fine for literals. Call this before the maps are built, as the strings are looked up while key
  // sections are bound.
  keymap_terminal_keys[TK_RIGHT] = "\033OC";
  keymap_terminal_keys[TK_LEFT] = "\033OD";
  keymap_terminal_keys[TK_UP] = "\033OA";
  keymap_terminal_keys[TK_DOWN] = "\033OB";
  keymap_terminal_keys[TK_PGUP] = "\033[5~";
  keymap_terminal_keys[TK_PGDN] = "\033[6~";
  keymap_terminal_keys[TK_HOME] = "\033OH";
  keymap_terminal_keys[TK_END] = "\033OF";
  keymap_terminal_keys[TK_DELETE] = "\033[3~";
  keymap_terminal_keys[TK_INSERT] = "\033[2~";
}

// Gives each test an empty home directory and no BINDCOMP, so that a key file of the person
// running the tests cannot change the outcome. Whatever a test does to the shared state is undone
// in TearDown().
class KeymapTest : public ::testing::Test {
 protected:
  std::string dir;
  // One value per row of info_variables, in table order; TearDown() walks the table the same way
  // to match them up.
  std::vector<int> saved_values;

  void SetUp() override {
    // Messages on standard error are expected to begin with this name, as in "info: Invalid
    // bindcomp file".
    program_name = "info";
    // mkdtemp() writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/qm-infomap-XXXXXX";
    dir = mkdtemp(templ);
    setenv("HOME", dir.c_str(), 1);
    unsetenv("BINDCOMP");
    for (INFO_VARIABLE *v = info_variables; v->name; v++)
      saved_values.push_back(*v->value);
  }

  void TearDown() override {
    // Tests that use only private maps get here with both pointers still null, so this relies on a
    // null map being accepted.
    keymap_discard_keymap(info_keymap, nullptr);
    keymap_discard_keymap(echo_area_keymap, nullptr);
    // Left as they were, the pointers would have the next test's TearDown() free the same maps
    // again.
    info_keymap = echo_area_keymap = nullptr;
    // Discarding the maps takes every registration with them.
    for (const COMMAND *c = function_doc_array; c->name; c++)
      EXPECT_EQ(nullptr, c->keys) << c->name;
    // The loop variable is a reference to the table's pointer, so the assignment clears the slot
    // itself and not a copy.
    for (const char *&k : keymap_terminal_keys)
      k = nullptr;
    // The style is read when maps are built, so a leftover 1 would give the next test the vi-like
    // defaults.
    vi_keys_p = 0;
    size_t i = 0;
    for (INFO_VARIABLE *v = info_variables; v->name; v++)
      *v->value = saved_values[i++];
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // Opens in binary mode and writes by length, because key files contain NUL bytes. A file of the
  // same name is overwritten.
  std::string write(const std::string &name, const std::string &data) {
    std::string path = dir + "/" + name;
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
    return path;
  }

  // The key file "compiled" that bindcomp's compiler and writer make of
  // source: its path, or "" when source does not compile or the file cannot
  // be written.
  std::string compiled(const std::string &source) {
    // The cast is harmless here because the stream is opened for reading only.
    FILE *in = fmemopen(const_cast<char *>(source.data()), source.size(), "r");
    BINDCOMP_SECTION sections[3];
    const int ok = compile(in, "source", sections);
    fclose(in);
    std::string path = dir + "/compiled";
    replace_file out;
    // The order of the tests matters: a source that fails to compile never opens the output, and
    // the file takes its final name only at the commit, after all the sections are written.
    if (!ok || !replace_file_open(out, path.c_str()) || !write_bindcomp_file(out, sections) ||
        !replace_file_commit(out))
      return "";
    return path;
  }

  // Reads the key file at path and builds the maps; returns what was reported.
  std::string initialize_with(const std::string &path) {
    // The path replaces $HOME/.info for this run. Passing a name that does not exist, such as dir
    // + "/none", builds the maps from the defaults alone and reports nothing.
    setenv("BINDCOMP", path.c_str(), 1);
    testing::internal::CaptureStderr();
    // A test that builds the maps a second time discards the first pair beforehand, as
    // EveryCommandNameCompilesToThatCommand does.
    initialize_info_keymaps();
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(KeymapTest, FreshMapFallsBackToLowerCaseForUpperCaseLetters) {
  KEYMAP *map = keymap_make_keymap();
  for (int key = 0; key < 256; key++) {
    const KEYMAP_ENTRY &entry = map->entries[key];
    EXPECT_EQ(KM_COMMAND, entry.kind);
    // Masking off the meta bit lets one range cover both sets: 0x4E is N, and 0xCE masked with
    // 0x7F is 0x4E again, so M-N counts too. The key 0x8E masks to 0x0E and does not.
    bool upper = (key & 0x7F) >= 'A' && (key & 0x7F) <= 'Z' && (key < 128 || key >= 0xC1);
    EXPECT_EQ(upper ? cmd(CMD_info_do_lowercase_version) : nullptr, entry.command) << key;
  }
  // A prefix's nested map falls back the same way.
  bind(map, "\x18\x02", CMD_info_quit);
  // The nested map was made by the binding of C-x C-b just above, so its N slot was filled by the
  // map's creation and not by any binding.
  EXPECT_EQ("do-lowercase-version", runs(map, "\x18N"));
  keymap_discard_keymap(map, nullptr);
}

// A slot holds either a command or a nested map, so each change of kind has to remove the
// registrations of what was there before. Otherwise help would name keys that no longer run the
// command.
TEST_F(KeymapTest, BindingAPrefixOverACommandAndBack) {
  KEYMAP *map = keymap_make_keymap();
  bind(map, "\x18", CMD_info_quit);
  EXPECT_EQ(std::vector<std::string>{"\x18"}, registrations(cmd(CMD_info_quit), map));

  // C-x becomes a prefix; quit loses C-x.
  bind(map, "\x18\x02", CMD_list_visited_nodes);
  EXPECT_EQ("(prefix)", runs(map, "\x18"));
  EXPECT_EQ("list-visited-nodes", runs(map, "\x18\x02"));
  EXPECT_TRUE(registrations(cmd(CMD_info_quit), map).empty());
  EXPECT_EQ(std::vector<std::string>{"\x18\x02"}, registrations(cmd(CMD_list_visited_nodes), map));

  // C-x bound as a whole: the nested map and its registrations go.
  bind(map, "\x18\x03", CMD_info_next_node);
  bind(map, "\x18", CMD_info_prev_node);
  EXPECT_EQ("prev-node", runs(map, "\x18"));
  EXPECT_TRUE(registrations(cmd(CMD_list_visited_nodes), map).empty());
  EXPECT_TRUE(registrations(cmd(CMD_info_next_node), map).empty());
  EXPECT_EQ(std::vector<std::string>{"\x18"}, registrations(cmd(CMD_info_prev_node), map));
  expect_consistent(map);
  keymap_discard_keymap(map, nullptr);
}

TEST_F(KeymapTest, RebindingAndUnbinding) {
  KEYMAP *map = keymap_make_keymap();
  // Registrations go to the front of the list, so after these two lines quit lists b and then a.
  // Binding a again must move it to the front instead of adding a third entry.
  bind(map, "a", CMD_info_quit);
  bind(map, "b", CMD_info_quit);
  // Rebinding to the same command: one registration, now the newest.
  bind(map, "a", CMD_info_quit);
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), registrations(cmd(CMD_info_quit), map));

  // A null target unbinds and takes the registration away.
  bind(map, "b", COMMAND_COUNT);
  EXPECT_EQ("", runs(map, "b"));
  EXPECT_EQ(std::vector<std::string>{"a"}, registrations(cmd(CMD_info_quit), map));

  // Another command takes the key over.
  bind(map, "a", CMD_info_next_line);
  EXPECT_TRUE(registrations(cmd(CMD_info_quit), map).empty());
  EXPECT_EQ(std::vector<std::string>{"a"}, registrations(cmd(CMD_info_next_line), map));

  // An empty or null sequence binds nothing.
  KEYMAP_ENTRY entry = to(CMD_info_quit);
  // The return value alone tells a refused sequence from an accepted one; the map is left as it
  // was.
  EXPECT_EQ(0, keymap_bind_keyseq(map, "", &entry));
  EXPECT_EQ(0, keymap_bind_keyseq(map, nullptr, &entry));
  EXPECT_EQ(1, keymap_bind_keyseq(map, "c", &entry));

  // Registrations are per top-level map.
  KEYMAP *other = keymap_make_keymap();
  // The same key and command in two maps make two entries in the one list of next-line, told apart
  // by their map pointer.
  bind(other, "a", CMD_info_next_line);
  EXPECT_EQ(std::vector<std::string>{"a"}, registrations(cmd(CMD_info_next_line), map));
  EXPECT_EQ(std::vector<std::string>{"a"}, registrations(cmd(CMD_info_next_line), other));
  keymap_discard_keymap(other, nullptr);
  // Discarding the other map must take only the entry made in that map.
  EXPECT_EQ(std::vector<std::string>{"a"}, registrations(cmd(CMD_info_next_line), map));
  keymap_discard_keymap(map, nullptr);
}

TEST_F(KeymapTest, RebindingFindsTheRegistrationOfThatVerySlot) {
  // Two sequences of one command ending in the same key under different
  // prefixes: rebinding one must take away its own registration, not the
  // other's.
  KEYMAP *map = keymap_make_keymap();
  // The literal is split because a is a hexadecimal digit: written as "\x18a" it would be read as
  // a single escape and not as C-x followed by a.
  bind(map,
       "\x18"
       "a",
       CMD_info_quit);
  bind(map,
       "\x1b"
       "a",
       CMD_info_quit);
  // The registration to remove is the one whose whole path leads to this slot. A search by last
  // key alone would also match ESC a, the newer entry, and take that one away.
  bind(map,
       "\x18"
       "a",
       CMD_info_next_line);
  EXPECT_EQ(std::vector<std::string>{"\x1b"
                                     "a"},
            registrations(cmd(CMD_info_quit), map));
  expect_consistent(map);
  keymap_discard_keymap(map, nullptr);
}

// These two commands sit on dozens of slots by default, and a registration for each would only
// fill the lists. Their slots still hold the command; just the list stays empty.
TEST_F(KeymapTest, CommandsBoundToManyKeysRegisterNothing) {
  KEYMAP *map = keymap_make_keymap();
  bind(map, "x", CMD_ea_insert);
  bind(map, "y", CMD_info_do_lowercase_version);
  EXPECT_EQ("echo-area-insert", runs(map, "x"));
  EXPECT_EQ(nullptr, cmd(CMD_ea_insert)->keys);
  EXPECT_EQ(nullptr, cmd(CMD_info_do_lowercase_version)->keys);
  // Moving from a command without a registration to one that has them must work although there is
  // nothing to take away.
  bind(map, "x", CMD_info_quit);
  EXPECT_EQ(std::vector<std::string>{"x"}, registrations(cmd(CMD_info_quit), map));
  keymap_discard_keymap(map, nullptr);
}

// Counts the records of a key section, checking that it is well formed.
int count_records(const unsigned char *data, unsigned int len) {
  // Only EXPECT macros are used here, since the ASSERT ones return without a value and so need a
  // void function.
  EXPECT_EQ(0, data[0]) << "stop flag";
  int records = 0;
  // Records start after the stop flag. For the bytes 0, 'q', 0, 5, 'x', 0, 6 the scan stops at
  // index 2, checks the number at index 3 and goes on at 4; the second record ends at 7, the
  // length, and the count is 2.
  unsigned i = 1;
  while (i < len) {
    EXPECT_NE(0, data[i]) << "record " << records << " has an empty key";
    while (i < len && data[i])
      i++;
    EXPECT_LT(i + 1, len) << "record " << records << " is cut short";
    // The bound is strict: a number equal to COMMAND_COUNT would unbind its key, and the built-in
    // tables hold no such record.
    EXPECT_LT(data[i + 1], COMMAND_COUNT) << "record " << records;
    // Steps over the NUL and the command number.
    i += 2;
    records++;
  }
  return records;
}

// What the tables bind is checked against the reader's manual, key by key
// and both ways (info_manuals_test); here, that each is well formed.
TEST_F(KeymapTest, DefaultTablesAreWellFormed) {
  // A count of zero would mean a table with a stop flag and no bindings.
  EXPECT_LT(0, count_records(default_wordmill_like_info_keys, default_wordmill_like_info_keys_len));
  EXPECT_LT(0, count_records(default_wordmill_like_ea_keys, default_wordmill_like_ea_keys_len));
  EXPECT_LT(0, count_records(default_vi_like_info_keys, default_vi_like_info_keys_len));
  EXPECT_LT(0, count_records(default_vi_like_ea_keys, default_vi_like_ea_keys_len));
}

TEST_F(KeymapTest, DefaultStyleBindings) {
  xterm_keys();
  // Neither a missing file nor any record of the default tables may cause a message.
  EXPECT_EQ("", initialize_with(dir + "/none"));
  // The array has to be filled after the maps are built, because it copies the two global
  // pointers, which are null until then. An empty command expects the keys to be unbound.
  struct Case {
    KEYMAP *map;
    std::string keys, command;
  } cases[] = {
      {info_keymap, "\t", "move-to-next-xref"},
      {info_keymap, "\r", "select-reference-this-line"},
      {info_keymap, "q", "quit"},
      {info_keymap, " ", "scroll-forward"},
      {info_keymap, "\x7f", "scroll-backward"},
      {info_keymap, "5", "menu-digit"},
      {info_keymap, "0", "last-menu-item"},
      {info_keymap, "N", "do-lowercase-version"},
      {info_keymap, "x", "delete-window"},
      {info_keymap, "\x18", "(prefix)"},
      {info_keymap, "\x18\x02", "list-visited-nodes"},
      {info_keymap, "\x18\x03", "quit"},
      {info_keymap, "\x18n", "search-next"},
      {info_keymap, "\x18N", "search-previous"},
      {info_keymap, "\x18M", "do-lowercase-version"},
      {info_keymap,
       "\x1b"
       "7",
       "add-digit-to-numeric-arg"},
      {info_keymap, "\x1b-", "add-digit-to-numeric-arg"},
      {info_keymap, "\xb7", "add-digit-to-numeric-arg"},
      {info_keymap, "\xad", "add-digit-to-numeric-arg"},
      {info_keymap, "\x86", "show-footnotes"},
      {info_keymap, "\x89", "move-to-prev-xref"},
      {info_keymap, "\x1bx", "execute-command"},
      {info_keymap, "\xf8", "execute-command"},
      {info_keymap, "\033[5~", "scroll-backward"},
      {info_keymap, "\033[6~", "scroll-forward"},
      {info_keymap, "\033[3~", "scroll-backward"},
      {info_keymap, "\033\033[5~", "scroll-other-window-backward"},
      {info_keymap, "\033OA", "prev-line"},
      {info_keymap, "\033[B", "next-line"},
      {info_keymap, "\033OC", "forward-char"},
      {info_keymap, "\033\033OC", "forward-word"},
      {info_keymap, "\033OH", "beginning-of-node"},
      {echo_area_keymap, "a", "echo-area-insert"},
      {echo_area_keymap, "~", "echo-area-insert"},
      {echo_area_keymap, " ", "echo-area-complete"},
      {echo_area_keymap, "\t", "echo-area-complete"},
      {echo_area_keymap, "?", "echo-area-possible-completions"},
      {echo_area_keymap, "\x0b", "echo-area-kill-line"},
      {echo_area_keymap, "\x7f", "echo-area-rubout"},
      {echo_area_keymap, "\033[3~", "echo-area-rubout"},
      {echo_area_keymap, "\033\033[3~", "echo-area-backward-kill-word"},
      {echo_area_keymap, "\x18\033[3~", "echo-area-backward-kill-line"},
      {echo_area_keymap, "\xff", "echo-area-backward-kill-word"},
      {echo_area_keymap, "\x15", "universal-argument"},
      {echo_area_keymap, "\x0c", "redraw-display"},
      // Every terminal key, alone and after ESC, in both maps.
      {info_keymap, "\033OD", "backward-char"},
      {info_keymap, "\033OB", "next-line"},
      {info_keymap, "\033OF", "end-of-node"},
      {info_keymap, "\033[2~", ""},
      {info_keymap, "\033\033[6~", "scroll-other-window"},
      {info_keymap, "\033\033OA", "prev-line"},
      {info_keymap, "\033\033OB", "next-line"},
      {info_keymap, "\033\033OD", "backward-word"},
      {info_keymap, "\033\033[3~", ""},
      {info_keymap, "\033[D", "backward-char"},
      {info_keymap, "\033\033[A", "prev-line"},
      {echo_area_keymap, "\033OC", "echo-area-forward"},
      {echo_area_keymap, "\033OD", "echo-area-backward"},
      {echo_area_keymap, "\033OH", "echo-area-beg-of-line"},
      {echo_area_keymap, "\033OF", "echo-area-end-of-line"},
      {echo_area_keymap, "\033\033OC", "echo-area-forward-word"},
      {echo_area_keymap, "\033\033[D", "echo-area-backward-word"},
      {echo_area_keymap, "\033[5~", ""},
      {echo_area_keymap, "\033OA", "do-lowercase-version"},  // Up: not bound there
      // The prefixes and their meta forms.
      {info_keymap, "\033", "(prefix)"},
      {info_keymap, "\x1b\x07", "abort-key"},
      {info_keymap, "\x87", "abort-key"},
      {info_keymap, "\x1b\x16", "scroll-other-window"},
      {info_keymap, "\x96", "scroll-other-window"},
      {info_keymap, "\x1br", "move-to-window-line"},
      {info_keymap, "\xf6", "scroll-backward-page-only"},
      {info_keymap, "\xbc", "beginning-of-node"},
      {info_keymap, "\x18\x06", "view-file"},
      {info_keymap, "\x18\x07", "abort-key"},
      {info_keymap, "\x18^", "grow-window"},
      {info_keymap,
       "\x18"
       "2",
       "split-window"},
      {info_keymap, "\x18o", "next-window"},
      {info_keymap, "\x18u", ""},
      {info_keymap, "G", "menu-sequence"},
      {info_keymap, "H", "get-info-help-node"},
      {info_keymap, "\x08", "get-help-window"},
      {info_keymap, "\x12", "isearch-backward"},
      {echo_area_keymap, "\x1b\x09", "echo-area-tab-insert"},
      {echo_area_keymap, "\x89", "echo-area-tab-insert"},
      {echo_area_keymap, "\xbf", "echo-area-possible-completions"},
      {echo_area_keymap, "\x1by", "echo-area-yank-pop"},
      {echo_area_keymap, "\x18o", "next-window"},
      {echo_area_keymap, "\x18\x7f", "echo-area-backward-kill-line"},
      {echo_area_keymap, "\x1bx", ""},
  };
  // ESC followed by a key and the meta form of that key are separate slots, each with its own row:
  // M-x is 0x78 with 0x80 added, 0xF8, while ESC x goes through the nested map of ESC.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(c.command, runs(c.map, c.keys));
  }
  // Help names the most recently bound sequence of a command.
  EXPECT_EQ("\xf8", registrations(cmd(CMD_info_execute_command), info_keymap).at(0));
  // An empty list makes at(0) throw, so a command that lost all its keys fails here as well.
  EXPECT_EQ("\033OA", registrations(cmd(CMD_info_prev_line), info_keymap).at(0));
  // The command is bound in the other map only, so filtering by the echo area's map has to leave
  // nothing.
  EXPECT_TRUE(registrations(cmd(CMD_info_execute_command), echo_area_keymap).empty());
  // The terminal's Right key sends ESC O C, bound again right after it: one
  // registration of those bytes, and ESC [ C, bound last, is named first.
  EXPECT_EQ((std::vector<std::string>{"\033[C", "\033OC", "\x06"}),
            registrations(cmd(CMD_info_forward_char), info_keymap));
  // The Delete key's string after C-x is bound later than C-x DEL and therefore comes first.
  EXPECT_EQ((std::vector<std::string>{"\x18\033[3~", "\x18\x7f"}),
            registrations(cmd(CMD_ea_backward_kill_line), echo_area_keymap));
  expect_consistent(info_keymap);
  expect_consistent(echo_area_keymap);
}

TEST_F(KeymapTest, ViStyleBindings) {
  xterm_keys();
  // Must be set before the maps are built; changing it afterwards would not alter slots already
  // bound.
  vi_keys_p = 1;
  EXPECT_EQ("", initialize_with(dir + "/none"));
  // Many keys appear in both tables with different commands, which shows that the style was really
  // switched: 5 is menu-digit in the default style and add-digit-to-numeric-arg here.
  struct Case {
    KEYMAP *map;
    std::string keys, command;
  } cases[] = {
      {info_keymap, "j", "next-line"},
      {info_keymap, "k", "prev-line"},
      {info_keymap, "5", "add-digit-to-numeric-arg"},
      {info_keymap, "-", "add-digit-to-numeric-arg"},
      {info_keymap, "\x0b", "up-line"},
      {info_keymap, "ZZ", "quit"},
      {info_keymap, ":q", "quit"},
      {info_keymap, ":e", "view-file"},
      {info_keymap, "G", "last-node"},
      {info_keymap, "'", "history-node"},
      {info_keymap,
       "\x1b"
       "0",
       "last-menu-item"},
      {info_keymap, "\x18\r", "select-reference-this-line"},
      {info_keymap, "\033\033[3~", "scroll-other-window-backward"},
      {info_keymap, "\033OA", "up-line"},
      {echo_area_keymap, "\t", "echo-area-complete"},
      {echo_area_keymap, "\033[3~", "echo-area-rubout"},
      {echo_area_keymap, "\x0b", "echo-area-kill-line"},
      {echo_area_keymap, "\x15", "echo-area-abort"},
      {echo_area_keymap, "\xd8", "echo-area-kill-word"},
      {echo_area_keymap, "\x1bX", "echo-area-kill-word"},
      // Terminal keys: vi-like scrolling, no plain Delete in Info windows.
      {info_keymap, "\033OB", "down-line"},
      {info_keymap, "\033[A", "up-line"},
      {info_keymap, "\033OC", "scroll-forward-page-only"},
      {info_keymap, "\033[D", "scroll-backward-page-only"},
      {info_keymap, "\033OH", "beginning-of-node"},
      {info_keymap, "\033OF", "end-of-node"},
      {info_keymap, "\033[5~", "scroll-backward"},
      {info_keymap, "\033[6~", "scroll-forward"},
      {info_keymap, "\033[3~", ""},
      {info_keymap, "\033\033[5~", "scroll-other-window-backward"},
      {info_keymap, "\033\033[6~", "scroll-other-window"},
      {info_keymap, "\033\033OA", "prev-node"},
      {info_keymap, "\033\033[B", "next-node"},
      {info_keymap, "\033\033OC", "xref-item"},
      {info_keymap, "\033\033OD", "beginning-of-node"},
      {echo_area_keymap, "\033OH", "echo-area-beg-of-line"},
      {echo_area_keymap, "\033OF", "echo-area-end-of-line"},
      {echo_area_keymap, "\033\033[3~", "echo-area-kill-word"},
      {echo_area_keymap, "\x18\033[3~", "echo-area-backward-kill-line"},
      {echo_area_keymap, "\033\033OC", "echo-area-forward-word"},
      {echo_area_keymap, "\033OA", "do-lowercase-version"},  // Up: not bound there
      // Prefixes: C-x, ESC and their meta forms.
      {info_keymap, "\x18g", "goto-node"},
      {info_keymap, "\x18u", "up-node"},
      {info_keymap, "\x18,", "next-index-match"},
      {info_keymap, "\x18N", "do-lowercase-version"},
      {info_keymap, "\x1bI", "virtual-index"},
      {info_keymap, "\x1bi", ""},
      {info_keymap, "\x1b ", "scroll-forward-page-only"},
      {info_keymap, "\x1b\x7f", "scroll-other-window-backward"},
      {info_keymap, "\xb1", "menu-digit"},
      {info_keymap, "\xb0", "last-menu-item"},
      {info_keymap, "\xf8", "execute-command"},
      {info_keymap, "\xe2", ""},
      {info_keymap, ":Q", "quit"},
      {info_keymap, "Z", "(prefix)"},
      {info_keymap, "w", "scroll-backward-page-only-set-window"},
      {info_keymap, "z", "scroll-forward-page-only-set-window"},
      {echo_area_keymap, "\x16", "echo-area-quoted-insert"},
      {echo_area_keymap, "\x1b$", "echo-area-end-of-line"},
      {echo_area_keymap,
       "\x1b"
       "0",
       "echo-area-beg-of-line"},
      {echo_area_keymap, "\xb0", "echo-area-beg-of-line"},
      {echo_area_keymap, "\xb1", "add-digit-to-numeric-arg"},
      {echo_area_keymap, "\x88", "echo-area-backward-kill-word"},
      {echo_area_keymap, "\xe8", "echo-area-forward"},
      {echo_area_keymap, "\xec", "echo-area-backward"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(c.command, runs(c.map, c.keys));
  }
  // Help names the most recently bound sequence of a command.
  EXPECT_EQ("\033\033[3~",
            registrations(cmd(CMD_info_scroll_other_window_backward), info_keymap).at(0));
  // Several sequences run up-line, among them C-k, ESC [ A and ESC O A, so the position depends on
  // the order of the records in the default table.
  EXPECT_EQ("\033OA", registrations(cmd(CMD_info_up_line), info_keymap).at(0));
  EXPECT_EQ("\033\033[3~", registrations(cmd(CMD_ea_kill_word), echo_area_keymap).at(0));
  expect_consistent(info_keymap);
  expect_consistent(echo_area_keymap);
}

TEST_F(KeymapTest, FunctionKeysTheTerminalLacksAreSkipped) {
  vi_keys_p = 1;
  // The other slots are null, so every default record for another function key has to be passed
  // over without a message and without stopping the records after it.
  keymap_terminal_keys[TK_RIGHT] = "\033[C";  // the only key it describes
  EXPECT_EQ("", initialize_with(dir + "/none"));
  // C-k is also the byte that introduces a function-key code, so skipping the absent keys must not
  // cost C-k its own binding.
  EXPECT_EQ("echo-area-kill-line", runs(echo_area_keymap, "\x0b"));
  EXPECT_EQ("echo-area-rubout", runs(echo_area_keymap, "\x7f"));
  // Nothing under ESC [ 3 without a Delete key.
  EXPECT_EQ("", runs(echo_area_keymap, "\033[3"));
  // Right makes ESC [ a prefix, so the empty result for ESC [ 3 above comes from the missing
  // Delete key and not from a missing ESC [ map.
  EXPECT_EQ("echo-area-forward", runs(echo_area_keymap, "\033[C"));
  expect_consistent(info_keymap);
  expect_consistent(echo_area_keymap);
}

TEST(DecodeKeys, TerminalKeysAndLiteralControlK) {
  // This test does not use the fixture, so it clears the table itself, here and again at the end.
  for (const char *&k : keymap_terminal_keys)
    k = nullptr;
  keymap_terminal_keys[TK_RIGHT] = "\033[C";
  keymap_terminal_keys[TK_INSERT] = "\033[2~";
  // C-k or its meta form takes the next byte with it. A known code gives the terminal's string,
  // with 0x80 added to every byte for the meta form: ESC [ C, or 1B 5B 43, becomes 9B DB C3. Any
  // other second byte leaves just the lead byte, so 0x0B x y decodes to 0x0B y. A lead byte at the
  // very end stands for itself. Code 9, TK_DELETE, has no string here and gives 0.
  struct Case {
    std::string source;
    int result;
    std::string decoded;
  } cases[] = {
      {"ab", 1, "ab"},
      {bytes({0x0B, 1}), 1, "\033[C"},
      {bytes({'x', 0x0B, 10, 'y'}), 1, "x\033[2~y"},
      {bytes({0x8B, 1}), 1, bytes({0x9B, 0xDB, 0xC3})},
      {bytes({0x0B, 40}), 1, bytes({0x0B})},
      {bytes({0x8B, 40}), 1, bytes({0x8B})},
      {bytes({'a', 0x0B}), 1, bytes({'a', 0x0B})},
      {bytes({0x0B, 'x', 'y'}), 1, "\x0by"},
      {bytes({'a', 0x0B, 9}), 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.decoded);
    unsigned char buffer[16];
    // Filling with a nonzero byte means that a terminator found later was written by decode_keys()
    // and was not there already.
    memset(buffer, 0xEE, sizeof buffer);
    int result = decode_keys(reinterpret_cast<const unsigned char *>(c.source.data()),
                             c.source.size(), buffer, sizeof buffer);
    EXPECT_EQ(c.result, result);
    // After a result of 0 the contents of the buffer are not meaningful and are not compared.
    if (result) {
      EXPECT_EQ(c.decoded, reinterpret_cast<char *>(buffer));
    }
  }
  // Bytes past the capacity are dropped, with no NUL when there is no room.
  unsigned char small[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  // Five bytes are due, a, b and ESC [ C, but only three fit, so the string is cut after ESC. The
  // fourth byte lies past the given capacity and must keep its 0xEE. Dropped bytes still count as
  // success.
  EXPECT_EQ(1, decode_keys(reinterpret_cast<const unsigned char *>("ab\x0b\x01"), 4, small, 3));
  EXPECT_EQ(0, memcmp(small, "ab\033\xEE", 4));
  for (const char *&k : keymap_terminal_keys)
    k = nullptr;
}

TEST(GetInt, TwoBase64Digits) {
  // The digits 52 and 7 give 52 + 7 * 64 = 500. The pair 64, 0 has a bad first digit and the pair
  // 0, 64 a bad second one; in both cases the cursor must not move, not even past the valid 0.
  const unsigned char data[] = {52, 7, 64, 0, 0, 64};
  const unsigned char *cursor = data;
  EXPECT_EQ(500, getint(&cursor));
  EXPECT_EQ(data + 2, cursor);
  EXPECT_EQ(-1, getint(&cursor));
  EXPECT_EQ(data + 2, cursor);
  cursor = data + 4;
  EXPECT_EQ(-1, getint(&cursor));
  EXPECT_EQ(data + 4, cursor);
}

TEST_F(KeymapTest, DamagedKeyFilesAreReportedAndIgnored) {
  std::string valid = key_file(section('v', var("scroll-step", "4")));
  // A valid file of exactly the largest size: sections of NUL padding.
  std::string padding;
  // A section takes a code byte, two length digits and its data, and two digits reach at most 63 +
  // 63 * 64 = 4095, so a full section is 4098 bytes. Of the 102388 bytes left beside the 12 of
  // head and tail, 24 full sections fill 98352, and the last one holds 4036 - 3 = 4033 bytes.
  while (padding.size() + 4098 <= 102388)
    padding += section('v', std::string(4095, '\0'));
  padding += section('v', std::string(102388 - padding.size() - 3, '\0'));
  std::string largest = key_file(padding);
  // Guards the arithmetic above: the accepted file must sit exactly on the limit for the
  // 102401-byte case to be its neighbour.
  ASSERT_EQ(102400u, largest.size());

  // Each damaged file fails one check: size, the bytes at both ends, the version, then the section
  // table. A section may not borrow bytes from the trailer: 'v', 2, 0, 'x' promises two bytes
  // where one is left, and a lone 'v' after an empty section would have to take its length from
  // the trailer. A null message means that nothing is reported.
  struct Case {
    const char *what;
    std::string file;
    int result;
    const char *message;  // after "info: " and before the file name's quote
  } cases[] = {
      {"smallest file", HEAD + TAIL, 1, nullptr},
      {"valid", valid, 1, nullptr},
      {"102400 bytes", largest, 1, nullptr},
      {"9 bytes", std::string(9, 'x'), 0, "Ignoring invalid bindcomp file `%s' - too small"},
      {"102401 bytes", std::string(102401, 'x'), 0,
       "Ignoring invalid bindcomp file `%s' - too big"},
      {"bad magic", "\x02" + valid.substr(1), 0,
       "Invalid bindcomp file `%s' (bad magic numbers) -- run bindcomp to update it"},
      {"bad trailer", valid.substr(0, valid.size() - 1) + "N", 0,
       "Invalid bindcomp file `%s' (bad magic numbers) -- run bindcomp to update it"},
      {"cut short", valid.substr(0, valid.size() - 2), 0,
       "Invalid bindcomp file `%s' (bad magic numbers) -- run bindcomp to update it"},
      {"other version", bytes({1, 'I', 'n', 'f', '5', '.', '0', 0}) + section('v', "") + TAIL, 0,
       "Your bindcomp file `%s' is out of date -- run bindcomp to update it"},
      {"version without its NUL", bytes({1, 'I', 'n', 'f', '5', '.', '1', 'x'}) + TAIL, 0,
       "Your bindcomp file `%s' is out of date -- run bindcomp to update it"},
      {"11 bytes", bytes({1, 'I', 'n', 'f', '5', '.', '1'}) + TAIL, 0,
       "Your bindcomp file `%s' is out of date -- run bindcomp to update it"},
      {"length digit of 64", key_file(bytes({'v', 64, 0})), 0,
       "Invalid bindcomp file `%s' (bad section length) -- run bindcomp to update it"},
      {"length past the trailer", key_file(bytes({'v', 2, 0, 'x'})), 0,
       "Invalid bindcomp file `%s' (bad section length) -- run bindcomp to update it"},
      {"section header in the trailer", key_file(bytes({'v', 0, 0, 'v'})), 0,
       "Invalid bindcomp file `%s' (bad section length) -- run bindcomp to update it"},
      {"section header reaching the trailer", key_file(bytes({'v', 0, 0, 'v', 1})), 0,
       "Invalid bindcomp file `%s' (bad section length) -- run bindcomp to update it"},
      {"bad code", key_file(section('x', "")), 0,
       "Invalid bindcomp file `%s' (bad section code) -- run bindcomp to update it"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The file goes to $HOME/.info, where it is looked for while BINDCOMP is unset, and replaces
    // that of the case before.
    std::string path = write(".info", c.file);
    testing::internal::CaptureStderr();
    int result = fetch_user_maps();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.result, result);
    // The two texts differ: standard error gets the program name in front and a newline behind,
    // the kept message has neither.
    std::string expected, kept;
    if (c.message) {
      kept = c.message;
      kept.replace(kept.find("%s"), 2, path);
      expected = "info: " + kept + "\n";
    }
    EXPECT_EQ(expected, err);
    // Kept for the session's echo area as well.
    const char *first = key_file_first_message();
    // A null message is compared as an empty string, which is what kept holds for the valid files.
    EXPECT_EQ(kept, first ? first : "");
  }
}

TEST_F(KeymapTest, WhereTheKeyFileIsLooked) {
  // $HOME/.info when BINDCOMP is unset.
  write(".info", key_file(section('v', var("scroll-step", "9"))));
  // One capture spans the next three lookups and is read after the last, so a message from any of
  // them would show up.
  testing::internal::CaptureStderr();
  EXPECT_EQ(1, fetch_user_maps());
  EXPECT_NE(nullptr, user_vars);

  // BINDCOMP wins; a missing file is silent.
  setenv("BINDCOMP", (dir + "/missing").c_str(), 1);
  EXPECT_EQ(0, fetch_user_maps());
  // A lookup that finds no file must also forget the sections of the previous one, or old settings
  // would be applied again.
  EXPECT_EQ(nullptr, user_vars);
  EXPECT_EQ(nullptr, key_file_first_message());

  // Neither variable: no file, no message.
  unsetenv("BINDCOMP");
  unsetenv("HOME");
  EXPECT_EQ(0, fetch_user_maps());
  EXPECT_EQ("", testing::internal::GetCapturedStderr());

  // Other open errors are reported with the system's text.
  std::string path = dir + "/.info/x";
  setenv("BINDCOMP", path.c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, fetch_user_maps());
  EXPECT_EQ("info: " + path + ": " + strerror(ENOTDIR) + "\n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ(path + ": " + strerror(ENOTDIR), key_file_first_message());

  // A directory is not read as a key file.
  setenv("BINDCOMP", dir.c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, fetch_user_maps());
  // Only that something is reported is checked, since the wording is left open for this case.
  EXPECT_NE("", testing::internal::GetCapturedStderr());
}

TEST_F(KeymapTest, StopFlagsSuppressTheDefaults) {
  // Each section is just its stop flag, set to 1 and followed by no records, so the maps keep what
  // they had before any defaults.
  std::string path = write("keys", key_file(section('i', bytes({1})) + section('e', bytes({1}))));
  EXPECT_EQ("", initialize_with(path));
  for (int key = 0; key < 256; key++) {
    bool upper = (key & 0x7F) >= 'A' && (key & 0x7F) <= 'Z' && (key < 128 || key >= 0xC1);
    // Reading command without looking at kind is right only because no prefix can exist here; a
    // nested map would share the same storage.
    EXPECT_EQ(upper ? cmd(CMD_info_do_lowercase_version) : nullptr,
              info_keymap->entries[key].command)
        << key;
    // The order of the choices matters: A is printable and so inserts itself in the echo area,
    // which leaves do-lowercase-version to M-A..M-Z, the bytes 0xC1 to 0xDA.
    const COMMAND *ea = isprint(key) ? cmd(CMD_ea_insert)
                        : upper      ? cmd(CMD_info_do_lowercase_version)
                                     : nullptr;
    EXPECT_EQ(ea, echo_area_keymap->entries[key].command) << key;
  }
}

TEST_F(KeymapTest, UserSectionsOverrideTheDefaults) {
  xterm_keys();
  // Covers the kinds of record: a new command for q; two numbers that unbind, COMMAND_COUNT for n
  // and BINDCOMP_INVALID_ACTION for C-x C-c; C-k and its meta form, written with the byte 40
  // behind them because 40 is no function-key code; and the Down key, which turns into ESC O B.
  std::string info =
      bytes({0}) + rec("q", CMD_info_next_line) + rec("n", COMMAND_COUNT) +
      rec("\x18\x03", BINDCOMP_INVALID_ACTION) + rec(bytes({0x0B, 40}), CMD_info_quit) +
      rec(bytes({0x8B, 40}), CMD_info_prev_line) + rec(bytes({0x0B, TK_DOWN}), CMD_info_up_node);
  std::string ea = bytes({0}) + rec(bytes({1}), CMD_ea_end_of_line);
  // An empty value sets scroll-step to 0. Choices are matched with their exact case, so "on"
  // leaves ISO-Latin alone while "On" turns automatic-tiling on.
  std::string vars = var("scroll-step", "") + var("min-search-length", "7") +
                     var("scroll-behavior", "Page Only") + var("ISO-Latin", "on") +
                     var("scroll-speed", "3") + var("automatic-tiling", "On");
  std::string path =
      write("keys", key_file(section('i', info) + section('e', ea) + section('v', vars)));
  EXPECT_EQ("", initialize_with(path));
  EXPECT_EQ("next-line", runs(info_keymap, "q"));
  EXPECT_EQ("", runs(info_keymap, "n"));
  EXPECT_EQ("", runs(info_keymap, "\x18\x03"));
  EXPECT_EQ("quit", runs(info_keymap, "\x0b"));
  EXPECT_EQ("prev-line", runs(info_keymap, "\x8b"));
  EXPECT_EQ("up-node", runs(info_keymap, "\033OB"));
  EXPECT_EQ("scroll-forward", runs(info_keymap, " "));  // a default left alone
  EXPECT_EQ("echo-area-end-of-line", runs(echo_area_keymap, "\x01"));
  // Unbinding n takes away the last registration of next-node. Quit loses both of its default
  // keys, q and C-x C-c, and is left with the C-k given in the file.
  EXPECT_TRUE(registrations(cmd(CMD_info_next_node), info_keymap).empty());
  EXPECT_EQ(std::vector<std::string>{"\x0b"}, registrations(cmd(CMD_info_quit), info_keymap));
  expect_consistent(info_keymap);

  EXPECT_EQ(0, window_scroll_step);
  EXPECT_EQ(7, min_search_length);
  // Page Only is stored as the number 2. The name is spelled without the u here and with it in
  // CompiledSourceReadsBackAsItsBindingsAndSettings, and both must reach this variable.
  EXPECT_EQ(2, info_scroll_behaviour);
  EXPECT_EQ(1, ISO_Latin_p);  // "on" names no choice
  EXPECT_EQ(1, auto_tiling_p);
}

TEST_F(KeymapTest, MissingFunctionKeyRecordIsSkipped) {
  // No terminal strings are set in this test, so the Delete record cannot be decoded. It has to be
  // skipped as a whole, command number included, for the record of z to be read correctly.
  std::string info =
      bytes({0}) + rec(bytes({0x0B, TK_DELETE}), CMD_info_quit) + rec("z", CMD_info_quit);
  std::string path = write("keys", key_file(section('i', info)));
  EXPECT_EQ("", initialize_with(path));
  EXPECT_EQ("quit", runs(info_keymap, "z"));
  // z comes first because the key file's records are bound after the defaults.
  EXPECT_EQ((std::vector<std::string>{"z", "q", "\x18\x03"}),
            registrations(cmd(CMD_info_quit), info_keymap));
}

TEST_F(KeymapTest, LaterSectionReplacesAnEarlierOne) {
  // The sections are not merged: the second replaces both the bindings and the stop flag of the
  // first, so a stays unbound and the defaults come back.
  std::string path = write("keys", key_file(section('i', bytes({1}) + rec("a", CMD_info_quit)) +
                                            section('i', bytes({0}) + rec("b", CMD_info_quit))));
  EXPECT_EQ("", initialize_with(path));
  EXPECT_EQ("", runs(info_keymap, "a"));
  EXPECT_EQ("quit", runs(info_keymap, "b"));
  EXPECT_EQ("quit", runs(info_keymap, "q"));  // the second section's stop flag is 0
}

TEST_F(KeymapTest, DamagedSectionTableInstallsDefaultsAndEarlierSections) {
  // The first section is sound and asks for no defaults; the second has an unknown code, which
  // makes the whole file invalid. The stop flag counts only in a valid file, yet the bindings
  // recorded before the damage are still applied.
  std::string path = write(
      "keys", key_file(section('i', bytes({1}) + rec("a", CMD_info_quit)) + section('x', "")));
  std::string err = initialize_with(path);
  EXPECT_EQ("info: Invalid bindcomp file `" + path +
                "' (bad section code) -- run bindcomp to update it\n",
            err);
  EXPECT_EQ("quit", runs(info_keymap, "a"));
  EXPECT_EQ("next-node", runs(info_keymap, "n"));  // stop flag not honoured
}

TEST_F(KeymapTest, RecordsCutShortAreReported) {
  // The three sections end at different points of a record: after the key without its NUL, after
  // the NUL without a command number, and after a variable's name without a value.
  std::string info = bytes({0}) + rec("a", CMD_info_quit) + "b";
  // The length is given because a string made from the bare literal would stop at the NUL. For the
  // same reason the name below gets 12, eleven letters and its NUL.
  std::string ea = bytes({0}) + rec("a", CMD_ea_abort) + std::string("c\0", 2);
  std::string vars = var("min-search-length", "3") + std::string("scroll-step\0", 12);
  std::string path =
      write("keys", key_file(section('i', info) + section('e', ea) + section('v', vars)));
  EXPECT_EQ(
      "info: Bad data in bindcomp file -- some key bindings ignored\n"
      "info: Bad data in bindcomp file -- some key bindings ignored\n"
      "info: Bad data in bindcomp file -- some var settings ignored\n",
      initialize_with(path));
  // Only the first is kept for the echo area.
  EXPECT_STREQ("Bad data in bindcomp file -- some key bindings ignored", key_file_first_message());
  // Records ahead of the cut stay in force; only the incomplete one is dropped, so scroll-step
  // still has its earlier value of 1.
  EXPECT_EQ("quit", runs(info_keymap, "a"));
  EXPECT_EQ("echo-area-abort", runs(echo_area_keymap, "a"));
  EXPECT_EQ(3, min_search_length);
  EXPECT_EQ(1, window_scroll_step);
}

TEST_F(KeymapTest, CompiledSourceReadsBackAsItsBindingsAndSettings) {
  xterm_keys();
  // The doubled backslashes reach the compiler as one: \kd is the Down key and \m^f is M-C-f, the
  // byte 0x86. Lines before the first # heading belong to the ordinary windows.
  const char source[] =
      "q next-line\n"
      "\\kd prev-line\n"
      "^x^f invalid\n"
      "\\m^f quit\n"
      "^K up-node\n"
      "#echo-area\n"
      "^a echo-area-end-of-line\n"
      "#var\n"
      "scroll-step=5\n"
      "scroll-behaviour=Page Only\n"
      "automatic-footnotes=On\n";
  // The full round trip: compiled to a file, written, read back and bound, so that the compiler
  // and the reader have to agree on the format.
  std::string path = compiled(source);
  ASSERT_NE("", path);
  EXPECT_EQ("", initialize_with(path));
  EXPECT_EQ("next-line", runs(info_keymap, "q"));
  EXPECT_EQ("prev-line", runs(info_keymap, "\033OB"));
  EXPECT_EQ("", runs(info_keymap, "\x18\x06"));
  // Unbinding C-x C-f must leave its neighbour C-x C-v in the same nested map alone.
  EXPECT_EQ("view-file", runs(info_keymap, "\x18\x16"));
  EXPECT_EQ("quit", runs(info_keymap, "\x86"));
  // A plain C-k in the source has to come back as C-k, although its byte also introduces the
  // function-key codes in a compiled file.
  EXPECT_EQ("up-node", runs(info_keymap, "\x0b"));
  EXPECT_EQ("echo-area-end-of-line", runs(echo_area_keymap, "\x01"));
  EXPECT_EQ(5, window_scroll_step);
  EXPECT_EQ(2, info_scroll_behaviour);
  EXPECT_EQ(1, auto_footnotes_p);
  expect_consistent(info_keymap);
  expect_consistent(echo_area_keymap);
}

// A key file names commands by number: every command name that bindcomp
// compiles reaches the reader's command of that name.
TEST_F(KeymapTest, EveryCommandNameCompilesToThatCommand) {
  // One key can show one command, so a single file covers at most these 62. Were there 100
  // commands, the first file would take numbers 0 to 61 and the second 62 to 99, starting again at
  // a.
  const std::string keys = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int first = 0; first < COMMAND_COUNT; first += static_cast<int>(keys.size())) {
    const int end = std::min<int>(COMMAND_COUNT, first + static_cast<int>(keys.size()));
    std::string source;
    for (int n = first; n < end; n++)
      source += std::string(1, keys[n - first]) + " " + function_doc_array[n].name + "\n";
    std::string path = compiled(source);
    ASSERT_NE("", path);
    // The maps of the previous round must go before new ones are built, or their registrations
    // would remain in the command table. In the first round both pointers are null.
    keymap_discard_keymap(info_keymap, nullptr);
    keymap_discard_keymap(echo_area_keymap, nullptr);
    info_keymap = echo_area_keymap = nullptr;
    EXPECT_EQ("", initialize_with(path));
    // Each key is expected to run the command whose name stood beside it in the source, so a
    // compiler table numbered differently from function_doc_array fails at the first command out
    // of place.
    for (int n = first; n < end; n++)
      EXPECT_EQ(function_doc_array[n].name, runs(info_keymap, std::string(1, keys[n - first])));
  }
}

}  // namespace
