#include "measure_data_nodes.h"

#include <cstdint>
#include <limits>

#include <imagefile/measurement/measure_data.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>

#include "../system_image/sysimg_lock.h"

using VEXO::CResource;
using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr unsigned kGridValidAttr = 0x111;
constexpr unsigned kGridAttr = 0x45333;
// "activeGlobal" is a command: it is never persisted.
constexpr unsigned kGlobActiveAttr = 0x445333 & ~CResource::RES_PERSISTENT;

// A node of the part found afresh on every access, under the image's lock.
class CResMDataBase : public CResSysimgBase {
public:
    CResMDataBase(const char* name, const CResourceValue& initial, unsigned attributes,
                  CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
        : CResSysimgBase(name, initial, attributes), mContainer(container), mImageType(imageType) {}

protected:
    // The access's lock, then the part; ERR_NOT_FOUND without it.
    class Access {
    public:
        Access(const CResMDataBase& node, SysimgNodeLock::Side side)
            : mLock(node.mContainer, node.mImageType, side, true) {
            if (mLock.Result() == VEXO::RES_OK) {
                CSystemImage* image = node.mContainer->GetSystemImage(node.mImageType);
                mData = image != nullptr ? image->GetMeasureData() : nullptr;
            }
        }
        RESULT Result() const {
            if (mLock.Result() != VEXO::RES_OK) {
                return mLock.Result();
            }
            return mData == nullptr ? VEXO::ERR_NOT_FOUND : VEXO::RES_OK;
        }
        CMeasureData* Data() const { return mData; }

    private:
        SysimgNodeLock mLock;
        CMeasureData* mData = nullptr;
    };

private:
    CSystemImageContainer* mContainer;
    SYSIMG_TYPE_T mImageType;
};

class CResMDataGridValid final : public CResMDataBase {
public:
    CResMDataGridValid(CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
        : CResMDataBase("gridValid", CResourceValue(false), kGridValidAttr, container, imageType) {}

    RESULT GetImpl(CResourceValue& value) const override {
        const Access access(*this, SysimgNodeLock::kRead);
        return access.Result() == VEXO::RES_OK ? value.Set(access.Data()->GridValid()) : access.Result();
    }
    RESULT SetImpl(CResourceValue& /*value*/, bool& changed) override {
        changed = false;
        return VEXO::ERR_UNSUPPORTED;
    }
};

// "gridCols" or "gridRows": the other dimension is kept on a write.
class CResMDataGridDim final : public CResMDataBase {
public:
    CResMDataGridDim(bool columns, CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
        : CResMDataBase(columns ? "gridCols" : "gridRows", CResourceValue(0), kGridAttr, container,
                        imageType),
          mColumns(columns) {}

    RESULT GetImpl(CResourceValue& value) const override {
        const Access access(*this, SysimgNodeLock::kRead);
        if (access.Result() != VEXO::RES_OK) {
            return access.Result();
        }
        std::uint16_t cols = 0;
        std::uint16_t rows = 0;
        access.Data()->GetGridDim(cols, rows);
        return value.Set(static_cast<int>(mColumns ? cols : rows));
    }
    RESULT SetImpl(CResourceValue& value, bool& changed) override {
        changed = false;
        const Access access(*this, SysimgNodeLock::kWrite);
        if (access.Result() != VEXO::RES_OK) {
            return access.Result();
        }
        std::uint16_t cols = 0;
        std::uint16_t rows = 0;
        access.Data()->GetGridDim(cols, rows);
        (mColumns ? cols : rows) = static_cast<std::uint16_t>(value.GetInt() & 0xFFFF);
        if (const RESULT set = access.Data()->SetGridDim(cols, rows); set != VEXO::RES_OK) {
            return set;
        }
        access.Data()->Updated(this);
        changed = true;
        return VEXO::RES_OK;
    }

private:
    bool mColumns;
};

class CResMDataGridMask final : public CResMDataBase {
public:
    CResMDataGridMask(CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
        : CResMDataBase("gridMask", CResourceValue(CResourceValue::RES_VAL_TRANSPARENT), kGridAttr, container,
                        imageType) {}

    RESULT GetImpl(CResourceValue& value) const override {
        const Access access(*this, SysimgNodeLock::kRead);
        if (access.Result() != VEXO::RES_OK) {
            return access.Result();
        }
        const std::vector<std::uint8_t>& mask = access.Data()->GetGridMask();
        return value.Set(reinterpret_cast<const char*>(mask.data()), static_cast<unsigned>(mask.size()),
                         CResourceValue::COPY_OWN, 0);
    }
    RESULT SetImpl(CResourceValue& value, bool& changed) override {
        changed = false;
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned revision = 0;
        if (const RESULT got = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
            got != VEXO::RES_OK) {
            return got;
        }
        if (size == 0 || bytes == nullptr) {
            return VEXO::RES_OK;
        }
        if (size > std::numeric_limits<std::uint16_t>::max()) {
            return VEXO::ERR_OUT_OF_RANGE;
        }
        const Access access(*this, SysimgNodeLock::kWrite);
        if (access.Result() != VEXO::RES_OK) {
            return access.Result();
        }
        // A mask the grid cannot use is kept and reported: the grid stays invalid until it fits.
        const RESULT set = access.Data()->SetGridMask(reinterpret_cast<const std::uint8_t*>(bytes),
                                                      static_cast<std::uint16_t>(size));
        access.Data()->Updated(this);
        changed = true;
        return set;
    }
};

// Writes value to the "active" child of every function node below every folder of the part. The first
// refusal is the answer; the other functions are still switched.
RESULT SwitchAll(const CResource& self, const CResourceValue& value) {
    VEXO::OpenedNode part;
    if (const RESULT opened = self.OpenParent(part.out()); opened != VEXO::RES_OK) {
        return opened;
    }
    RESULT first = VEXO::RES_OK;
    const auto keep = [&first](RESULT result) {
        if (first == VEXO::RES_OK && result != VEXO::RES_OK) {
            first = result;
        }
    };
    const auto walk = [](CResource* parent, auto&& visit) {
        CResource* child = nullptr;
        parent->OpenChild(CResource::RES_FIRST_CHILD, &child);
        while (child != nullptr) {
            visit(child);
            CResource* next = nullptr;
            child->Iterate(&next);
            child->Close();
            child = next;
        }
    };
    walk(part.get(), [&](CResource* folder) {
        if (folder->Type() != CResource::RES_ENTRY) {
            return;
        }
        walk(folder, [&](CResource* func) {
            VEXO::OpenedNode active;
            if (func->OpenChild(VEXO::CResourcePath("active"), active.out()) == VEXO::RES_OK && active) {
                keep(active->Set(value));
            }
        });
    });
    return first;
}

// "activeGlobal": a write switches every function; a read is always false. No image lock is held while
// the functions' own nodes run.
class CResMeasDataGlobActive final : public CResSysimgBase {
public:
    CResMeasDataGlobActive() : CResSysimgBase("activeGlobal", CResourceValue(false), kGlobActiveAttr) {}

    RESULT GetImpl(CResourceValue& value) const override { return value.Set(false); }
    RESULT SetImpl(CResourceValue& value, bool& changed) override {
        changed = false;
        return SwitchAll(*this, value);
    }
    RESULT StoreCurrent() override { return VEXO::RES_OK; }
    bool StoredCurrentEqual() override { return true; }
};

}  // namespace

RESULT AddMeasureDataNodes(VEXO::CServerResource* node, CSystemImageContainer* container,
                           SYSIMG_TYPE_T imageType) {
    if (node == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    VEXO::CServerResource* const made[] = {
        new CResMDataGridValid(container, imageType),
        new CResMDataGridDim(true, container, imageType),
        new CResMDataGridDim(false, container, imageType),
        new CResMDataGridMask(container, imageType),
        new CResMeasDataGlobActive(),
    };
    RESULT result = VEXO::RES_OK;
    for (VEXO::CServerResource* child : made) {
        // A node of that name from an earlier Init stays; the new one is freed by AddChild.
        if (const RESULT added = VEXO::AddChild(node, child);
            added != VEXO::RES_OK && added != VEXO::ERR_RES_NOT_UNIQUE && result == VEXO::RES_OK) {
            result = added;
        }
    }
    return result;
}
