#pragma once
// The list of text annotations in a resource tree (one node per pair, with "label" and "value" texts) and
// as a text-comment part's data block. Results are the image library's codes; exceptions become codes.

#include <string>
#include <utility>
#include <vector>

#include <vexo/resource_tree.h>

class CTextCommentData;

namespace VEXO {

// The pairs below the node at path, in order; an empty list unless the code is 0.
std::pair<RESULT, std::vector<std::pair<std::string, std::string>>> GetTextComments(CResourceTree& tree,
                                                                                    const char* path);
// Replaces the pairs below the node at path; on a failure the pairs written before it stay.
RESULT SetTextComments(CResourceTree& tree, const std::vector<std::pair<std::string, std::string>>& pairs,
                       const char* path);
// Stores the pairs as the part's data block: the 12-byte header and their tree text.
RESULT SetTextComments(CTextCommentData& part, const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace VEXO
