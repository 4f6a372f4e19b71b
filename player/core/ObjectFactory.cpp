#include "core/ObjectFactory.h"

#include <array>

#include "core/ObjectElement.h"

namespace {
TObjectElement* CreatePlaceholderObject(TObjectWindow* pageWindow, TObjectInfo& info, TData* data) {
    if (!data) data = new TPlaceholderData;
    return new TObjectElement(pageWindow, info, data);
}

TData* CreatePlaceholderData() { return new TPlaceholderData; }

struct Tables {
    std::array<TObjectFactory, kObjectKindCount> objects;
    std::array<TDataFactory, kObjectKindCount> data;
    Tables() {
        objects.fill(&CreatePlaceholderObject);
        this->data.fill(&CreatePlaceholderData);
    }
};

Tables& Factories() {
    static Tables tables;
    return tables;
}

bool InRange(int kind) { return kind >= 0 && kind < kObjectKindCount; }
}  // namespace

bool RegisterObjectFactory(int kind, TObjectFactory factory) {
    if (!InRange(kind)) return false;
    Factories().objects[size_t(kind)] = factory ? factory : &CreatePlaceholderObject;
    return true;
}

bool RegisterDataFactory(int kind, TDataFactory factory) {
    if (!InRange(kind)) return false;
    Factories().data[size_t(kind)] = factory ? factory : &CreatePlaceholderData;
    return true;
}

TObjectFactory GetObjectFactory(int kind) { return InRange(kind) ? Factories().objects[size_t(kind)] : nullptr; }
TDataFactory GetDataFactory(int kind) { return InRange(kind) ? Factories().data[size_t(kind)] : nullptr; }

bool IsPlaceholderKind(int kind) {
    return InRange(kind) && Factories().objects[size_t(kind)] == &CreatePlaceholderObject &&
           Factories().data[size_t(kind)] == &CreatePlaceholderData;
}

TData* CreateDataOfKind(int kind) {
    TDataFactory f = GetDataFactory(kind);
    return f ? f() : nullptr;
}
