// SPDX-License-Identifier: MIT
#include "core/CommandLine.h"

#include "core/Errors.h"
#include "core/File.h"
#include "core/SafeText.h"
#include "core/WriteAll.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void TCommandLine::WriteErrorsNotSignals() { IgnoreWriteSignals(); }

std::string TCommandLine::Message(std::string_view text) const
{
    std::string out(FProgram);
    out += ": ";
    AppendSafeField(out, text);
    out += '\n';
    return out;
}

void TCommandLine::Warn(std::string_view text) const { WriteAll(STDERR_FILENO, Message(text)); }

void TCommandLine::Refuse(std::string_view text) const
{
    Warn(text);
    std::exit(FFailStatus);
}

std::string TCommandLine::WriteError(int err) const
{
    return std::string("write error: ") + SystemErrorText(err);
}

void TCommandLine::PrintAndExit(std::string_view text) const
{
    // A closed standard output: the descriptor may be reused by a file the program opened.
    const int err = !StandardOutputOpen() ? EBADF : WriteAll(STDOUT_FILENO, text);
    if (err == 0)
        std::exit(EXIT_SUCCESS);
    Refuse(WriteError(err));
}

void TCommandLine::AnswerHelpOrVersion(
    const std::vector<std::string> &args, std::string_view help, std::string_view version) const
{
    for (const std::string &arg : args) {
        if (arg == "--")
            return;
        if (arg == "--help" || arg == "-h")
            PrintAndExit(help);
        if (arg == "--version")
            PrintAndExit(std::string(FProgram) + " " + std::string(version) + "\n");
    }
}
