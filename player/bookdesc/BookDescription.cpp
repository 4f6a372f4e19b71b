/*
 * Turns a JSON description into an in-memory book and writes the book with the files beside it.
 * The entry points that write a book meet in MakeBookFrom: it parses the text, loads the included
 * files, fills the book, compares the output names, stages the files and commits them as the last
 * step. ReadBookDescription stops once the book is filled. The list behind ReadFiles() and the
 * number literals are shared by the whole run, so they are cleared before a new description is
 * read.
 */
#include "bookdesc/BookDescription.h"

#include "bookdesc/DescInternal.h"
#include "fs/FileOps.h"

using namespace bookdesc_internal;

namespace {

// Needs exactly two whole numbers from 0 to 255 around one dot: "3.10" gives 3 and 10, while "3",
// "3.1.2" and "3.256" are refused. major and minor are written only after every test has passed.
bool ParseVersion(const QJsonValue& v, uint8_t& major, uint8_t& minor, std::string& error) {
    // A number would lose its digits (3.10 is 3.1): the version is a text.
    if (!v.isString()) return Fail(error, "version", "\"MAJOR.MINOR\" as a text expected, got " + DescShown(v));
    const QString s = v.toString();
    const QStringList parts = s.split('.');
    bool ok1 = false, ok2 = false;
    // value() gives an empty text for a part that is not there, so "3" fails in toInt instead of
    // reading past the list.
    const int ma = parts.value(0).toInt(&ok1), mi = parts.value(1).toInt(&ok2);
    if (parts.size() != 2 || !ok1 || !ok2 || ma < 0 || ma > 255 || mi < 0 || mi > 255)
        return Fail(error, "version", "\"MAJOR.MINOR\" expected, got " + DescShown(v));
    major = uint8_t(ma);
    minor = uint8_t(mi);
    return true;
}

// A message of a description file: "FILE: place: cause" (no FILE for an unnamed description).
std::string InFile(const std::string& file, const std::string& message) {
    // A message that starts with ": " is about the object itself and has no place. Without a file
    // name the word "book" stands in for it, so ": unknown key" becomes "book: unknown key".
    if (file.empty()) return message.rfind(": ", 0) == 0 ? "book" + message : message;
    const std::string shown = plat::ShownName(file);
    return message.rfind(": ", 0) == 0 ? shown + message : shown + ": " + message;
}

// An included file of further pages: its native path and its object.
struct TIncluded {
    std::string Path;
    QJsonObject Desc;
};

// Reads the files of "include"; errors name the description's place or the file.
bool LoadIncludes(const QJsonObject& desc, const Context& ctx, std::vector<TIncluded>& out, std::string& error) {
    QJsonArray list;
    if (!DescArrayField(desc, "include", list, error)) return false;
    // An included file may hold pages and the keys of registered writers. "include" is not added
    // here, so included files do not nest.
    std::vector<std::string> keys = {"pages"};
    for (const auto& w : BookFilesWriters()) keys.push_back(w.Key);
    for (int i = 0; i < list.size(); ++i) {
        const std::string place = "include" + Index(size_t(i));
        if (!list[i].isString() || list[i].toString().isEmpty())
            return Fail(error, place, "file name expected, got " + DescShown(list[i]));
        TIncluded inc;
        // ctx.baseDir has to be set by the caller before this. The resolved path is kept because
        // later messages and the comparison of outputs name the file by it.
        inc.Path = ctx.Resolve(list[i].toString().toStdString());
        std::string bytes, why;
        if (!ReadFileBytes(inc.Path, bytes, why)) return Fail(error, place, why);
        // Only the keys are checked here. The pages themselves wait for ReadDescription, which
        // first has to know the version they are written in.
        if (!ParseJsonObject(bytes, inc.Desc, error) || !DescKeys(inc.Desc, keys, "", error)) {
            error = InFile(inc.Path, error);
            return false;
        }
        out.push_back(std::move(inc));
    }
    return true;
}

// The order of the steps matters: the version comes before any record, and pages and global
// objects come before the check of their identifiers. On failure `out` may be partly filled and is
// not fit for use.
bool ReadDescription(const QJsonObject& desc, const std::vector<TIncluded>& includes, TDescribedBook& out,
                     std::string& error) {
    std::vector<std::string> bookKeys = {"version", "options",  "header", "start", "tableShift", "globalTables", "pages",
                                         "include", "global", "pageData", "fonts", "baseDir"};
    for (const auto& w : BookFilesWriters()) bookKeys.push_back(w.Key);
    if (!DescKeys(desc, bookKeys, "", error)) return false;
    Context ctx;
    if (desc.contains("baseDir") && !PathField(desc, "baseDir", ctx.baseDir, error)) return false;
    if (!desc.contains("baseDir")) ctx.baseDir = ".";
    TWriterBook& book = out.Book;
    // Has to come before any record is read. Without the key Major and Minor keep their defaults;
    // the version object built from them below lasts until the function returns, so it covers
    // every reader called from here.
    if (desc.contains("version") && !ParseVersion(desc["version"], out.Major, out.Minor, error)) return false;
    // Records are described in the forms of the version written.
    const TWritingVersion forms(BookVersion(out.Major, out.Minor));
    QJsonObject options, header, start;
    if (!DescObjectField(desc, "options", options, error) || !DescObjectField(desc, "header", header, error) ||
        !DescObjectField(desc, "start", start, error))
        return false;
    if (desc.contains("options") && !ReadOptions(options, book.Options, ctx, error)) return Within(error, "options");
    // The runtime-file marker: without it the player refuses the book.
    book.Options.Flags |= kOptRuntimeFile;
    // The readers give places relative to the header object; Within puts its name in front, so
    // "PageIdCounter: ..." becomes "header.PageIdCounter: ...".
    if (!KnownKeys(header, {"PageIdCounter", "HeaderReserved"}, error) ||
        !DescIntField(header, "PageIdCounter", book.Header.PageIdCounter, error) ||
        !DescIntField(header, "HeaderReserved", book.Header.HeaderReserved, error))
        return Within(error, "header");
    // Set before the field is read, so a description without the key starts the counter at 0.
    book.StartBlock.ObjectIdCounter = 0;
    if (!KnownKeys(start, {"ObjectIdCounter"}, error) ||
        !DescIntField(start, "ObjectIdCounter", book.StartBlock.ObjectIdCounter, error))
        return Within(error, "start");
    if (!DescIntField(desc, "tableShift", book.TableShift, error) ||
        !DescBoolField(desc, "globalTables", book.WriteGlobalTables, error))
        return false;
    // The description's pages, then each included file's, in one list.
    int index = 0;
    // Runs parallel to book.Pages, with one entry per page in the same order: the page's object,
    // its file ("" for the description) and its position in that file's own list. IdentifiersApart
    // needs it to name the place of a fault.
    std::vector<TPageSource> sources;
    auto readPages = [&](const QJsonObject& from, const std::string& file, std::string& e) {
        return DescEachObject(from, "pages", e, [&](const QJsonObject& p, int i, std::string& e2) {
            // The page is appended first and then filled in place. index counts over all files
            // while i restarts in each: after 3 pages in the description, the first page of the
            // first included file has index 3 and i 0.
            book.Pages.emplace_back();
            sources.push_back({p, file, i});
            return ReadPage(p, book.Pages.back(), index++, ctx, e2);
        });
    };
    if (!readPages(desc, "", error)) return false;
    for (const TIncluded& inc : includes)
        if (!readPages(inc.Desc, inc.Path, error)) {
            // The place "pages[0]" would otherwise seem to mean the description's own list.
            error = InFile(inc.Path, error);
            return false;
        }
    // The limit holds for the pages of the description and all included files together, so it can
    // be tested only after the last of them is read.
    if (book.Pages.size() > 0x7FFF) return Fail(error, "pages", "at most 32767 pages");
    // Without a given counter the number of pages is taken, so 12 pages give 12. The cast relies
    // on the limit tested above.
    if (!header.contains("PageIdCounter")) book.Header.PageIdCounter = int32_t(book.Pages.size());
    if (!CountFits(desc, "global", error) || !CountFits(desc, "pageData", error)) return false;
    const bool globalsOk = DescEachObject(desc, "global", error, [&](const QJsonObject& v, int, std::string& e) {
        book.GlobalObjects.emplace_back();
        TObjectInfo& info = book.GlobalObjects.back().Info;
        // The style bits are set before ReadObject runs, so the reader starts from an object
        // marked as global with its own data and no longer as a page object.
        info.Style.Flags = (info.Style.Flags & ~kStylePageObject) | kStyleGlobalOwnData;
        return ReadObject(v, book.GlobalObjects.back(), e);
    });
    if (!globalsOk) return false;
    const bool pageDataOk = DescEachObject(desc, "pageData", error, [&](const QJsonObject& v, int, std::string& e) {
        TObjectInfo info;
        info.Style.Flags = (info.Style.Flags & ~kStylePageObject) | kStyleGlobalPageData;
        // These entries carry an object's info but no data record. The empty place makes the
        // message join without a dot: "pageData[0]: unknown key "data"".
        if (v.contains("data")) return Fail(e, "", "unknown key \"data\"");
        if (!ReadInfo(v, info, e, InfoRole::Object)) return false;
        book.PageDataObjects.push_back(info);
        return true;
    });
    if (!pageDataOk) return false;
    std::string faultFile;
    // Compares identifiers over the whole book, so pages, global objects and page data have to be
    // complete by now. An empty faultFile means that no included file is named here and the caller
    // adds the description's name.
    if (!IdentifiersApart(desc, sources, book, error, faultFile, out.Warnings)) {
        if (!faultFile.empty()) error = InFile(faultFile, error);
        return false;
    }
    return DescEachObject(desc, "fonts", error, [&](const QJsonObject& f, int, std::string& e) {
        TFontManager::TSaveEntry entry;
        // A face name of more than 31 characters is refused, not cut.
        if (!KnownKeys(f, {"Face", "Text", "File", "DataHex"}, e) || !DescTextField(f, "Text", entry.FirstText, e) ||
            !DescTextField(f, "Face", entry.FaceName, e, 31))
            return false;
        // "File" goes first: "DataHex" is read only when "File" is absent.
        if (f.contains("File")) {
            std::string rel, why;
            if (!PathField(f, "File", rel, e)) return false;
            if (!ReadFileBytes(ctx.Resolve(rel), entry.Data, why)) return Fail(e, "File", why);
        } else if (!HexField(f, "DataHex", entry.Data, e)) {
            return false;
        }
        book.Fonts.push_back(std::move(entry));
        return true;
    });
}

// Every file of a run apart from every other, as the file system sees names:
// else "FILE: PLACE: the book and the font file would both be x.fdt".
bool OutputsApart(const QJsonObject& desc, const std::vector<TIncluded>& includes, const TWriterBook& book,
                  const std::string& descName, const std::string& outPath, std::string& error) {
    // The book opens the list, then come the font file, if the book has fonts, and the files that
    // the registered listers report for the description and each included file.
    std::vector<TBookOutput> outputs{{outPath, "the book", "", descName}};
    if (!book.Fonts.empty()) outputs.push_back({FontFileOf(outPath), "the font file", "fonts", descName});
    for (const auto& entry : BookFilesWriters()) {
        if (!entry.Lister) continue;
        const QString k = QString::fromStdString(entry.Key);
        auto list = [&](const QJsonObject& from, const std::string& file) {
            // The lister appends to the shared list; the count before the call marks where its own
            // entries begin, so that only these get the key and the file name.
            const size_t first = outputs.size();
            if (from.contains(k)) entry.Lister(from[k], outPath, outputs);
            for (size_t i = first; i < outputs.size(); ++i) {
                const std::string& at = outputs[i].Place;
                // Makes the place relative to the whole description. With the key "k", "[0].Name"
                // becomes "k[0].Name", "Name" becomes "k.Name" and an empty place becomes "k".
                outputs[i].Place = entry.Key + (at.empty() || at[0] == '[' ? at : "." + at);
                outputs[i].File = file;
            }
        };
        list(desc, descName);
        for (const TIncluded& inc : includes) list(inc.Desc, inc.Path);
    }
    // Each output is held against those before it, so the later one of a pair carries the message.
    // The book itself is first in the list and is compared with all others.
    for (size_t j = 1; j < outputs.size(); ++j)
        for (size_t i = 0; i < j; ++i) {
            const TBookOutput &a = outputs[i], &b = outputs[j];
            if (!plat::NameOneFile(a.Path, b.Path)) continue;
            std::string clash = a.Role + " and " + b.Role + " would both be " + a.Path;
            // Two spellings can reach one file; the second is shown only when it differs, since
            // the first is already in the message.
            if (b.Path != a.Path) clash += " (" + b.Path + " names the same file)";
            error = InFile(b.File, b.Place.empty() ? clash : b.Place + ": " + clash);
            return false;
        }
    return true;
}

// Reads, checks and writes a whole book; messages name descName's places.
bool MakeBookFrom(const std::string& json, const std::string& descName, const std::string& outPath,
                  const std::string& baseDir, std::string& error, std::vector<std::string>* warnings) {
    // DescIntValue prefers the literal of a number to its double, so literals of an earlier text
    // must be gone before this one is parsed.
    NumberLiterals().clear();
    QJsonObject desc;
    if (!ParseJsonObject(json, desc, error)) {
        error = InFile(descName, error);
        return false;
    }
    // A "baseDir" in the description wins over the caller's folder. Otherwise the folder is stored
    // as if it had been written there, and ReadDescription finds it under the same key.
    if (!desc.contains("baseDir")) desc["baseDir"] = QString::fromStdString(baseDir);
    Context ctx;
    std::vector<TIncluded> includes;
    TDescribedBook described;
    // The conditions run from left to right: PathField sets ctx.baseDir, LoadIncludes resolves
    // names with it, and ReadDescription needs the loaded files.
    if (!PathField(desc, "baseDir", ctx.baseDir, error) || !LoadIncludes(desc, ctx, includes, error) ||
        !ReadDescription(desc, includes, described, error)) {
        // Messages about an included file name it already.
        bool named = false;
        for (const QJsonValue& v : desc["include"].toArray())
            named = named || (v.isString() && error.rfind(ctx.Resolve(v.toString().toStdString()) + ":", 0) == 0);
        if (!named) error = InFile(descName, error);
        return false;
    }
    // Runs before anything is staged, so a clash of names ends the run without a file being
    // written.
    if (!OutputsApart(desc, includes, described.Book, descName, outPath, error)) return false;
    plat::StagedFiles files;
    // The files are only staged here. CommitAll puts them in place after all writers and the
    // checks against the input files have passed.
    if (!WriteBookFiles(described.Book, outPath, described.Major, described.Minor, files, &error)) return false;
    // A book without fonts keeps no font file of an earlier one, nor one the
    // player would find ignoring case.
    std::string message;
    if (described.Book.Fonts.empty() && !files.AddRemoval(FontFileOf(outPath), message, true)) {
        error = message;
        return false;
    }
    // Files of the registered keys: the description's own entries, then each included file's.
    for (const auto& [key, writer, lister] : BookFilesWriters()) {
        const QString k = QString::fromStdString(key);
        // The writer gives places inside the key's value, so the key goes in front of them and the
        // file name in front of both.
        if (desc.contains(k) && !writer(desc[k], outPath, ctx.baseDir, files, error)) {
            error = InFile(descName, DescAt(key, error));
            return false;
        }
        for (const TIncluded& inc : includes)
            if (inc.Desc.contains(k) && !writer(inc.Desc[k], outPath, ctx.baseDir, files, error)) {
                error = InFile(inc.Path, DescAt(key, error));
                return false;
            }
    }
    // No file of the run replaces a file it read (the description, an
    // included file, a font or a picture), whatever name reaches it.
    auto sparesInputs = [&](const std::filesystem::path& target, const char* what) {
        for (const std::string& input : ReadFiles())
            if (plat::NameOneFile(target, input)) {
                error = target.string() + ": would " + what + " the input " + input;
                files.DiscardAll();
                return false;
            }
        return true;
    };
    // Has to follow the writers, since each of them may add targets of its own.
    for (const std::filesystem::path& target : files.Targets())
        if (!sparesInputs(target, "replace")) return false;
    // A removal can hit an input as well: the name of the old font file may be one that this run
    // has read.
    for (const std::filesystem::path& target : files.Removals())
        if (!sparesInputs(target, "remove")) return false;
    if (!files.CommitAll(message)) {
        error = message;
        return false;
    }
    // Warnings are handed over only after the commit, so a failed run leaves the caller's list as
    // it was.
    if (warnings)
        for (const TDescWarning& w : described.Warnings) warnings->push_back(InFile(w.File.empty() ? descName : w.File, w.Message));
    return true;
}

}  // namespace

