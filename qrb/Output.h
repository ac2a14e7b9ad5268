// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Standard output and standard error of vestrel-qrb. Results are collected and written in large
// blocks; a message first writes out the results before it, so that the two keep their order on
// a shared terminal. A failed write ends the program with status 2.
class TOutput
{
public:
    explicit TOutput(int fd);
    std::string &Buffer() { return FBuf; }
    void FlushIfFull()
    {
        if (FBuf.size() >= BlockSize)
            Flush();
    }
    void Flush();
    // Writes "vestrel-qrb: " and the message, made safe (SafeField), and a line end to stderr.
    void Warn(std::string_view message);
    // Writes text that is already safe, whole lines, to stderr.
    void WarnRaw(std::string_view text);

private:
    static constexpr std::size_t BlockSize = 64 * 1024;
    int FFd;
    std::string FBuf;
};

// Writes text (--help, --version) to standard output and ends the program with status 0; when
// the text cannot be written (a full disk, a closed standard output), says so as TOutput does
// and ends it with status 2.
[[noreturn]] void PrintAndExit(std::string_view text);

// Writes a message as TOutput::Warn does and ends the program with status 2.
[[noreturn]] void Refuse(std::string_view message);
