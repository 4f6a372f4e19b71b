#pragma once
// A book with a database written by the book writer from a JSON description,
// opened in a page window as the player opens it; the tests of the database
// controls start from its first page.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bookdesc/BookDescription.h"
#include "core/BookStruct.h"
#include "core/ObjectWindow.h"
#include "database/Database.h"
#include "database/DatabaseDescribe.h"
#include "database/RecordMoves.h"
#include "fs/Drives.h"
#include "objects/ObjectKinds.h"
#include "objects/TextObject.h"
#include "testing/TestEnv.h"

class DbBookTest : public ::testing::Test {
protected:
    void OpenBook(const char* json, const char* folderName) {
        folder = testenv::MakeDir(folderName);
        plat::SetDriveRoot('E', folder);
        RegisterObjectKinds();
        RegisterDatabaseDescriber();
        RegisterDatabase();
        std::string error;
        ASSERT_TRUE(MakeBookFromJson(json, (folder / "tiere.zqv").string(), error)) << error;
        window = std::make_unique<TObjectWindow>("E:\\tiere.zqv", false);
        ASSERT_TRUE(window->SetupWindow(false));
        book = window->Book();
        page = book->PageManager.get();
        index = KeyIndexOf(*page);
        ASSERT_TRUE(index);
    }
    void TearDown() override {
        window.reset();
        plat::ClearDriveRoot('E');
    }
    // The text of a text object (a bound column shows here).
    std::string Text(int32_t id) { return dynamic_cast<TTextData*>(page->FindObject(id)->Data.get())->Text; }

    std::filesystem::path folder;
    std::unique_ptr<TObjectWindow> window;
    TBookStruct* book = nullptr;
    TObjectManager* page = nullptr;
    TKeyEntryArrayManager* index = nullptr;
};