bool ReadBookDescription(const QJsonObject& desc, TDescribedBook& out, std::string& error) {
    ReadFiles().clear();
    NumberLiterals().clear();  // no text: numbers are shown as their values
    // The same default as in ReadDescription, so included files and font files resolve against one
    // folder.
    Context ctx{"."};
    std::vector<TIncluded> includes;
    if (desc.contains("baseDir") && !PathField(desc, "baseDir", ctx.baseDir, error)) return false;
    if (!LoadIncludes(desc, ctx, includes, error) || !ReadDescription(desc, includes, out, error)) {
        error = InFile("", error);
        return false;
    }
    return true;
}

std::unique_ptr<TData> DescribeDataRecord(int kind, const QJsonObject& data, std::string& error) {
    return ReadData(kind, data, error);
}

bool MakeBookFromJson(const std::string& json, const std::string& outPath, std::string& error,
                      const std::string& baseDir, std::vector<std::string>* warnings) {
    ReadFiles().clear();
    // There is no description file to name, so only messages about an included file get a file
    // name in front.
    return MakeBookFrom(json, "", outPath, baseDir, error, warnings);
}

bool MakeBook(const std::string& descPath, const std::string& outPath, std::string& error,
              std::vector<std::string>* warnings) {
    // Cleared before the description is read, so that the description itself counts among the
    // inputs that no output may replace.
    ReadFiles().clear();
    std::string text, why;
    if (!ReadFileBytes(descPath, text, why)) {
        error = why;
        return false;
    }
    // The folder of the description is the base for relative names: "a/b/x.json" gives "a/b", and
    // a bare "x.json" gives ".".
    const size_t slash = descPath.find_last_of('/');
    return MakeBookFrom(text, descPath, outPath, slash == std::string::npos ? "." : descPath.substr(0, slash), error,
                        warnings);
}
