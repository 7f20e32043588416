#pragma once
// JSON text parsed in a translation unit of its own. The packaged RapidJSON advances its parse stacks' null
// pointers before their first allocation, which the pointer-overflow sanitizer reports as undefined
// behaviour; that one check is switched off for json_document.cpp alone (CMakeLists.txt) and stays on for
// the code that reads the parsed values.

#include <rapidjson/document.h>

namespace morva::filterChain {

// Strict JSON (one root value, no comments), parsed without recursion: nesting costs heap, not stack.
void parseJson(rapidjson::Document& document, const char* text);

}  // namespace morva::filterChain
