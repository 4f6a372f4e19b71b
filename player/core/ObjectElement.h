#pragma once
// Base class of every page object: its stored properties, its data record and
// the operations the page manager reaches every kind through. Loading needs
// the part here; drawing, input and media operations join in this class.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Data.h"
#include "core/ObjectInfo.h"

class TObjectWindow;

class TObjectElement {
public:
    // data may be null: the kind's default data record is made then.
    TObjectElement(TObjectWindow* pageWindow, const TObjectInfo& info, TData* data);
    TObjectElement(const TObjectElement&) = delete;
    TObjectElement& operator=(const TObjectElement&) = delete;

    virtual uintptr_t GetHandle() const { return 0; }
    virtual const char* GetName() const { return Name.c_str(); }
    // Takes d over; null resets the current record in place.
    virtual void SetData(TData* d);
    virtual void CopyData(const TData* d);
    virtual ~TObjectElement();
    virtual void Show(bool update, bool force);
    virtual void Hide(bool erase, bool update);
    virtual void Redraw(bool erase);

    int16_t Kind() const { return Info.Header.Kind; }
    int32_t Id() const { return Info.Header.Id; }
    int16_t Group() const { return Info.Geometry.Group; }
    int32_t StyleFlags() const { return Info.Style.Flags; }
    TData* GetData() const { return Data.get(); }
    // Clears the program-wide pointers to this object and deletes its data.
    void Detach();

    TObjectWindow* PageWindow = nullptr;
    std::unique_ptr<TData> Data;
    bool Visible = true;
    bool Selected = false;
    TObjectInfo Info;
    uint8_t Mark = 0;
    bool HiddenByList = false;
    bool MediaStarted = false;
    int32_t Spare = 0;
    std::string Name;
    TRect StoredRect{};
    int32_t DataPosition = -1;
};

// Program-wide pressed and focus objects (one each for the whole program).
TObjectElement*& PressedObject();
TObjectElement*& FocusObject();
