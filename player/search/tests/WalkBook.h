#pragma once
// A three-page book for the search tests: page 0 with a database, a text and a
// document bound to its columns; page 1 without a database; page 2 with a
// database of its own and an RTF document.
#include <filesystem>
#include <memory>
#include <string>

#include "core/BookStruct.h"
#include "core/ObjectWindow.h"

struct TSearchBook {
    // Writes the book and its files into a new folder mapped to drive E:.
    explicit TSearchBook(const std::string& name);
    ~TSearchBook();
    std::filesystem::path Folder;
    std::unique_ptr<TObjectWindow> Window;
    TBookStruct* Book = nullptr;
};
