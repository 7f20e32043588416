// The measurement sets part: the list of sets and the copies between a set and an image. The tree nodes and
// the restoring of remembered sets are in measure_sets_nodes.cpp.

#include <imagefile/measurement/measure_sets.h>

#include <imagefile/measurement/marker_base.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/resource_value.h>

using VEXO::RESULT;

// Newest first, so that a lookup finds the latest set of a name.
struct CMeasureSets::Entry {
    std::unique_ptr<CMeasureData> data;
    VEXO::CResourcePath name;
    std::unique_ptr<Entry> next;
};

CMeasureSets::CMeasureSets() = default;

CMeasureSets::~CMeasureSets() {
    if (IsInitialized()) {
        Unload();
    }
    DropSets();
}

void CMeasureSets::DropSets() {
    // Unlinked one by one: a long list must not recurse through the destructors.
    while (mSets != nullptr) {
        std::unique_ptr<Entry> next = std::move(mSets->next);
        if (mSets->data != nullptr) {
            mSets->data->Unload();
        }
        mSets = std::move(next);
    }
}

RESULT CMeasureSets::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                          const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                          CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    mFrameBuffer = frameBuffer;
    if (node == nullptr) {
        return VEXO::RES_OK;
    }
    MakeNodes();
    RestoreFromRegistry();
    return VEXO::RES_OK;
}

RESULT CMeasureSets::CreateSet(const VEXO::CResourcePath& name, VEXO::CServerResource* node) {
    auto entry = std::make_unique<Entry>();
    entry->data = std::make_unique<CMeasureData>(true);
    entry->name = name;
    entry->next = std::move(mSets);
    mSets = std::move(entry);
    // Listed before its Init, as the functions it makes may already look for their set.
    return mSets->data->Init(SYSIMG_MEASURE_SETS, node, mQueueIdOfPart, mFrameBuffer, GetSystemImage(),
                             GetContainer(), GetImageType());
}

CMeasureSets::Entry* CMeasureSets::Find(const VEXO::CResourcePath& name) const {
    for (Entry* entry = mSets.get(); entry != nullptr; entry = entry->next.get()) {
        if (entry->name.Compare(name.AsChar()) == 0) {
            return entry;
        }
    }
    return nullptr;
}

RESULT CMeasureSets::DeleteSet(const VEXO::CResourcePath& name) {
    for (std::unique_ptr<Entry>* link = &mSets; *link != nullptr; link = &(*link)->next) {
        if ((*link)->name.Compare(name.AsChar()) == 0) {
            if ((*link)->data != nullptr) {
                (*link)->data->Unload();
            }
            *link = std::move((*link)->next);
            return VEXO::RES_OK;
        }
    }
    return VEXO::ERR_NOT_FOUND;
}

CMeasureData* CMeasureSets::GetMeasureInstance(const VEXO::CResourcePath& name) const {
    const Entry* entry = Find(name);
    return entry != nullptr ? entry->data.get() : nullptr;
}

RESULT CMeasureSets::CopyToActive(const VEXO::CResourcePath& name, LOCK_NOTIFY_T lockAndNotify) {
    CSystemImageContainer* container = GetContainer();
    const bool lock = lockAndNotify == LOCK_NOTIFY_LOCK && container != nullptr;
    CSystemImage* current = container != nullptr ? container->GetCurrentSysimg() : nullptr;
    CMeasureData* target = current != nullptr ? current->GetMeasureData() : nullptr;
    if (lock) {
        container->WriteLock(GetImageType());
    }
    RESULT result = VEXO::ERR_NOT_FOUND;
    if (CMeasureData* source = GetMeasureInstance(name); source != nullptr) {
        VEXO::CResourceValue record;
        record.SetType(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
        result = source->ExtractDataBlock(record, 0u, EXTRACT_STATE_T{0});
        if ((result == VEXO::RES_OK || result == VEXO::ERR_NOT_FOUND) && lock && current != nullptr) {
            current->PrepareDiffRefresh(SYSIMG_MEASURE_DATA);
        }
        if (result == VEXO::ERR_NOT_FOUND) {
            // An empty set: the image keeps no function active.
            for (CMarkerBase* marker = target != nullptr && target->GetMFuncList() != nullptr
                                           ? target->GetMFuncList()->GetMarkerList()
                                           : nullptr;
                 marker != nullptr; marker = marker->GetNext()) {
                auto* func = dynamic_cast<CMeasureFunc*>(marker);
                if (func == nullptr) {
                    break;
                }
                if (func->IsActive()) {
                    func->SetActive(false);
                }
            }
            result = VEXO::RES_OK;
        } else if (result == VEXO::RES_OK) {
            result =
                target != nullptr ? target->InsertDataBlock(record, LOCK_NOTIFY_NONE) : VEXO::ERR_NOT_FOUND;
        }
    }
    if (lock) {
        container->WriteUnlock(GetImageType());
        if (current != nullptr) {
            current->RefreshSubscribers(SYSIMG_MEASURE_DATA, 0, 0, 0);
        }
    }
    return result;
}

RESULT CMeasureSets::CopyFrom(CMeasureData* source, const VEXO::CResourcePath& name) {
    CMeasureData* set = GetMeasureInstance(name);
    if (set == nullptr) {
        return VEXO::RES_OK;
    }
    if (source == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    VEXO::CResourceValue record;
    record.SetType(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    const RESULT result = source->ExtractDataBlock(record, 0u, EXTRACT_STATE_T{0});
    return result != VEXO::RES_OK ? result : set->InsertDataBlock(record, LOCK_NOTIFY_NONE);
}

RESULT CMeasureSets::CopyFromActive(const VEXO::CResourcePath& name) {
    CSystemImageContainer* container = GetContainer();
    CSystemImage* current = container != nullptr ? container->GetCurrentSysimg() : nullptr;
    return CopyFrom(current != nullptr ? current->GetMeasureData() : nullptr, name);
}

RESULT CMeasureSets::CopyFromRef(const VEXO::CResourcePath& name) {
    CSystemImageContainer* container = GetContainer();
    CSystemImage* reference = container != nullptr ? container->GetSystemImage(SYSIMG_TYPE_SECOND) : nullptr;
    return CopyFrom(reference != nullptr ? reference->GetMeasureData() : nullptr, name);
}
