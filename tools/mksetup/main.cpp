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
#include "fs/TempFile.h"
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

const plat::ToolCall kCall{
    "mksetup", "DESC.json OUTDIR",
    "Writes OUTDIR/SETUP.DAT (the files to install, as LZSS members) and the\n"
    "install options file from the JSON description DESC.json; OUTDIR is made\n"
    "when missing. Sources are found from the description's folder (from the\n"
    "current folder for /dev/stdin and /dev/fd/N); see tools/mksetup/README.md.\n",
    {}, 2, 2,
    "Exit status: 0 written; 1 a description or source that cannot be read or is\n"
    "refused, or a file that cannot be written (one line on standard error; the\n"
    "previous files stay); 2 a wrong call.\n"};
constexpr size_t kMaxStoredName = 0xFFFF;  // 16-bit length of a name in SETUP.DAT
constexpr size_t kMaxEntries = 0x7FFF;     // folders, files of a folder, associations, program items
constexpr size_t kMaxText = 0xFFFF;        // 16-bit length of a text in the options file
constexpr uint64_t kMaxBytes = 0xFFFFFFFF; // 32-bit sizes of a file and of all files in SETUP.DAT
constexpr const char* kDefaultOptionsName = "SETUP.OPT";
constexpr const char* kArchiveName = "SETUP.DAT";

// A description that cannot be stored as written: "place: what" (what alone
// for the description as a whole) into error. Returns false.
bool Refuse(std::string& error, const std::string& place, const std::string& what) {
    error = place.empty() ? what : place + ": " + what;
    return false;
}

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
bool NoLoneSurrogate(const QString& s, const std::string& place, std::string& error) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
        } else if (s[i].isSurrogate()) {
            const std::string quoted = plat::JsonQuoted(QString(s[i]));
            return Refuse(error, place, "lone surrogate " + quoted.substr(1, quoted.size() - 2) + " is no character");
        }
    }
    return true;
}

// The members of one object of the description, each read once and checked.
// A member that is not there leaves the value given; every call is false with
// the refusal in error when the description cannot be stored as written.
class TReader {
public:
    bool Open(const QJsonValue& v, std::string place, std::initializer_list<const char*> keys, std::string& error) {
        place_ = std::move(place);
        if (!v.isObject()) return Refuse(error, place_, std::string("an object expected, found ") + TypeName(v));
        o_ = v.toObject();
        for (auto it = o_.begin(); it != o_.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == QLatin1String(k);
            if (!known) {
                std::string list;
                for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
                // The key as written, escaped where it cannot be shown (\u0000).
                const std::string quoted = plat::JsonQuoted(it.key());
                return Refuse(error, Member(place_, quoted.substr(1, quoted.size() - 2).c_str()),
                              "unknown key (known: " + list + ")");
            }
        }
        return true;
    }
    bool Has(const char* key) const { return o_.contains(QLatin1String(key)); }
    std::string Place(const char* key) const { return Member(place_, key); }
    // A text in Windows-1252 bytes, of at most max bytes.
    bool Text(const char* key, std::string& value, std::string& error, size_t max = kMaxText) const {
        if (!Has(key)) return true;
        const QJsonValue v = o_.value(QLatin1String(key));
        if (!v.isString()) return Refuse(error, Place(key), std::string("a text expected, found ") + TypeName(v));
        if (!NoLoneSurrogate(v.toString(), Place(key), error)) return false;
        const std::string utf8 = v.toString().toStdString();
        if (!plat::IsCp1252Representable(utf8) || utf8.find('\0') != std::string::npos)
            return Refuse(error, Place(key), "a character outside Windows-1252");
        value = plat::Utf8ToCp1252(utf8);
        if (value.size() > max) return Refuse(error, Place(key), "longer than " + std::to_string(max) + " bytes");
        return true;
    }
    bool Bool(const char* key, bool& value, std::string& error) const {
        if (!Has(key)) return true;
        const QJsonValue v = o_.value(QLatin1String(key));
        if (!v.isBool()) return Refuse(error, Place(key), std::string("true or false expected, found ") + TypeName(v));
        value = v.toBool();
        return true;
    }
    bool Unsigned32(const char* key, uint32_t& value, std::string& error) const {
        if (!Has(key)) return true;
        const QJsonValue v = o_.value(QLatin1String(key));
        const double d = v.toDouble(-1);
        if (!v.isDouble() || d < 0 || d > 4294967295.0 || d != double(int64_t(d)))
            return Refuse(error, Place(key), "a whole number from 0 to 4294967295 expected");
        value = uint32_t(int64_t(d));
        return true;
    }
    bool List(const char* key, QJsonArray& value, std::string& error) const {
        if (!Has(key)) return true;
        const QJsonValue v = o_.value(QLatin1String(key));
        if (!v.isArray()) return Refuse(error, Place(key), std::string("a list expected, found ") + TypeName(v));
        value = v.toArray();
        return true;
    }

private:
    std::string place_;
    QJsonObject o_;
};

