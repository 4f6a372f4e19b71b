// The record export over a real book: the page database's current record,
// its column names without blanks, and no record outside the key index.
#include <gtest/gtest.h>

#include "pictureactions/PictureActionsBook.h"
#include "pictureactions/RecordExport.h"
#include "bookdesc/BookDescription.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "database/Database.h"
#include "database/DatabaseDescribe.h"
#include "database/KeyIndex.h"
#include "database/RecordMoves.h"
#include "fs/Drives.h"
#include "objects/ObjectKinds.h"
#include "testing/TestEnv.h"

namespace {

// Each Row starts at the fourth column, after the three key columns. Vögel stands first here
// although the index sorts Fische before it; Hecht has an empty value to be left out and braces to
// be escaped.
const char* kBook = R"({
 "databases": [{"Name": "tiere.dbd", "categories": [
   {"Name": "Vögel", "Id": 5, "subcategories": [
     {"Name": "Wasser", "Id": 9, "entries": [{"Name": "Ente", "Id": 10, "Row": ["Ente", "quakt"]}]}]},
   {"Name": "Fische", "Id": 1, "subcategories": [
     {"Name": "See", "Id": 2, "entries": [{"Name": "Hecht", "Id": 3, "Row": ["Hecht", "", "Raub{fisch}"]}]}]}]}],
 "pages": [{"PageId": 1, "database": {"Name": "tiere.dbd", "Flags": 1,
   "Columns": ["CAT", "SUBCAT", "KEY", "Tier name", "Laut", "Art"]},
   "objects": [{"Kind": "Text", "Id": 1, "Rect": [0, 0, 100, 20], "data": {"Text": "-"}}]}]})";

// The drive mapping and the registrations come before the window opens the book by its E: path.
TEST(ExportBook, CurrentRecordOfThePage) {
    const auto folder = testenv::MakeDir("export-book");
    plat::SetDriveRoot('E', folder);
    RegisterObjectKinds();
    RegisterDatabaseDescriber();
    RegisterDatabase();
    RegisterBookPictureActions();
    std::string error;
    ASSERT_TRUE(MakeBookFromJson(kBook, (folder / "tiere.zqv").string(), error)) << error;
    auto window = std::make_unique<TObjectWindow>("E:\\tiere.zqv", false);
    ASSERT_TRUE(window->SetupWindow(false));
    // This is the index CurrentRecord reads, so changing its members below changes which record is
    // exported.
    TKeyEntryArrayManager* index = KeyIndexOf(*window->Book()->PageManager);
    ASSERT_TRUE(index);

    TExportRecord r;
    // Fische / See / Hecht: the first record by name.
    ASSERT_TRUE(BookRecordSource()(r));
    EXPECT_EQ(r.Names[0], "Tier name");
    EXPECT_EQ(r.Values[0], "Hecht");
    EXPECT_EQ(r.Values[1], "");
    EXPECT_EQ(r.Values[2], "Raub{fisch}");
    const std::string rtf = RecordRtf(&r, "Tiere");
    // The record keeps the blank in "Tier name"; only the RTF text drops it.
    EXPECT_NE(rtf.find("\\f0\\fs20 Tiername\\cell"), std::string::npos);
    EXPECT_NE(rtf.find("Raub\\{fisch\\}"), std::string::npos);
    EXPECT_EQ(rtf.find("Laut"), std::string::npos);  // an empty value takes no part

    index->CurrentCategory = 1;  // Vögel / Wasser / Ente
    ASSERT_TRUE(BookRecordSource()(r));
    EXPECT_EQ(r.Values[1], "quakt");
    // Ente is the only entry, so the count is 1 and position 1 is refused.
    index->CurrentEntry = 1;  // past the last entry
    EXPECT_FALSE(BookRecordSource()(r));
    // Made valid again, so that the next failure can come only from the subcategory.
    index->CurrentEntry = 0;
    index->CurrentSubcategory = -1;
    EXPECT_FALSE(BookRecordSource()(r));
    // The window holds the book on E:, so it goes before the drive mapping does.
    window.reset();
    plat::ClearDriveRoot('E');
}

}  // namespace
