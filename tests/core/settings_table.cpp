// SPDX-License-Identifier: MIT
// The settings file's behaviour as one table that runs alike on Linux and, cross-built, under
// wine: loading (line ends, Ctrl-Z, byte-order mark), saving (exact bytes, replacing), a lock held
// by another program, a read-only file, a missing folder, a Cyrillic folder name. Qt-free, so the
// Windows build needs no Qt; prints one line per failing row and exits 1 when any fails.

#include "core/Errors.h"
#include "core/SettingsFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

int Failures = 0;

void Check(bool ok, const std::string &row, const std::string &what)
{
    if (!ok) {
        ++Failures;
        std::printf("FAIL %s: %s\n", row.c_str(), what.c_str());
    }
}

// Paths as UTF-8 bytes on both systems (the Windows program's code page is UTF-8).
fs::path PathOf(const std::string &utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

void WriteFile(const std::string &path, const std::string &data)
{
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    out << data;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The I/O error code a call raises, or 0.
int CodeOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EInOutError &e) {
        return e.Code();
    }
    return 0;
}

TSettingsFile At(const std::string &path)
{
    TSettingsFile f;
    f.Assign(path);
    return f;
}

// Another program's exclusive lock on the file, held while the object lives.
class ForeignLock
{
public:
    explicit ForeignLock(const std::string &path)
    {
#ifdef _WIN32
        FHandle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
            nullptr);
        OVERLAPPED whole {};
        FLocked = FHandle != INVALID_HANDLE_VALUE
            && ::LockFileEx(FHandle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
#else
        FFd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        FLocked = FFd >= 0 && ::flock(FFd, LOCK_EX) == 0;
#endif
    }
    ~ForeignLock()
    {
#ifdef _WIN32
        if (FHandle != INVALID_HANDLE_VALUE)
            ::CloseHandle(FHandle);
#else
        if (FFd >= 0)
            ::close(FFd);
#endif
    }
    bool Locked() const { return FLocked; }

private:
#ifdef _WIN32
    HANDLE FHandle = INVALID_HANDLE_VALUE;
#else
    int FFd = -1;
#endif
    bool FLocked = false;
};

// Write-protects a file: no write permission for anyone on POSIX, the read-only attribute on
// Windows.
void WriteProtect(const std::string &path)
{
    fs::permissions(PathOf(path),
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
        fs::perm_options::remove);
}

