/*
 * Manages the life of a page object's data record and the program-wide pointers to the pressed and
 * focused objects.
 */
#include "core/ObjectElement.h"

#include "core/ObjectFactory.h"

TObjectElement*& PressedObject() {
    static TObjectElement* pressed = nullptr;
    return pressed;
}

TObjectElement*& FocusObject() {
    static TObjectElement* focus = nullptr;
    return focus;
}

TObjectElement*& FrameRemovedFrom() {
    static TObjectElement* removed = nullptr;
    return removed;
}

TObjectElement::TObjectElement(TObjectWindow* pageWindow, const TObjectInfo& info, TData* data)
    : PageWindow(pageWindow), Data(data), Info(info) {
    if (!Data) Data.reset(CreateDataOfKind(info.Header.Kind));
    // Keeps Data non-null after construction even for a kind the factory has no record for.
    if (!Data) Data = std::make_unique<TPlaceholderData>();
}

TObjectElement::~TObjectElement() { Detach(); }

void TObjectElement::Detach() {
    // Each pointer is cleared only if it names this object, so none is left dangling after
    // deletion.
    if (PressedObject() == this) PressedObject() = nullptr;
    if (FocusObject() == this) FocusObject() = nullptr;
    if (FrameRemovedFrom() == this) FrameRemovedFrom() = nullptr;
    Data.reset();
}

void TObjectElement::SetData(TData* d) {
    if (d) {
        Data.reset(d);
    } else if (Data) {
        Data->FreeResources();
        Data->SetDefaults();
    }
}

void TObjectElement::CopyData(const TData* d) {
    if (Data) Data->Assign(d);
}


void TObjectElement::Redraw(bool erase) {
    if (!Visible) return;
    // Hide clears Visible, which lets the unforced Show below get past its early return.
    Hide(erase, true);
    Show(true, false);
}
