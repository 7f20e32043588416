#pragma once
// Tree nodes of the text-comment part. The entry nodes make the nodes of a new child when a client creates
// one ("label" and "value" under "curr"; "labelName", "labels", "values" under "labels"; "valueName" under
// "values"); the text nodes store Unicode text. Both mark the text-comment part of their image updated.

#include <imagefile/system_image/sysimg_instr.h>

// An entry node whose created children get the nodes AddChildNodes makes.
class CResTextEntryBase : public CResSysimgBase {
public:
    VEXO::RESULT CreateImpl(VEXO::CServerResource* entry) override;

protected:
    CResTextEntryBase(const VEXO::CResourcePath& path, unsigned attributes, const SysimgPartRef& ref);
    virtual void AddChildNodes(VEXO::CServerResource& entry) const = 0;
    const SysimgPartRef& Ref() const { return mRef; }

private:
    SysimgPartRef mRef;
};

// "curr", "currPushed": a created comment entry carries "label" and "value".
class CResTextCommentEntry final : public CResTextEntryBase {
public:
    CResTextCommentEntry(const VEXO::CResourcePath& path, unsigned attributes, const SysimgPartRef& ref);

private:
    void AddChildNodes(VEXO::CServerResource& entry) const override;
};

// "labels": a created label carries "labelName" and its own "labels" and "values", so labels nest.
class CResTextLabelEntry final : public CResTextEntryBase {
public:
    CResTextLabelEntry(const VEXO::CResourcePath& path, const SysimgPartRef& ref);

private:
    void AddChildNodes(VEXO::CServerResource& entry) const override;
};

// "values": a created value carries "valueName".
class CResTextValueEntry final : public CResTextEntryBase {
public:
    CResTextValueEntry(const VEXO::CResourcePath& path, const SysimgPartRef& ref);

private:
    void AddChildNodes(VEXO::CServerResource& entry) const override;
};

// A Unicode text: stores what is written and marks the part updated.
class CResTextComment final : public CResSysimgBase {
public:
    CResTextComment(const VEXO::CResourcePath& path, unsigned attributes, const SysimgPartRef& ref);
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

private:
    SysimgPartRef mRef;
};
