#pragma once
// The signals that ask a program to end (SIGTERM from a logout or a service
// stop, SIGHUP when its terminal goes, SIGINT from Ctrl+C) turned into a call
// on the UI thread, so that a program ends by its own close path instead of
// being cut off with its files half written.
#include <functional>

namespace plat {

// Installs the handlers once (an application object must exist); a signal the
// program was started to ignore stays ignored. Each signal then comes to close
// as one of our posted events: waits and cancel polls hold it like a key and
// deliver it after them; a cancel poll also sees Escape. Calling it again
// replaces close.
// The display's loss (WatchDisplayLoss in ProgramStart.h) comes to close the
// same way, as kDisplayLost.
void CloseOnSignals(std::function<void(int signal)> close);
inline constexpr int kDisplayLost = 0;

// Until CloseOnSignals, each of these signals ends the program at once with
// exit 0: before the program can run its close nothing of the user's has
// changed. In main of a program that calls CloseOnSignals, once its command
// line is read; a signal the program was started to ignore stays ignored.
void EndOnSignalsUntilClose();

// The close for the display's loss alone, for a program that leaves signals
// their default; CloseOnSignals's close takes precedence.
void CloseOnDisplayLoss(std::function<void()> close);

// Posts the close for the display's loss (from the display's watch).
void PostDisplayLossClose();

// True once a close is on its way: one of these signals has come after
// CloseOnSignals (the handler sets a flag, so long work that holds no event
// loop sees it too) or the display's loss was posted. Long work on the UI
// thread stops without asking the user, as the close runs once it returns.
bool CloseAsked();

// A close on its way that comes as no signal (the main window closed from its
// frame during long work): CloseAsked() is true from now on, and every
// cancel poll running reports Escape.
void NoteCloseAsked();

}  // namespace plat
