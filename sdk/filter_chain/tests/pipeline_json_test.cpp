// Pipelines built from JSON descriptions: running them (synchronous and asynchronous), parameters, pipeline
// pins, connections and switches; the reader's refusals, which leave nothing built behind; plug-ins named by
// a description, loaded from trusted folders only.

#include <filter_chain/pipeline_factory.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <filter_chain/cl_pipeline.h>
#include <filter_chain/filter_factory.h>
#include <filter_chain/generic_pipeline.h>
#include <tkv_testing/log_capture.h>
#include <tkv_testing/temp_folder.h>

#include "pipeline_test_filters.h"
#include "test_filters.h"

namespace morva::filterChain {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using PipelinePtr = std::unique_ptr<Pipeline, FilterRelease>;

// Counts the filters alive, so a refused description is seen to leave none behind.
int alive = 0;
template <typename F>
class Counted : public F {
public:
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};

// Records the parameters it is given; the name "unknown" is refused as a registry refuses it.
class RecordingFilter : public testing::PassFilter {
public:
    void setParameter(const Parameter& parameter) override {
        if (std::string_view(parameter.getName()) == "unknown") {
            throw std::out_of_range("No parameter named unknown");
        }
        received.push_back(parameter);
    }
    std::vector<Parameter> received;
};

// The logged lines without time, logger and level (and source location, when the line has one).
std::vector<std::string> messages(const tkv_test::LogCapture& log, bool located = false) {
    std::vector<std::string> texts = log.Texts();
    for (std::string& text : texts) {
        for (int i = 0; i < (located ? 4 : 3); ++i) {
            text.erase(0, text.find("] ") + 2);
        }
    }
    return texts;
}

template <typename F>
Filter* make() {
    return new Counted<F>();
}

class PipelineJson : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FilterFactory& filters = FilterFactory::instance();
        filters.registerStatic("JsonSource", &make<testing::SourceFilter>);
        filters.registerStatic("JsonSink", &make<testing::SinkFilter>);
        filters.registerStatic("JsonRecorder", &make<RecordingFilter>);
    }
    void TearDown() override { EXPECT_EQ(alive, 0); }

    static PipelinePtr build(const std::string& json) {
        return PipelinePtr(PipelineFactory::instance().createFromJSON(json.c_str()));
    }
    template <typename F>
    static F& member(const Pipeline& pipeline, const char* name) {
        F* filter = dynamic_cast<F*>(pipeline.getFilter(name));
        if (filter == nullptr) {
            throw std::logic_error(std::string("no member ") + name);
        }
        return *filter;
    }
    // The message of what building throws, checked to be of type E.
    template <typename E>
    static std::string refusal(const std::string& json) {
        try {
            build(json);
        } catch (const E& error) {
            return error.what();
        } catch (const std::exception& error) {
            return std::string("other exception: ") + error.what();
        }
        return "nothing thrown";
    }

    // A source "src" feeding a sink "sink"; filters is spliced in after them.
    static std::string pair(const std::string& sourceOutputs, const std::string& rest = "") {
        return R"({"pipeline": {"className": "Pipeline", "name": "p", "filters": [
            {"className": "JsonSource", "name": "src", "outputPins": [)" +
               sourceOutputs + R"(]},
            {"className": "JsonSink", "name": "sink"})" +
               rest + "]}}";
    }
};

TEST_F(PipelineJson, BuildsAndRunsTheDescribedGraph) {
    // The sink comes later in the array than the source that connects to it.
    PipelinePtr pipeline = build(R"({"comment": "ignored", "pipeline": {
        "className": "Pipeline", "name": "Default pipeline", "isAsync": false,
        "filters": [
            {"className": "JsonSource", "name": "src",
             "outputPins": [{"name": "output", "connection": {"filterName": "sink", "pinName": "input"}}]},
            {"className": "JsonSink", "name": "sink"},
            {"className": "JsonSink", "name": "side"}],
        "inputPins": [{"name": "in", "connection": {"filterName": "side", "pinName": "input"}}],
        "outputPins": [{"name": "out", "connection": {"filterName": "src", "pinName": "output"}}]}})");
    ASSERT_NE(dynamic_cast<GenericPipeline*>(pipeline.get()), nullptr);
    EXPECT_STREQ(pipeline->getName(), "Default pipeline");
    EXPECT_FALSE(pipeline->isAsync());
    EXPECT_EQ(pipeline->getNumFilters(), 3);

    auto& source = member<testing::SourceFilter>(*pipeline, "src");
    auto& sink = member<testing::SinkFilter>(*pipeline, "sink");
    auto& side = member<testing::SinkFilter>(*pipeline, "side");
    EXPECT_TRUE(isReady(pipeline->updateFromSource()));
    EXPECT_THAT(sink.seen, ElementsAre(&source.object));

    auto* in = dynamic_cast<InputPin*>(pipeline->getPin("in"));
    ASSERT_NE(in, nullptr);
    BinaryDataObject object;
    EXPECT_TRUE(isReady(in->receive(object)));
    EXPECT_THAT(side.seen, ElementsAre(&object));
    EXPECT_EQ(pipeline->getPin("out"), source.output);

    pipeline = build(R"({"pipeline": {"className": "CLPipeline", "name": "c"}})");
    EXPECT_NE(dynamic_cast<CLPipeline*>(pipeline.get()), nullptr);
    EXPECT_EQ(pipeline->getNumFilters(), 0);
}

