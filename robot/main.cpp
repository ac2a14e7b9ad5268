// SPDX-License-Identifier: MIT
// vestrel-robot: the contest's upload robot. Participants upload their EDI logs and read at
// once the report that vestrel-check's code gives for them; the committee closes the uploads,
// runs the cross-check, publishes it and exports everything for vestrel-check.

#include "check/CheckOptions.h"
#include "core/CommandLine.h"
#include "core/File.h"
#include "core/WriteAll.h"
#include "generated/VestrelRobotHelp.h"
#include "generated/VestrelVersion.h"
#include "robot/CrossCheck.h"
#include "robot/Database.h"
#include "robot/LogReport.h"
#include "robot/Mailer.h"
#include "robot/RobotOptions.h"
#include "robot/Security.h"
#include "robot/Server.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <dirent.h>
#include <grp.h>
#include <iostream>
#include <memory>
#include <sodium.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ExitOk = 0, ExitFailed = 1, ExitUsage = 2;
constexpr TCommandLine Cli("vestrel-robot", ExitUsage);
constexpr TCommandLine Failure("vestrel-robot", ExitFailed);

std::string ReadFile(const std::string &path)
{
    const int fd = OpenForReading(path);
    if (fd < 0)
        Cli.Refuse(path + ": " + std::strerror(errno));
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Cli.Refuse(path + ": " + std::strerror(errno));
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > (1 << 20))
            Cli.Refuse(path + ": a rules file of over 1 MiB");
    }
    ::close(fd);
    return out;
}

// Makes a folder of the robot's own (mode 0700) unless it is there. DIR itself may be a link
// (systemd's state folder of a service with a user of its own is one); the robot's folders in
// it may not.
void OwnFolder(const std::string &path, bool linkAllowed = false)
{
    const int err = MakeFolder(path, 0700);
    struct stat st
    {
    };
    const int rc = linkAllowed ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if ((err != 0 && err != EEXIST) || rc != 0 || !S_ISDIR(st.st_mode))
        Failure.Refuse(path + ": not a folder the robot can use"
            + (err && err != EEXIST ? std::string(": ") + std::strerror(err) : std::string()));
}

// Removes what a robot stopped by force left in its folder of uploads being read.
void ClearTmp(const std::string &dir)
{
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> names;
    while (const dirent *e = ::readdir(d))
        if (std::strncmp(e->d_name, "upload-", 7) == 0
            || std::strncmp(e->d_name, "export-", 7) == 0)
            names.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string &name : names)
        ::unlink((dir + "/" + name).c_str());
}

// PATH as the folder the robot was started in sees it (not resolved: a link stays a link).
std::string FromHere(const std::string &path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf))
        Failure.Refuse(std::string("the current folder: ") + std::strerror(errno));
    return std::string(buf) + "/" + path;
}

std::string Absolute(const std::string &path)
{
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf))
        Failure.Refuse(path + ": " + std::strerror(errno));
    return buf;
}

std::unique_ptr<TStore> OpenStore(const TRobotOptions &opt, const std::string &dir)
{
    try {
        std::optional<std::int64_t> maxBytes;
        if (opt.MaxDbMegabytes)
            maxBytes = *opt.MaxDbMegabytes * 1024 * 1024;
        return std::make_unique<TStore>(dir + "/robot.db", maxBytes);
    } catch (const EDatabaseError &e) {
        Failure.Refuse(e.what());
    }
}

// The password from the terminal without echo, asked twice; from standard input's first line
// when it is no terminal (a script, a test).
std::string ReadPassword()
{
    if (!::isatty(STDIN_FILENO)) {
        std::string line;
        if (!std::getline(std::cin, line))
            Cli.Refuse("no password on standard input");
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }
    termios old {};
    ::tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    std::string first, second;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::cerr << "Password: " << std::flush;
    std::getline(std::cin, first);
    std::cerr << "\nAgain: " << std::flush;
    std::getline(std::cin, second);
    std::cerr << "\n";
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    if (first != second)
        Cli.Refuse("the two passwords differ");
    return first;
}

// Run by root on the folder of a service's user (the package's unit runs the robot as a user
// of its own), passwd and export become that user first, so that every file they make in it
// stays the service's.
void BecomeOwner(const std::string &dir)
{
    struct stat st
    {
    };
    if (::geteuid() != 0 || ::stat(dir.c_str(), &st) != 0 || st.st_uid == 0)
        return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(st.st_gid) != 0 || ::setuid(st.st_uid) != 0)
        Failure.Refuse(dir + ": cannot become its owner: " + std::strerror(errno));
}

int Passwd(const TRobotOptions &opt)
{
    ::umask(077); // the database holds the password hashes
    BecomeOwner(opt.DataDir);
    OwnFolder(opt.DataDir, true);
    const std::unique_ptr<TStore> store = OpenStore(opt, Absolute(opt.DataDir));
    const std::string password = ReadPassword();
    if (password.size() < 8)
        Cli.Refuse("a password needs at least 8 characters");
    const std::string hash = HashPassword(password);
    sodium_memzero(const_cast<char *>(password.data()), password.size());
    if (hash.empty())
        Failure.Refuse("not enough memory to hash the password");
    try {
        store->SetPassword(opt.User, hash);
    } catch (const EDatabaseError &e) {
        Failure.Refuse(e.what());
    }
    std::cerr << "vestrel-robot: password set for " << opt.User << "\n";
    return ExitOk;
}

