// The interactive session: input, typeahead and the reader's commands.
#pragma once

// True when typed-ahead keys are waiting to be read; redisplay stops early
// when they are.
int info_any_buffered_input_p();