TEST_F(PipelineJson, AsynchronousPipelineRunsItsPinsOnAWorker) {
    PipelinePtr pipeline = build(R"({"pipeline": {"className": "Pipeline", "name": "a", "isAsync": true,
        "filters": [{"className": "JsonSink", "name": "sink"}],
        "inputPins": [{"name": "in", "connection": {"filterName": "sink", "pinName": "input"}}]}})");
    ASSERT_TRUE(pipeline->isAsync());
    auto& sink = member<testing::SinkFilter>(*pipeline, "sink");
    BinaryDataObject object;
    EXPECT_TRUE(isReady(static_cast<InputPin*>(pipeline->getPin("in"))->receive(object)));
    EXPECT_TRUE(isReady(pipeline->waitForFinish()));
    EXPECT_THAT(sink.seen, ElementsAre(&object));
}

TEST_F(PipelineJson, SetsParametersAsTheirTypeCodesSay) {
    const std::string parameters = R"(
        {"name": "i8", "type": 1, "value": 300},
        {"name": "u8", "type": 2, "value": -1},
        {"name": "i16", "type": 3, "value": 65537},
        {"name": "u16", "type": 4, "value": -2},
        {"name": "i32", "type": 5},
        {"name": "u32", "type": 6, "value": 4294967297},
        {"name": "i64", "type": 7, "value": -5000000000},
        {"name": "u64", "type": 8, "value": 18446744073709551615},
        {"name": "b1", "type": 9, "value": 1},
        {"name": "b2", "type": 9, "value": true},
        {"name": "f", "type": 10, "value": 3},
        {"name": "d", "type": 11, "value": 2.5},
        {"name": "s", "type": 12, "value": "text"},
        {"name": "e", "type": 13, "value": 2},
        {"name": "blob", "type": 14, "value": "ab\u0000c"},
        {"name": "zero", "type": 0, "value": 1},
        {"name": "fifteen", "type": 15, "value": 1},
        {"name": "negative", "type": -1, "value": 1},
        {"name": "huge", "type": 18446744073709551615},
        {"name": "unknown", "type": 5, "value": 1},
        {"type": 5, "value": 1},
        {"name": "noText", "type": 12},
        {"name": "last", "type": 6, "value": 7})";
    tkv_test::LogCapture log(LogLevel::warn);
    PipelinePtr pipeline =
        build(R"({"pipeline": {"className": "Pipeline", "name": "p", "filters": [{"className": "JsonRecorder",
              "name": "r", "parameters": [)" +
              parameters + "]}]}}");
    const std::vector<ParameterValue> expected = {
        std::int8_t{44},
        std::uint8_t{255},
        std::int16_t{1},
        std::uint16_t{65534},
        std::int32_t{0},
        std::uint32_t{1},
        std::int64_t{-5000000000},
        std::numeric_limits<std::uint64_t>::max(),
        false,
        true,
        3.0f,
        2.5,
        std::string("text"),
        std::int32_t{2},
        std::vector<char>{'a', 'b'},
        std::uint32_t{7},
    };
    const auto& received = member<RecordingFilter>(*pipeline, "r").received;
    ASSERT_EQ(received.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(received[i].getAsVariant(), expected[i]) << received[i].getName();
        EXPECT_FALSE(received[i].getMinRange().has_value());
    }
    const std::string unsupported = "[PipelineFactory::createFromJSON]: Unsupported parameter type: ";
    const std::string caught = "[PipelineFactory::createFromJSON]: Caught an exception: ";
    EXPECT_THAT(messages(log),
                ElementsAre(unsupported + "0", unsupported + "15", unsupported + "-1",
                            unsupported + "18446744073709551615", caught + "No parameter named unknown",
                            "[PipelineFactory::createFromJSON]: Failed to set parameter: unknown",
                            caught + "pipeline.filters[0].parameters[20].name is missing",
                            caught + "pipeline.filters[0].parameters[21].value is missing",
                            "[PipelineFactory::createFromJSON]: Failed to set parameter: noText"));
}

