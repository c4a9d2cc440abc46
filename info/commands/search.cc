// Searches of the document for a string or regular expression.

#include "commands/search.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/report.h"
#include "base/settings.h"
#include "commands/footnotes.h"
#include "commands/handlers.h"
#include "commands/isearch.h"
#include "document/search.h"
#include "i18n.h"
#include "mbstr.h"
#include "screen/window.h"
#include "session/command-table.h"
#include "session/dispatch.h"
#include "session/echo-area.h"
#include "session/history.h"
#include "session/input.h"
#include "strformat.h"
#include "xalloc.h"

int use_regex = 1;

void info_toggle_regexp(WINDOW *, int, unsigned char) {
  use_regex = !use_regex;
  window_message_in_echo_area("%s", use_regex ? _("Using regular expressions for searches.")
                                              : _("Using literal strings for searches."));
}

char *search_string = nullptr;
int search_string_size = 0;
int last_search_direction = 0;
int last_search_case_sensitive = 0;

namespace {

// The index of the last tag named name, or -1.
int64_t last_tag_named(TAG **tags, const char *name) {
  int64_t found = -1;
  for (int64_t i = 0; tags[i]; i++)
    if (strcmp(tags[i]->nodename, name) == 0) found = i;
  return found;
}

}  // namespace

FILE_BUFFER *file_buffer_of_window(WINDOW *window) {
  if (!window || !window->node) return nullptr;
  const NODE *node = window->node;
  const char *name = node->main_file && *node->main_file ? node->main_file : node->filename;
  if (!name || !*name) return nullptr;
  return info_find_file(name);
}

int info_search_in_node_internal(const char *string, NODE *node, int64_t start, WINDOW *window,
                                 int dir, int case_sensitive, int match_nodename, int match_regexp,
                                 int64_t *poff, SEARCH_BINDING *resbnd) {
  if (start < 0) return -1;
  uint32_t flags = case_sensitive ? 0u : static_cast<uint32_t>(SB_FOLD_CASE);
  if (isearch_is_active) flags |= SB_FAR_END;

  int result = 1;
  int64_t offset = 0;
  if (match_nodename && node->nodename && node->contents) {
    int64_t label = string_in_line("Node:", node->contents);
    if (label != -1) {
      label += skip_whitespace(node->contents + label);
      SEARCH_BINDING name{node->nodename, 0, static_cast<int64_t>(strlen(node->nodename)), flags};
      int64_t in_name;
      int r = match_regexp ? regexp_search(string, &name, &in_name, resbnd)
                           : search(string, &name, &in_name);
      if (r == 2) return 2;
      if (r == 0) {
        // The header line shows the name: report the match where it is
        // shown, and keep it inside the node.
        offset = std::min(label + in_name, node->nodelen);
        if (resbnd) {
          resbnd->buffer = node->contents;
          resbnd->start = std::min(resbnd->start + label, node->nodelen);
          resbnd->end = std::min(resbnd->end + label, node->nodelen);
        }
        result = 0;
      }
    }
  }

  if (result != 0) {
    // The header line is never searched here: the text runs from the body.
    int64_t from = std::min(std::max(start, node->body_start), node->nodelen);
    SEARCH_BINDING text{node->contents, from, node->nodelen, flags};
    if (dir < 0) {
      text.end = node->body_start;
      text.flags |= SB_FAR_END;  // the start of the match, as going forward
      if (match_regexp) {
        // The matches are collected from the body to the node's end, as for
        // a search forward, so that a match that begins at the start but
        // runs past it is taken, and stepping back from match to match
        // finds each one whatever searches came before.
        SEARCH_BINDING all{node->contents, node->body_start, node->nodelen, flags};
        int64_t ignored;
        if (regexp_search(string, &all, &ignored, nullptr) == 2) return 2;
      }
    }
    int r = match_regexp ? regexp_search(string, &text, &offset, resbnd)
                         : search(string, &text, &offset);
    if (r == 2) return 2;
    result = r == 0 ? 0 : 1;
  }

  if (result != 0) return result;
  *poff = offset;
  if (window) {
    set_remembered_pagetop_and_point(window);
    if (window->node != node) window_set_node_of_window(window, node);
    window->point = offset;
    window_adjust_pagetop(window);
    window->flags |= WINDOW_NEEDS_UPDATE;
  }
  return 0;
}

int64_t info_search_in_node(const char *string, NODE *node, int64_t start, WINDOW *window, int dir,
                            int case_sensitive, int match_regexp) {
  int64_t offset;
  if (info_search_in_node_internal(string, node, start, window, dir, case_sensitive, 0,
                                   match_regexp, &offset, nullptr) == 0)
    return offset;
  return -1;
}

