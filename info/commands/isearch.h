// Incremental search.
#pragma once

struct WINDOW;

// 1 while an incremental search runs: searches then report the far end of a
// match in their direction and leave the echo area alone.
extern int isearch_is_active;

// Runs an incremental search in window: backward for a negative count.
void incremental_search(WINDOW *window, int count, unsigned char key);
