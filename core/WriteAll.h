// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Writes all of data to fd, at offset when one is given (the file position is then left as
// it is) or at the current position; the system may take less than asked each time, and an
// interrupted call is repeated. Returns 0, or the errno of the failing call (EIO when the
// system takes nothing; EPIPE for a pipe whose reader has gone, on Windows too). Implemented
// with the system's own calls in FilePosix.cpp and FileWindows.cpp.
int WriteAll(int fd, std::string_view data, std::optional<std::int64_t> offset = std::nullopt);
