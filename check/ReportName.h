// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The file name of a participant's report (ubn/NAME): one name per (call, band), never the
// same for two, and at most 60 bytes. The call's letters A-Z and digits are kept, '/' is
// written '-', every other byte '_' and its two hex digits ("OK1AAA-P" gives "OK1AAA_2DP");
// then '_', the band and ".txt". Where the call's part would pass 48 characters, its first 32
// are kept and '~' and 16 hex digits of a hash of the whole call follow; shortened is then set.
std::string ReportFileName(std::string_view call, int band, bool *shortened = nullptr);
