#pragma once
// Programs started with an argument list and, on request, waited for while
// our own events, keys and closes of windows wait for its end (the mouse is
// dropped meanwhile).
#include <filesystem>
#include <string>
#include <vector>

namespace plat {

// Starts program (native; a bare name is looked up on the search path) with
// args (1252 bytes each) in workDir. wait: returns when it has ended; the
// result then tells whether it ran and ended normally. Without wait: whether
// it started.
bool RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& workDir, bool wait);

}  // namespace plat