// A name stored in SETUP.DAT, as the installer accepts it (name holds the default).
bool StoredName(const TReader& r, const char* key, bool isFile, std::string& name, std::string& error) {
    if (!r.Text(key, name, error)) return false;
    if (name.size() > kMaxStoredName) return Refuse(error, r.Place(key), "longer than 65535 bytes");
    if (!IsSafeSetupName(isFile ? name : TrimFolderName(name), isFile))
        return Refuse(error, r.Place(key), isFile && name.empty() ? "an empty name" : "a name that leaves the target folder");
    return true;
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

// A folder of its own for the inline texts, removed with everything in it;
// a signal takes away the files noted in it and the folder.
struct TScratch {
    fsys::path dir;
    std::vector<std::string> files;
    // Noted before it is made, so a signal in between leaves nothing.
    void Note(const fsys::path& file) {
        files.push_back(file.string());
        plat::NoteTempFile(files.back());
    }
    ~TScratch() {
        std::error_code ec;
        if (dir.empty()) return;
        fsys::remove_all(dir, ec);
        for (auto it = files.rbegin(); it != files.rend(); ++it) plat::DropTempFile(*it);
        plat::DropMadeFolder(dir.string());
    }
};

struct TDescription {
    std::vector<TSetupSource> folders;
    std::vector<std::pair<fsys::path, std::string>> inlineTexts;  // scratch file, bytes
    TInstallOptionen options;
    std::string optionsName;
};

bool Read(const QJsonDocument& doc, const fsys::path& base, const fsys::path& scratch, TDescription& d,
          std::string& error) {
    TReader top;
    if (!top.Open(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()), "",
                  {"options", "target", "createGroup", "groupName", "flags", "associations", "items", "folders"}, error))
        return false;
    d.optionsName = kDefaultOptionsName;
    if (!StoredName(top, "options", true, d.optionsName, error)) return false;
    if (d.optionsName.find_first_of("\\/") != std::string::npos)
        return Refuse(error, "options", "a file name without folders expected");
    // Beside the archive, on a system that ignores case and drops a name's
    // trailing dots and spaces.
    {
        const std::string folded = plat::ToLower1252(d.optionsName);
        const std::string trimmed = folded.substr(0, folded.find_last_not_of(". ") + 1);
        const std::string archive = plat::ToLower1252(kArchiveName);
        if (trimmed == archive)
            return Refuse(error, "options",
                          "\"" + plat::Cp1252ToUtf8(d.optionsName) + "\" would be the archive " + kArchiveName +
                              (folded == archive ? " (names are equal ignoring case)"
                                                 : " (names are equal ignoring case and trailing dots and spaces)"));
    }
    TInstallOptionen& o = d.options;
    bool createGroup = o.CreateGroup != 0;
    if (!top.Text("target", o.TargetFolder, error) || !top.Text("groupName", o.GroupName, error) ||
        !top.Bool("createGroup", createGroup, error) || !top.Unsigned32("flags", o.Flags, error))
        return false;
    o.CreateGroup = createGroup ? 1 : 0;
    QJsonArray associations;
    if (!top.List("associations", associations, error)) return false;
    if (size_t(associations.size()) > kMaxEntries) return Refuse(error, "associations", "more than 32767 associations");
    for (qsizetype i = 0; i < associations.size(); ++i) {
        TReader a;
        std::string extension, program, description;
        if (!a.Open(associations[i], Index("associations", i), {"extension", "program", "description"}, error) ||
            !a.Text("extension", extension, error) || !a.Text("program", program, error) ||
            !a.Text("description", description, error))
            return false;
        o.AddAssociation({extension, program, description});
    }
    QJsonArray items;
    if (!top.List("items", items, error)) return false;
    if (size_t(items.size()) > kMaxEntries) return Refuse(error, "items", "more than 32767 program items");
    for (qsizetype i = 0; i < items.size(); ++i) {
        TReader it;
        std::string program, title;
        if (!it.Open(items[i], Index("items", i), {"program", "title"}, error) || !it.Text("program", program, error) ||
            !it.Text("title", title, error))
            return false;
        o.AddProgramItem({program, title});
    }
    // Installed on a case-insensitive system, names equal ignoring case are one file.
    std::map<std::string, std::string> placeOfPath;
    uint64_t total = 0;  // the bytes of every file
    QJsonArray folders;
    if (!top.List("folders", folders, error)) return false;
    if (size_t(folders.size()) > kMaxEntries) return Refuse(error, "folders", "more than 32767 folders");
    for (qsizetype i = 0; i < folders.size(); ++i) {
        TReader f;
        TSetupSource folder;
        QJsonArray files;
        if (!f.Open(folders[i], Index("folders", i), {"name", "files"}, error) ||
            !StoredName(f, "name", false, folder.Folder, error) || !f.List("files", files, error))
            return false;
        if (size_t(files.size()) > kMaxEntries) return Refuse(error, f.Place("files"), "more than 32767 files");
        for (qsizetype j = 0; j < files.size(); ++j) {
            const std::string place = Index(f.Place("files"), j);
            TReader e;
            if (!e.Open(files[j], place, {"name", "source", "text"}, error)) return false;
            if (e.Has("source") == e.Has("text")) return Refuse(error, place, "either source or text expected");
            fsys::path source;
            if (e.Has("text")) {
                source = scratch / ("inline" + std::to_string(d.inlineTexts.size() + 1));
                std::string text;
                if (!e.Text("text", text, error, std::string::npos)) return false;
                total += text.size();
                d.inlineTexts.emplace_back(source, text);
            } else {
                const QJsonValue s = files[j].toObject().value("source");
                if (!s.isString() || s.toString().isEmpty()) return Refuse(error, e.Place("source"), "a file name expected");
                if (!NoLoneSurrogate(s.toString(), e.Place("source"), error)) return false;
                source = base / s.toString().toStdString();
                const std::string fault = plat::ReadableFileFault(source, true);
                if (!fault.empty()) return Refuse(error, e.Place("source"), plat::ShownName(source.string()) + ": " + fault);
                const uint64_t size = uint64_t(plat::QueryPathNative(source, true).size);
                if (size > kMaxBytes)
                    return Refuse(error, e.Place("source"),
                                  plat::ShownName(source.string()) + ": larger than 4294967295 bytes, the most " +
                                      kArchiveName + " holds for a file");
                total += size;
            }
            std::string name = plat::Utf8ToCp1252(source.filename().string());
            if (!StoredName(e, "name", true, name, error)) return false;
            const auto [at, added] =
                placeOfPath.emplace(plat::ToLower1252(TrimFolderName(folder.Folder) + "\\" + name), e.Place("name"));
            if (!added)
                return Refuse(error, e.Place("name"),
                              "\"" + plat::Cp1252ToUtf8(name) + "\" names the file of " + at->second +
                                  " again (names are equal ignoring case)");
            folder.Files.push_back({name, source});
        }
        d.folders.push_back(std::move(folder));
    }
    if (total > kMaxBytes)
        return Refuse(error, "folders",
                      "the files hold " + std::to_string(total) + " bytes, more than the 4294967295 bytes " +
                          kArchiveName + " holds");
    return true;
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

static int ToolMain(int argc, char** argv) {
    plat::ToolArguments args;
    if (const int code = plat::ReadToolCall(kCall, argc, argv, args); code != plat::kToolGoesOn) return code;
    plat::IgnoreFileSizeSignal();
    plat::CleanUpOnSignals();
    const fsys::path descPath = args.operands[0], outDir = args.operands[1];
    std::string cause;
    const auto bytes = plat::ReadBoundedFileNative(descPath, &cause);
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
    std::string scratchName = (plat::TempFolderNative() / "mksetup-XXXXXX").string();
    if (!mkdtemp(scratchName.data())) return Fail(scratchName, plat::ErrorText(errno));
    plat::NoteMadeFolder(scratchName);
    scratch.dir = scratchName;
    // A description reached through a descriptor of ours (/dev/stdin, /dev/fd/N),
    // whatever stands behind it, is in no folder: its sources are found from
    // the current folder. Any other one's from the folder its name gives.
    const bool inFolder = !plat::ReachedThroughDescriptor(descPath);
    const fsys::path base = inFolder && descPath.has_parent_path() ? descPath.parent_path() : fsys::path(".");
    TDescription desc;
    std::string refusal;
    if (!Read(doc, base, scratch.dir, desc, refusal)) return Fail(descPath, refusal);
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
    // Into the run's own new folder: no older file to keep, so no temporary
    // name and sync each (which also read the growing folder for leftovers).
    for (const auto& [path, content] : desc.inlineTexts) {
        errno = 0;
        scratch.Note(path);
        plat::FileHandle file = plat::CreateFileNoFollow(path);
        if (!file || !file.Write(content) || !file.Close()) return Fail(path, plat::ErrorText(errno ? errno : EIO));
    }
    const fsys::path optionsScratch = scratch.dir / "options";
    scratch.Note(optionsScratch);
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

int main(int argc, char** argv) {
    return plat::RunTool("mksetup", [&] { return ToolMain(argc, argv); });
}
