/*
 * Spreads a library's kinds over the separate per-kind tables, one kind at a time after Setup; an
 * exception midway leaves the earlier kinds registered.
 */
#include "bookdesc/KindRegistration.h"

void RegisterKindLibrary(const TKindLibrary& library, TKindParts parts) {
    if (library.Setup) library.Setup();
    for (const TKindRegistration& k : library.Kinds) {
        RegisterDataFactory(k.Kind, k.Data);
        if (parts == TKindParts::Everything) RegisterObjectFactory(k.Kind, k.Object);
        RegisterSearchText(k.Kind, k.Search);
        RegisterDataDescriber(k.Kind, k.Describer, k.Keys);
        fields::RegisterDataDumper(k.Kind, k.Dumper);
    }
}