int Export(const TRobotOptions &opt)
{
    BecomeOwner(opt.DataDir);
    const std::string dir = Absolute(opt.DataDir);
    const std::unique_ptr<TStore> store = OpenStore(opt, dir);
    TCrossCheck cross(*store, ReadFile(dir + "/work/crosscheck/rules.ini"), dir + "/work/runs");
    try {
        cross.WriteExport(opt.OutDir);
    } catch (const EVestrelError &e) {
        Failure.Refuse(e.what());
    }
    return ExitOk;
}

int Serve(const TRobotOptions &opt)
{
    // The database, the logs and the e-mail addresses are the robot's alone.
    ::umask(077);
    OwnFolder(opt.DataDir, true);
    const std::string dir = Absolute(opt.DataDir);
    const std::string rules = ReadFile(opt.RulesFile);
    std::unique_ptr<TLogChecker> checker;
    try {
        checker = std::make_unique<TLogChecker>(opt.RulesFile);
    } catch (const EVestrelError &e) {
        Cli.Refuse(e.what());
    }
    const std::unique_ptr<TStore> store = OpenStore(opt, dir);
    for (const char *sub : { "/work", "/work/tmp", "/work/runs", "/work/crosscheck" })
        OwnFolder(dir + sub);
    ClearTmp(dir + "/work/tmp");
    {
        const int fd = CreateForWriting(dir + "/work/crosscheck/rules.ini");
        if (fd < 0 || WriteAll(fd, rules) != 0 || SyncAndClose(fd) != 0)
            Failure.Refuse(dir + "/work/crosscheck/rules.ini: cannot be written");
    }
    // The cross-check runs here, with the paths an export's README gives.
    if (::chdir((dir + "/work/crosscheck").c_str()) != 0)
        Failure.Refuse(dir + "/work/crosscheck: " + std::strerror(errno));
    try {
        if (opt.Deadline)
            store->SetSetting("deadline", std::to_string(*opt.Deadline));
    } catch (const EDatabaseError &e) {
        Failure.Refuse(e.what());
    }

    // The signals that stop the robot are taken by sigwait below; every thread started from
    // here on has them blocked.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    const std::string publicUrl = !opt.PublicUrl.empty()
        ? opt.PublicUrl
        : "http://" + opt.ListenAddress + ":" + std::to_string(opt.ListenPort);
    std::unique_ptr<TMailer> mailer;
    if (!opt.SmtpUrl.empty())
        mailer = std::make_unique<TMailer>(*store, opt.SmtpUrl, opt.MailFrom, publicUrl);
    TCrossCheck cross(*store, rules, dir + "/work/runs");
    TServer server(opt, *store, *checker, cross, *checker->Options().Rules, mailer.get());
    try {
        server.Start();
    } catch (const EVestrelError &e) {
        Failure.Refuse(e.what());
    }
    const std::string host = opt.ListenAddress.find(':') != std::string::npos
        ? "[" + opt.ListenAddress + "]"
        : opt.ListenAddress;
    const std::string line
        = "listening on http://" + host + ":" + std::to_string(server.Port()) + "/\n";
    WriteAll(STDOUT_FILENO, line);
    if (!opt.PortFile.empty()) {
        const std::string tmp = opt.PortFile + ".new";
        const int fd = CreateForWriting(tmp);
        if (fd < 0 || WriteAll(fd, std::to_string(server.Port()) + "\n") != 0
            || SyncAndClose(fd) != 0 || ::rename(tmp.c_str(), opt.PortFile.c_str()) != 0)
            Failure.Refuse(opt.PortFile + ": cannot be written");
    }
    int sig = 0;
    sigwait(&stop, &sig);
    WriteAll(STDERR_FILENO, std::string("vestrel-robot: stopped by ") + strsignal(sig) + "\n");
    return ExitOk;
}

} // namespace

int main(int argc, char **argv)
{
    PrepareStandardStreams();
    TCommandLine::WriteErrorsNotSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    Cli.AnswerHelpOrVersion(args, VestrelRobotHelp, VESTREL_VERSION);
    TRobotOptions opt;
    try {
        opt = ParseRobotOptions(args);
    } catch (const ERobotUsage &e) {
        Cli.Refuse(std::string(e.what()) + "; see vestrel-robot --help");
    }
    // The robot serves from its work folder (the cross-check's current folder): every path
    // given relative to where it was started is made whole before that.
    for (std::string *path : { &opt.DataDir, &opt.RulesFile, &opt.PortFile, &opt.OutDir })
        *path = FromHere(*path);
    if (sodium_init() < 0)
        Failure.Refuse("libsodium cannot start");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int status = ExitOk;
    switch (opt.Command) {
    case TRobotCommand::Passwd:
        status = Passwd(opt);
        break;
    case TRobotCommand::Export:
        status = Export(opt);
        break;
    case TRobotCommand::Serve:
        status = Serve(opt);
        break;
    }
    curl_global_cleanup();
    return status;
}
