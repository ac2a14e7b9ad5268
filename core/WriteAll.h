// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>
#include <sys/types.h>

// Writes all of data to fd, at offset when one is given (the file position is then left as
// it is) or at the current position; the system may take less than asked each time, and an
// interrupted call is repeated. Returns 0, or the errno of the failing call (EIO when the
// system takes nothing).
int WriteAll(int fd, std::string_view data, std::optional<off_t> offset = std::nullopt);
