// mksetup DESC.json OUTDIR: writes SETUP.DAT and the install options file
// that a presentation's installer reads (docs in README.md).
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/File.h"
#include "fs/StagedFile.h"
#include "fs/FileOps.h"
#include "setupformats/InstallOptions.h"
#include "setupformats/SetupArchive.h"
#include "sys/ProgramStart.h"
#include "sys/ToolRun.h"
#include "text/CaseMap.h"
#include "text/Cp1252.h"
#include "text/JsonText.h"
#include "fs/SignalCleanup.h"

namespace fsys = std::filesystem;

namespace {

constexpr char kUsage[] = "usage: mksetup DESC.json OUTDIR\n";
constexpr size_t kMaxStoredName = 0xFFFF;  // 16-bit length of a name in SETUP.DAT
constexpr size_t kMaxEntries = 0x7FFF;     // folders, and files of a folder
constexpr const char* kDefaultOptionsName = "SETUP.OPT";
constexpr const char* kArchiveName = "SETUP.DAT";

// A description that cannot be stored as written: where and why.
struct Refusal {
    std::string place, what;
};

std::string Index(const std::string& place, qsizetype i) { return place + "[" + std::to_string(i) + "]"; }
std::string Member(const std::string& place, const char* key) { return place.empty() ? key : place + "." + key; }

const char* TypeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "a truth value";
    case QJsonValue::Double: return "a number";
    case QJsonValue::String: return "a text";
    case QJsonValue::Array: return "a list";
    case QJsonValue::Object: return "an object";
    default: return "nothing";
    }
}

// Half of a surrogate pair is no character: UTF-8 cannot hold it, and a
// conversion would store '?' in its place.
void NoLoneSurrogate(const QString& s, const std::string& place) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
        } else if (s[i].isSurrogate()) {
            const std::string quoted = plat::JsonQuoted(QString(s[i]));
            throw Refusal{place, "lone surrogate " + quoted.substr(1, quoted.size() - 2) + " is no character"};
        }
    }
}

// The members of one object of the description, each read once and checked.
class TReader {
public:
    TReader(const QJsonValue& v, std::string place, std::initializer_list<const char*> keys) : place_(std::move(place)) {
        if (!v.isObject()) throw Refusal{place_, std::string("an object expected, found ") + TypeName(v)};
        o_ = v.toObject();
        for (auto it = o_.begin(); it != o_.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == QLatin1String(k);
            if (!known) {
                std::string list;
                for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
                // The key as written, escaped where it cannot be shown (\u0000).
                const std::string quoted = plat::JsonQuoted(it.key());
                throw Refusal{Member(place_, quoted.substr(1, quoted.size() - 2).c_str()), "unknown key (known: " + list + ")"};
            }
        }
    }
    bool Has(const char* key) const { return o_.contains(QLatin1String(key)); }
    std::string Place(const char* key) const { return Member(place_, key); }
    // A text in Windows-1252 bytes.
    std::string Text(const char* key, const std::string& def = {}) const {
        if (!Has(key)) return def;
        const QJsonValue v = o_.value(QLatin1String(key));
        if (!v.isString()) throw Refusal{Place(key), std::string("a text expected, found ") + TypeName(v)};
        NoLoneSurrogate(v.toString(), Place(key));
        const std::string utf8 = v.toString().toStdString();
        if (!plat::IsCp1252Representable(utf8) || utf8.find('\0') != std::string::npos)
            throw Refusal{Place(key), "a character outside Windows-1252"};
        return plat::Utf8ToCp1252(utf8);
    }
    bool Bool(const char* key, bool def) const {
        if (!Has(key)) return def;
        const QJsonValue v = o_.value(QLatin1String(key));
        if (!v.isBool()) throw Refusal{Place(key), std::string("true or false expected, found ") + TypeName(v)};
        return v.toBool();
    }
    uint32_t Unsigned32(const char* key, uint32_t def) const {
        if (!Has(key)) return def;
        const QJsonValue v = o_.value(QLatin1String(key));
        const double d = v.toDouble(-1);
        if (!v.isDouble() || d < 0 || d > 4294967295.0 || d != double(int64_t(d)))
            throw Refusal{Place(key), "a whole number from 0 to 4294967295 expected"};
        return uint32_t(int64_t(d));
    }
    QJsonArray List(const char* key) const {
        if (!Has(key)) return {};
        const QJsonValue v = o_.value(QLatin1String(key));
        if (!v.isArray()) throw Refusal{Place(key), std::string("a list expected, found ") + TypeName(v)};
        return v.toArray();
    }

private:
    std::string place_;
    QJsonObject o_;
};

// A name stored in SETUP.DAT, as the installer accepts it.
std::string StoredName(const TReader& r, const char* key, bool isFile, const std::string& def = {}) {
    const std::string name = r.Text(key, def);
    if (name.size() > kMaxStoredName) throw Refusal{r.Place(key), "longer than 65535 bytes"};
    if (!IsSafeSetupName(isFile ? name : TrimFolderName(name), isFile))
        throw Refusal{r.Place(key), isFile && name.empty() ? "an empty name" : "a name that leaves the target folder"};
    return name;
}