int64_t info_target_search_node(NODE *node, const char *label, int64_t start, int match_regexp) {
  std::string target = label ? label : "";
  if (target.empty()) return 0;
  const int regexp = match_regexp && use_regex;
  for (;;) {
    int64_t offset = info_search_in_node(target.c_str(), node, start, nullptr, 1, 0, regexp);
    if (offset != -1) return offset;
    // Try the label without its last word: "alpha, beta", "alpha,", "alpha".
    // A cut at the very start leaves the empty label, found where the
    // search starts.
    size_t cut = target.find_last_of(" \t,");
    if (cut == std::string::npos) return -1;
    target.resize(cut);
  }
}

int info_search_internal(const char *string, WINDOW *window, int dir, int case_sensitive,
                         SEARCH_BINDING *resbnd) {
  if (!window || !window->node) return -1;
  FILE_BUFFER *file_buffer = file_buffer_of_window(window);
  NODE *node = window->node;
  const std::string initial_nodename = node->nodename ? node->nodename : "";

  int64_t start = resbnd && resbnd->start != -1 ? resbnd->start : window->point + dir;
  int64_t offset;
  int result = info_search_in_node_internal(string, node, start, window, dir, case_sensitive, 0,
                                            use_regex, &offset, resbnd);
  if (result == 0) {
    if (!echo_area_is_active && !isearch_is_active) window_clear_echo_area();
    return 0;
  }
  if (result == 2) return -1;

  if (!file_buffer || initial_nodename == "*" || !(file_buffer->flags & NF_TAG_TABLE) ||
      !file_buffer->tags)
    return -1;
  // The walk works on the tags as they are now; a file that changes on disk
  // meanwhile is loaded afresh with new tags, and the walk then stops.
  TAG **tags = file_buffer->tags;
  const std::string filename = file_buffer->filename ? file_buffer->filename : "";
  int64_t current = last_tag_named(tags, initial_nodename.c_str());
  if (current < 0) return -1;
  int64_t count = 0;
  while (tags[count])
    count++;

  const char *wrap_message = nullptr;
  // The subfile searched last, named as the tags name it: the node's own
  // file name may carry a compression suffix that the tag's path lacks.
  std::string last_file = tags[current]->filename ? tags[current]->filename : "";
  // Each step visits one further entry; after a whole round every node
  // has been searched, so the walk cannot go on for ever.
  for (int64_t steps = 0; steps <= count; steps++) {
    info_gather_typeahead();
    if (info_input_pending_p() == '\a') return -1;
    if (file_buffer->tags != tags) return -1;

    int64_t previous = current;
    int64_t skipped = 0;
    do {
      current += dir;
      if (current < 0) {
        current = count - 1;
        wrap_message = N_("Search continued from the end of the document.");
      } else if (current >= count) {
        current = 0;
        wrap_message = N_("Search continued from the beginning of the document.");
      }
      if (++skipped > count) return -1;  // nothing but anchors
    } while (tags[current]->nodelen == 0);
    if (current == previous) return -1;  // a single node: already searched

    TAG *tag = tags[current];
    if (last_file != tag->filename) {
      last_file = tag->filename;
      if (!echo_area_is_active)
        window_message_in_echo_area(_("Searching subfile %s ..."),
                                    filename_non_directory(tag->filename));
    }

    // The buffer is at hand, so the node is taken from it by its exact
    // name; only when that fails does the general lookup run, which also
    // says why.
    NODE *next = info_get_node_of_file_buffer(tag->nodename, file_buffer);
    if (!next) next = info_get_node(filename.c_str(), tag->nodename, NODE_NAME_VERBATIM);
    if (!next) {
      if (!echo_area_is_active) {
        if (info_recent_file_error)
          info_error("%s", info_recent_file_error);
        else
          info_error(msg_cant_file_node, filename_non_directory(filename.c_str()), tag->nodename);
      }
      return -1;
    }

    result = info_search_in_node_internal(string, next, dir > 0 ? 0 : next->nodelen, window, dir,
                                          case_sensitive, 1, use_regex, &offset, resbnd);
    if (result == 0) {
      remember_window_and_node(window, next);
      if (!echo_area_is_active) {
        if (wrap_message)
          window_message_in_echo_area("%s", _(wrap_message));
        else
          window_clear_echo_area();
      }
      return 0;
    }
    const bool back_at_start = next->nodename && initial_nodename == next->nodename;
    free(next);
    if (result == 2 || back_at_start) return -1;
  }
  return -1;
}

