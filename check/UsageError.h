// SPDX-License-Identifier: MIT
#pragma once

#include "core/Errors.h"

// A bad option or value on vestrel-check's command line, or a bad rules file it names; what()
// is the message (UTF-8).
class EUsageError : public EVestrelError
{
public:
    using EVestrelError::EVestrelError;
};
