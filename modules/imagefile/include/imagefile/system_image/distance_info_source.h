#pragma once
// Distance-information sources of an image: a scalar source gives one distance at a point, a map source
// (di_source_map.h) a grid of distances. Each source publishes its fields as leaves below its id node; the
// leaves look the source up by type and id in the image's distance part on every access.

#include <cstdint>
#include <memory>
#include <vector>

#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image_types.h>
#include <vexo/result_codes.h>

class CSystemImageContainer;
class CDistanceInfoData;

enum DISourceType : unsigned { DI_SOURCE_SCALAR = 0, DI_SOURCE_MAP = 1 };

class CDistanceInfoSource {
public:
    CDistanceInfoSource(const CDistanceInfoSource&) = delete;
    CDistanceInfoSource& operator=(const CDistanceInfoSource&) = delete;
    // Closes the source's node.
    virtual ~CDistanceInfoSource();

    // Takes other's content when it is of the same class; the node, type and id stay.
    virtual void CopyContent(const CDistanceInfoSource* other) = 0;
    virtual std::unique_ptr<CDistanceInfoSource> AllocCopy() const = 0;

    DISourceType GetSourceType() const { return mType; }
    unsigned GetID() const { return mId; }
    bool IsActive() const { return mActive; }
    // True when the flag changed.
    bool SetActive(bool active);
    void GetValid(std::uint16_t& valid) const { valid = mValid; }
    // 1 when the word changed, else 0.
    int SetValid(std::uint16_t valid);
    VEXO::CServerResource* GetNode() const { return mNode; }

protected:
    // Takes or makes the id node under parent with its "active" and "valid" leaves (none without a parent).
    CDistanceInfoSource(VEXO::CServerResource* parent, CSystemImageContainer* container,
                        SYSIMG_TYPE_T imageType, DISourceType type, unsigned id, std::uint16_t valid);
    // The base fields of other, the node shared (opened once more).
    CDistanceInfoSource(const CDistanceInfoSource& other, bool shareNode);
    void CopyState(const CDistanceInfoSource& other);
    // True when the id node has no child of that name yet.
    bool LacksLeaf(const char* name) const;

    CSystemImageContainer* mContainer;
    SYSIMG_TYPE_T mImageType;

private:
    VEXO::CServerResource* mNode = nullptr;
    DISourceType mType;
    unsigned mId;
    bool mActive = false;
    std::uint16_t mValid;
};

class CDISourceScalar final : public CDistanceInfoSource {
public:
    CDISourceScalar(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                    unsigned id, float distance, std::int16_t x, std::int16_t y, std::uint16_t validRadius,
                    std::uint16_t valid);

    void GetDistance(float& distance, std::int16_t& x, std::int16_t& y) const;
    void SetDistance(float distance, std::int16_t x, std::int16_t y);
    void GetValidRadius(std::uint16_t& radius) const { radius = mValidRadius; }
    void SetValidRadius(std::uint16_t radius) { mValidRadius = radius; }

    void CopyContent(const CDistanceInfoSource* other) override;
    std::unique_ptr<CDistanceInfoSource> AllocCopy() const override;

private:
    CDISourceScalar(const CDISourceScalar& other, bool shareNode);

    float mDistance;
    std::int16_t mX;
    std::int16_t mY;
    std::uint16_t mValidRadius;
};

// The sources of a part; it owns them. New sources go to the head of the list.
class CDistanceInfoSourceContainer {
public:
    CDistanceInfoSourceContainer() = default;
    // Every source copied with AllocCopy, in the same order.
    CDistanceInfoSourceContainer(const CDistanceInfoSourceContainer& other);
    CDistanceInfoSourceContainer& operator=(const CDistanceInfoSourceContainer&) = delete;

    // ERR_BAD_DATA for null.
    VEXO::RESULT AddSource(std::unique_ptr<CDistanceInfoSource> source);
    // ERR_NOT_FOUND without a match.
    VEXO::RESULT RemoveSource(DISourceType type, unsigned id);
    CDistanceInfoSource* GetSource(DISourceType type, unsigned id) const;
    const std::vector<std::unique_ptr<CDistanceInfoSource>>& GetSourceList() const { return mSources; }

private:
    std::vector<std::unique_ptr<CDistanceInfoSource>> mSources;
};

