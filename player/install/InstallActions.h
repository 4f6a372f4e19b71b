#pragma once
// Action codes 42 (load install options), 43 (group dialog), 44 (target
// dialog) and 45 (run the installation).
void RegisterInstallActions();
