#pragma once
// A small C-linkage interface over tree nodes for tools and error reporting: resolve a path text to a node,
// set a node from text, and print nodes (to standard output, or into a malloc'd string).

#include <vexo/resource.h>
#include <vexo/resource_tree.h>

// Levels of detail of a printed node; each adds to the one below.
enum RES_PRINT_FORMAT_T {
    RES_PRINT_VALUE = 0,       // the value text alone
    RES_PRINT_NAME_VALUE = 1,  // name, then value
    RES_PRINT_DETAIL = 2,      // attributes, owner, group, type marker; limits or size line
    RES_PRINT_FULL = 3,        // doubles with six decimals, mount values
    RES_PRINT_SERVER = 4,      // the serving address of nodes of a client tree
};

extern "C" {

// Resolves a dotted path from the root (leading dot optional; ".." steps to the parent; "##n" opens the child
// named n); with fuzzy, an element that does not open is matched to the most similar child name. The node is
// handed out open. ERR_BAD_DATA for an empty path, ERR_BAD_PARAMETER for an element of 100 or more
// characters.
VEXO::RESULT res_path_parse(VEXO::CResourceTree* tree, const char* path, VEXO::CResource** node, bool fuzzy);
// Opens the child whose name is most like name (a score above 74 of 100); ERR_BAD_DATA when none is.
VEXO::RESULT res_open_best_child(VEXO::CResource* parent, const CText& name, VEXO::CResource** node);
// Converts the text to the node's value type and sets it; ERR_BAD_DATA when the text does not convert.
VEXO::RESULT res_handle_set(VEXO::CResource* node, const char* text, VEXO::CResource::RES_WAIT_T wait);
// One node on one entry, to standard output or (res_sprint) into *text, allocated with malloc.
VEXO::RESULT res_print(VEXO::CResource* node, int format, bool raw, bool copyValue, bool hexDump);
VEXO::RESULT res_sprint(VEXO::CResource* node, int format, bool raw, bool copyValue, bool hexDump,
                        char** text);
VEXO::RESULT res_print_internal(VEXO::CResource* node, int format, bool raw, bool copyValue, bool hexDump,
                                bool toStdout, char** text);
// Lists a node and its children on standard output, recursively when asked.
VEXO::RESULT res_handle_get(VEXO::CResourceTree* tree, VEXO::CResource* node, int format, bool raw,
                            bool recursive, bool copyValue, bool hexDump);

// The similarity score (0-100) res_open_best_child gives a child name against the wanted name.
int res_name_score(const char* childName, const char* wantedName);
}
