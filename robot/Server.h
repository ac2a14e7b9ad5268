// SPDX-License-Identifier: MIT
#pragma once

#include "check/ContestRules.h"
#include "robot/CrossCheck.h"
#include "robot/Database.h"
#include "robot/LogReport.h"
#include "robot/Mailer.h"
#include "robot/RobotOptions.h"
#include "robot/Security.h"

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;

// One answer: status, type, body (or a file), headers.
struct TResponse
{
    unsigned Status = 200;
    std::string Type = "text/html; charset=utf-8";
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Csp; // the Content-Security-Policy; empty: the robot's own
    int Fd = -1; // a file to send instead of Body (closed after)
    std::uint64_t FdSize = 0;
};

struct TRequest;

// The report pages made last (their HTML by upload id), up to a total size: an upload's page
// never changes while the robot runs (its bytes and the rules are fixed).
class TReportCache
{
public:
    static constexpr std::size_t MaxBytes = 16 << 20;
    // The page's HTML, empty when it is not kept.
    std::string Find(std::int64_t id);
    void Keep(std::int64_t id, const std::string &html);

private:
    std::mutex FLock;
    std::list<std::pair<std::int64_t, std::string>> FPages; // the last used first
    std::map<std::int64_t, std::list<std::pair<std::int64_t, std::string>>::iterator> FIndex;
    std::size_t FBytes = 0;
};

// The robot's web server: libmicrohttpd with explicit limits (connections, per address, time
// per connection, memory per connection), a pool of threads, form fields streamed through its
// post processor, one answer queued per request.
class TServer
{
public:
    TServer(const TRobotOptions &options, TStore &store, const TLogChecker &checker,
        TCrossCheck &crossCheck, const TContestRules &rules, TMailer *mailer);
    ~TServer();
    TServer(const TServer &) = delete;
    TServer &operator=(const TServer &) = delete;
    // Starts serving; throws EVestrelError when the address cannot be served.
    void Start();
    std::uint16_t Port() const { return FPort; }

    // libmicrohttpd's callbacks.
    int Access(MHD_Connection *c, const char *url, const char *method, const char *data,
        std::size_t *size, void **context);
    static void Completed(void *cls, MHD_Connection *c, void **context, int why);

private:
    // Refusals decided before the body is read: rate, closed uploads, type and size.
    std::optional<TResponse> Begin(MHD_Connection *c, TRequest &req);
    TResponse Handle(MHD_Connection *c, TRequest &req);
    int Queue(MHD_Connection *c, TRequest &req, TResponse &&r);

    TResponse Upload(TRequest &req, bool json);
    TResponse ApiList();
    TResponse ApiUpload(std::int64_t id);
    TResponse UploadPage(MHD_Connection *c, TRequest &req);
    TResponse ReportPage(const TRequest &req, std::int64_t id, bool committee);
    // The report of a log's bytes; an answer instead when they cannot be read now (507, 503).
    std::optional<TResponse> CheckBytes(
        const TRequest &req, const std::string &bytes, TLogReport &report);
    TResponse ResultFile(std::optional<std::int64_t> run, const std::string &name, bool committee);
    TResponse LoginPage(
        MHD_Connection *c, TRequest &req, const std::string &messageHtml, unsigned status = 200);
    TResponse Login(MHD_Connection *c, TRequest &req);
    TResponse Committee(MHD_Connection *c, TRequest &req);

    // The CSRF token of a visitor without a session (a cookie), made when missing.
    std::string VisitorToken(MHD_Connection *c, TRequest &req, TResponse &r);
    std::string Cookie(const std::string &name, const std::string &value, bool https,
        std::int64_t maxAge = -1) const;
    TResponse Error(const TRequest &req, unsigned status, std::string_view english,
        std::string_view russian, std::string_view detail);
    bool UploadsOpen(std::int64_t nowMinute, std::optional<std::int64_t> &deadline);

    const TRobotOptions &FOpt;
    TStore &FStore;
    const TLogChecker &FChecker;
    TCrossCheck &FCrossCheck;
    const TContestRules &FRules;
    TMailer *FMailer;
    TRateLimiter FRate;
    TLoginThrottle FLogins;
    TPasswordChecker FPasswords;
    TReportCache FReportCache;
    TSessions FSessions;
    std::vector<std::string> FProxies;
    MHD_Daemon *FDaemon = nullptr;
    std::uint16_t FPort = 0;
    std::string FTmpDir;
};
