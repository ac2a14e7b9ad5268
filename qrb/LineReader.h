// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Splits the bytes of a file descriptor into lines, reading in large blocks. A line ends at LF;
// a CR right before the LF, and the LF, are not part of it; the last line may lack its LF. A
// line longer than MaxLine bytes (without its line end) is reported as overlong, however the
// reads split it, and never held whole: memory stays within two blocks.
class LineReader
{
public:
    static constexpr std::size_t MaxLine = 64 * 1024;

    enum class Result {
        Line, // line holds the text
        Overlong, // the line was longer than MaxLine bytes; line is empty
        End, // no more input
        Error, // a read failed; ErrorNumber() is its errno
    };

    // beforeRead, when given, runs before every read that may wait for input (to flush the
    // answers to the lines read so far).
    explicit LineReader(int fd, std::function<void()> beforeRead = {});

    // The next line. The view stays valid until the next call.
    Result Next(std::string_view &line);
    int ErrorNumber() const { return FErrno; }

private:
    Result Finish(std::string_view &line);

    int FFd;
    std::function<void()> FBeforeRead;
    std::vector<char> FBlock;
    std::size_t FPos = 0, FLen = 0;
    std::string FPending; // the unfinished line, at most MaxLine + 1 bytes (room for a CR)
    bool FOverlong = false; // the unfinished line is already too long
    bool FEnded = false;
    int FErrno = 0;
};
