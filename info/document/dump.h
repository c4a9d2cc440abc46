// Writing nodes out as text: the nodes named on the command line, with
// --subnodes every node below them through menus, to a file or standard
// output; and printing a node through the print command.
#pragma once

#include <cstdio>

struct NODE;

// The functions that write return 0, or 1 after a write error on the
// output (already reported).

// Writes each named node of filename (null: the dir node) to output.
int dump_nodes_to_file(const char *filename, char **nodenames, const char *output_filename,
                       int dump_subnodes);
// Writes node (looked up again by its file and name) to output.
int dump_node_to_file(NODE *node, const char *output_filename, int dump_subnodes);
// Empties the list of nodes written in this run.
void initialize_dumping();
// Looks the node up and writes it to stream, with dump_subnodes also every
// node below it through menus, each once.
int dump_node_to_stream(const char *filename, const char *nodename, FILE *stream,
                        int dump_subnodes);
// Writes exactly the node's text; 0 on success, else errno is set.
int write_node_to_stream(NODE *node, FILE *stream);
// Sends the node's text to INFO_PRINT_COMMAND (default "lpr"), or into the
// file named after a leading ">".
void print_node(NODE *node);
