// Embedded tags: markers inside file text that ask for something plain text
// cannot show (images), expanded when a file is read.
#pragma once

// Called by the renderer for each tag still present in node text, with a
// NUL-terminated copy of its content. It does nothing.
void handle_tag(const char *tag);
