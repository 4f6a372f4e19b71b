#pragma once
#include <QFont>

#include <memory>
#include <optional>

#include "gdi/Gdi.h"

namespace plat {

// A font object held by a record: Make keeps the description, the font is
// made on first use (when something is drawn or printed), so reading records
// needs no window system. Reads like the pointer it replaces.
class TFontObject {
public:
    TFontObject() = default;
    // Copies share the description, each makes its own font.
    TFontObject(const TFontObject& o) : lf_(o.lf_) {}
    TFontObject& operator=(const TFontObject& o) {
        if (this != &o) Keep(o.lf_);
        return *this;
    }
    void Make(const LOGFONT& lf) { Keep(lf); }
    void reset() { Keep(std::nullopt); }
    explicit operator bool() const { return lf_.has_value(); }
    const QFont* get() const {
        if (!lf_) return nullptr;
        if (!font_) font_ = std::make_unique<QFont>(FontFromLogFont(*lf_));
        return font_.get();
    }
    const QFont& operator*() const { return *get(); }
    const QFont* operator->() const { return get(); }

private:
    void Keep(const std::optional<LOGFONT>& lf) {
        lf_ = lf;
        font_.reset();
    }
    std::optional<LOGFONT> lf_;
    mutable std::unique_ptr<QFont> font_;
};

}  // namespace plat
