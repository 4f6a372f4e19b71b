#include "core/MenuData.h"

#include <cstdlib>

bool TQMVMenuData::Read(TFile& file) {
    if (!ReadActionList(Actions, file)) return false;
    ReadString(Title, file);
    ReadString(MenuGroup, file);
    ReadLong(TargetId, file);
    ReadLong(Flags, file);
    ReadBytes(Reserved, sizeof(Reserved), file);
    return true;
}

void TQMVMenuData::WriteForm(TFile& file, float version) {
    WriteActionList(Actions, file, version);
    WriteString(Title, file);
    WriteString(MenuGroup, file);
    WriteLong(TargetId, file);
    WriteLong(Flags, file);
    WriteBytes(Reserved, sizeof(Reserved), file);
}

void ParseMenuGroup(const TQMVMenuData& item, int32_t& menu, int32_t& group) {
    std::string texts[2];
    int part = 0;
    for (char c : item.MenuGroup) {
        if (c == ',') {
            if (++part == 2) break;
            continue;
        }
        texts[part] += c;
    }
    menu = int32_t(std::strtol(texts[0].c_str(), nullptr, 10));
    group = int32_t(std::strtol(texts[1].c_str(), nullptr, 10));
}
