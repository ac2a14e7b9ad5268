// SPDX-License-Identifier: MIT
#include "robot/RobotOptions.h"

#include "check/CheckOptions.h"

#include <arpa/inet.h>
#include <charconv>

namespace {

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12k" fails the test of the end pointer, and "+5" or " 5" fails at once. A value too large for
// long long sets the error code. Both bounds are allowed values, and callers that cast to a
// smaller type rely on hi to make it fit.
long long Number(const std::string &option, const std::string &text, long long lo, long long hi)
{
    long long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || v < lo
        || v > hi)
        throw ERobotUsage(option + ": '" + text + "' is not a whole number from "
            + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

// Only numeric addresses pass; inet_pton looks up no names, so "localhost" is refused. The buffer
// takes the 16 bytes of an IPv6 address, and its content is not used.
bool IpAddress(const std::string &text)
{
    unsigned char buf[16];
    return inet_pton(AF_INET, text.c_str(), buf) == 1
        || inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

} // namespace

// A command word counts only as the first argument; without one the default Command stays. Options
// may come in any order, so the checks of what is missing or goes together wait until all are
// read. An option given twice keeps its last value, except --proxy, which adds to a list.
TRobotOptions ParseRobotOptions(const std::vector<std::string> &args)
{
    TRobotOptions o;
    std::size_t i = 0;
    if (!args.empty() && (args[0] == "passwd" || args[0] == "export")) {
        o.Command = args[0] == "passwd" ? TRobotCommand::Passwd : TRobotCommand::Export;
        i = 1;
    }
    bool userGiven = false;
    for (; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Each call moves i on to the value, so a branch may call it only once and keeps the
        // result if it needs it again. Whatever follows is taken, even if it looks like an option:
        // "--data --rules" sets the folder to "--rules".
        auto value = [&]() -> const std::string & {
            if (i + 1 >= args.size())
                throw ERobotUsage(a + " needs a value");
            return args[++i];
        };
        // An option of another command fails its condition and falls through to the last branch,
        // where it is reported as unknown.
        const bool serve = o.Command == TRobotCommand::Serve;
        if (a == "--data")
            o.DataDir = value();
        else if (a == "--rules" && serve)
            o.RulesFile = value();
        else if (a == "--listen" && serve) {
            const std::string &v = value();
            std::string host, port;
            // The brackets keep the colons of an IPv6 address apart from the one before the port:
            // "[::1]:8080" has "]:" at index 4, which gives the host "::1" and the port "8080".
            if (!v.empty() && v[0] == '[') {
                const std::size_t close = v.find("]:");
                if (close == v.npos)
                    throw ERobotUsage("--listen: '" + v + "' is not [ADDR]:PORT");
                host = v.substr(1, close - 1);
                port = v.substr(close + 2);
            } else {
                const std::size_t colon = v.rfind(':');
                if (colon == v.npos)
                    throw ERobotUsage("--listen: '" + v + "' is not ADDR:PORT");
                host = v.substr(0, colon);
                port = v.substr(colon + 1);
            }
            if (!IpAddress(host))
                throw ERobotUsage("--listen: '" + host + "' is not an IP address");
            o.ListenAddress = host;
            // The upper bound makes the cast lossless. Port 0 is allowed; binding to it lets the
            // system choose a free port.
            o.ListenPort = static_cast<std::uint16_t>(Number("--listen", port, 0, 65535));
        } else if (a == "--proxy" && serve) {
            const std::string &v = value();
            if (!IpAddress(v))
                throw ERobotUsage("--proxy: '" + v + "' is not an IP address");
            o.Proxies.push_back(v);
        } else if (a == "--smtp" && serve) {
            o.SmtpUrl = value();
            // rfind from position 0 can match only at the start, so this asks whether the text
            // begins with the scheme.
            if (o.SmtpUrl.rfind("smtp://", 0) != 0 && o.SmtpUrl.rfind("smtps://", 0) != 0)
                throw ERobotUsage(
                    "--smtp: '" + o.SmtpUrl + "' is not smtp://HOST[:PORT] or smtps://");
        } else if (a == "--from" && serve) {
            o.MailFrom = value();
            // The address stands between angle brackets in a mail header, so line breaks, spaces
            // and brackets would break the header. TMailer::Send does not filter its sender, which
            // makes this the place to refuse them.
            if (o.MailFrom.find('@') == std::string::npos
                || o.MailFrom.find_first_of("\r\n<> ") != std::string::npos)
                throw ERobotUsage("--from: '" + o.MailFrom + "' is not an e-mail address");
        } else if (a == "--url" && serve)
            o.PublicUrl = value();
        else if (a == "--deadline" && serve) {
            const std::string &v = value();
            o.Deadline = ParseStamp(v);
            if (!o.Deadline)
                throw ERobotUsage("--deadline: '" + v + "' is not YYYYMMDDhhmm");
        } else if (a == "--max-log" && serve)
            o.MaxLog = static_cast<std::size_t>(Number(a, value(), 1024, 1LL << 30));
        else if (a == "--max-db" && serve)
            o.MaxDbMegabytes = Number(a, value(), 1, 1LL << 20);
        else if (a == "--rate" && serve)
            o.Rate = static_cast<unsigned>(Number(a, value(), 0, 1000000));
        else if (a == "--connections" && serve)
            o.Connections = static_cast<unsigned>(Number(a, value(), 1, 100000));
        else if (a == "--per-ip" && serve)
            o.PerIp = static_cast<unsigned>(Number(a, value(), 0, 100000));
        else if (a == "--threads" && serve)
            o.Threads = static_cast<unsigned>(Number(a, value(), 1, 256));
        else if (a == "--timeout" && serve)
            o.TimeoutSeconds = static_cast<unsigned>(Number(a, value(), 1, 3600));
        else if (a == "--idle" && serve)
            o.IdleMinutes = static_cast<unsigned>(Number(a, value(), 1, 100000));
        else if (a == "--port-file" && serve)
            o.PortFile = value();
        else if (a == "--user" && o.Command == TRobotCommand::Passwd) {
            o.User = value();
            userGiven = true;
        } else if (a == "--out" && o.Command == TRobotCommand::Export)
            o.OutDir = value();
        else
            throw ERobotUsage("unknown option '" + a + "'");
    }
    // The flag tells an empty --user, which is refused, from an absent one, which is let through
    // with the default.
    if (userGiven
        && (o.User.empty() || o.User.size() > 64
            || o.User.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                        "0123456789._-")
                != std::string::npos))
        throw ERobotUsage(
            "--user: '" + o.User + "' is not a name of 1 to 64 letters, digits, '.', '_' or '-'");
    if (o.DataDir.empty())
        throw ERobotUsage("--data DIR is needed");
    if (o.Command == TRobotCommand::Serve && o.RulesFile.empty())
        throw ERobotUsage("--rules FILE is needed");
    if (o.Command == TRobotCommand::Export && o.OutDir.empty())
        throw ERobotUsage("--out FOLDER is needed");
    // The two tests differ only when exactly one of the options is set; both or neither is
    // accepted.
    if (o.SmtpUrl.empty() != o.MailFrom.empty())
        throw ERobotUsage("--smtp and --from go together");
    return o;
}
