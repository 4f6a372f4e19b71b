/*
 * Maps an object kind to the functions that create its element and its data record, and to the way
 * its text is searched. The three tables live in one static object and are indexed by the kind
 * number. Registration throws for a kind outside the range, while lookups answer it with null,
 * false or None. Each factory slot starts with a placeholder function, and the queries tell a
 * registered kind by comparing the slot with that function.
 */
#include "core/ObjectFactory.h"

#include <array>
#include <stdexcept>
#include <string>

#include "core/ObjectElement.h"

namespace {
TObjectElement* CreatePlaceholderObject(TObjectWindow* pageWindow, TObjectInfo& info, TData* data) {
    // Data is null when an entry is created without its record, as ReadPageDataObjects does
    // through AddNewObject.
    if (!data) data = new TPlaceholderData;
    return new TObjectElement(pageWindow, info, data);
}

TData* CreatePlaceholderData() { return new TPlaceholderData; }

struct Tables {
    std::array<TObjectFactory, kObjectKindCount> objects;
    std::array<TDataFactory, kObjectKindCount> data;
    std::array<TSearchText, kObjectKindCount> search{};
    Tables() {
        objects.fill(&CreatePlaceholderObject);
        this->data.fill(&CreatePlaceholderData);
    }
};

Tables& Factories() {
    // Built on the first call, so a registration made during static initialisation finds the
    // tables filled, whatever the order of the libraries.
    static Tables tables;
    return tables;
}

bool InRange(int kind) { return kind >= 0 && kind < kObjectKindCount; }

void CheckKind(int kind) {
    if (!InRange(kind))
        throw std::out_of_range("object kind " + std::to_string(kind) + " registered, outside 0.." +
                                std::to_string(kObjectKindCount - 1));
}
}  // namespace

void RegisterObjectFactory(int kind, TObjectFactory factory) {
    CheckKind(kind);
    Factories().objects[size_t(kind)] = factory ? factory : &CreatePlaceholderObject;
}

void RegisterDataFactory(int kind, TDataFactory factory) {
    CheckKind(kind);
    Factories().data[size_t(kind)] = factory ? factory : &CreatePlaceholderData;
}

void RegisterSearchText(int kind, TSearchText how) {
    CheckKind(kind);
    Factories().search[size_t(kind)] = how;
}

TSearchText GetSearchText(int kind) { return InRange(kind) ? Factories().search[size_t(kind)] : TSearchText::None; }

TObjectFactory GetObjectFactory(int kind) { return InRange(kind) ? Factories().objects[size_t(kind)] : nullptr; }
TDataFactory GetDataFactory(int kind) { return InRange(kind) ? Factories().data[size_t(kind)] : nullptr; }

bool IsPlaceholderKind(int kind) {
    return InRange(kind) && Factories().objects[size_t(kind)] == &CreatePlaceholderObject &&
           Factories().data[size_t(kind)] == &CreatePlaceholderData;
}

bool HasObjectFactory(int kind) {
    return InRange(kind) && Factories().objects[size_t(kind)] != &CreatePlaceholderObject;
}

bool HasDataFactory(int kind) { return InRange(kind) && Factories().data[size_t(kind)] != &CreatePlaceholderData; }

TData* CreateDataOfKind(int kind) {
    TDataFactory f = GetDataFactory(kind);
    return f ? f() : nullptr;
}
