#pragma once
// The one place that puts the player together: every object kind, action
// code and service a book may need is registered here, once, at start.
#include <cstdio>
#include <string>
#include <vector>

void InstallPlayerServices();

// Exit code of a start-up that left a slot empty (a fault of the program).
inline constexpr int kExitServicesIncomplete = 70;

// The service slots, loaders, object factories and action codes the player
// needs that are still empty, each named as it is filled.
std::vector<std::string> EmptyPlayerSlots();
// After InstallPlayerServices: true when nothing is empty, else false with one
// line on `report` naming every empty slot.
bool PlayerServicesComplete(std::FILE* report = stderr);
