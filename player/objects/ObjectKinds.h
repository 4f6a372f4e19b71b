#pragma once
// Registers the factories of every object kind this library holds in the
// core's tables. The player calls it once at start, before a book opens.
void RegisterObjectKinds();
