// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

// The program's own error types. Handlers throw them; the event dispatch (Dispatch.h)
// catches them and shows the error box with what() as its text.
class EVestrelError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A text that is no integer: "'%s' is not a valid integer value".
class EConvertError : public EVestrelError
{
public:
    using EVestrelError::EVestrelError;
};

// A failing file operation. Code is a Windows system error code (2 "File not found",
// 5 "File access denied", 112 for a full disk, ...), the numbering the error texts use;
// what() is its message.
class EInOutError : public EVestrelError
{
public:
    explicit EInOutError(int code);
    int Code() const { return FCode; }

    // The message for an I/O error code, as the error box shows it (without the final period).
    static std::string MessageFor(int code);
    // Maps a POSIX errno value to the I/O error code. An errno without a counterpart keeps its
    // number, unless that number is a code with a meaning of its own; it is then 31.
    static int CodeFromErrno(int err);

private:
    int FCode;
};

// The system's text for an errno value, in the user's language where the system has one: on
// Linux strerror's (which follows the locale); on Windows, whose C runtime knows English only,
// the system's own message in the user's language (FormatMessage) for the errors it has a
// message for, without its final period, where that language is not English, and otherwise
// the C runtime's text, the same as Linux gives in English.
std::string SystemErrorText(int err);
