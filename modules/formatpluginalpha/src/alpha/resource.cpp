#include <formats/alpha/resource.h>

#include <formats/alpha/errors.h>

#include <morva/utf.h>
#include <vexo/resource_path.h>
#include <vexo/result_codes.h>

#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace morva::formats::alpha {

namespace {

// A view of the node an open produced, with the open's code.
Resource Opened(VEXO::CResource* node, VEXO::RESULT result) {
    return Resource(Resource::Node(node), make_network_error_code(result));
}

Result<std::vector<char>> BinaryBytes(const VEXO::CResourceValue& value) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    // Borrowed when the block lies in one piece; a block in pieces is gathered into the copy instead.
    VEXO::RESULT result = value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
    if (result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    if (bytes != nullptr || value.GetSize() == 0) {
        return std::vector<char>(bytes, bytes + size);
    }
    std::vector<char> copy(value.GetSize());
    bytes = copy.data();
    size = static_cast<unsigned>(copy.size());
    result = value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_INTO_EXISTING);
    if (result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    copy.resize(size);
    return copy;
}

VEXO::CResourceValue ToVexoValue(const ResourceValue& value) {
    return std::visit(
        [](const auto& alternative) -> VEXO::CResourceValue {
            using T = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<T, live::remote::Ascii>) {
                return VEXO::CResourceValue(alternative.text.c_str());
            } else if constexpr (std::is_same_v<T, live::remote::Unicode>) {
                return VEXO::CResourceValue(utf8ToWstring(alternative.text).c_str());
            } else if constexpr (std::is_same_v<T, std::vector<char>>) {
                // Copied by the value: the caller's vector need not outlive the write.
                return VEXO::CResourceValue(alternative.data(), static_cast<unsigned>(alternative.size()),
                                            VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE);
            } else {
                return VEXO::CResourceValue(alternative);
            }
        },
        value);
}

// The text is moved into a value built in place: GCC 12 with the thread sanitizer takes the destruction of
// a temporary wrapper inside the variant's move for a free of a non-heap object.
template <typename Text>
Result<ResourceValue> textValue(std::string text) {
    Result<ResourceValue> result(std::in_place, std::in_place_type<Text>);
    std::get<Text>(*result).text = std::move(text);
    return result;
}

}  // namespace

Result<ResourceValue> toMorvaValue(const VEXO::CResourceValue& value) {
    switch (value.Type()) {
        case VEXO::CResourceValue::RES_VAL_BOOL:
            return ResourceValue(value.GetBool());
        case VEXO::CResourceValue::RES_VAL_INT32:
            return ResourceValue(value.GetInt());
        case VEXO::CResourceValue::RES_VAL_DOUBLE:
            return ResourceValue(value.GetDouble());
        case VEXO::CResourceValue::RES_VAL_ASCII: {
            const char* text = value.GetAscii();
            if (text == nullptr) {
                throw std::logic_error("ASCII resource value without text");
            }
            return textValue<live::remote::Ascii>(text);
        }
        case VEXO::CResourceValue::RES_VAL_UNICODE:
            return textValue<live::remote::Unicode>(
                wstringToUtf8(std::wstring_view(value.GetUnicode(), value.GetLength())));
        case VEXO::CResourceValue::RES_VAL_TRANSPARENT: {
            Result<std::vector<char>> bytes = BinaryBytes(value);
            if (!bytes) {
                return bytes.error();
            }
            return ResourceValue(std::move(*bytes));
        }
        default:
            return make_error_code(VEXO::ERR_BAD_DATA);
    }
}

Resource::Resource(VEXO::CResourceTree& tree, const std::string& path) {
    VEXO::CResource* node = nullptr;
    const VEXO::RESULT result = tree.OpenResource(VEXO::CResourcePath(path.c_str()), &node, nullptr);
    mNode.reset(node);
    mError = make_network_error_code(result);
}

Resource::Resource(Node node, std::error_code error) : mNode(std::move(node)), mError(error) {}

std::error_code Resource::failure() const {
    return mError ? mError : make_error_code(VEXO::ERR_BAD_POINTER);
}

Result<ResourceValue> Resource::get() const {
    if (!*this) {
        return failure();
    }
    VEXO::CResourceValue value;
    if (const VEXO::RESULT result = mNode->Get(value, nullptr); result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    return toMorvaValue(value);
}

std::error_code Resource::set(const ResourceValue& value) {
    if (!*this) {
        return failure();
    }
    return make_error_code(mNode->Set(ToVexoValue(value), VEXO::CResource::RES_NO_WAIT, 0, nullptr));
}

Result<bool> Resource::getResourceWriteAccess() const {
    if (!*this) {
        return failure();
    }
    return mNode->IsSetSupported();
}

Result<std::string> Resource::getName() const {
    if (!*this) {
        return failure();
    }
    VEXO::CResourcePath name;
    if (const VEXO::RESULT result = mNode->GetName(name); result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    return std::string(name.AsChar());
}

Resource Resource::create() {
    if (!*this) {
        return Resource(nullptr, failure());
    }
    VEXO::CResource* created = nullptr;
    const VEXO::RESULT result = mNode->Create(&created, VEXO::CResource::RES_NO_WAIT, 0, nullptr);
    return Opened(created, result);
}

Resource Resource::openChild(const char* name) {
    if (!*this) {
        return Resource(nullptr, failure());
    }
    VEXO::CResource* child = nullptr;
    const VEXO::RESULT result = mNode->OpenChild(VEXO::CResourcePath(name), &child, nullptr);
    return Opened(child, result);
}

Resource Resource::openChild(VEXO::CResource::CHILD_INDEX_T index) {
    if (!*this) {
        return Resource(nullptr, failure());
    }
    VEXO::CResource* child = nullptr;
    const VEXO::RESULT result = mNode->OpenChild(index, &child, nullptr);
    return Opened(child, result);
}

Resource Resource::iterate() const {
    if (!*this) {
        return Resource(nullptr, failure());
    }
    VEXO::CResource* next = nullptr;
    const VEXO::RESULT result = mNode->Iterate(&next, nullptr);
    return Opened(next, result);
}

Result<std::vector<std::string>> Resource::getLimits() const {
    if (!*this) {
        return failure();
    }
    VEXO::CResourceValue value;
    VEXO::RESULT result = mNode->Get(value, nullptr);
    char** allowed = nullptr;
    bool caseSensitive = false;
    if (result == VEXO::RES_OK) {
        result = value.GetLimits(&allowed, caseSensitive);
    }
    if (result != VEXO::RES_OK) {
        return make_error_code(result);
    }
    std::vector<std::string> texts;
    for (char** text = allowed; text != nullptr && *text != nullptr; ++text) {
        texts.emplace_back(*text);
    }
    return texts;
}

Result<std::vector<std::string>> Resource::getChildren() {
    if (!*this) {
        return failure();
    }
    std::vector<std::string> names;
    const int count = mNode->GetChildCount();
    if (mNode->Type() == VEXO::CResource::RES_VALUE || count <= 0) {
        return names;
    }
    // Each child is closed when the walk moves past it or leaves early.
    Resource child = openChild(VEXO::CResource::RES_FIRST_CHILD);
    while (true) {
        if (!child) {
            return child.failure();
        }
        Result<std::string> name = child.getName();
        if (!name) {
            return name.error();
        }
        names.push_back(std::move(*name));
        if (names.size() >= static_cast<std::size_t>(count)) {
            return names;
        }
        child = child.iterate();
    }
}

}  // namespace morva::formats::alpha
