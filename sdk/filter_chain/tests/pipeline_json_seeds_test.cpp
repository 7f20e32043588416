// The seed corpus of the pipeline_json fuzz target: a small valid description of each shape the reader
// knows (the plain chain, an asynchronous pipeline with pipeline pins, parameters of every type code, pin
// switches, a plug-in folder that is refused) and the refusals (no JSON, no pipeline node, members of the
// wrong kind, unknown filters and pins, deep nesting).
// The committed seeds must equal what is made here; TKV_WRITE_FUZZ_SEEDS=1 writes them instead.

#include <map>
#include <string>

#include <gtest/gtest.h>
#include <tkv_testing/seed_corpus.h>

namespace morva::filterChain {
namespace {

std::string pipeline(const std::string& members) {
    return R"({"pipeline": {"className": "Pipeline", "name": "p", )" + members + "}}";
}

std::string filters(const std::string& entries) {
    return pipeline(R"("filters": [)" + entries + "]");
}

const std::string chain = R"({"className": "FuzzFilter", "name": "a",
  "outputPins": [{"name": "output", "connection": {"filterName": "sink", "pinName": "input"}}]},
 {"className": "BufferSinkFilter", "name": "sink"})";

TEST(PipelineJsonSeeds, StoredSeedsMatch) {
    const std::map<std::string, std::string> seeds = {
        {"chain", filters(chain)},
        {"async_pins", pipeline(R"("isAsync": true, "filters": [)" + chain + R"(],
  "inputPins": [{"name": "in", "isActive": true, "connection": {"filterName": "a", "pinName": "input"}}],
  "outputPins": [{"name": "out", "connection": {"filterName": "a", "pinName": "output"}}])")},
        {"parameters", filters(R"({"className": "FuzzFilter", "name": "a", "isInline": true, "parameters": [
  {"name": "u8", "type": 2, "value": -1}, {"name": "i32", "type": 5, "value": 7},
  {"name": "flag", "type": 9, "value": true}, {"name": "gain", "type": 10, "value": 1.5},
  {"name": "label", "type": 12, "value": "x"}, {"name": "mode", "type": 13, "value": 1},
  {"name": "i32", "type": 14, "value": "ab"}, {"name": "gain", "type": 8, "value": 18446744073709551615},
  {"name": "none", "type": 7, "value": 1}, {"type": 1}, {"name": "u8", "type": 15}]})")},
        {"switches", filters(R"({"className": "FuzzFilter", "name": "a", "isActive": false,
  "outputPins": [{"name": "output", "isActive": false, "connection": {"filterName": "x", "pinName": "y"}},
                 {"name": "output"}],
  "inputPins": [{"name": "input", "isActive": false}]})")},
        {"cl_pipeline", R"({"pipeline": {"className": "CLPipeline", "name": "c"}})"},
        {"plugin_refused", filters(R"({"className": "FuzzFilter", "name": "a", "isPlugin": true,
  "pluginPath": "/tmp"})")},
        {"not_json", "{\"pipeline\": "},
        {"no_pipeline", "{}"},
        {"wrong_kinds", filters(R"({"className": "FuzzFilter", "name": "a", "parameters": [
  {"name": "i32", "type": 5, "value": "5"}]})")},
        {"unknown_filter", filters(R"({"className": "NoSuchFilter", "name": "a"})")},
        {"unknown_pin", filters(R"({"className": "FuzzFilter", "name": "a",
  "outputPins": [{"name": "nope", "majorStreamType": 4, "connection": {"filterName": "a", "pinName": "input"}}]})")},
        {"deep", std::string(2000, '[')},
    };
    tkv_test::ExpectStoredSeeds("pipeline_json", seeds, 4096);
}

}  // namespace
}  // namespace morva::filterChain
