// SPDX-License-Identifier: MIT
#include "core/WriteAll.h"

#include <cerrno>
#include <unistd.h>

int WriteAll(int fd, std::string_view data, std::optional<off_t> offset)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const char *from = data.data() + done;
        const std::size_t left = data.size() - done;
        const ssize_t n = offset ? ::pwrite(fd, from, left, *offset + static_cast<off_t>(done))
                                 : ::write(fd, from, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}
