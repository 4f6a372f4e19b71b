/*
 * Loads and stores a menu item through its shared field list, and splits its "menu,group" text
 * into two numbers.
 */
#include "core/MenuData.h"

#include <cstdlib>

#include "core/RecordFields.h"

TQMVMenuData::TQMVMenuData() { fields::SetDefaults(*this); }

bool TQMVMenuData::Read(TFile& file) {
    fields::TRead v{file};
    return Fields(v);
}

void TQMVMenuData::WriteForm(TFile& file, float version) { fields::Write(*this, file, version); }

void ParseMenuGroup(const TQMVMenuData& item, int32_t& menu, int32_t& group) {
    std::string texts[2];
    int part = 0;
    for (char c : item.MenuGroup) {
        if (c == ',') {
            // A second comma ends the parse, so "2,1,5" gives 2 and 1; a part without digits gives
            // 0.
            if (++part == 2) break;
            continue;
        }
        texts[part] += c;
    }
    menu = int32_t(std::strtol(texts[0].c_str(), nullptr, 10));
    group = int32_t(std::strtol(texts[1].c_str(), nullptr, 10));
}