TEST_F(PipelineJson, SwitchesFiltersAndPins) {
    tkv_test::LogCapture log(LogLevel::warn);
    // Flags are true only for the literal true; of a member named twice the first counts.
    PipelinePtr pipeline = build(pair(
        R"({"name": "output", "isActive": false, "connection": {"filterName": "ghost", "pinName": "input"}},
           {"name": "missing", "isActive": 0},
           {"name": "output"})",
        R"(, {"className": "JsonSink", "name": "a", "name": "b", "isInline": true, "isActive": 1,
              "inputPins": [{"name": "input", "isActive": false}, {"name": "nothing", "isActive": false},
                            {"isInline": true}]},
            {"className": "JsonSink", "name": "c", "isInline": "true", "isActive": false,
             "inputPins": [{"name": "input", "isActive": true}]})"));
    auto& source = member<testing::SourceFilter>(*pipeline, "src");
    EXPECT_FALSE(source.output->isActive());
    EXPECT_EQ(source.output->getConnected(), nullptr);
    auto& a = member<testing::SinkFilter>(*pipeline, "a");
    EXPECT_TRUE(a.isInline());
    EXPECT_FALSE(a.isActive());
    EXPECT_FALSE(a.input->isActive());
    EXPECT_EQ(pipeline->getFilter("b"), nullptr);
    auto& c = member<testing::SinkFilter>(*pipeline, "c");
    EXPECT_FALSE(c.isInline());
    EXPECT_FALSE(c.isActive());
    EXPECT_TRUE(c.input->isActive());
    EXPECT_THAT(
        messages(log),
        ElementsAre("[PipelineFactory::createFromJSON]: Filter src doesn't have a pin with name missing",
                    "[PipelineFactory::createFromJSON]: Don't have a connection field"));

    // Switched on before it is connected; a pipeline pin keeps the switch it was given.
    pipeline = build(pair(R"({"name": "output", "isActive": true,
                              "connection": {"filterName": "sink", "pinName": "input"}})"));
    EXPECT_TRUE(member<testing::SourceFilter>(*pipeline, "src").output->isActive());
    EXPECT_NE(member<testing::SourceFilter>(*pipeline, "src").output->getConnected(), nullptr);
    pipeline = build(R"({"pipeline": {"className": "Pipeline", "name": "p",
        "filters": [{"className": "JsonSink", "name": "sink"}],
        "inputPins": [{"name": "in", "isActive": false, "connection": {"filterName": "sink", "pinName": "input"}},
                      {"name": "in", "isActive": true, "connection": {"filterName": "sink", "pinName": "input"}}]}})");
    EXPECT_FALSE(pipeline->getPin("in")->isActive());
    EXPECT_EQ(pipeline->getNumPins(), 1);
}

TEST_F(PipelineJson, RefusesBrokenStartsWithoutBuildingAnything) {
    tkv_test::LogCapture log(LogLevel::error);
    EXPECT_THROW(
        {
            try {
                PipelineFactory::instance().createFromJSON(nullptr);
            } catch (const std::invalid_argument& error) {
                EXPECT_STREQ(error.what(), "input data is null");
                throw;
            }
        },
        std::invalid_argument);
    const std::string parse = "Failed to parse the input string with error: ";
    EXPECT_EQ(refusal<std::runtime_error>(""), parse + "The document is empty.");
    EXPECT_EQ(refusal<std::runtime_error>(" \n\t"), parse + "The document is empty.");
    EXPECT_EQ(refusal<std::runtime_error>("{} {}"),
              parse + "The document root must not be followed by other values.");
    EXPECT_EQ(refusal<std::runtime_error>("{/* no */}"), parse + "Missing a name for object member.");
    EXPECT_THAT(log.Texts(), Each(HasSubstr("pipeline_json.cpp:")));
    EXPECT_THAT(messages(log, true),
                ElementsAre("Failed to parse the input string: \nError(offset 0): The document is empty.",
                            "Failed to parse the input string: \nError(offset 3): The document is empty.",
                            "Failed to parse the input string: \nError(offset 3): The document root must "
                            "not be followed by other values.",
                            "Failed to parse the input string: \nError(offset 1): Missing a name for "
                            "object member."));
    // Nesting far deeper than any stack would take is refused like any other text.
    EXPECT_THAT(refusal<std::runtime_error>(std::string(1000000, '[')), HasSubstr(parse));
    EXPECT_EQ(refusal<std::invalid_argument>("{}"), "No pipeline node exists");
    EXPECT_EQ(refusal<std::runtime_error>(R"({"pipeline": {"className": "GLPipeline", "name": "g"}})"),
              "Failed to create the pipeline: GLPipeline");
    EXPECT_EQ(refusal<std::logic_error>(R"({"pipeline": {"name": "g"}})"),
              "Invalid pipeline description: pipeline.className is missing");
}

