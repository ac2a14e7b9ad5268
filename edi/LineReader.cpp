// SPDX-License-Identifier: MIT
#include "edi/LineReader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

LineReader::LineReader(int fd, std::function<void()> beforeRead, TLineEnd lineEnd)
    : FFd(fd)
    , FBeforeRead(std::move(beforeRead))
    , FBlock(64 * 1024)
    , FLineEnd(lineEnd)
{ }

// Decides on a complete line: the limit is checked on the text without its line end, so the
// same line gives the same answer whatever pieces it arrived in.
LineReader::Result LineReader::Finish(std::string_view &line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (FOverlong || line.size() > MaxLine) {
        FOverlong = false;
        line = {};
        return Result::Overlong;
    }
    return Result::Line;
}

void LineReader::TakeDecoded()
{
    if (FBlock.size() < FDecoded.size())
        FBlock.resize(FDecoded.size());
    std::memcpy(FBlock.data(), FDecoded.data(), FDecoded.size());
    FPos = 0;
    FLen = FDecoded.size();
}

LineReader::Result LineReader::Next(std::string_view &line)
{
    FPending.clear();
    for (;;) {
        if (FPos < FLen) {
            const char *start = FBlock.data() + FPos;
            const std::size_t avail = FLen - FPos;
            if (FSkipLf) {
                FSkipLf = false;
                if (*start == '\n') {
                    ++FPos;
                    continue;
                }
            }
            const char *nl = static_cast<const char *>(std::memchr(start, '\n', avail));
            if (FLineEnd == TLineEnd::CrToo) {
                // Only up to the LF: a CR further on belongs to a later line.
                const std::size_t before = nl ? static_cast<std::size_t>(nl - start) : avail;
                if (const void *cr = std::memchr(start, '\r', before)) {
                    nl = static_cast<const char *>(cr);
                    FSkipLf = true;
                }
            }
            const std::size_t take = nl ? static_cast<std::size_t>(nl - start) : avail;
            FPos += nl ? take + 1 : take;
            if (nl && FPending.empty() && !FOverlong) {
                line = std::string_view(start, take); // the whole line lies in this block
                return Finish(line);
            }
            if (!FOverlong) {
                if (FPending.size() + take > MaxLine + 1) {
                    FOverlong = true;
                    FPending.clear();
                } else {
                    FPending.append(start, take);
                }
            }
            if (nl) {
                line = FPending;
                return Finish(line);
            }
        }
        if (FEnded) {
            if (FPending.empty() && !FOverlong)
                return Result::End;
            line = FPending; // emptied by the next call, which then reports the end
            return Finish(line);
        }
        if (FBeforeRead)
            FBeforeRead();
        const ssize_t n = FUtf16 ? ::read(FFd, FRaw.data(), FRaw.size())
                                 : ::read(FFd, FBlock.data(), FBlock.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FErrno = errno;
            FEnded = true;
            FPending.clear();
            FOverlong = false;
            return Result::Error;
        }
        FPos = 0;
        FLen = static_cast<std::size_t>(n);
        if (FDetectUtf16) {
            // A UTF-16 byte-order mark at the start: the rest is read as UTF-8 made from it.
            FDetectUtf16 = false;
            TUtf16Decoder::TOrder order {};
            if (TUtf16Decoder::HasMark(std::string_view(FBlock.data(), FLen), order)) {
                FUtf16.emplace(order);
                FRaw.resize(FBlock.size());
                FDecoded.clear();
                FUtf16->Decode(std::string_view(FBlock.data() + 2, FLen - 2), FDecoded);
                TakeDecoded();
                CutAtCtrlZ();
                continue;
            }
        } else if (FUtf16) {
            FDecoded.clear();
            if (n > 0)
                FUtf16->Decode(std::string_view(FRaw.data(), FLen), FDecoded);
            else
                FUtf16->Finish(FDecoded);
            TakeDecoded();
        }
        if (n == 0)
            FEnded = true;
        CutAtCtrlZ();
    }
}

void LineReader::CutAtCtrlZ()
{
    // Ctrl-Z ends the data wherever it stands, as in DOS and Windows text files: nothing from
    // it on is read, and the input is not read any further. In a UTF-16 file it is the
    // character U+001A, found in the text decoded from it.
    if (const void *eof = std::memchr(FBlock.data() + FPos, '\x1A', FLen - FPos)) {
        FLen = static_cast<std::size_t>(static_cast<const char *>(eof) - FBlock.data());
        FEnded = true;
    }
}
