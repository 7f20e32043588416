#include "json_document.h"

namespace morva::filterChain {

void parseJson(rapidjson::Document& document, const char* text) {
    document.Parse<rapidjson::kParseIterativeFlag>(text);
}

}  // namespace morva::filterChain
