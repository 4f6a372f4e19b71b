#pragma once
// One item of a page's own menu bar, as stored with the page.
#include <cstdint>
#include <string>

#include "core/Action.h"
#include "core/FileIO.h"

// Bits of TQMVMenuData::Flags.
enum : int32_t {
    kMenuClicksTarget = 0x1,  // clicks the button TargetId instead of running the actions
    kMenuRadio = 0x2,         // one checked item per group
    kMenuSeparator = 0x4,
};

class TQMVMenuData {
public:
    TQMVMenuData();
    virtual ~TQMVMenuData() = default;
    // False when one of its actions cannot be read soundly.
    virtual bool Read(TFile& file);
    virtual void Write(TFile& file) { WriteForm(file, WritingVersion()); }
    void WriteForm(TFile& file, float version);
    template <class V>
    bool Fields(V& v) {
        if (!v.ActionList("actions", Actions)) return false;
        v.Text("Title", Title, "");
        v.Text("MenuGroup", MenuGroup, "1,-1");
        v.Int("TargetId", TargetId, -1);
        v.Int("Flags", Flags, kMenuClicksTarget);
        v.Raw("Reserved", Reserved);
        return true;
    }

    // The listed members take their defaults from Fields alone.
    TActionList Actions;
    std::string Title;
    std::string MenuGroup;
    int32_t TargetId = 0;
    int32_t Flags = 0;
    uint8_t Reserved[32] = {};
    int32_t CommandId = -1;
};

// Menu and radio-group numbers of MenuGroup ("2,1" -> 2, 1; "3" -> 3, 0).
void ParseMenuGroup(const TQMVMenuData& item, int32_t& menu, int32_t& group);
