#include "sys/Shell.h"
namespace plat {
const char* ShellStatusText(ShellStatus) { return ""; }
ShellStatus OpenDocument(const std::filesystem::path&) { return ShellStatus::NoHandler; }
ShellStatus OpenUrl(std::string_view) { return ShellStatus::NoHandler; }
ShellStatus StartProgram(const std::filesystem::path&, const std::vector<std::string>&, const std::filesystem::path&) { return ShellStatus::StartFailed; }
std::vector<std::string> SplitWindowsCommandLine(std::string_view) { return {}; }
ShellStatus StartWindowsCommandLine(std::string_view, const std::filesystem::path&) { return ShellStatus::StartFailed; }
bool IsWindowsProgramName(std::string_view) { return false; }
std::filesystem::path FindLinuxCounterpart(const std::filesystem::path&) { return {}; }
ShellRecorder::ShellRecorder(ShellStatus answer) : answer_(answer), previous_(nullptr) {}
ShellRecorder::~ShellRecorder() = default;
ShellStatus ShellRecorder::Record(ShellCall call) { calls_.push_back(std::move(call)); return answer_; }
}  // namespace plat
