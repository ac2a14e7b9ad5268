// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The ends that vestrel, vestrel-qrb and vestrel-check share on the command line: messages on
// standard error as "PROGRAM: TEXT" with the text made safe (SafeField), a refusal that ends
// the program with its failure status, --help and --version texts whose write errors are
// reported, and write errors instead of the signals that would end the program silently.
class TCommandLine
{
public:
    // program is the name messages start with; failStatus the status of a refusal or a write
    // error (1 for vestrel, 2 for vestrel-qrb and vestrel-check).
    constexpr TCommandLine(std::string_view program, int failStatus)
        : FProgram(program)
        , FFailStatus(failStatus)
    { }

    // Lets writes past a file-size limit (SIGXFSZ) and into a closed pipe (SIGPIPE) fail with
    // EFBIG and EPIPE, which the program reports, instead of ending it without a word (on
    // Windows, which has neither signal, such writes fail already).
    static void WriteErrorsNotSignals();

    // "PROGRAM: " + SafeField(text) + "\n".
    std::string Message(std::string_view text) const;
    // Writes Message(text) to standard error.
    void Warn(std::string_view text) const;
    // Writes Message(text) to standard error and ends the program with the failure status.
    [[noreturn]] void Refuse(std::string_view text) const;
    // Writes text to standard output and ends the program with status 0; when it cannot be
    // written (a full disk, a closed standard output or pipe), says "PROGRAM: write error: "
    // and the reason and ends it with the failure status.
    [[noreturn]] void PrintAndExit(std::string_view text) const;
    // The first step of a program that takes --help and --version: when args hold "--help" or
    // "-h" before any "--", writes help; when they hold "--version", "PROGRAM VERSION"; either
    // ends the program as PrintAndExit does. Otherwise returns.
    void AnswerHelpOrVersion(const std::vector<std::string> &args, std::string_view help,
        std::string_view version) const;
    // The message of a failed write to standard output (err: an errno value).
    std::string WriteError(int err) const;
    int FailStatus() const { return FFailStatus; }

private:
    std::string_view FProgram;
    int FFailStatus;
};
