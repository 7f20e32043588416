// Builds a pipeline from its JSON description. The text comes from outside: every member is checked for its
// JSON kind before use, plug-in folders go through the filter factory's trust checks, and the pipeline is
// held by an owning pointer until it is complete, so a throw releases everything built so far.

#include <filter_chain/pipeline_factory.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <filter_chain/filter_factory.h>
#include <filter_chain/parameter.h>
#include <filter_chain/pin.h>
#include <fmt/core.h>
#include <morva/log.h>
#include <rapidjson/error/en.h>

#include "json_document.h"

namespace morva::filterChain {
namespace {

using Json = rapidjson::Value;
using PipelinePtr = std::unique_ptr<Pipeline, FilterRelease>;

// A member of the wrong JSON kind, or a required one missing. Kept apart from the errors of setting a
// parameter, which are logged and passed over.
class DescriptionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

[[noreturn]] void refuse(const std::string& where, const char* kind) {
    throw DescriptionError(fmt::format("Invalid pipeline description: {} must be {}", where, kind));
}

// The first member of that name, or null.
const Json* find(const Json& object, const char* name) {
    const auto member = object.FindMember(name);
    return member != object.MemberEnd() ? &member->value : nullptr;
}

// Flags count as true only for the literal true, whatever else they hold.
bool isTrue(const Json* value) {
    return value != nullptr && value->IsTrue();
}

const Json& asObject(const Json& value, const std::string& where) {
    if (!value.IsObject()) {
        refuse(where, "an object");
    }
    return value;
}

// The array member, or null when absent.
const Json* findArray(const Json& object, const char* name, const std::string& where) {
    const Json* value = find(object, name);
    if (value != nullptr && !value->IsArray()) {
        refuse(where + "." + name, "an array");
    }
    return value;
}

std::string requiredString(const Json& object, const char* name, const std::string& where) {
    const Json* value = find(object, name);
    if (value == nullptr) {
        throw DescriptionError(fmt::format("Invalid pipeline description: {}.{} is missing", where, name));
    }
    if (!value->IsString()) {
        refuse(where + "." + name, "a string");
    }
    return std::string(value->GetString(), value->GetStringLength());
}

std::string at(const std::string& where, const char* name, rapidjson::SizeType index) {
    return fmt::format("{}.{}[{}]", where, name, index);
}

// The filter and pin a "connection" names.
struct Connection {
    std::string filterName;
    std::string pinName;
};

Connection readConnection(const Json& connection, const std::string& where) {
    asObject(connection, where);
    return {requiredString(connection, "filterName", where), requiredString(connection, "pinName", where)};
}

// The integer's 64 bits, negative values in two's complement; the narrower kinds keep their low bits.
std::uint64_t integerBits(const Json* value, const std::string& where) {
    if (value == nullptr) {
        return 0;
    }
    if (value->IsInt64()) {
        return static_cast<std::uint64_t>(value->GetInt64());
    }
    if (value->IsUint64()) {
        return value->GetUint64();
    }
    refuse(where, "an integer");
}

double number(const Json* value, const std::string& where) {
    if (value == nullptr) {
        return 0;
    }
    if (!value->IsNumber()) {
        refuse(where, "a number");
    }
    return value->GetDouble();
}

// The text of a string value; a missing one is a failure of this parameter only.
const char* text(const Json* value, const std::string& where) {
    if (value == nullptr) {
        throw std::invalid_argument(fmt::format("{} is missing", where));
    }
    if (!value->IsString()) {
        refuse(where, "a string");
    }
    return value->GetString();
}

// The value for a type code from 1 to 14, read as that code says.
ParameterValue readValue(Parameter::ParameterType type, const Json* value, const std::string& where) {
    using Type = Parameter::ParameterType;
    switch (type) {
        case Type::int8:
            return static_cast<std::int8_t>(integerBits(value, where));
        case Type::uint8:
            return static_cast<std::uint8_t>(integerBits(value, where));
        case Type::int16:
            return static_cast<std::int16_t>(integerBits(value, where));
        case Type::uint16:
            return static_cast<std::uint16_t>(integerBits(value, where));
        case Type::int32:
        case Type::enumeration:  // an enumeration arrives as its number, without names
            return static_cast<std::int32_t>(integerBits(value, where));
        case Type::uint32:
            return static_cast<std::uint32_t>(integerBits(value, where));
        case Type::int64:
            return static_cast<std::int64_t>(integerBits(value, where));
        case Type::uint64:
            return integerBits(value, where);
        case Type::boolean:
            return isTrue(value);
        case Type::float32:
            return static_cast<float>(number(value, where));
        case Type::float64:
            return number(value, where);
        case Type::string:
            return std::string(text(value, where));
        case Type::pointer: {
            const char* bytes = text(value, where);
            return std::vector<char>(bytes, bytes + std::strlen(bytes));  // up to the first zero byte
        }
        case Type::undefined:
            break;
    }
    throw std::logic_error("unreachable parameter type");
}

// One parameter entry: a kind mismatch refuses the description; anything else that goes wrong while
// building or setting the parameter is logged and the entry passed over.
void applyParameter(Filter& filter, const Json& entry, const std::string& where) {
    asObject(entry, where);
    const Json* name = find(entry, "name");
    if (name != nullptr && !name->IsString()) {
        refuse(where + ".name", "a string");
    }
    std::int64_t code = 0;
    std::string codeText = "0";
    if (const Json* type = find(entry, "type"); type != nullptr) {
        if (type->IsInt64()) {
            code = type->GetInt64();
            codeText = fmt::format("{}", code);
        } else if (type->IsUint64()) {
            code = -1;  // far beyond the codes
            codeText = fmt::format("{}", type->GetUint64());
        } else {
            refuse(where + ".type", "an integer");
        }
    }
    if (code < 1 || code > 14) {
        log::error("[PipelineFactory::createFromJSON]: Unsupported parameter type: {}", codeText);
        return;
    }
    try {
        ParameterValue value =
            readValue(static_cast<Parameter::ParameterType>(code), find(entry, "value"), where + ".value");
        if (name == nullptr) {
            throw std::invalid_argument(fmt::format("{}.name is missing", where));
        }
        filter.setParameter(Parameter(name->GetString(), std::move(value)));
    } catch (const DescriptionError&) {
        throw;
    } catch (const std::exception& error) {
        log::error("[PipelineFactory::createFromJSON]: Caught an exception: {}", error.what());
        if (name != nullptr) {
            log::error("[PipelineFactory::createFromJSON]: Failed to set parameter: {}", name->GetString());
        }
    }
}

// Creates the filter of one entry, loading the plug-ins it names first, and hands it to the pipeline.
void createFilter(Pipeline& pipeline, const Json& entry, const std::string& where) {
    asObject(entry, where);
    const std::string className = requiredString(entry, "className", where);
    const std::string name = requiredString(entry, "name", where);
    FilterFactory& factory = FilterFactory::instance();
    if (isTrue(find(entry, "isPlugin")) && find(entry, "pluginPath") != nullptr) {
        const std::string folder = requiredString(entry, "pluginPath", where);
        // Only folders the application trusts load: the factory refuses any other and says why.
        const PluginLoadReport report = factory.loadPlugins(folder.c_str());
        if (!report) {
            throw std::runtime_error("Failed to load the plug-ins of filter: " + name + ": " +
                                     report.message);
        }
    }
    FilterPtr filter(factory.create(className, name.c_str()));
    if (filter == nullptr) {
        throw std::runtime_error("Failed to create the filter: " + className);
    }
    if (const Json* isInline = find(entry, "isInline"); isInline != nullptr) {
        filter->setInline(isTrue(isInline));
    }
    if (const Json* isActive = find(entry, "isActive"); isActive != nullptr) {
        filter->setActive(isTrue(isActive));
    }
    if (const Json* parameters = findArray(entry, "parameters", where); parameters != nullptr) {
        for (rapidjson::SizeType i = 0; i < parameters->Size(); ++i) {
            applyParameter(*filter, (*parameters)[i], at(where, "parameters", i));
        }
    }
    pipeline.addFilter(std::move(filter));
}

Filter& findFilter(const Pipeline& pipeline, const std::string& name) {
    Filter* filter = pipeline.getFilter(name.c_str());
    if (filter == nullptr) {
        throw std::runtime_error("Couldn't find filter: " + name + " in the pipeline");
    }
    return *filter;
}

// Exposes the inner pin an entry names as a pin of the pipeline.
template <typename P>
void exposePin(Pipeline& pipeline, const Json& entry, const std::string& where) {
    asObject(entry, where);
    const std::string name = requiredString(entry, "name", where);
    const Json* connection = find(entry, "connection");
    if (connection == nullptr) {
        throw DescriptionError(fmt::format("Invalid pipeline description: {}.connection is missing", where));
    }
    const Connection inner = readConnection(*connection, where + ".connection");
    Filter& filter = findFilter(pipeline, inner.filterName);
    P* pin = dynamic_cast<P*>(filter.getPin(inner.pinName));
    constexpr bool input = std::is_same_v<P, InputPin>;
    if (pin == nullptr) {
        throw std::runtime_error(fmt::format("Couldn't get the {} pin: {} from filter: {}",
                                             input ? "input" : "output", inner.pinName, inner.filterName));
    }
    Pin* exposed = nullptr;
    if constexpr (input) {
        exposed = pipeline.addInputPin(name, pin);
    } else {
        exposed = pipeline.addOutputPin(name, pin);
    }
    if (const Json* isActive = find(entry, "isActive"); exposed != nullptr && isActive != nullptr) {
        exposed->setActive(isTrue(isActive));
    }
}

// Switches and connects one output pin of a filter entry.
void wireOutput(Pipeline& pipeline, const std::string& sourceName, const Json& entry,
                const std::string& where) {
    asObject(entry, where);
    const std::string name = requiredString(entry, "name", where);
    Filter* source = pipeline.getFilter(sourceName.c_str());
    const Json* isActive = find(entry, "isActive");
    if (source != nullptr && isActive != nullptr && !isTrue(isActive)) {
        if (Pin* pin = source->getPin(name); pin != nullptr) {
            pin->setActive(false);
        } else {
            log::warn("[PipelineFactory::createFromJSON]: Filter {} doesn't have a pin with name {}",
                      sourceName, name);
        }
        return;
    }
    const Json* connection = find(entry, "connection");
    if (connection == nullptr) {
        log::warn("[PipelineFactory::createFromJSON]: Don't have a connection field\n");
        return;
    }
    const Connection target = readConnection(*connection, where + ".connection");
    if (source == nullptr) {
        findFilter(pipeline, sourceName);  // throws
    }
    Filter& targetFilter = findFilter(pipeline, target.filterName);
    Pin* output = source->getPin(name);
    if (output == nullptr) {
        log::warn("[PipelineFactory::createFromJSON]: The output pin: {} doesn't exist, try create one",
                  name);
        if (const Json* streamType = find(entry, "majorStreamType"); streamType != nullptr) {
            integerBits(streamType, where + ".majorStreamType");
            // Only a format demultiplexer makes pins on request, and this build has none.
            throw std::runtime_error(
                "Failed to create pin, only FormatDemuxFilter are supported at the moment");
        }
    }
    if (output != nullptr && isActive != nullptr) {
        output->setActive(true);
        if (!output->isActive()) {
            return;
        }
    }
    try {
        pipeline.connect(output, targetFilter.getPin(target.pinName));
    } catch (const std::exception&) {
        throw std::runtime_error("Couldn't connect output pin: " + name + " of filter: " + sourceName +
                                 " with input pin: " + target.pinName + " of filter: " + target.filterName);
    }
}

// Switches the input pins of a filter entry; names that lead nowhere are passed over.
void switchInputs(const Pipeline& pipeline, const std::string& filterName, const Json& entries,
                  const std::string& where) {
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i) {
        const std::string entryWhere = at(where, "inputPins", i);
        const Json& entry = asObject(entries[i], entryWhere);
        const Json* isActive = find(entry, "isActive");
        if (isActive == nullptr) {
            continue;
        }
        const std::string name = requiredString(entry, "name", entryWhere);
        Filter* filter = pipeline.getFilter(filterName.c_str());
        if (Pin* pin = filter != nullptr ? filter->getPin(name) : nullptr; pin != nullptr) {
            pin->setActive(isTrue(isActive));
        }
    }
}

// Delivery is synchronous, so a loop of connections would recurse on the first frame until the stack ends.
void refuseLoops(const Pipeline& pipeline) {
    enum class Mark { unseen, open, done };
    std::unordered_map<const Filter*, Mark> marks;
    auto next = [](const Filter& filter, std::size_t& cursor) -> const Filter* {
        std::size_t index = 0;
        for (const OutputPin* pin : filter.getOutputPins()) {
            if (index++ < cursor) {
                continue;
            }
            ++cursor;
            if (const Pin* peer = pin->getConnected(); peer != nullptr && peer->getFilter() != nullptr) {
                return peer->getFilter();
            }
        }
        return nullptr;
    };
    for (int i = 0; i < pipeline.getNumFilters(); ++i) {
        const Filter* start = pipeline.getFilter(i);
        if (marks[start] != Mark::unseen) {
            continue;
        }
        std::vector<std::pair<const Filter*, std::size_t>> path{{start, 0}};
        marks[start] = Mark::open;
        while (!path.empty()) {
            auto& [filter, cursor] = path.back();
            const Filter* peer = next(*filter, cursor);
            if (peer == nullptr) {
                marks[filter] = Mark::done;
                path.pop_back();
            } else if (marks[peer] == Mark::open) {
                throw DescriptionError("Invalid pipeline description: its connections form a loop");
            } else if (marks[peer] == Mark::unseen) {
                marks[peer] = Mark::open;
                path.emplace_back(peer, 0);
            }
        }
    }
}

PipelinePtr build(const PipelineFactory& factory, const Json& root) {
    asObject(root, "the root");
    const Json* node = find(root, "pipeline");
    if (node == nullptr) {
        throw std::invalid_argument("No pipeline node exists");
    }
    const std::string where = "pipeline";
    asObject(*node, where);
    const std::string kind = requiredString(*node, "className", where);
    const std::string name = requiredString(*node, "name", where);
    const Json* filters = findArray(*node, "filters", where);
    const Json* inputPins = findArray(*node, "inputPins", where);
    const Json* outputPins = findArray(*node, "outputPins", where);

    PipelinePtr pipeline(factory.create(kind.c_str(), name.c_str()));
    if (pipeline == nullptr) {
        throw std::runtime_error("Failed to create the pipeline: " + kind);
    }
    if (const Json* isAsync = find(*node, "isAsync"); isAsync != nullptr) {
        pipeline->setAsync(isTrue(isAsync));
    }
    const rapidjson::SizeType filterCount = filters != nullptr ? filters->Size() : 0;
    for (rapidjson::SizeType i = 0; i < filterCount; ++i) {
        createFilter(*pipeline, (*filters)[i], at(where, "filters", i));
    }
    for (rapidjson::SizeType i = 0; inputPins != nullptr && i < inputPins->Size(); ++i) {
        exposePin<InputPin>(*pipeline, (*inputPins)[i], at(where, "inputPins", i));
    }
    for (rapidjson::SizeType i = 0; outputPins != nullptr && i < outputPins->Size(); ++i) {
        exposePin<OutputPin>(*pipeline, (*outputPins)[i], at(where, "outputPins", i));
    }
    // Every filter exists now, so a connection may name one that comes later in the array.
    for (rapidjson::SizeType i = 0; i < filterCount; ++i) {
        const std::string filterWhere = at(where, "filters", i);
        const Json& entry = (*filters)[i];
        const std::string filterName = requiredString(entry, "name", filterWhere);
        if (const Json* outputs = findArray(entry, "outputPins", filterWhere); outputs != nullptr) {
            for (rapidjson::SizeType j = 0; j < outputs->Size(); ++j) {
                wireOutput(*pipeline, filterName, (*outputs)[j], at(filterWhere, "outputPins", j));
            }
        }
        if (const Json* inputs = findArray(entry, "inputPins", filterWhere); inputs != nullptr) {
            switchInputs(*pipeline, filterName, *inputs, filterWhere);
        }
    }
    refuseLoops(*pipeline);
    return pipeline;
}

}  // namespace

Pipeline* PipelineFactory::createFromJSON(const char* json) {
    if (json == nullptr) {
        throw std::invalid_argument("input data is null");
    }
    rapidjson::Document document;
    parseJson(document, json);
    if (document.HasParseError()) {
        const char* message = rapidjson::GetParseError_En(document.GetParseError());
        MORVA_LOG_ERROR("Failed to parse the input string: \nError(offset {}): {}", document.GetErrorOffset(),
                        message);
        throw std::runtime_error(std::string("Failed to parse the input string with error: ") + message);
    }
    return build(*this, document).release();
}

}  // namespace morva::filterChain
