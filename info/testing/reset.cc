// The reset between unit tests (testing/reset.h): the registry of the
// layers' parts, the test listener that runs them, and the part of the
// process itself (environment, working directory, locale, standard input,
// signals) and of the base layer (settings, reports, messages).

#include "testing/reset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/report.h"
#include "base/settings.h"

// Keeps one test's changes to the process from reaching the next. Static initialisers register
// globals and reset functions in two lists before the tests run, and a listener takes a snapshot
// as each suite and each test begins. At the end the registered resets run first, while the
// globals still hold what the test left in them, and only then are the saved values copied back
// over them.
extern char **environ;

namespace {

struct Kept {
  void *global;
  size_t size;
};

// A local static is built on first use, so initialisers in other source files can register
// whatever order they run in.
std::vector<Kept> &kept_globals() {
  static std::vector<Kept> kept;
  return kept;
}

std::vector<std::pair<ResetLayer, void (*)()>> &resets() {
  static std::vector<std::pair<ResetLayer, void (*)()>> list;
  return list;
}

// The signals that the reader or the tests handle.
const int kSignals[] = {SIGTSTP, SIGTTOU, SIGTTIN, SIGWINCH, SIGQUIT, SIGINT,
                        SIGUSR1, SIGTERM, SIGHUP,  SIGCHLD,  SIGPIPE, SIGALRM};

// What the process and the kept globals were when a test or suite began.
class Snapshot {
 public:
  void take() {
    // Values are stored in registry order, since put_back pairs them with the globals by index
    // alone.
    values_.clear();
    for (const Kept &k : kept_globals()) {
      const auto *bytes = static_cast<const unsigned char *>(k.global);
      values_.emplace_back(bytes, bytes + k.size);
    }
    environment_.clear();
    for (char **e = environ; e && *e; e++) {
      const char *eq = strchr(*e, '=');
      if (eq) environment_[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    char *cwd = getcwd(nullptr, 0);
    cwd_ = cwd ? cwd : "";
    free(cwd);
    const char *locale = setlocale(LC_ALL, nullptr);
    locale_ = locale ? locale : "C";
    // A descriptor is still held here if take runs again without a put_back between.
    if (stdin_ >= 0) close(stdin_);
    // Gives -1 when descriptor 0 is closed, which put_back takes as the order to close it again.
    stdin_ = dup(0);
    sigprocmask(SIG_BLOCK, nullptr, &mask_);
    for (size_t i = 0; i < std::size(kSignals); i++)
      sigaction(kSignals[i], nullptr, &actions_[i]);
  }

  void put_back() {
    // No alarm of the test may go off in a later one.
    alarm(0);
    for (size_t i = 0; i < std::size(kSignals); i++)
      sigaction(kSignals[i], &actions_[i], nullptr);
    // The mask follows the handlers, so a pending signal that this unblocks meets the restored
    // action and not the test's.
    sigprocmask(SIG_SETMASK, &mask_, nullptr);
    if (stdin_ >= 0) {
      dup2(stdin_, 0);
      close(stdin_);
      stdin_ = -1;
    } else {
      close(0);
    }
    setlocale(LC_ALL, locale_.c_str());
    if (!cwd_.empty() && chdir(cwd_.c_str()) != 0)
      fprintf(stderr, "cannot return to %s: %s\n", cwd_.c_str(), strerror(errno));
    // Names are gathered first because unsetenv shifts the entries of environ that the loop is
    // walking.
    std::vector<std::string> gone;
    for (char **e = environ; e && *e; e++) {
      const char *eq = strchr(*e, '=');
      if (!eq) continue;
      std::string name(*e, static_cast<size_t>(eq - *e));
      if (!environment_.count(name)) gone.push_back(name);
    }
    for (const std::string &name : gone)
      unsetenv(name.c_str());
    for (const auto &[name, value] : environment_) {
      const char *now = getenv(name.c_str());
      if (!now || value != now) setenv(name.c_str(), value.c_str(), 1);
    }
    const std::vector<Kept> &kept = kept_globals();
    // A global registered after take has no saved value and is left alone: with 5 values and 7
    // globals, the last two keep what they hold.
    for (size_t i = 0; i < values_.size() && i < kept.size(); i++)
      memcpy(kept[i].global, values_[i].data(), kept[i].size);
  }

 private:
  std::vector<std::vector<unsigned char>> values_;
  std::map<std::string, std::string> environment_;
  std::string cwd_;
  std::string locale_;
  int stdin_ = -1;
  sigset_t mask_{};
  struct sigaction actions_[std::size(kSignals)] = {};
};

// The layers' resets, highest layer first.
void reset_structures() {
  std::vector<std::pair<ResetLayer, void (*)()>> list = resets();
  // Stable, so resets of the same layer run in the order they were registered.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto &a, const auto &b) { return a.first > b.first; });
  for (const auto &[layer, reset] : list)
    reset();
}

class StateReset : public ::testing::EmptyTestEventListener {
  void OnTestSuiteStart(const ::testing::TestSuite &) override { suite_.take(); }
  void OnTestStart(const ::testing::TestInfo &) override { test_.take(); }
  void OnTestEnd(const ::testing::TestInfo &) override {
    reset_structures();
    test_.put_back();
  }
  // After a suite's last test the resets run a second time, so each must cope with structures
  // already gone.
  void OnTestSuiteEnd(const ::testing::TestSuite &) override {
    reset_structures();
    suite_.put_back();
  }

  Snapshot suite_, test_;
};

const bool base_kept = [] {
  for (int *setting :
       {&raw_escapes_p, &show_malformed_multibyte_p, &vi_keys_p, &ISO_Latin_p,
        &info_error_rings_bell_p, &auto_footnotes_p, &auto_tiling_p, &gc_compressed_files,
        &show_index_match, &info_scroll_behaviour, &cursor_movement_scrolls_p, &scroll_last_node,
        &min_search_length, &info_error_was_printed})
    keep_global(*setting);
  keep_global(info_report_sink);
  for (const char **message :
       {&msg_cant_find_node, &msg_cant_file_node, &msg_cant_find_window, &msg_cant_find_point,
        &msg_cant_kill_last, &msg_no_menu_node, &msg_no_foot_node, &msg_no_xref_node,
        &msg_no_pointer, &msg_unknown_command, &msg_term_too_dumb, &msg_at_node_bottom,
        &msg_at_node_top, &msg_one_window, &msg_win_too_small, &msg_cant_make_help})
    keep_global(*message);
  ::testing::UnitTest::GetInstance()->listeners().Append(new StateReset);
  return true;
}();

}  // namespace

// The bytes are saved and restored with memcpy, so the global must be trivially copyable and live
// until the last test ends. For a pointer only the address comes back, not what it points to.
void keep_global(void *global, size_t size) {
  kept_globals().push_back(Kept{global, size});
}

void add_state_reset(ResetLayer layer, void (*reset)()) {
  resets().emplace_back(layer, reset);
}
