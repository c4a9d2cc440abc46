// Fixtures of the echo area's tests: a line being read on a fresh screen,
// reads that run the interactive loop on keys fed to it, candidate lists,
// and a command of the test's own bound in the echo area's map.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "document/references.h"
#include "screen/window.h"
#include "session/dispatch.h"
#include "session/echo-area.h"
#include "session/history.h"
#include "session/loop.h"
#include "testing/fake-terminal.h"
#include "testing/loop-test.h"
#include "xalloc.h"

// A fresh 80x24 screen and an empty kill ring, with standard input at its
// end so that a notice does not wait.
class EchoArea : public ::testing::Test {
 protected:
  void SetUp() override {
    forget_all_histories();
    setup_screen(80, 24);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    close(devnull);
    kill_ring_index = 0;
    kill_ring_loc = 0;
    echo_area_last_command_was_kill = 0;
    echo_area_is_active = 0;
    info_aborted_echo_area = 0;
    info_explicit_arg = 0;
    ea_last_executed_command = nullptr;
    echo_area_completion_items = nullptr;
    echo_area_completions_window = nullptr;
    calling_window = nullptr;
  }

  // Starts a line with prompt and the typed text, point at its end.
  void start(const char *prompt, const std::string &text) {
    initialize_input_line(prompt);
    echo_area_initialize_node();
    remember_calling_window(windows);
    echo_area_is_active = 1;
    active_window = the_echo_area;
    ea_last_executed_command = nullptr;
    type(text);
  }
  void type(const std::string &text) {
    for (unsigned char c : text)
      ea_insert(the_echo_area, 1, c);
  }
  // Runs a command as dispatch would: the kill flag falls back to 0 after a
  // command that did not kill, and the command is remembered.
  void run(COMMAND_FUNCTION *command, int count = 1, unsigned char key = 0) {
    int kills = echo_area_last_command_was_kill;
    command(the_echo_area, count, key);
    if (echo_area_last_command_was_kill == kills) echo_area_last_command_was_kill = 0;
    ea_last_executed_command = command;
  }
  std::string text() const {
    return std::string(input_line + input_line_beg,
                       static_cast<size_t>(input_line_end - input_line_beg));
  }
  int point() const { return input_line_point - input_line_beg; }
  std::vector<std::string> ring() const {
    return std::vector<std::string>(kill_ring, kill_ring + kill_ring_index);
  }
};

inline REFERENCE **make_list(const std::vector<std::string> &labels) {
  REFERENCE **list = xnew_array<REFERENCE *>(labels.size() + 1);
  for (size_t i = 0; i < labels.size(); i++) {
    list[i] = static_cast<REFERENCE *>(xzalloc(sizeof(REFERENCE)));
    list[i]->label = xstrdup(labels[i].c_str());
  }
  list[labels.size()] = nullptr;
  return list;
}

// Reads that run the interactive loop on keys fed to it.
class Reads : public EchoArea {
 protected:
  std::string body = numbered_lines(100);
  NODE node = make_node(body);
  void SetUp() override {
    EchoArea::SetUp();
    loop_test::start_session(&node);
  }
  void TearDown() override { alarm(0); }
  // The answer of a read of keys, or "(null)" when it was aborted.
  std::string read(const std::string &keys, REFERENCE **list = nullptr, int must = 1) {
    loop_test::feed(keys);
    char *answer = list ? info_read_completing_internal(windows, "Name: ", list, must)
                        : info_read_in_echo_area(windows, "Name: ");
    std::string result = answer ? answer : "(null)";
    free(answer);
    EXPECT_EQ(0, echo_area_is_active);
    EXPECT_EQ(windows, active_window);
    return result;
  }
};

// A command bound for the test in the echo-area map.
inline COMMAND_FUNCTION *probe_action = nullptr;
inline COMMAND probe = {[](WINDOW *w, int c, unsigned char k) { probe_action(w, c, k); }, "probe",
                        nullptr, ""};
