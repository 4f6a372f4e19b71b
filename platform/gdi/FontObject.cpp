/*
 * Keeps a font description and builds the font from it lazily, dropping it whenever the
 * description changes.
 */
#include "gdi/FontObject.h"

#include <QFont>

#include "gdi/Gdi.h"

namespace plat {

TFontObject::TFontObject() = default;
TFontObject::TFontObject(const TFontObject& o) : lf_(o.lf_) {}
TFontObject::~TFontObject() = default;

TFontObject& TFontObject::operator=(const TFontObject& o) {
    if (this != &o) Keep(o.lf_);
    return *this;
}

void TFontObject::Keep(const std::optional<LOGFONT>& lf) {
    lf_ = lf;
    // Ends pointers handed out by get(); the next call builds anew.
    font_.reset();
}

const QFont* TFontObject::get() const {
    if (!lf_) return nullptr;
    if (!font_) font_ = std::make_unique<QFont>(FontFromLogFont(*lf_));
    return font_.get();
}

}  // namespace plat
