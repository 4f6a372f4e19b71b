#pragma once
// A host with one field ("Suchfeld", index 0) that counts its field accesses.
// Assigned texts are appended, so a text once handed out stays valid.
#include <deque>
#include <string>

#include "quex.h"

class QxTestHost : public QueryExpr {
public:
    explicit QxTestHost(std::string text = "Hund und Katze", bool defineField = true) {
        texts.push_back(std::move(text));
        if (defineField) DefineField("Suchfeld", 0, 0);
    }

    QX_Error GetField(const char** text, int index) override {
        ++gets;
        *text = texts.back().c_str();
        return nullptr;
    }
    QX_Error SetField(int index, const char* text) override {
        ++sets;
        texts.emplace_back(text);
        return nullptr;
    }

    // The value as qxeval writes it: "num …", "str …" or "none"; the message on an error.
    std::string Result(QX_Error* err = nullptr);

    std::deque<std::string> texts;  // the field's texts, the current one last
    int gets = 0;
    int sets = 0;
};