std::string Loaded(const TSettings &s)
{
    return s.MyLocator.str() + "|" + s.Points144.str() + "|" + s.Points432.str() + "|"
        + s.Points1296.str();
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const fs::path base = root / "settings_table";
    fs::remove_all(base);
    fs::create_directories(base);
    const std::string dir = reinterpret_cast<const char *>(base.u8string().c_str());
    const std::string file = dir + "/Vestrel.ini";

    struct LoadRow
    {
        const char *Name;
        std::string Content, Expected;
    };
    const std::vector<LoadRow> loads = {
        { "load: CR LF", "KO85UR\r\n2\r\n8\r\n20\r\n", "KO85UR|2|8|20" },
        { "load: LF only", "KO85UR\n2\n8\n20\n", "KO85UR|2|8|20" },
        { "load: Ctrl-Z ends the data",
            "KO85UR\r\n2\r\n\x1A"
            "8\r\n20\r\n",
            "KO85UR|2||" },
        { "load: CR LF with a Ctrl-Z at the end", "JO62QM\r\n12\r\n34\r\n5678\r\n\x1A",
            "JO62QM|12|34|5678" },
        { "load: byte-order mark skipped", "\xEF\xBB\xBFKO85UR\r\n2\r\n8\r\n20\r\n",
            "KO85UR|2|8|20" },
        { "load: long lines cut", "KO85URXYZ\r\n12345\r\n8\r\n20\r\n", "KO85UR|1234|8|20" },
    };
    for (const LoadRow &row : loads) {
        WriteFile(file, row.Content);
        TSettings s;
        bool ok = false;
        const int code = CodeOf([&] { ok = At(file).Load(s); });
        Check(code == 0 && ok, row.Name, "loads");
        Check(Loaded(s) == row.Expected, row.Name, "values " + Loaded(s));
    }
    {
        TSettings s;
        s.MyLocator = "OLD";
        Check(!At(dir + "/missing.ini").Load(s) && s.MyLocator.str() == "OLD",
            "load: a missing file", "not loaded, values kept");
        Check(!At(dir).Load(s), "load: a folder", "not loaded");
    }

    const std::string saved = "JO62QM\r\n2\r\n8\r\n20\r\n";
    TSettings values;
    values.MyLocator = "JO62QM";
    values.Points144 = "2";
    values.Points432 = "8";
    values.Points1296 = "20";
    fs::remove(PathOf(file));
    Check(CodeOf([&] { At(file).CheckWritable(); }) == 0, "save: new file", "may be written");
    Check(!fs::exists(PathOf(file)), "save: new file", "the check writes nothing");
    Check(CodeOf([&] { At(file).Save(values); }) == 0, "save: new file", "saved");
    Check(ReadFile(file) == saved, "save: new file", "exact bytes");
    WriteFile(file, "a much longer previous content\r\nthat the save replaces\r\n");
    Check(CodeOf([&] { At(file).Save(values); }) == 0 && ReadFile(file) == saved,
        "save: replaces an old file", "exact bytes");
    int leftovers = 0;
    for (const auto &entry : fs::directory_iterator(base))
        leftovers += entry.path().filename().string().rfind(".Vestrel.ini.", 0) == 0;
    Check(leftovers == 0, "save: replaces an old file", "no temporary file left");

    {
        const std::string cyrillic
            = dir + "/\xD0\x9A\xD0\xBE\xD0\xBD\xD1\x82\xD0\xB5\xD1\x81\xD1\x82";
        fs::create_directories(PathOf(cyrillic));
        TSettings s;
        const int code = CodeOf([&] {
            At(cyrillic + "/Vestrel.ini").Save(values);
            At(cyrillic + "/Vestrel.ini").Load(s);
        });
        Check(code == 0 && s == values, "Cyrillic folder name", "saved and loaded");
        Check(ReadFile(cyrillic + "/Vestrel.ini") == saved, "Cyrillic folder name", "exact bytes");
    }

    Check(CodeOf([&] { At(dir + "/no/such/Vestrel.ini").Save(values); }) == 2,
        "missing folder: save", "File not found (2)");
    Check(CodeOf([&] { At(dir + "/no/such/Vestrel.ini").CheckWritable(); }) == 2,
        "missing folder: check", "File not found (2)");

    {
        // A lock that another program holds for longer than five seconds fails the load.
        WriteFile(file, saved);
        ForeignLock lock(file);
        Check(lock.Locked(), "lock", "taken by the other program");
        TSettings s;
        Check(CodeOf([&] { At(file).Load(s); }) == 32, "lock: load", "I/O error 32");
    }
    {
        TSettings s;
        Check(
            CodeOf([&] { At(file).Load(s); }) == 0 && s == values, "lock: released", "loads again");
    }

    const std::string readOnly = dir + "/readonly.ini";
    WriteFile(readOnly, "KO85UR\r\n2\r\n8\r\n20\r\n");
    WriteProtect(readOnly);
    Check(CodeOf([&] { At(readOnly).CheckWritable(); }) == 5, "read-only: check",
        "File access denied (5)");
    Check(CodeOf([&] { At(readOnly).Save(values); }) == 5, "read-only: save",
        "File access denied (5)");
    Check(ReadFile(readOnly) == "KO85UR\r\n2\r\n8\r\n20\r\n", "read-only: save", "file unchanged");
    {
        TSettings s;
        Check(At(readOnly).Load(s) && s.MyLocator.str() == "KO85UR", "read-only: load", "loads");
    }
    fs::permissions(PathOf(readOnly), fs::perms::owner_write, fs::perm_options::add);

    fs::remove_all(base);
    std::printf("%s\n", Failures == 0 ? "all rows pass" : "some rows fail");
    return Failures == 0 ? 0 : 1;
}