TEST_F(PipelineJson, RefusesMembersOfTheWrongKind) {
    const std::string prefix = "Invalid pipeline description: ";
    struct Case {
        std::string json;
        const char* message;
    };
    const std::string recorder = R"({"pipeline": {"className": "Pipeline", "name": "p", "filters": [
        {"className": "JsonRecorder", "name": "r", "parameters": [{"name": "x", )";
    const Case cases[] = {
        {"[]", "the root must be an object"},
        {R"({"pipeline": []})", "pipeline must be an object"},
        {R"({"pipeline": {"className": 1, "name": "p"}})", "pipeline.className must be a string"},
        {R"({"pipeline": {"className": "Pipeline", "name": "p", "filters": {}}})",
         "pipeline.filters must be an array"},
        {R"({"pipeline": {"className": "Pipeline", "name": "p", "filters": ["JsonSink"]}})",
         "pipeline.filters[0] must be an object"},
        {R"({"pipeline": {"className": "Pipeline", "name": "p", "filters": [{"className": "JsonSink"}]}})",
         "pipeline.filters[0].name is missing"},
        {recorder + R"("type": 5, "value": "5"}]}]}})",
         "pipeline.filters[0].parameters[0].value must be an integer"},
        {recorder + R"("type": 5, "value": 1.5}]}]}})",
         "pipeline.filters[0].parameters[0].value must be an integer"},
        {recorder + R"("type": 11, "value": [1]}]}]}})",
         "pipeline.filters[0].parameters[0].value must be a number"},
        {recorder + R"("type": 12, "value": 12}]}]}})",
         "pipeline.filters[0].parameters[0].value must be a string"},
        {recorder + R"("type": "5", "value": 1}]}]}})",
         "pipeline.filters[0].parameters[0].type must be an integer"},
        {recorder + R"("type": 5.0, "value": 1}]}]}})",
         "pipeline.filters[0].parameters[0].type must be an integer"},
        {pair(R"({"name": "output", "connection": [{"filterName": "sink", "pinName": "input"}]})"),
         "pipeline.filters[0].outputPins[0].connection must be an object"},
        {pair(R"({"name": "output", "connection": {"filterName": "sink"}})"),
         "pipeline.filters[0].outputPins[0].connection.pinName is missing"},
        {pair(R"({"name": 7})"), "pipeline.filters[0].outputPins[0].name must be a string"},
        {pair("", R"(,{"className": "JsonSink", "name": "p", "isPlugin": true, "pluginPath": 1})"),
         "pipeline.filters[2].pluginPath must be a string"},
        {R"({"pipeline": {"className": "Pipeline", "name": "p", "filters": [{"className": "JsonSink", "name": "s"}],
             "inputPins": [{"name": "in"}]}})",
         "pipeline.inputPins[0].connection is missing"},
    };
    tkv_test::LogCapture log(LogLevel::error);
    for (const Case& c : cases) {
        EXPECT_EQ(refusal<std::invalid_argument>(c.json), prefix + c.message) << c.json;
        EXPECT_EQ(alive, 0) << c.json;
    }
}

TEST_F(PipelineJson, ConnectionLoopsAreRefusedBeforeAnythingRuns) {
    auto loop = [](const char* lastTarget) {
        return std::string(R"({"pipeline": {"className": "Pipeline", "name": "p", "filters": [
            {"className": "JsonRecorder", "name": "a",
             "outputPins": [{"name": "output", "connection": {"filterName": "b", "pinName": "input"}}]},
            {"className": "JsonRecorder", "name": "b",
             "outputPins": [{"name": "output", "connection": {"filterName": ")") +
               lastTarget + R"(", "pinName": "input"}}]},
            {"className": "JsonSink", "name": "sink"}]}})";
    };
    tkv_test::LogCapture log(LogLevel::error);
    EXPECT_EQ(refusal<std::invalid_argument>(loop("a")),
              "Invalid pipeline description: its connections form a loop");
    EXPECT_EQ(refusal<std::invalid_argument>(loop("b")),
              "Invalid pipeline description: its connections form a loop");
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(refusal<std::invalid_argument>(loop("sink")), "nothing thrown");
}

