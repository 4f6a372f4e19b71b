#pragma once
// A font object held by a record: Make keeps the description, the font is
// made on first use (when something is drawn or printed), so reading records
// needs no window system. Reads like the pointer it replaces.
#include <memory>
#include <optional>

#include "gdi/WinTypes.h"

class QFont;

namespace plat {

class TFontObject {
public:
    TFontObject();
    // Copies share the description, each makes its own font.
    TFontObject(const TFontObject& o);
    TFontObject& operator=(const TFontObject& o);
    ~TFontObject();

    void Make(const LOGFONT& lf) { Keep(lf); }
    void reset() { Keep(std::nullopt); }
    explicit operator bool() const { return lf_.has_value(); }
    // The font, made now when not yet made; null without a description.
    const QFont* get() const;
    const QFont& operator*() const { return *get(); }
    const QFont* operator->() const { return get(); }

private:
    void Keep(const std::optional<LOGFONT>& lf);
    std::optional<LOGFONT> lf_;
    mutable std::unique_ptr<QFont> font_;
};

}  // namespace plat
