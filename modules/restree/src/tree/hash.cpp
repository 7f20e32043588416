#include <vexo/hash.h>

#include <vexo/platform/crc32.h>
#include <vexo/platform/strutil.h>

namespace VEXO {
namespace {

class CCrc32Hash final : public CHashFunc {
public:
    const char* Name() const override { return "CRC32"; }
    void Reset() override { mCrc.Reset(); }
    std::uint32_t Update(const void* data, std::size_t size) override {
        return size == 0 ? mCrc.Value() : mCrc.Calc(data, size);
    }

private:
    CCrc32 mCrc;
};

}  // namespace

std::unique_ptr<CHashFunc> CHashFunc::Create(const char* name) {
    if (name == nullptr || strcmp_ncase(name, "CRC32") == 0) {
        return std::make_unique<CCrc32Hash>();
    }
    return nullptr;
}

bool CHashFunc::IsNone(const char* name) {
    return name != nullptr && strcmp_ncase(name, "NONE") == 0;
}

}  // namespace VEXO