void info_search_1(WINDOW *window, int count, unsigned char, int case_sensitive, int prompt) {
  int dir = 1;
  int64_t times = count;
  if (count < 0) {
    dir = -1;
    times = -times;
  }
  if (times == 0) times = 1;

  if (!search_string) {
    search_string_size = 100;
    search_string = static_cast<char *>(xmalloc(static_cast<size_t>(search_string_size)));
    search_string[0] = '\0';
  }

  if (prompt) {
    const char *format = _("%s%s%s [%s]: ");
    const char *kind = use_regex ? _("Regexp search") : _("Search");
    const char *how = case_sensitive ? _(" case-sensitively") : "";
    const char *way = dir < 0 ? _(" backward") : "";
    // The last string, which an empty answer searches for again, may fill
    // the line: the prompt shows it shortened.
    std::string shown =
        echo_area_prompt_default(search_string, string_printf(format, kind, how, way, "").size());
    std::string prompt = string_printf(format, kind, how, way, shown.c_str());
    char *line = info_read_in_echo_area(window, prompt.c_str());
    if (!line) {
      info_abort_key(window, 0, 0);
      return;
    }
    if (*line) {
      size_t len = strlen(line);
      if (len + 1 > static_cast<size_t>(search_string_size)) {
        search_string_size = saturate(static_cast<int64_t>(len) + search_string_size + 50);
        search_string = static_cast<char *>(
            xrealloc(search_string, std::max(len + 1, static_cast<size_t>(search_string_size))));
      }
      memcpy(search_string, line, len + 1);
    }
    free(line);
  }

  if (mbslen(search_string) < static_cast<size_t>(std::max(min_search_length, 0))) {
    info_error("%s", _("Search string too short"));
    return;
  }
  if (!case_sensitive && has_upper_case(search_string)) case_sensitive = 1;

  WINDOW *win = active_window;
  const int32_t old_pagetop = win->pagetop;
  bool found = true;
  for (int64_t i = 0; i < times; i++) {
    SEARCH_BINDING from{nullptr, literal_start_before(win, win->point, search_string), 0, 0};
    SEARCH_BINDING *start = dir < 0 && !use_regex ? &from : nullptr;
    if (info_search_internal(search_string, win, dir, case_sensitive, start) != 0) {
      found = false;
      break;
    }
  }

  if (found || info_error_was_printed) {
    if (win->pagetop != old_pagetop) {
      const int32_t new_pagetop = win->pagetop;
      win->pagetop = old_pagetop;
      set_window_pagetop(win, new_pagetop);
    }
    footnotes_follow(active_window);
  } else {
    info_error("%s", _("Search failed."));
  }
  info_gc_file_buffers();
}

void info_search(WINDOW *window, int count, unsigned char key) {
  last_search_direction = count > 0 ? 1 : -1;
  last_search_case_sensitive = 0;
  info_search_1(window, count, key, 0, 1);
}

void info_search_case_sensitively(WINDOW *window, int count, unsigned char key) {
  last_search_direction = count > 0 ? 1 : -1;
  last_search_case_sensitive = 1;
  info_search_1(window, count, key, 1, 1);
}

void info_search_backward(WINDOW *window, int count, unsigned char key) {
  last_search_direction = count > 0 ? -1 : 1;
  last_search_case_sensitive = 0;
  info_search_1(window, saturate(-static_cast<int64_t>(count)), key, 0, 1);
}

void info_search_next(WINDOW *window, int count, unsigned char key) {
  if (!last_search_direction) {
    info_error("%s", _("No previous search string"));
    return;
  }
  info_search_1(window, saturate(static_cast<int64_t>(last_search_direction) * count), key,
                last_search_case_sensitive, 0);
}

void info_search_previous(WINDOW *window, int count, unsigned char key) {
  if (!last_search_direction) {
    info_error("%s", _("No previous search string"));
    return;
  }
  info_search_1(window, saturate(-static_cast<int64_t>(last_search_direction) * count), key,
                last_search_case_sensitive, 0);
}

bool has_upper_case(const char *string) {
  for (const char *p = string; *p; p++)
    if (isupper(static_cast<unsigned char>(*p))) return true;
  return false;
}

// Where a literal search backward starts so that it takes the nearest match
// that begins before offset, as a regular-expression search does: the
// literal search takes only a match that ends by its start, so the start
// lies one match length on. Also a match that ends just where the next one
// begins is then found.
int64_t literal_start_before(const WINDOW *window, int64_t offset, const char *string) {
  const int64_t start = offset - 1 + static_cast<int64_t>(strlen(string));
  return window->node ? std::min(start, window->node->nodelen) : start;
}
