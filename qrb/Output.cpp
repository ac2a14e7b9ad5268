// SPDX-License-Identifier: MIT
#include "qrb/Output.h"

#include "core/SafeText.h"
#include "core/WriteAll.h"
#include "qrb/ExitStatus.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

std::string Message(std::string_view message)
{
    return "vestrel-qrb: " + SafeField(message) + "\n";
}

} // namespace

TOutput::TOutput(int fd)
    : FFd(fd)
{
    FBuf.reserve(BlockSize * 2);
}

void TOutput::Flush()
{
    if (const int err = WriteAll(FFd, FBuf))
        Refuse(std::string("cannot write the output: ") + std::strerror(err));
    FBuf.clear();
}

void PrintAndExit(std::string_view text)
{
    TOutput out(STDOUT_FILENO);
    out.Buffer() = text;
    out.Flush();
    std::exit(ExitOk);
}

void TOutput::Warn(std::string_view message) { WarnRaw(Message(message)); }

void TOutput::WarnRaw(std::string_view text)
{
    Flush();
    WriteAll(STDERR_FILENO, text);
}

void Refuse(std::string_view message)
{
    WriteAll(STDERR_FILENO, Message(message));
    std::exit(ExitUsage);
}
