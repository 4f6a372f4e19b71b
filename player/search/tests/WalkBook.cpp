/*
 * Writes a small three-page book with its document files into a fresh folder, opens it from a
 * mapped drive E: and hands the window and book to the search tests. The constructor needs the
 * drive and the registrations in place before it makes and opens the book. The destructor undoes
 * the process-wide settings in the opposite direction.
 */
#include "WalkBook.h"

#include <fstream>

#include <gtest/gtest.h>

#include "bookdesc/BookDescription.h"
#include "core/PlayerServices.h"
#include "database/DatabaseDescribe.h"
#include "database/RecordMoves.h"
#include "fs/Drives.h"
#include "objects/ObjectKinds.h"
#include "testing/TestEnv.h"

namespace {
// The categories and the entries of "SUBCAT" are listed out of order on purpose of the index: the
// tests find "CAT" as category 0 with Alpha as entry 0 and Beta as entry 1. The file fehlt.txt is
// named by a row but is not written.
const char* kBook = R"({
 "databases": [
  {"Name": "eins.dbd", "categories": [
    {"Name": "Tiere", "Id": 20, "subcategories": [
      {"Name": "Wald", "Id": 21, "entries": [
        {"Name": "Reh", "Id": 22, "Row": ["scheues Reh", "E:\\fehlt.txt"]}]}]},
    {"Name": "CAT", "Id": 10, "subcategories": [
      {"Name": "SUBCAT", "Id": 11, "entries": [
        {"Name": "Beta", "Id": 13, "Row": ["Hund", ""]},
        {"Name": "Alpha", "Id": 12, "Row": ["Katze", "E:\\hund.txt"]}]}]}]},
  {"Name": "zwei.dbd", "categories": [
    {"Name": "Haus", "Id": 30, "subcategories": [
      {"Name": "Garten", "Id": 31, "entries": [
        {"Name": "Hamster", "Id": 32, "Row": ["Hamster", "E:\\hamster.rtf"]}]}]}]}],
 "pages": [
  {"PageId": 1, "database": {"Name": "eins.dbd", "Flags": 1}, "objects": [
    {"Kind": "Text", "Id": 1, "Rect": [0, 0, 200, 20], "DataFieldName": "Feld01", "data": {"Text": "-"}},
    {"Kind": "Dokument", "Id": 2, "Rect": [0, 30, 300, 200], "DataFieldName": "Feld02",
     "data": {"Flags": "0x1003", "Text": ""}},
    {"Kind": "Schalter", "Id": 3, "Rect": [0, 220, 100, 250], "data": {"Style": 0, "Caption": "Suchen",
     "actions": [{"Code": 32, "Enabled": true, "Flags": "0x3ECD", "SearchOptions": 8, "Strings": ["Feld01", "Feld02"]}]}}]},
  {"PageId": 2, "objects": [
    {"Kind": "Text", "Id": 5, "Rect": [0, 0, 200, 20], "data": {"Text": "ohne Datenbank"}}]},
  {"PageId": 3, "database": {"Name": "zwei.dbd", "Flags": 1}, "objects": [
    {"Kind": "Text", "Id": 6, "Rect": [0, 0, 200, 20], "DataFieldName": "Feld01", "data": {"Text": "-"}},
    {"Kind": "RTF-Dokument", "Id": 7, "Rect": [0, 30, 300, 200], "DataFieldName": "Feld02",
     "data": {"Flags": "0x1003", "Text": ""}}]}]})";
}  // namespace

TSearchBook::TSearchBook(const std::string& name) {
    Folder = testenv::MakeDir(name);
    plat::SetDriveRoot('E', Folder);
    RegisterObjectKinds();
    RegisterDatabaseDescriber();
    RegisterDatabase();
    // The literal is split after \xFC because the b of "ber" is a hex digit and would be taken
    // into the escape.
    std::ofstream(Folder / "hund.txt") << "Ein Dokument \xFC" "ber den Hund.";
    std::ofstream(Folder / "hamster.rtf") << R"({\rtf1\ansi\fs24 Der Hamster hortet K\'f6rner.\par})";
    std::string error;
    const bool made = MakeBookFromJson(kBook, (Folder / "suche.zqv").string(), error);
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(made) << error;
    ActionKeys().Clear();
    Window = std::make_unique<TObjectWindow>("E:\\suche.zqv", false);
    EXPECT_TRUE(Window->SetupWindow(false));
    Book = Window->Book();
}

TSearchBook::~TSearchBook() {
    // The window goes while E: is still mapped, as its book was opened from there.
    Window.reset();
    plat::ClearDriveRoot('E');
    ActionKeys().Clear();
}
