#pragma once
// The one list of the libraries of object kinds. QMVRUN registers every part
// of each kind; zqvmake and zqvdump register the records (data, describer,
// dumper, search text) and keep the placeholder object. A new library of
// kinds is one line in KindLibraries.cpp; a new kind its line in
// core/ObjectKind.h and one entry in its library's TKindLibrary.
#include <vector>

#include "bookdesc/KindRegistration.h"

std::vector<TKindLibrary> KindLibraries();
// Registers every library of the list; a second call changes nothing.
void RegisterKindLibraries(TKindParts parts = TKindParts::Everything);
