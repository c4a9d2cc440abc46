// Reading a line in the echo area: the input line with its prompt, text and
// point, the editing commands and the kill ring; completing reads with the
// completions window; reads started while another read is active; and
// notices shown in brackets after the input.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "document/nodes.h"

struct WINDOW;
struct REFERENCE;

// State shared with the interactive loop and dispatch.
extern int echo_area_is_active;     // reads in progress; 0 when no line is read
extern int info_aborted_echo_area;  // set by the abort command: the read ends with no answer
extern int echo_area_last_command_was_kill;  // non-zero right after a kill

// The input line of 257 bytes: the prompt in bytes 0 to input_line_beg,
// the text up to input_line_end (prompt and text at most 255 bytes), then
// a newline and blanks up to a final newline.
extern char *input_line;
extern const char *input_line_prompt;  // the prompt as the caller passed it (not owned)
extern int input_line_beg;             // start of the text: the prompt's length
extern int input_line_end;             // just past the text
extern int input_line_point;           // the cursor, between beg and end
extern NODE input_line_node;           // what the echo area shows while a line is read

// The window a read was started from, with what it showed then.
extern WINDOW *calling_window;
extern NODE *calling_window_node;
extern long calling_window_point;
extern int calling_window_pagetop;

// The kill ring: up to max_retained_kills owned strings; kill_ring_loc is
// the entry that a yank inserts.
extern char **kill_ring;
extern int kill_ring_index;  // entries held
extern int kill_ring_slots;  // capacity
extern int kill_ring_loc;
extern int max_retained_kills;

// Completion state of the current read.
extern REFERENCE **echo_area_completion_items;  // candidates, or null for no completion
extern int echo_area_must_complete_p;           // the answer must name a candidate
extern REFERENCE **completions_found;           // candidates matching the text, null-terminated
extern int completions_found_index;             // their number
extern REFERENCE *LCD_completion;               // the common prefix, or null
extern NODE *possible_completions_output_node;  // the most recent listing
extern WINDOW *echo_area_completions_window;    // the window a listing made, or null

// Reading a line. Each returns null when the user aborted, a new empty
// string when nothing was typed, else a new copy of the text; the caller
// frees it.
char *info_read_in_echo_area(WINDOW *window, const char *prompt);
// The answer must be a candidate's label (a unique prefix or a spelling
// that differs only in case is taken as that label).
char *info_read_completing_in_echo_area(WINDOW *window, const char *prompt,
                                        REFERENCE **completions);
// Completion is offered, any text is accepted.
char *info_read_maybe_completing(WINDOW *window, const char *prompt, REFERENCE **completions);
char *info_read_completing_internal(WINDOW *window, const char *prompt, REFERENCE **completions,
                                    int force);

// Commands that read a line share one shape: ask, called with the
// command's window, reads the answer as the readers above do. An aborted
// read runs abort-key (info_abort_key) and ends the command. A non-empty
// answer goes to act with the window the command goes on in
// (window_after_read's); an empty one is not acted on. Then the answer is
// freed, and the echo area is cleared unless an error was reported
// meanwhile (finish_read_command). The flags name a command's departures.
enum : unsigned {
  READ_CANONICAL = 1u << 0,         // whitespace canonicalized before acting
  READ_ACT_ON_EMPTY = 1u << 1,      // an empty answer is acted on too
  READ_EMPTY_ENDS = 1u << 2,        // an empty answer leaves the echo area as it is
  READ_IN_ACTIVE_WINDOW = 1u << 3,  // act in the window active after the read
  READ_KEEP_ECHO_AREA = 1u << 4,    // the echo area is not cleared at the end
};
// Runs that shape with the departures in flags.
void info_read_and_act(WINDOW *window, const std::function<char *(WINDOW *)> &ask, unsigned flags,
                       const std::function<void(WINDOW *, char *)> &act);
// Clears the echo area at the end of a command that read a line, unless an
// error was reported during the command.
void finish_read_command();

// Called by the interactive loop at the start of every turn of a read:
// shows the input line and puts the cursor at the active window's point.
void echo_area_prep_read();
// Shows message in brackets after the input line's text for up to two
// seconds, or until a key is typed; the line stays as it was.
void inform_in_echo_area(const char *message);
// To be called before a command deletes window: keeps the calling window
// and the completions window pointing at windows that exist.
void echo_area_inform_of_deleted_window(WINDOW *window);

// The form of a default to put into a prompt whose other parts take rest
// bytes: def itself while the prompt leaves room for an answer, else the
// start of def (cut at a character's end) and "...", so that the prompt
// keeps its end and the room. An empty answer still stands for all of def.
std::string echo_area_prompt_default(const char *def, size_t rest);
// The prompt that format (holding one "%s") makes with def in it, def
// shortened as echo_area_prompt_default shortens it.
std::string echo_area_prompt_with_default(const char *format, const char *def);

// The pieces of a read, also used by the completing and nested reads.
void initialize_input_line(const char *prompt);
void echo_area_initialize_node();
char *echo_area_after_read();
void remember_calling_window(WINDOW *window);
void restore_calling_window();
// Removes the text between two offsets and records it in the kill ring
// (a backward kill when from is the larger).
void ea_kill_text(int from, int to);

// Completion.
void build_completions();
void completions_must_be_rebuilt();
void remove_completion_duplicates();
int compare_references(const void *a, const void *b);
// Appends an item labelled with a copy of label (no other field is set) to
// the null-terminated candidate list *items of *index entries, growing its
// capacity *slots by step entries when needed.
void add_completion_item(REFERENCE ***items, size_t *index, size_t *slots, size_t step,
                         const char *label);
// True when the window shows the generated "*Completions*" node.
int completions_window_p(WINDOW *window);

// The stack of reads interrupted by a nested read.
void push_echo_area();
void pop_echo_area();
int echo_area_stack_contains_completions_p();
// Waits up to two seconds for a key; reads nothing.
void pause_or_input();
