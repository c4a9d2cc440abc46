#include "session.h"

// Until the input layer stands there is never typed-ahead input.
int info_any_buffered_input_p() { return 0; }
