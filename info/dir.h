// The merged dir node: every "dir" and "localdir" file along the search path
// joined into one top menu.
#pragma once

// Builds or brings up to date the merged dir node for the directory-file name.
void maybe_build_dir_node(const char *dirname);
