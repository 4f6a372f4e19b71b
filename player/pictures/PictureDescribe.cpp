/*
 * Converts picture records from and to JSON. The plain fields go through the shared field
 * templates; only the bitmap needs code of its own, given either as four coloured quadrants
 * (Embed) or as its bytes (PictureHex). Dumping writes PictureHex, never Embed.
 */
#include "PictureDescribe.h"

#include <QJsonArray>

#include <cstring>

#include "bookdesc/BookDescription.h"
#include "bookdesc/RecordJson.h"
#include "PictureObject.h"

namespace {

// A picture drawn from its description: four quadrants of the given colours.
bool EmbedQuadrants(const QJsonObject& e, TPictureData& r, std::string& error) {
    int64_t w = 0, h = 0;
    std::vector<int32_t> colours;
    if (!DescKeys(e, {"Width", "Height", "Colors"}, "", error) || !DescInt(e, "Width", w, error) ||
        !DescInt(e, "Height", h, error) || !DescIntList(e, "Colors", colours, error))
        return false;
    // At least 2 each way, so that no quadrant is empty.
    if (w < 2 || h < 2 || w > 4096 || h > 4096 || colours.size() != 4) {
        error = ": Width and Height 2 to 4096 and four Colors expected";
        return false;
    }
    plat::COLORREF c[4];
    for (int i = 0; i < 4; ++i) c[i] = plat::COLORREF(colours[size_t(i)]);
    r.Picture = std::make_unique<plat::TDib>(int(w), int(h), 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Colours run top left, top right, bottom left, bottom right. In a 5x4 picture the
            // left half is columns 0 and 1, so pixel x=3, y=1 takes c[1].
            const plat::COLORREF q = c[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)];
            uint8_t* p = r.Picture->Row(y) + 3 * x;
            // A 24-bit DIB stores its pixels as blue, green, red.
            p[0] = plat::GetBValue(q);
            p[1] = plat::GetGValue(q);
            p[2] = plat::GetRValue(q);
        }
    // With the flag left set, the record would be written without the bitmap and reloaded by file
    // name.
    r.Flags &= ~kPicFromFile;
    return true;
}

}  // namespace

bool DescribePicture(const QJsonObject& d, TData& record, std::string& error) {
    auto* r = dynamic_cast<TPictureData*>(&record);
    if (!r) {
        error = "picture record expected";
        return false;
    }
    if (!fields::Describe(d, *r, error)) return false;
    QJsonObject embed;
    if (!DescObjectField(d, "Embed", embed, error)) return false;
    if (d.contains("Embed") && !EmbedQuadrants(embed, *r, error)) {
        error = DescAt("Embed", error);
        return false;
    }
    // A picture kept in the book as zqvdump prints it: the bitmap's bytes.
    if (!fields::DescribeDib(d, "PictureHex", r->Picture, error)) return false;
    return true;
}

std::vector<std::string> PictureKeys() {
    std::vector<std::string> keys = fields::Keys<TPictureData>();
    keys.insert(keys.end(), {"Embed", "PictureHex"});
    return keys;
}

QJsonObject DumpPicture(TData& data) {
    QJsonObject json = fields::DumpAs<TPictureData>(data);
    const auto* r = dynamic_cast<TPictureData*>(&data);
    // A picture that comes from a file is left out; its FileName already describes it.
    if (r && !(r->Flags & kPicFromFile) && r->Picture && r->Picture->HasBlock())
        json["PictureHex"] = fields::DumpDib(r->Picture.get());
    return json;
}
