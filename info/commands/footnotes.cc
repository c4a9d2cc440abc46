// Footnotes: a node's footnotes, found below its marker line or in a node of
// its own, shown in a window at the bottom of the screen that holds the
// generated node "*Footnotes*".

#include "commands/footnotes.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/report.h"
#include "base/settings.h"
#include "base/text-buffer.h"
#include "commands/handlers.h"
#include "commands/search.h"
#include "document/references.h"
#include "i18n.h"
#include "screen/window.h"
#include "session/echo-area.h"
#include "session/history.h"
#include "xalloc.h"

const char footnote_nodename[] = "*Footnotes*";

namespace {

const char footnote_marker[] = "---------- Footnotes ----------";

// The node that holds node's footnotes, and the offset of the line that
// introduces them there: node itself below its marker line, or a separate
// node named after it with "-Footnotes" that one of its cross references
// names. *separate is set when the source is a node of its own (the caller
// frees that record).
NODE *footnotes_source(NODE *node, int64_t *offset, bool *separate) {
  *separate = false;
  long found = info_search_in_node(footnote_marker, node, 0, nullptr, 1, 0, 0);
  if (found >= 0) {
    *offset = found;
    return node;
  }
  if (!node->nodename) return nullptr;
  // Either the name itself, or "NAME-Footnote-N" for a reference to one
  // footnote of it.
  std::string wanted = std::string(node->nodename) + "-Footnotes";
  const size_t len = wanted.size();
  REFERENCE **refs = info_xrefs_of_node(node);
  NODE *source = nullptr;
  for (REFERENCE **r = refs; r && *r; r++) {
    const char *name = (*r)->nodename;
    if (!name) continue;
    bool matches =
        wanted == name || (strncmp(name, wanted.c_str(), len - 1) == 0 && name[len - 1] == '-' &&
                           isdigit(static_cast<unsigned char>(name[len])));
    if (!matches) continue;
    source = info_get_node(node->main_file ? node->main_file : node->filename, wanted.c_str(),
                           NODE_NAME_DEFAULT);
    break;
  }
  info_free_references(refs);
  if (!source) return nullptr;
  *offset = 0;
  *separate = true;
  return source;
}

}  // namespace

WINDOW *find_footnotes_window() {
  for (WINDOW *w = windows; w; w = w->next)
    if (internal_info_node_p(w->node) && w->node->nodename &&
        strcmp(w->node->nodename, footnote_nodename) == 0)
      return w;
  return nullptr;
}

NODE *make_footnotes_node(NODE *node) {
  if (!node || !node->contents) return nullptr;
  int64_t offset = 0;
  bool separate = false;
  NODE *source = footnotes_source(node, &offset, &separate);
  if (!source) return nullptr;

  // The footnotes start on the line after the marker (or after the
  // separate node's header line).
  const char *text = source->contents;
  const int64_t end = source->nodelen;
  if (offset < 0) offset = 0;
  if (offset > end) offset = end;
  const void *newline = memchr(text + offset, '\n', static_cast<size_t>(end - offset));
  offset = newline ? static_cast<const char *>(newline) - text + 1 : end;

  TEXT_BUFFER buf;
  text_buffer_init(&buf);
  text_buffer_printf(&buf, _("*** Footnotes appearing in the node `%s' ***\n"),
                     node->nodename ? node->nodename : "");
  text_buffer_add_string(&buf, text + offset, static_cast<size_t>(end - offset));
  text_buffer_add_char(&buf, '\0');
  if (separate) free(source);

  NODE *result = static_cast<NODE *>(xzalloc(sizeof(NODE)));
  result->contents = buf.base;
  result->nodelen = static_cast<int64_t>(buf.used) - 1;
  name_internal_node(result, const_cast<char *>(footnote_nodename));
  return result;
}

int info_get_or_remove_footnotes(WINDOW *window) {
  WINDOW *fw = find_footnotes_window();
  if (window == fw) return FN_FOUND;
  // The echo area shows the line being read, never a node with footnotes.
  if (!window || window == the_echo_area) return FN_UNFOUND;
  NODE *fresh = make_footnotes_node(window->node);

  if (fw && !fresh && windows->next) {
    info_delete_window_internal(fw);
    fw = nullptr;
  }

  if (fresh && !fw) {
    // The footnotes window goes at the bottom of the screen.
    WINDOW *last = windows;
    while (last->next)
      last = last->next;
    WINDOW *was_active = active_window;
    active_window = last;
    fw = window_make_window(fresh);
    active_window = was_active;
    if (!fw) {
      free(fresh->contents);
      free(fresh);
      if (auto_footnotes_p) inform_in_echo_area(_("Footnotes could not be displayed"));
      return FN_UNABLE;
    }
  }

  if (fresh) {
    window_set_node_of_window(fw, fresh);
    // Just as tall as the footnotes, as far as the neighbours allow.
    int64_t amount = static_cast<int64_t>(fw->line_count) - static_cast<int64_t>(fw->height);
    window_change_window_height(fw, static_cast<int>(amount));
    remember_window_and_node(fw, fresh);
    add_gcable_pointer(fresh->contents);
  }
  return fresh ? FN_FOUND : FN_UNFOUND;
}

void info_show_footnotes(WINDOW *window, int count, unsigned char) {
  if (count < 0) {
    WINDOW *fw = find_footnotes_window();
    if (fw && windows->next) info_delete_window_internal(fw);
    return;
  }
  switch (info_get_or_remove_footnotes(window)) {
    case FN_UNFOUND:
      info_error("%s", msg_no_foot_node);
      break;
    case FN_UNABLE:
      info_error("%s", msg_win_too_small);
      break;
    default:
      break;
  }
}

// With automatic footnotes, the footnotes follow a change of window or node.
void footnotes_follow(WINDOW *window) {
  if (auto_footnotes_p) info_get_or_remove_footnotes(window);
}