// "line L, column C" of a byte offset in the JSON text.
std::string LineAndColumn(const QByteArray& text, qsizetype offset) {
    int line = 1, column = 1;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((uint8_t(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// A folder of its own for the inline texts, removed with everything in it.
struct TScratch {
    fsys::path dir;
    ~TScratch() {
        std::error_code ec;
        if (!dir.empty()) fsys::remove_all(dir, ec);
    }
};

struct TDescription {
    std::vector<TSetupSource> folders;
    std::vector<std::pair<fsys::path, std::string>> inlineTexts;  // scratch file, bytes
    TInstallOptionen options;
    std::string optionsName;
};

TDescription Read(const QJsonDocument& doc, const fsys::path& base, const fsys::path& scratch) {
    TDescription d;
    const TReader top(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()), "",
                      {"options", "target", "createGroup", "groupName", "flags", "associations", "items", "folders"});
    d.optionsName = StoredName(top, "options", true, kDefaultOptionsName);
    if (d.optionsName.find_first_of("\\/") != std::string::npos) throw Refusal{"options", "a file name without folders expected"};
    // Beside the archive, on a system that ignores case and drops a name's
    // trailing dots and spaces.
    {
        const std::string folded = plat::ToLower1252(d.optionsName);
        const std::string trimmed = folded.substr(0, folded.find_last_not_of(". ") + 1);
        const std::string archive = plat::ToLower1252(kArchiveName);
        if (trimmed == archive)
            throw Refusal{"options", "\"" + plat::Cp1252ToUtf8(d.optionsName) + "\" would be the archive " + kArchiveName +
                                         (folded == archive ? " (names are equal ignoring case)"
                                                            : " (names are equal ignoring case and trailing dots and spaces)")};
    }
    TInstallOptionen& o = d.options;
    o.TargetFolder = top.Text("target", o.TargetFolder);
    o.GroupName = top.Text("groupName", o.GroupName);
    o.CreateGroup = top.Bool("createGroup", o.CreateGroup != 0) ? 1 : 0;
    o.Flags = top.Unsigned32("flags", o.Flags);
    const QJsonArray associations = top.List("associations");
    for (qsizetype i = 0; i < associations.size(); ++i) {
        const TReader a(associations[i], Index("associations", i), {"extension", "program", "description"});
        o.AddAssociation({a.Text("extension"), a.Text("program"), a.Text("description")});
    }
    const QJsonArray items = top.List("items");
    for (qsizetype i = 0; i < items.size(); ++i) {
        const TReader it(items[i], Index("items", i), {"program", "title"});
        o.AddProgramItem({it.Text("program"), it.Text("title")});
    }
    // Installed on a case-insensitive system, names equal ignoring case are one file.
    std::map<std::string, std::string> placeOfPath;
    const QJsonArray folders = top.List("folders");
    if (size_t(folders.size()) > kMaxEntries) throw Refusal{"folders", "more than 32767 folders"};
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const TReader f(folders[i], Index("folders", i), {"name", "files"});
        TSetupSource folder{StoredName(f, "name", false), {}};
        const QJsonArray files = f.List("files");
        if (size_t(files.size()) > kMaxEntries) throw Refusal{f.Place("files"), "more than 32767 files"};
        for (qsizetype j = 0; j < files.size(); ++j) {
            const std::string place = Index(f.Place("files"), j);
            const TReader e(files[j], place, {"name", "source", "text"});
            if (e.Has("source") == e.Has("text")) throw Refusal{place, "either source or text expected"};
            fsys::path source;
            if (e.Has("text")) {
                source = scratch / ("inline" + std::to_string(d.inlineTexts.size() + 1));
                d.inlineTexts.emplace_back(source, e.Text("text"));
            } else {
                const QJsonValue s = files[j].toObject().value("source");
                if (!s.isString() || s.toString().isEmpty()) throw Refusal{e.Place("source"), "a file name expected"};
                NoLoneSurrogate(s.toString(), e.Place("source"));
                source = base / s.toString().toStdString();
                const std::string fault = plat::ReadableFileFault(source, true);
                if (!fault.empty()) throw Refusal{e.Place("source"), plat::ShownName(source.string()) + ": " + fault};
            }
            const std::string name = StoredName(e, "name", true, plat::Utf8ToCp1252(source.filename().string()));
            const auto [at, added] =
                placeOfPath.emplace(plat::ToLower1252(TrimFolderName(folder.Folder) + "\\" + name), e.Place("name"));
            if (!added)
                throw Refusal{e.Place("name"), "\"" + plat::Cp1252ToUtf8(name) + "\" names the file of " + at->second +
                                                   " again (names are equal ignoring case)"};
            folder.Files.push_back({name, source});
        }
        d.folders.push_back(std::move(folder));
    }
    return d;
}

constexpr char kTool[] = "mksetup";

int Fail(const fsys::path& file, const std::string& cause) { return plat::ToolFailure(kTool, file.string(), cause); }
// A message that names its file already ("FILE: cause").
int FailWith(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kTool, message.c_str());
    return 1;
}

// The archive into out; a device or FIFO gets it through a scratch file, as
// the writer seeks back to put the total first. False with errno set.
bool WriteArchive(plat::StagedFile& out, const std::vector<TSetupSource>& folders) {
    std::FILE* f = out.InPlace() ? std::tmpfile() : fdopen(::dup(out.fd()), "wb+");
    if (!f) return false;
    errno = 0;
    bool ok = WriteSetupArchive(f, folders);
    int e = ok ? 0 : (errno ? errno : EIO);
    if (ok && out.InPlace()) {
        std::rewind(f);
        char buffer[65536];
        for (size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            if (!(ok = out.File().Write(buffer, n))) e = errno;
        if (ok && std::ferror(f)) {
            ok = false;
            e = EIO;
        }
    }
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        e = errno;
    }
    errno = e;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (plat::AsksForHelp(argc, argv)) return plat::ShowUsage(kUsage, true);
    plat::ToolArguments args;
    if (!plat::SplitToolArguments(argc, argv, {}, args) || args.operands.size() != 2)
        return plat::ShowUsage(kUsage, false);
    plat::IgnoreFileSizeSignal();
    plat::CleanUpOnSignals();
    const fsys::path descPath = args.operands[0], outDir = args.operands[1];
    std::string cause;
    const auto bytes = plat::ReadWholeFileNative(descPath, &cause);
    if (!bytes) return Fail(descPath, cause);
    const QByteArray text = QByteArray::fromStdString(*bytes);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return Fail(descPath, LineAndColumn(text, error.offset) + ": " + error.errorString().toStdString());
    // The reader keeps the last of a key given twice; the description is refused instead.
    size_t repeatedAt = 0;
    QString repeated;
    if (plat::RepeatedJsonKey(*bytes, repeatedAt, repeated))
        return Fail(descPath, LineAndColumn(text, qsizetype(repeatedAt)) + ": key " + plat::JsonQuoted(repeated) +
                                  " given twice in one object");

    TScratch scratch;
    std::string scratchName = (fsys::temp_directory_path() / "mksetup-XXXXXX").string();
    if (!mkdtemp(scratchName.data())) return Fail(scratchName, plat::ErrorText(errno));
    scratch.dir = scratchName;
    const fsys::path base = descPath.has_parent_path() ? descPath.parent_path() : fsys::path(".");
    TDescription desc;
    try {
        desc = Read(doc, base, scratch.dir);
    } catch (const Refusal& r) {
        return Fail(descPath, (r.place.empty() ? "" : r.place + ": ") + r.what);
    }
    // Neither output replaces a file the run reads.
    {
        std::vector<fsys::path> inputs{descPath};
        for (const TSetupSource& folder : desc.folders)
            for (const auto& file : folder.Files) inputs.push_back(file.Source);
        for (const fsys::path& output : {outDir / kArchiveName, outDir / desc.optionsName})
            for (const fsys::path& input : inputs)
                if (plat::NameOneFile(output, input))
                    return Fail(output, "would replace the input " + plat::ShownName(input.string()));
    }
    for (const auto& [path, content] : desc.inlineTexts)
        if (!plat::WriteFileAtomicNative(path, content)) return Fail(path, plat::ErrorText(errno));
    const fsys::path optionsScratch = scratch.dir / "options";
    {
        TFile options;
        if (!options.OpenNative(optionsScratch.string(), TFile::WriteOnly | TFile::Truncate | TFile::Create) ||
            !desc.options.Write(options))
            return Fail(optionsScratch, plat::ErrorText(errno ? errno : EIO));
    }

    // OUTDIR is made only now, and taken away again when nothing could be written into it.
    plat::MadeFolders made;
    if (plat::QueryPathNative(outDir, true).kind == plat::EntryKind::Missing && !made.Make(outDir, &cause))
        return Fail(outDir, cause);
    const fsys::path archivePath = outDir / kArchiveName, optionsPath = outDir / desc.optionsName;
    // Both renamed as one set: a run writing OUTDIR at once renames its set
    // before or after this one.
    plat::StagedFiles files;
    std::string failure;
    plat::StagedFile* archive = files.Add(archivePath, failure, plat::SpecialTarget::WriteInPlace);
    if (!archive) return FailWith(failure);
    if (!WriteArchive(*archive, desc.folders) || !archive->Finish()) return Fail(archivePath, plat::ErrorText(errno));
    const auto optionBytes = plat::ReadWholeFileNative(optionsScratch, &cause);
    if (!optionBytes) return Fail(optionsScratch, cause);
    plat::StagedFile* options = files.Add(optionsPath, failure, plat::SpecialTarget::WriteInPlace);
    if (!options) return FailWith(failure);
    if (!options->File().Write(*optionBytes) || !options->Finish()) return Fail(optionsPath, plat::ErrorText(errno));
    if (!files.CommitAll(failure)) return FailWith(failure);
    made.Keep();
    return 0;
}
