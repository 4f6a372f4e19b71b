#pragma once
// Installs tool tips, page transitions and the page menu into the player's
// services (PlayerServices()). The player calls this once at start.
#include <QWidget>

class TObjectManager;
class TTransition;

void RegisterDisplayServices();

// The transition the book runs, while it runs (null otherwise).
TTransition* BookTransition();

// Builds the frame's menu bar for a freshly loaded page (the step of page
// loading that follows the page options).
void BuildPageMenuBar(TObjectManager& page);
