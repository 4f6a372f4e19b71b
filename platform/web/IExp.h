#pragma once
// The browser window library's entries (C linkage, looked up by name in
// libqmv_iexp.so). An element is a web view inside a host window; windows
// pass as QWidget pointers, rectangles as left, top, right, bottom.
#include <cstdint>

extern "C" {
using IExpAddEle = int32_t (*)();
using IExpCreate = int32_t (*)(int32_t id, uint32_t style, const int32_t* rect, void* hostWindow, int32_t objectId);
using IExpNavigate2 = int32_t (*)(int32_t id, const char* address);
using IExpSetEleRect = int32_t (*)(int32_t id, const int32_t* rect);
using IExpShowEle = int32_t (*)(int32_t id, int32_t show);
// DeleteEle, the commands (GoBack ... ViewFontsSmallest, Print) and
// Printing (1 while the element's print runs).
using IExpElementCall = int32_t (*)(int32_t id);
// PrintsRunning: the prints not yet finished, of every element, deleted ones too.
using IExpCount = int32_t (*)();
// PrintTo: the element's page into the caller's printer (a QPrinter); done
// (context, ok, cause) comes once the print has ended, also when the element
// has gone meanwhile; a failed print has its cause (UTF-8, for the call's
// time only). 0 (and no call) when the print cannot start.
using IExpPrintDone = void (*)(void* context, int32_t ok, const char* cause);
using IExpPrintTo = int32_t (*)(int32_t id, void* printer, IExpPrintDone done, void* context);
// PrepareHost: makes a top-level window, before it is first shown, the kind of
// native window a web view inside it needs (an OpenGL surface), so that the
// first web view does not make the window anew (a new X id loses what the
// window manager was asked of the old one). Nothing without the engine's
// shared OpenGL context.
using IExpPrepareHost = void (*)(void* window);
}

namespace iexp {
// The plugin's file name in the program folder.
inline constexpr const char* kLibraryFile = "libqmv_iexp.so";
}  // namespace iexp
