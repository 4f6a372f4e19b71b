#pragma once
// The MCI command-string interpreter: devices are opened, driven and queried
// by text commands ("open ... alias a", "play a from 0 notify", "status a
// length"). Sound goes through the wave-out shim, video through Qt Multimedia.
// Notifications are posted to the given receiver as MM_MCINOTIFY PostedEvents
// (wParam = MCI_NOTIFY_* flag, lParam = device id). UI thread only.
#include <cstdint>
#include <string>
#include <string_view>

class QObject;
class QPainter;
class QWidget;

namespace plat {

constexpr uint32_t MM_MCINOTIFY = 0x03B9;

constexpr uint32_t MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr uint32_t MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr uint32_t MCI_NOTIFY_ABORTED = 0x0004;
constexpr uint32_t MCI_NOTIFY_FAILURE = 0x0008;

// Error codes (0 is success).
enum MciError : uint32_t {
    MCIERR_INVALID_DEVICE_ID = 257,
    MCIERR_UNRECOGNIZED_KEYWORD = 259,
    MCIERR_UNRECOGNIZED_COMMAND = 261,
    MCIERR_HARDWARE = 262,
    MCIERR_INVALID_DEVICE_NAME = 263,
    MCIERR_DEVICE_OPEN = 265,
    MCIERR_CANNOT_LOAD_DRIVER = 266,
    MCIERR_MISSING_COMMAND_STRING = 267,
    MCIERR_PARAM_OVERFLOW = 268,
    MCIERR_BAD_INTEGER = 270,
    MCIERR_MISSING_PARAMETER = 273,
    MCIERR_UNSUPPORTED_FUNCTION = 274,
    MCIERR_FILE_NOT_FOUND = 275,
    MCIERR_DEVICE_NOT_READY = 276,
    MCIERR_INTERNAL = 277,
    MCIERR_EXTENSION_NOT_FOUND = 281,
    MCIERR_OUTOFRANGE = 282,
    MCIERR_DEVICE_TYPE_REQUIRED = 287,
    MCIERR_DUPLICATE_ALIAS = 289,
    MCIERR_BAD_CONSTANT = 290,
    MCIERR_MISSING_DEVICE_NAME = 292,
    MCIERR_BAD_TIME_FORMAT = 293,
    MCIERR_NO_CLOSING_QUOTE = 294,
    MCIERR_DUPLICATE_FLAGS = 295,
    MCIERR_INVALID_FILE = 296,
    MCIERR_NO_ELEMENT_ALLOWED = 301,
    MCIERR_NONAPPLICABLE_FUNCTION = 302,
    MCIERR_FILENAME_REQUIRED = 304,
    MCIERR_EXTRA_CHARACTERS = 305,
    MCIERR_NO_WINDOW = 346,
    MCIERR_FILE_READ = 348,
    // Ours, of the drivers' own range: something other than a file (a FIFO,
    // device, socket or folder) stands at the file's path.
    MCIERR_NOT_REGULAR_FILE = 512,
};

// Runs one command. The reply (a NUL-terminated text, cut to size) goes to
// reply when it is given; notifyTarget receives the notifications of commands
// that carry "notify". Returns 0 or an MCIERR_ code.
uint32_t MciSendString(std::string_view command, char* reply, uint32_t replySize, QObject* notifyTarget);
// The same with the reply as a string.
uint32_t MciSendString(std::string_view command, std::string* reply = nullptr, QObject* notifyTarget = nullptr);

// The German text of an error code; false (and "") for an unknown code.
bool MciGetErrorString(uint32_t error, char* text, uint32_t size);
std::string MciErrorText(uint32_t error);

// Closes every open device (program end, tests).
void MciCloseAll();

// Window and device-context handles as commands carry them ("window a handle
// 12", "update a paint hdc 7"): integers from the platform's handle tables.
uint32_t WindowHandleOf(QWidget* window);
QWidget* WindowFromHandle(uint32_t handle);
uint32_t DcHandleOf(QPainter* dc);
QPainter* DcFromHandle(uint32_t handle);
void ForgetDcHandle(QPainter* dc);

}  // namespace plat
