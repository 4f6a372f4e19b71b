#pragma once
// The one place that puts the player together: every object kind, action
// code and service a book may need is registered here, once, at start.
void InstallPlayerServices();
