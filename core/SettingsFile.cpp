// SPDX-License-Identifier: MIT
#include "core/SettingsFile.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/SettingsStore.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowErrno(int err) { throw EInOutError(EInOutError::CodeFromErrno(err)); }

// Reads the file in small blocks: a huge or binary file named like the settings file costs
// time in proportion to what the load step has to skip, never memory.
class Reader
{
public:
    explicit Reader(int fd)
        : FFd(fd)
    { }
    // Skips a UTF-8 byte-order mark at the very start of the file, which a text editor writes
    // when it saves the file as UTF-8. Called before the first Next().
    void SkipByteOrderMark()
    {
        while (FLen < 3 && Fill()) { }
        if (FLen >= 3 && std::memcmp(FBuf, "\xEF\xBB\xBF", 3) == 0)
            FPos = 3;
    }
    // The next byte of the data, or -1 at its end (end of file or Ctrl-Z). Throws on a read error.
    int Next()
    {
        if (!Available())
            return -1;
        const auto c = static_cast<unsigned char>(FBuf[FPos]);
        if (c == 0x1A) { // Ctrl-Z ends the data; nothing from it on is read
            FEnded = true;
            return -1;
        }
        ++FPos;
        return c;
    }
    // Skips the data up to the first of the bytes in stops and returns that byte, consumed, as
    // Next() does; -1 at the end of the data. It searches a block at a time (memchr), so a huge
    // line is skipped as fast as the file can be read.
    int SkipTo(std::string_view stops)
    {
        for (;;) {
            if (!Available())
                return -1;
            // The first stop, or Ctrl-Z, which ends the data wherever it stands.
            const char *begin = FBuf + FPos;
            std::size_t length = FLen - FPos;
            const char *hit = nullptr;
            const auto narrow = [&](char stop) {
                if (const void *p = std::memchr(begin, stop, length)) {
                    hit = static_cast<const char *>(p);
                    length = static_cast<std::size_t>(hit - begin);
                }
            };
            narrow('\x1A');
            for (const char stop : stops)
                narrow(stop);
            if (!hit) {
                FPos = FLen;
                continue;
            }
            FPos = static_cast<std::size_t>(hit - FBuf);
            return Next();
        }
    }
    // Puts back the byte just returned by Next() (only after a successful Next()).
    void Unread() { --FPos; }

private:
    // Whether there is a byte to look at, reading the next block when the buffer is used up;
    // false at the end of the data.
    bool Available()
    {
        if (FEnded)
            return false;
        if (FPos == FLen) {
            FPos = FLen = 0;
            if (!Fill()) {
                FEnded = true;
                return false;
            }
        }
        return true;
    }
    // Appends one read's worth to the buffer; false at the end of the file.
    bool Fill()
    {
        // A read that a signal interrupts is repeated.
        ssize_t n;
        do
            n = ::read(FFd, FBuf + FLen, static_cast<unsigned>(sizeof FBuf - FLen));
        while (n < 0 && errno == EINTR);
        if (n < 0)
            ThrowErrno(errno);
        FLen += static_cast<std::size_t>(n);
        return n > 0;
    }

    int FFd;
    char FBuf[64 * 1024];
    std::size_t FPos = 0, FLen = 0;
    bool FEnded = false;
};

// One line: up to the first CR or LF (a file written on Linux ends its lines with LF alone), at
// most limit characters; when more must be skipped, skip up to and including the line end (CR
// LF, CR or LF). The fourth line stops after its value, as nothing after it is used.
std::string ReadLine(Reader &in, std::size_t limit, bool skipRest)
{
    std::string value;
    int c;
    while (value.size() < limit && (c = in.Next()) >= 0) {
        if (c == '\r' || c == '\n') {
            in.Unread();
            break;
        }
        value += static_cast<char>(c);
    }
    if (!skipRest)
        return value;
    c = in.SkipTo("\r\n");
    if (c == '\r') {
        c = in.Next();
        if (c >= 0 && c != '\n')
            in.Unread();
    }
    return value;
}
} // namespace

bool TSettingsFile::Load(ShortString<6> &myLocator, ShortString<4> &points144,
    ShortString<4> &points432, ShortString<4> &points1296) const
{
    TSettingsReading file(FName);
    if (file.Descriptor() < 0)
        return false;
    Reader in(file.Descriptor());
    in.SkipByteOrderMark();
    myLocator = ReadLine(in, 6, true);
    points144 = ReadLine(in, 4, true);
    points432 = ReadLine(in, 4, true);
    points1296 = ReadLine(in, 4, false);
    if (const int err = file.Close())
        ThrowErrno(err);
    return true;
}

void TSettingsFile::CheckWritable() const { CheckSettingsWritable(FName); }

void TSettingsFile::Save(std::string_view myLocator, std::string_view points144,
    std::string_view points432, std::string_view points1296) const
{
    std::string data;
    for (std::string_view v : { myLocator, points144, points432, points1296 }) {
        data += v;
        data += "\r\n";
    }
    ReplaceSettings(FName, data);
}

std::string TSettings::OwnLocator() const { return UpperCase1251(MyLocator.str()); }
