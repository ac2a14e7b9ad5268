#include "Output.h"

#include "ExitStatus.h"
#include "SafeText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Writes all of data to fd; false (errno set) on failure.
bool WriteAll(int fd, std::string_view data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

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
    if (!WriteAll(FFd, FBuf)) {
        const std::string err
            = Message(std::string("cannot write the output: ") + std::strerror(errno));
        WriteAll(STDERR_FILENO, err);
        std::exit(ExitUsage);
    }
    FBuf.clear();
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
