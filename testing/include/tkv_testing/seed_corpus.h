#pragma once
// Seed corpora of the fuzz targets are made by the tests that know how to build their inputs. With
// TKV_WRITE_FUZZ_SEEDS=1 the files are (re)written; every run checks the stored files against the writer, so
// a corpus never drifts from the code that makes it. The module's test build names its corpus folder in
// TKV_FUZZ_CORPUS_DIR.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace tkv_test {

inline std::filesystem::path CorpusDir(const std::string& target) {
    return std::filesystem::path(TKV_FUZZ_CORPUS_DIR) / target;
}

inline bool WritingSeeds() {
    const char* write = std::getenv("TKV_WRITE_FUZZ_SEEDS");
    return write != nullptr && std::string_view(write) == "1";
}

template <typename ByteVector>
void StoreSeed(const std::string& target, const std::string& name, const ByteVector& bytes) {
    std::filesystem::create_directories(CorpusDir(target));
    std::ofstream out(CorpusDir(target) / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The stored seed's bytes; a missing file is a test failure and reads as empty.
inline std::string StoredSeed(const std::string& target, const std::string& name) {
    std::ifstream in(CorpusDir(target) / name, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the seed when asked; expects the stored file to hold exactly the seed, within maxBytes.
template <typename ByteVector>
void ExpectStoredSeed(const std::string& target, const std::string& name, const ByteVector& bytes,
                      std::size_t maxBytes) {
    if (WritingSeeds()) {
        StoreSeed(target, name, bytes);
    }
    const std::string stored = StoredSeed(target, name);
    EXPECT_EQ(ByteVector(stored.begin(), stored.end()), bytes) << name;
    EXPECT_LT(bytes.size(), maxBytes) << name;
}

template <typename ByteVector>
void ExpectStoredSeeds(const std::string& target, const std::map<std::string, ByteVector>& seeds,
                       std::size_t maxBytes) {
    for (const auto& [name, bytes] : seeds) {
        ExpectStoredSeed(target, name, bytes, maxBytes);
    }
}

}  // namespace tkv_test
