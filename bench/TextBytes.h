// Bytes for the benchmarks' files: text-like lines of random words, which
// compress about 3:1, like documents.
#pragma once

#include <random>
#include <string>

inline std::string TextBytes(std::mt19937& rng, size_t size) {
    static const char* words[] = {"Seite", "Bild", "Ton", "Archiv", "Kapitel", "Datei", "Ordner", "Text", "und", "der"};
    std::string data;
    data.reserve(size + 16);
    while (data.size() < size) {
        data += words[rng() % 10];
        data += ' ';
        data += std::to_string(rng() % 100000);
        data += (rng() % 8 == 0) ? '\n' : ' ';
    }
    data.resize(size);
    return data;
}
