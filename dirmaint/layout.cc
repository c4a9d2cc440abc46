/*
 * Completes the texts of new entries from a source name and a description, then lays them out in
 * columns. Each step builds a whole new string before set_text stores it, because the views taken
 * from an entry point into its current text. The missing_ flags choose which entries are
 * completed. add_missing_names has to run before add_missing_basenames, since the latter clears
 * both name flags. For the layout, split_entry cuts an entry in two, and format_entry pads and
 * wraps the halves.
 */
#include "layout.h"

#include <cstring>

#include "parse.h"
#include "strformat.h"
#include "textutil.h"

namespace {

bool ends_with_newline(const INPUT_ENTRY *e) {
  return e->text && e->text_len > 0 && e->text[e->text_len - 1] == '\n';
}

std::string_view entry_text(const INPUT_ENTRY *e) {
  return e->text ? std::string_view(e->text, static_cast<size_t>(e->text_len)) : std::string_view();
}

void set_text(INPUT_ENTRY *e, const std::string &text) {
  set_entry_text(e, text.data(), static_cast<int64_t>(text.size()));
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

void add_missing_basenames(INPUT_ENTRY *entries, const char *base) {
  static const char placeholder[] = ": (). ";
  for (INPUT_ENTRY *e = entries; e; e = e->next) {
    if (!e->missing_basename) continue;
    std::string text(entry_text(e));
    size_t at = text.find(placeholder);
    // An entry made from a lone description holds no placeholder. Its text stays as it is, yet
    // both flags are cleared below, so add_missing_names would then pass it by.
    if (at != std::string::npos) {
      text.replace(at, sizeof placeholder - 1, string_printf(": (%s). ", base));
      set_text(e, text);
    }
    e->missing_name = 0;
    e->missing_basename = 0;
  }
}

void add_missing_names(INPUT_ENTRY *entries, const char *source) {
  for (INPUT_ENTRY *e = entries; e; e = e->next) {
    if (!e->missing_name) continue;
    bool need_newline = !ends_with_newline(e);
    std::string text =
        source[0] == '*' ? std::string(source) : string_printf("* %s: (%s).", source, source);
    text += entry_text(e);
    if (need_newline) text += '\n';
    set_text(e, text);
    e->missing_name = 0;
    e->missing_basename = 0;
  }
}

void add_missing_descriptions(INPUT_ENTRY *entries, std::string_view description) {
  for (INPUT_ENTRY *e = entries; e; e = e->next) {
    if (!e->missing_description) continue;
    std::string text(entry_text(e));
    text += description;
    if (!(description.size() >= 2 && description.back() == '\n')) text += '\n';
    set_text(e, text);
  }
}

bool split_entry(std::string_view t, std::string_view *name, std::string *description) {
  size_t period = std::string_view::npos;
  // A period inside a file name, as in "(a.b)", does not end the name, and neither does one that
  // is the last byte.
  for (size_t i = 0; i + 1 < t.size(); i++) {
    if (t[i] == '.' && (t[i + 1] == ' ' || t[i + 1] == '\t' || t[i + 1] == '\n')) {
      period = i;
      break;
    }
  }
  description->clear();
  if (period == std::string_view::npos) {
    *name = t;
    return false;
  }
  *name = t.substr(0, period + 1);
  size_t p = period + 1;
  while (p < t.size()) {
    while (p < t.size() && is_space(t[p]))
      p++;
    if (p >= t.size()) break;
    size_t nl = t.find('\n', p);
    size_t end = nl == std::string_view::npos ? t.size() : nl;
    description->append(t.substr(p, end - p));
    // Lines are joined with two blanks after a sentence, one otherwise.
    if (end - p >= 2 && nl != std::string_view::npos && nl + 1 < t.size()) {
      // Reached only for a line of two bytes or more with text after it, so "p\nq" joins to "pq".
      // A line that already ends in a blank gets no other.
      char last = t[end - 1];
      if (last == '.')
        description->append("  ");
      else if (!is_space(last))
        description->append(" ");
    }
    p = nl == std::string_view::npos ? t.size() : nl + 1;
  }
  // This newline makes an empty description 1 byte long and a one-character one 2, which the size
  // tests in format_entry count on.
  description->push_back('\n');
  return true;
}

long adjust_column(long col, char c) {
  if (c == '\b') return col > 0 ? col - 1 : 0;
  if (c == '\r') return 0;
  if (c == '\t') return col + 8 - col % 8;
  return col + 1;
}

std::string format_entry(std::string_view name, std::string_view desc, long first_col,
                         long cont_col, long width) {
  std::string out(name);
  long n = static_cast<long>(name.size());
  long d = static_cast<long>(desc.size());
  long col = n;
  // With first_col 33, a 13-byte name gets 33 - 13 - 1 = 19 blanks. A name of 32 bytes would touch
  // the description, so it takes its own line.
  if (n > first_col - 2) {
    if (d > 1) {
      out += '\n';
      out.append(static_cast<size_t>(first_col - 1), ' ');
      col = first_col - 1;
    }
  } else if (d > 2) {
    out.append(static_cast<size_t>(first_col - n - 1), ' ');
    col = first_col - 1;
  }

  std::string pending;
  if (d > 2) {
    for (char c : desc) {
      if (c == '\n') {
        out += pending;
        out += '\n';
        pending.clear();
        col = 0;
        continue;
      }
      col = adjust_column(col, c);
      // col already counts c, while pending holds the unwritten part of the line before c. The
      // tail moved down after a break can still be too wide, hence a loop.
      while (col > width) {
        size_t blank = pending.find_last_of(" \t");
        if (blank != std::string::npos) {
          // Break after the last blank; the indentation is not counted, so a
          // continuation line holds up to width columns of text.
          out.append(pending, 0, blank + 1);
          out += '\n';
          out.append(static_cast<size_t>(cont_col - 1), ' ');
          pending.erase(0, blank + 1);
          col = 0;
          for (char r : pending)
            col = adjust_column(col, r);
          col = adjust_column(col, c);
        } else if (pending.empty()) {
          // Here c alone is wider than the line, as a tab is when width is below 8. Without this
          // exit the loop would not end.
          break;
        } else {
          // A word longer than the line is broken where it stands.
          out += pending;
          out += '\n';
          pending.clear();
          col = adjust_column(0, c);
        }
      }
      pending += c;
    }
  }
  if (d <= 2) out += '\n';
  out += pending;
  return out;
}

void reformat_new_entries(INPUT_ENTRY *entries, long first_col, long cont_col, long width) {
  std::string description;
  for (INPUT_ENTRY *e = entries; e; e = e->next) {
    std::string_view name;
    // name points into e->text, so format_entry has to finish its result before set_text replaces
    // that text.
    if (!split_entry(entry_text(e), &name, &description)) continue;
    bool utilities = entry_in_section(e, "Individual utilities");
    long c1 = first_col != -1 ? first_col : utilities ? 49 : 33;
    long c2 = cont_col != -1 ? cont_col : utilities ? 51 : 35;
    long w = width != -1 ? width : 79;
    std::string text = format_entry(name, description, c1, c2, w);
    set_text(e, text);
  }
}
