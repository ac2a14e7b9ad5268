// SPDX-License-Identifier: MIT
#pragma once

#include "core/Errors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A bad option or value on vestrel-robot's command line; what() is the message (UTF-8).
class ERobotUsage : public EVestrelError
{
public:
    using EVestrelError::EVestrelError;
};

enum class TRobotCommand { Serve, Passwd, Export };

// What vestrel-robot is asked to do (see its manual page).
struct TRobotOptions
{
    TRobotCommand Command = TRobotCommand::Serve;
    std::string DataDir;
    std::string RulesFile;
    std::string ListenAddress = "127.0.0.1";
    std::uint16_t ListenPort = 8080;
    std::vector<std::string> Proxies; // addresses whose X-Forwarded-For is believed
    std::string SmtpUrl, MailFrom;
    std::string PublicUrl; // for the links in mails; empty: http://ADDR:PORT
    std::optional<std::int64_t> Deadline; // minutes since 1970-01-01 00:00 UTC
    std::size_t MaxLog = 1 << 20;
    std::optional<std::int64_t> MaxDbMegabytes;
    unsigned Rate = 600; // requests a minute per address; 0: no limit
    unsigned Connections = 256;
    unsigned PerIp = 32; // 0: no limit
    unsigned Threads = 0; // 0: one a processor the robot may run on, at least 2, at most 32
    unsigned TimeoutSeconds = 30; // a connection silent this long is cut
    unsigned IdleMinutes = 30;
    std::string PortFile;
    std::string User = "committee"; // passwd
    std::string OutDir; // export
};

// Reads the command line after the program's name; throws ERobotUsage. --help and --version
// are the caller's.
TRobotOptions ParseRobotOptions(const std::vector<std::string> &args);
