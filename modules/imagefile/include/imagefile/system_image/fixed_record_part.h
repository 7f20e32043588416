#pragma once
// CFixedRecordPart: a part that holds one fixed-size record, a pushed copy of it and the subtree of its
// fields. Push saves the record, Pop restores it; the record is extracted as a copy with its revision.

#include <cstring>

#include <imagefile/system_image/system_image_part.h>
#include <vexo/server_resource.h>

template <typename Record>
class CFixedRecordPart : public CSystemImagePart {
public:
    CFixedRecordPart() = default;
    ~CFixedRecordPart() override { VEXO::CloseServerResource(mSubtree); }

    void* GetDataBlockBasePtr() override { return &mRecord; }
    const void* GetDataBlockBasePtr() const override { return &mRecord; }
    unsigned GetDataBlockSize() const override { return sizeof(Record); }

    VEXO::RESULT Push() override {
        mPushed = mRecord;
        UpdatePushCount();
        return VEXO::RES_OK;
    }
    VEXO::RESULT Pop() override {
        if (!IsPushed()) {
            return VEXO::ERR_WRONG_STATE;
        }
        mRecord = mPushed;
        Updated(nullptr);
        return VEXO::RES_OK;
    }

protected:
    // The value's bytes when it carries a whole record of a revision in [first, last]; null otherwise. A
    // shorter block is refused rather than read past its end.
    static const char* RecordBytes(VEXO::CResourceValue& value, unsigned first, unsigned last,
                                   VEXO::RESULT& result) {
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned revision = 0;
        result = value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
        if (result != VEXO::RES_OK) {
            return nullptr;
        }
        if (bytes == nullptr || size < sizeof(Record) || revision < first || revision > last) {
            result = VEXO::ERR_BAD_DATA;
            return nullptr;
        }
        return bytes;
    }
    VEXO::RESULT PutRecord(VEXO::CResourceValue& value, unsigned revision) const {
        if (value.Type() != VEXO::CResourceValue::RES_VAL_TRANSPARENT) {
            value.SetType(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
        }
        return value.Set(reinterpret_cast<const char*>(&mRecord), sizeof(Record),
                         VEXO::CResourceValue::COPY_OWN, revision);
    }

    // Packed records: aligned here so that their naturally placed fields are aligned in memory.
    alignas(8) Record mRecord{};
    Record mPushed{};
    VEXO::CServerResource* mSubtree = nullptr;
};
