// mksetup DESC.json OUTDIR: writes SETUP.DAT and the install options file
// that a presentation's installer reads (docs in README.md).
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "setupformats/InstallOptions.h"
#include "setupformats/SetupArchive.h"
#include "foundation/File.h"
#include "text/Cp1252.h"

namespace fsys = std::filesystem;

namespace {

std::string Text(const QJsonObject& o, const char* key, const std::string& def = {}) {
    return o.contains(key) ? plat::Utf8ToCp1252(o.value(key).toString().toStdString()) : def;
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "mksetup: %s\n", what.c_str());
    return 1;
}

// An exclusively created file in folder; empty on failure.
fsys::path TempIn(const fsys::path& folder) {
    std::string name = (folder / ".mksetup-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0) return {};
    close(fd);
    // Readable like any other file the user makes (mkstemp gives 0600).
    const mode_t mask = umask(0);
    umask(mask);
    chmod(name.c_str(), 0666 & ~mask);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: mksetup DESC.json OUTDIR\n", stderr);
        return 2;
    }
    const fsys::path descPath = argv[1], outDir = argv[2];
    QFile file(QString::fromStdString(descPath.string()));
    if (!file.open(QIODevice::ReadOnly)) return Fail("cannot read " + descPath.string());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) return Fail(descPath.string() + ": " + error.errorString().toStdString());
    const QJsonObject desc = doc.object();
    const fsys::path base = descPath.has_parent_path() ? descPath.parent_path() : fsys::path(".");
    std::error_code ec;
    fsys::create_directories(outDir, ec);
    const fsys::path scratch = outDir / ".mksetup-files";
    fsys::create_directories(scratch, ec);

    std::vector<TSetupSource> folders;
    int inlineCount = 0;
    for (const QJsonValue& fv : desc.value("folders").toArray()) {
        const QJsonObject f = fv.toObject();
        TSetupSource folder{Text(f, "name"), {}};
        for (const QJsonValue& v : f.value("files").toArray()) {
            const QJsonObject o = v.toObject();
            fsys::path source;
            if (o.contains("text")) {
                source = scratch / ("inline" + std::to_string(++inlineCount));
                std::ofstream(source, std::ios::binary) << Text(o, "text");
            } else {
                source = base / o.value("source").toString().toStdString();
                if (!fsys::is_regular_file(source, ec)) return Fail("no file " + source.string());
            }
            folder.Files.push_back({Text(o, "name", source.filename().string()), source});
        }
        folders.push_back(std::move(folder));
    }

    const fsys::path archiveTemp = TempIn(outDir);
    std::FILE* out = archiveTemp.empty() ? nullptr : std::fopen(archiveTemp.c_str(), "wb+");
    const bool archiveOk = out && WriteSetupArchive(out, folders);
    if (out) std::fclose(out);
    fsys::remove_all(scratch, ec);
    if (!archiveOk) {
        if (!archiveTemp.empty()) fsys::remove(archiveTemp, ec);
        return Fail("cannot write SETUP.DAT");
    }
    fsys::rename(archiveTemp, outDir / "SETUP.DAT", ec);
    if (ec) return Fail("cannot write SETUP.DAT");

    TInstallOptionen o;
    o.TargetFolder = Text(desc, "target", o.TargetFolder);
    o.GroupName = Text(desc, "groupName", o.GroupName);
    if (desc.contains("createGroup")) o.CreateGroup = desc.value("createGroup").toBool() ? 1 : 0;
    if (desc.contains("flags")) o.Flags = uint32_t(desc.value("flags").toInteger());
    for (const QJsonValue& v : desc.value("associations").toArray()) {
        const QJsonObject a = v.toObject();
        o.AddAssociation({Text(a, "extension"), Text(a, "program"), Text(a, "description")});
    }
    for (const QJsonValue& v : desc.value("items").toArray()) {
        const QJsonObject i = v.toObject();
        o.AddProgramItem({Text(i, "program"), Text(i, "title")});
    }
    const std::string optionsName = desc.value("options").toString("SETUP.OPT").toStdString();
    const fsys::path optionsTemp = TempIn(outDir);
    TFile options;
    if (optionsTemp.empty() || !options.OpenNative(optionsTemp.string(), TFile::WriteOnly | TFile::Truncate) ||
        !o.Write(options)) {
        if (!optionsTemp.empty()) fsys::remove(optionsTemp, ec);
        return Fail("cannot write " + optionsName);
    }
    options.Close();
    fsys::rename(optionsTemp, outDir / optionsName, ec);
    if (ec) return Fail("cannot write " + optionsName);
    return 0;
}
