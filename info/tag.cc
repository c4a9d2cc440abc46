/*
 * Discards a tag's content unread, so freeing the string stays with the caller.
 */
#include "tag.h"

void handle_tag(const char *) {}
