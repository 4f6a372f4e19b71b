/*
 * Keeps two process-wide tables: describers indexed by object kind, and writers of book files
 * found by a text key. A later registration for the same kind or key replaces the earlier one, and
 * neither table is locked.
 */
#include "bookdesc/DescInternal.h"

#include <stdexcept>

namespace bookdesc_internal {

std::array<TDescriberEntry, kObjectKindCount>& Describers() {
    // Built on the first call, so a registration that runs during static initialization finds it
    // ready.
    static std::array<TDescriberEntry, kObjectKindCount> table{};
    return table;
}

std::vector<TBookFilesEntry>& BookFilesWriters() {
    static std::vector<TBookFilesEntry> writers;
    return writers;
}

}  // namespace bookdesc_internal

using namespace bookdesc_internal;

namespace {
void CheckDescriberKind(int kind) {
    if (kind < 0 || kind >= kObjectKindCount)
        throw std::out_of_range("describer of object kind " + std::to_string(kind) + " registered, outside the kinds");
}
}  // namespace

void RegisterDataDescriber(int kind, TDataDescriber describer) {
    CheckDescriberKind(kind);
    Describers()[size_t(kind)] = TDescriberEntry{describer, {}, false};
}

void RegisterDataDescriber(int kind, TDataDescriber describer, std::vector<std::string> keys) {
    CheckDescriberKind(kind);
    // The flag marks a kind whose keys were given, even as an empty list.
    Describers()[size_t(kind)] = TDescriberEntry{describer, std::move(keys), true};
}

bool HasDataDescriber(int kind) { return kind >= 0 && kind < kObjectKindCount && Describers()[size_t(kind)].Fn; }

void RegisterBookFilesWriter(const std::string& key, TBookFilesWriter writer, TBookFilesLister lister) {
    // A key registered again keeps its place in the list.
    for (auto& w : BookFilesWriters())
        if (w.Key == key) {
            w.Writer = writer;
            w.Lister = lister;
            return;
        }
    BookFilesWriters().push_back({key, writer, lister});
}
