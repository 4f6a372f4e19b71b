/*
 * Gives a test its own drives C: and D: in a scratch folder, with the install source under D:\CD
 * and C: as the usual place to install to. SetUp maps the drives and resets the registry and the
 * list of install sets, which are shared by the whole process; TearDown empties the list and
 * unmaps the drives. A test normally calls MakeArchive or WriteRawArchive for the data, then Load
 * for the options, and after that looks up the set by name.
 */
#pragma once
// A drive C: in a scratch folder, options files and SETUP.DAT archives made by
// our writers, a recording group service and message box responder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestEnv.h"
#include "setupformats/InstallOptions.h"
#include "setupformats/SetupArchive.h"
#include "desktop/ProgramGroups.h"
#include "foundation/File.h"
#include "fs/Drives.h"
#include "store/Registry.h"
#include "sys/MessageBox.h"

namespace fsys = std::filesystem;

struct SourceFile {
    std::string folder, name, bytes;
};

class InstallFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts across the tests of one process, so each gets a fresh folder: install1, install2
        // and so on.
        static int n = 0;
        root = testenv::MakeDir("install" + std::to_string(++n));
        c = root / "c";
        d = root / "d";
        fsys::create_directories(c);
        fsys::create_directories(d / "CD");
        plat::SetDriveRoot('C', c);
        plat::SetDriveRoot('D', d);
        plat::Registry::ResetDefault();
        InstallSets().clear();
    }
    void TearDown() override {
        InstallSets().clear();
        plat::ClearDriveRoot('C');
        plat::ClearDriveRoot('D');
    }

    // SETUP.DAT beside D:\CD\SETUP.OPT; files grouped by folder in order of appearance.
    void MakeArchive(const std::vector<SourceFile>& files) {
        std::vector<TSetupSource> folders;
        int k = 0;
        for (const auto& f : files) {
            // Only the previous folder is compared, as plain text. The order A, B, A gives three
            // folder records, and two spellings of one folder give two.
            if (folders.empty() || folders.back().Folder != f.folder) folders.push_back({f.folder, {}});
            // The source files get neutral names, so a member may carry a name that would be
            // unusable or would lead elsewhere on disk.
            const fsys::path src = root / ("src" + std::to_string(k++));
            std::ofstream(src, std::ios::binary) << f.bytes;
            folders.back().Files.push_back({f.name, src});
        }
        std::FILE* out = std::fopen((d / "CD" / "SETUP.DAT").c_str(), "wb+");
        ASSERT_TRUE(WriteSetupArchive(out, folders));
        std::fclose(out);
    }
    void WriteRawArchive(const std::string& bytes) {
        std::ofstream(d / "CD" / "SETUP.DAT", std::ios::binary) << bytes;
    }
    void Load(const TInstallOptionen& o, const std::string& name = "Demo") {
        TFile f;
        ASSERT_TRUE(f.OpenNative((d / "CD" / "SETUP.OPT").string(), TFile::WriteOnly | TFile::Create | TFile::Truncate));
        TInstallOptionen copy;
        copy.Assign(o);
        ASSERT_TRUE(copy.Write(f));
        // Closed before loading, so that the options are completely written when they are read
        // back.
        f.Close();
        LoadInstallOptions("D:\\CD\\SETUP.OPT", name);
        ASSERT_GE(FindInstallSet(std::string(name)), 0);
    }
    // The set must be loaded already: a negative index would turn into a huge size_t.
    TInstallStructKey& Set(const std::string& name = "Demo") { return *InstallSets()[size_t(FindInstallSet(std::string(name)))]; }

    static std::string Slurp(const fsys::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::vector<std::string> Texts(const plat::MessageBoxResponder& r) const {
        std::vector<std::string> out;
        for (const auto& call : r.Calls()) out.push_back(call.text);
        return out;
    }

    fsys::path root, c, d;
};
