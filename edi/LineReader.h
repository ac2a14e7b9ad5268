// SPDX-License-Identifier: MIT
#pragma once

#include "edi/Utf16.h"
#include <cstddef>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Splits the bytes of a file descriptor into lines, reading in large blocks. A line ends at LF;
// a CR right before the LF, and the LF, are not part of it; the last line may lack its LF. With
// TLineEnd::CrToo a lone CR ends a line as well (files from old Macs and some loggers), and a
// CR LF still ends one line. A
// Ctrl-Z (0x1A) ends the input wherever it stands: what follows it is never read. A
// line longer than MaxLine bytes (without its line end) is reported as overlong, however the
// reads split it, and never held whole: memory stays within two blocks.
class LineReader
{
public:
    static constexpr std::size_t MaxLine = 64 * 1024;

    enum class TLineEnd {
        Lf, // LF or CR LF; a lone CR is part of the line
        CrToo, // LF, CR LF or a lone CR
    };

    enum class Result {
        Line, // line holds the text
        Overlong, // the line was longer than MaxLine bytes; line is empty
        End, // no more input
        Error, // a read failed; ErrorNumber() is its errno
    };

    // beforeRead, when given, runs before every read that may wait for input (to flush the
    // answers to the lines read so far).
    explicit LineReader(
        int fd, std::function<void()> beforeRead = {}, TLineEnd lineEnd = TLineEnd::Lf);

    // Reads a file that starts with a UTF-16 byte-order mark (little or big endian) as the UTF-8
    // of its text; call before the first Next.
    void DetectUtf16() { FDetectUtf16 = true; }

    // The next line. The view stays valid until the next call.
    Result Next(std::string_view &line);
    int ErrorNumber() const { return FErrno; }

private:
    Result Finish(std::string_view &line);
    void TakeDecoded(); // FDecoded becomes the block to split
    // Ends the input at a Ctrl-Z in the block read last.
    void CutAtCtrlZ();

    int FFd;
    std::function<void()> FBeforeRead;
    std::vector<char> FBlock;
    std::size_t FPos = 0, FLen = 0;
    std::string FPending; // the unfinished line, at most MaxLine + 1 bytes (room for a CR)
    bool FOverlong = false; // the unfinished line is already too long
    bool FEnded = false;
    TLineEnd FLineEnd;
    bool FSkipLf = false; // the last line ended at a CR: an LF right after it belongs to it
    int FErrno = 0;
    bool FDetectUtf16 = false;
    std::optional<TUtf16Decoder> FUtf16; // the file is UTF-16: its bytes are read into FRaw
    std::vector<char> FRaw;
    std::string FDecoded;
};
