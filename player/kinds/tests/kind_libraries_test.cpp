// The one list of kind libraries: every kind the player knows has exactly one
// registration with all its parts, and registering the list fills every table
// (the book tools' records-only form leaves the objects placeholders).
#include <gtest/gtest.h>

#include <QJsonObject>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "core/ObjectKind.h"
#include "kinds/KindLibraries.h"

namespace {

TEST(KindLibraries, EveryKindHasExactlyOneRegistrationWithEveryPart) {
    std::map<int, int> count;
    for (const TKindLibrary& library : KindLibraries()) {
        EXPECT_FALSE(library.Kinds.empty()) << library.Name;
        for (const TKindRegistration& k : library.Kinds) {
            SCOPED_TRACE(std::string(library.Name) + ", kind " + std::to_string(k.Kind));
            ++count[k.Kind];
            ASSERT_NE(k.Data, nullptr);
            EXPECT_NE(k.Object, nullptr);
            ASSERT_NE(k.Describer, nullptr);
            ASSERT_NE(k.Dumper, nullptr);
            EXPECT_NE(k.Search, TSearchText::None);
            EXPECT_FALSE(k.Keys.empty());
            // The three take the same record: a default one is described from
            // nothing and dumped with its own keys beyond the base fields.
            std::unique_ptr<TData> record(k.Data());
            ASSERT_NE(record, nullptr);
            std::string error;
            EXPECT_TRUE(k.Describer(QJsonObject{}, *record, error)) << error;
            const QJsonObject dumped = k.Dumper(*record);
            EXPECT_GT(dumped.size(), 3);
            for (const QString& key : dumped.keys()) {
                if (key == "Flags" || key == "Reserved1" || key == "Reserved2") continue;
                EXPECT_NE(std::find(k.Keys.begin(), k.Keys.end(), key.toStdString()), k.Keys.end())
                    << key.toStdString() << " dumped but not a key";
            }
        }
    }
    for (int kind = 0; kind < kObjectKindCount; ++kind) EXPECT_EQ(count[kind], 1) << "kind " << kind;
    EXPECT_EQ(count.size(), size_t(kObjectKindCount));
}

TEST(KindLibraries, RegisteringTheListFillsEveryTable) {
    RegisterKindLibraries(TKindParts::Records);
    for (int kind = 0; kind < kObjectKindCount; ++kind) {
        EXPECT_TRUE(HasDataFactory(kind)) << kind;
        EXPECT_FALSE(HasObjectFactory(kind)) << kind;
        EXPECT_TRUE(HasDataDescriber(kind)) << kind;
        EXPECT_TRUE(fields::HasDataDumper(kind)) << kind;
    }
    RegisterKindLibraries();
    for (const TKindLibrary& library : KindLibraries())
        for (const TKindRegistration& k : library.Kinds) {
            EXPECT_EQ(GetDataFactory(k.Kind), k.Data) << k.Kind;
            EXPECT_EQ(GetObjectFactory(k.Kind), k.Object) << k.Kind;
            EXPECT_EQ(GetSearchText(k.Kind), k.Search) << k.Kind;
        }
}

}  // namespace
