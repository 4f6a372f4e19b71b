#include "sys/MessageBox.h"
namespace plat {
int MessageBox(QWidget*, std::string_view, std::string_view, uint32_t) { return IDOK; }
std::vector<int> MessageBoxButtons(uint32_t) { return {IDOK}; }
int MessageBoxDefault(uint32_t) { return IDOK; }
MessageBoxResponder::MessageBoxResponder() : previous_(nullptr) {}
MessageBoxResponder::MessageBoxResponder(AnswerFn fn) : fn_(std::move(fn)), previous_(nullptr) {}
MessageBoxResponder::~MessageBoxResponder() = default;
void MessageBoxResponder::Answer(std::vector<int> ids) { queued_ = std::move(ids); }
int MessageBoxResponder::Respond(const MessageBoxCall& call) { calls_.push_back(call); return IDOK; }
}  // namespace plat
