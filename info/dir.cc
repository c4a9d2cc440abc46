#include "dir.h"

// The merged dir node is not built yet: the dir file is looked up along the
// search path like any other Info file.
void maybe_build_dir_node(const char *) {}