// Leaves of a source: they find it by type and id in the distance part of their image under the image's lock.
class CResDISourceBase : public CResSysimgBase {
public:
    CResDISourceBase(const VEXO::CResourcePath& path, VEXO::CResourceValue::VALUE_TYPE_T valueType,
                     DISourceType type, unsigned id, CSystemImageContainer* container,
                     SYSIMG_TYPE_T imageType);
    VEXO::RESULT GetImpl(VEXO::CResourceValue& value) const override;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

protected:
    // Code for a source that is missing or of the wrong class.
    virtual VEXO::RESULT Missing() const { return VEXO::ERR_NOT_FOUND; }
    // Whether a set marks the part changed also when the source did not change.
    virtual bool MarksAlways() const { return false; }
    // False when the source is not of the leaf's class.
    virtual bool Serves(const CDistanceInfoSource& source) const;
    virtual VEXO::RESULT Read(const CDistanceInfoSource& source, VEXO::CResourceValue& value) const = 0;
    // Sets changed to whether the source changed; the frame marks the part then.
    virtual VEXO::RESULT Write(CDistanceInfoSource& source, VEXO::CResourceValue& value, bool& changed) = 0;

    DISourceType mSourceType;
    unsigned mSourceId;
    CSystemImageContainer* mContainer;
    SYSIMG_TYPE_T mImageType;
};

class CResDISourceActive final : public CResDISourceBase {
public:
    CResDISourceActive(const VEXO::CResourcePath& path, DISourceType type, unsigned id,
                       CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    bool MarksAlways() const override { return true; }
    VEXO::RESULT Read(const CDistanceInfoSource& source, VEXO::CResourceValue& value) const override;
    VEXO::RESULT Write(CDistanceInfoSource& source, VEXO::CResourceValue& value, bool& changed) override;
};

class CResDISourceValid final : public CResDISourceBase {
public:
    CResDISourceValid(const VEXO::CResourcePath& path, DISourceType type, unsigned id,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    VEXO::RESULT Read(const CDistanceInfoSource& source, VEXO::CResourceValue& value) const override;
    VEXO::RESULT Write(CDistanceInfoSource& source, VEXO::CResourceValue& value, bool& changed) override;
};

// "x" (coordinate 0) or "y" (1) of a scalar.
class CResDISourceScalarCoord final : public CResDISourceBase {
public:
    CResDISourceScalarCoord(const VEXO::CResourcePath& path, unsigned coordinate, unsigned id,
                            CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    bool Serves(const CDistanceInfoSource& source) const override;
    VEXO::RESULT Read(const CDistanceInfoSource& source, VEXO::CResourceValue& value) const override;
    VEXO::RESULT Write(CDistanceInfoSource& source, VEXO::CResourceValue& value, bool& changed) override;

private:
    unsigned mCoordinate;
};

class CResDISourceScalarDistance final : public CResDISourceBase {
public:
    CResDISourceScalarDistance(const VEXO::CResourcePath& path, unsigned id, CSystemImageContainer* container,
                               SYSIMG_TYPE_T imageType);

protected:
    bool Serves(const CDistanceInfoSource& source) const override;
    VEXO::RESULT Read(const CDistanceInfoSource& source, VEXO::CResourceValue& value) const override;
    VEXO::RESULT Write(CDistanceInfoSource& source, VEXO::CResourceValue& value, bool& changed) override;
};

class CResDISourceScalarValidRadius final : public CResDISourceBase {
public:
    CResDISourceScalarValidRadius(const VEXO::CResourcePath& path, unsigned id,
                                  CSystemImageContainer* container, SYSIMG_TYPE_T imageType);

protected:
    VEXO::RESULT Missing() const override { return VEXO::ERR_BAD_DATA; }
    bool Serves(const CDistanceInfoSource& source) const override;
    VEXO::RESULT Read(const CDistanceInfoSource& source, VEXO::CResourceValue& value) const override;
    VEXO::RESULT Write(CDistanceInfoSource& source, VEXO::CResourceValue& value, bool& changed) override;
};
