// Every object kind written in each version's record forms: a description
// per kind and version is written as a book, the player reads it back, and
// each described field comes back as described; a field the version does not
// store comes back as its default, is not dumped, and a description giving it
// is refused with its name.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "bookdesc/BookDescription.h"
#include "bookdesc/RecordJson.h"
#include "core/BookStruct.h"
#include "core/ObjectFactory.h"
#include "core/ObjectManager.h"
#include "ToolRecords.h"
#include "testing/TestEnv.h"

namespace {

using Since = std::pair<uint8_t, uint8_t>;

// A kind's described fields; `since` names those a version introduced.
struct Row {
    const char* kind;
    int number;
    QJsonObject data;
    std::map<QString, Since> since;
};

QString Hex(const char* first, int bytes) {
    QString s = first;
    while (s.size() < bytes * 2) s += "0";
    return s;
}

std::vector<Row> Rows() {
    return {
        {"Text", 0, {{"ShadowOffset", QJsonArray{3, -4}}, {"Angle", 900}, {"Alignment", 1}, {"Text", "Schatten"},
                     {"ShadowColor", 255}}, {}},
        {"Grafik", 1, {{"KeyColor", 255}, {"Transparent", 1}, {"ViewerColor", 65280}}, {}},
        {"Video", 2, {{"MediaFlags", 4}, {"DeviceType", 1}, {"Reserved", Hex("0102", 16)}}, {}},
        {"Animation", 3, {{"Options", 1}, {"Value", 7}, {"Reserved", Hex("03", 16)}}, {}},
        {"Sound", 4, {{"MediaFlags", 20}, {"DeviceType", 4}}, {}},
        {"CD-Audio", 5, {{"MediaFlags", 4}}, {}},
        {"Schalter", 6, {{"Style", 2}, {"IconIndex", 3}, {"Caption", "Symbol"}, {"FaceColor", 255}}, {}},
        {"MCI-Leiste", 7,
         {{"BarColor", 255}, {"GrooveThickness", 7}, {"RepeatInterval", 250}, {"Buttons", 7}, {"Style", 512},
          {"Reserved", Hex("0a0b", 16)}},
         {{"Style", {2, 5}}, {"Reserved", {2, 5}}}},
        {"Dokument", 8, {{"BackColor", 255}, {"Margin", 3}}, {}},
        {"Listenfenster", 9, {{"BackColor", 255}, {"PageIds", QJsonArray{1, 2}}}, {}},
        {"ABP", 10, {{"Reserved", Hex("04", 16)}}, {}},
        {"Kombifenster", 11, {{"BackColor", 255}, {"PageIds", QJsonArray{3}}}, {}},
        {"NaviBaum", 12, {{"TextGap", 6}, {"LineColor", 255}}, {}},
        {"Dia\xC3\xBC" "bersicht", 13, {{"Reserved", Hex("05", 32)}}, {}},
        {"Schnellsuche", 14, {{"BackColor", 255}, {"Text", "Suche"}}, {}},
        {"RTF-Dokument", 15, {{"BackColor", 255}, {"Margin", 2}}, {}},
        {"Diafenster", 16, {{"PageTime", 5000}, {"ListColor", 255}}, {}},
        {"DirectShow", 17, {{"Reserved", Hex("06", 16)}}, {}},
        {"HTML-Fenster", 18, {{"Reserved", Hex("07", 16)}}, {}},
    };
}

// The versions whose forms differ somewhere.
const Since kVersions[] = {{1, 5}, {2, 4}, {2, 5}, {2, 7}, {2, 8}, {3, 1}, {3, 2}, {3, 3}, {3, 9}, {3, 10}};
// The object's tool tip is stored from 3.2 on.
const Since kToolTipSince{3, 2};

bool Stores(Since version, Since since) { return VersionCode(version.first, version.second) >= VersionCode(since.first, since.second); }

QJsonObject Book(Since version, const Row& row, const QJsonObject& data, bool toolTip) {
    QJsonObject object{{"Kind", row.kind}, {"Id", 1}, {"data", data}};
    if (toolTip) object["ToolTip"] = QJsonObject{{"Text", "Tipp"}, {"Color", 255}};
    return {{"version", QString("%1.%2").arg(version.first).arg(version.second)},
            {"pages", QJsonArray{QJsonObject{{"objects", QJsonArray{object}}}}}};
}

// Every listed field of a record, whatever the version read.
QJsonObject AllFields(int kind, TData& data) {
    const fields::TDumpedVersion all(kWriterMajor, kWriterMinor);
    return fields::DumpData(kind, data);
}

class VersionForms : public ::testing::Test {
protected:
    void SetUp() override { RegisterToolRecords(); }
};

TEST_F(VersionForms, EveryKindReadsBackWhatEachVersionStores) {
    const auto dir = testenv::MakeDir("version_forms");
    for (const Row& row : Rows()) {
        std::unique_ptr<TData> defaults(CreateDataOfKind(row.number));
        ASSERT_TRUE(defaults) << row.kind;
        const QJsonObject defaultFields = AllFields(row.number, *defaults);
        for (const Since& version : kVersions) {
            SCOPED_TRACE(std::string(row.kind) + " " + std::to_string(version.first) + "." + std::to_string(version.second));
            QJsonObject stored = row.data;
            for (const auto& [key, since] : row.since)
                if (!Stores(version, since)) stored.remove(key);
            for (const auto& [key, since] : row.since) {
                if (Stores(version, since)) continue;
                // A field the version does not store is refused, named.
                QJsonObject given = stored;
                given[key] = row.data[key];
                TDescribedBook refused;
                std::string why;
                EXPECT_FALSE(ReadBookDescription(Book(version, row, given, false), refused, why));
                EXPECT_NE(why.find(key.toStdString() + ": a book of version"), std::string::npos) << why;
            }
            const bool toolTip = Stores(version, kToolTipSince);
            if (!toolTip) {
                TDescribedBook refused;
                std::string why;
                EXPECT_FALSE(ReadBookDescription(Book(version, row, stored, true), refused, why));
                EXPECT_NE(why.find("ToolTip: a book of version"), std::string::npos) << why;
            }
            TDescribedBook described;
            std::string error;
            ASSERT_TRUE(ReadBookDescription(Book(version, row, stored, toolTip), described, error)) << error;
            const std::string path = (dir / "book.zqv").string();
            ASSERT_TRUE(WriteBookFiles(described.Book, path, described.Major, described.Minor, &error)) << error;

            TBookStruct book;
            book.FontManager.SetInstaller({});
            ASSERT_TRUE(book.OpenRuntimeFile(path, true));
            ASSERT_TRUE(book.LoadPageRecord(0));
            TObjectElement* object = book.PageManager->FindObject(1);
            ASSERT_NE(object, nullptr);
            ASSERT_NE(object->GetData(), nullptr);
            TData& data = *object->GetData();
            const fields::TDumpedVersion forms(book.Options.Major, book.Options.Minor);
            const QJsonObject dumped = fields::DumpData(row.number, data);
            const QJsonObject all = AllFields(row.number, data);
            for (auto it = row.data.begin(); it != row.data.end(); ++it) {
                if (stored.contains(it.key())) {
                    EXPECT_EQ(dumped[it.key()], it.value()) << it.key().toStdString();
                } else {
                    EXPECT_FALSE(dumped.contains(it.key())) << it.key().toStdString();
                    EXPECT_EQ(all[it.key()], defaultFields[it.key()]) << it.key().toStdString();
                }
            }
            const TToolTipInfo& tip = object->Info.Style.ToolTip;
            EXPECT_EQ(tip.Text, toolTip ? "Tipp" : "ToolTip");
            EXPECT_EQ(tip.Color, toolTip ? 255u : 0xC0C0C0u);
        }
    }
}

}  // namespace
