// SPDX-License-Identifier: MIT
#include "qrb/Output.h"

#include "core/CommandLine.h"
#include "core/WriteAll.h"
#include "qrb/ExitStatus.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr TCommandLine Cli("vestrel-qrb", ExitUsage);

} // namespace

TOutput::TOutput(int fd)
    : FFd(fd)
{
    FBuf.reserve(BlockSize * 2);
}

void TOutput::Flush()
{
    if (const int err = WriteAll(FFd, FBuf))
        Refuse(Cli.WriteError(err));
    FBuf.clear();
}

void PrintAndExit(std::string_view text) { Cli.PrintAndExit(text); }

void TOutput::Warn(std::string_view message) { WarnRaw(Cli.Message(message)); }

void TOutput::WarnRaw(std::string_view text)
{
    Flush();
    WriteAll(STDERR_FILENO, text);
}

void Refuse(std::string_view message) { Cli.Refuse(message); }