TEST_F(PipelineJson, StructuralErrorsReleaseEverythingBuilt) {
    struct Case {
        std::string json;
        const char* message;
    };
    const std::string toSink = R"(, "connection": {"filterName": "sink", "pinName": "input"})";
    const Case cases[] = {
        {pair("", R"(,{"className": "NoSuchFilter", "name": "x"})"),
         "Failed to create the filter: NoSuchFilter"},
        {R"({"pipeline": {"className": "Pipeline", "name": "p",
             "inputPins": [{"name": "in", "connection": {"filterName": "sink", "pinName": "input"}}]}})",
         "Couldn't find filter: sink in the pipeline"},
        {pair(
             R"({"name": "output", "isActive": true, "connection": {"filterName": "ghost", "pinName": "input"}})"),
         "Couldn't find filter: ghost in the pipeline"},
        {pair(R"({"name": "output", "connection": {"filterName": "sink", "pinName": "nope"}})"),
         "Couldn't connect output pin: output of filter: src with input pin: nope of filter: sink"},
        {pair(R"({"name": "none")" + toSink + "}"),
         "Couldn't connect output pin: none of filter: src with input pin: input of filter: sink"},
        {pair(R"({"name": "none", "majorStreamType": 4)" + toSink + "}"),
         "Failed to create pin, only FormatDemuxFilter are supported at the moment"},
    };
    tkv_test::LogCapture log(LogLevel::warn);
    for (const Case& c : cases) {
        EXPECT_EQ(refusal<std::runtime_error>(c.json), c.message) << c.json;
        EXPECT_EQ(alive, 0) << c.json;
    }
    // Pipeline pins of the wrong direction.
    const std::string pins = R"({"pipeline": {"className": "Pipeline", "name": "p",
        "filters": [{"className": "JsonSource", "name": "src"}, {"className": "JsonSink", "name": "sink"}], )";
    EXPECT_EQ(
        refusal<std::runtime_error>(
            pins +
            R"("inputPins": [{"name": "in", "connection": {"filterName": "src", "pinName": "output"}}]}})"),
        "Couldn't get the input pin: output from filter: src");
    EXPECT_EQ(
        refusal<std::runtime_error>(
            pins +
            R"("outputPins": [{"name": "o", "connection": {"filterName": "sink", "pinName": "input"}}]}})"),
        "Couldn't get the output pin: input from filter: sink");
    EXPECT_EQ(alive, 0);
}

TEST_F(PipelineJson, LoadsPlugInsOnlyFromTrustedFolders) {
    FilterFactory& filters = FilterFactory::instance();
    tkv_test::TempFolder folder{"tkv-json-plugins"};
    const std::filesystem::path trusted = folder / "trusted";
    const std::filesystem::path other = folder / "other";
    for (const auto& path : {trusted, other}) {
        std::filesystem::create_directory(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        std::filesystem::copy_file(std::filesystem::path(TKV_TEST_PLUGIN_DIR) / "json.so", path / "json.so");
    }
    auto describe = [](const std::string& plugin) {
        return R"({"pipeline": {"className": "Pipeline", "name": "p", "filters": [
            {"className": "CPUJsonPluginFilter", "name": "plugged")" +
               plugin + "}]}}";
    };
    tkv_test::LogCapture log(LogLevel::error);
    // Without a folder, or with isPlugin other than true, nothing loads.
    EXPECT_EQ(refusal<std::runtime_error>(describe(R"(, "isPlugin": true)")),
              "Failed to create the filter: CPUJsonPluginFilter");
    EXPECT_EQ(refusal<std::runtime_error>(
                  describe(R"(, "isPlugin": "true", "pluginPath": ")" + trusted.string() + "\"")),
              "Failed to create the filter: CPUJsonPluginFilter");
    // A folder the application did not allow is refused with the factory's reason.
    ASSERT_FALSE(filters.allowPluginFolder(trusted));
    EXPECT_THAT(
        refusal<std::runtime_error>(
            describe(R"(, "isPlugin": true, "pluginPath": ")" + other.string() + "\"")),
        HasSubstr("Failed to load the plug-ins of filter: plugged: Plug-in folder '" + other.string() +
                  "' is refused: it is neither the plugins folder beside the executable"));
    EXPECT_EQ(filters.create(DeviceType::cpu, "JsonPluginFilter"), nullptr);

    PipelinePtr pipeline =
        build(describe(R"(, "isPlugin": true, "pluginPath": ")" + trusted.string() + "\""));
    Filter* plugged = pipeline->getFilter("plugged");
    ASSERT_NE(plugged, nullptr);
    EXPECT_STREQ(plugged->getDescription(), "plug-in test filter");
}

}  // namespace
}  // namespace morva::filterChain
