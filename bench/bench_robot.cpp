// SPDX-License-Identifier: MIT
// vestrel-robot under load on loopback, each run with a fresh data folder:
//  1. CLIENTS (200) concurrent clients upload the LOGS (5,000) logs of a generated contest of
//     RECORDS (200) QSO records a log through POST /api/logs, every log once;
//  2. 50 concurrent clients upload the 1,001 logs of a contest of 1,000 records a log;
//  3. one client uploads 200 of those, one after another (the report's time alone).
// Each upload is a connection of its own, as a logger's is. Reports, for each run: the report
// time (request sent to answer read) at p50 and p99, uploads a second, the answers other than
// 201, and the server's peak memory (VmHWM from /proc). The server runs on two processors
// (sched_setaffinity), the clients on the others where there are any. The targets: a 1,000-QSO
// log's report under 50 ms at p99 with 50 clients, and a peak under 100 MB in both runs; the
// exit status is 2 when one is missed.
//   bench_robot [LOGS [RECORDS [CLIENTS]]]
// The contests are bench_check's (its BENCH_CHECK_KEEP mode): every QSO in both logs, a few
// errors sown in; their rules are bench_robot_rules.ini. The server runs with its default
// limits: each upload comes from a source address of its own in 127.0.0.0/8, as from a station
// of its own, so that the per-address limits (connections, requests a minute) do not bite.

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct TLog
{
    std::string Name, Bytes;
};

bool ReadFile(const std::string &path, std::string &out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

void RemoveTree(const std::string &dir)
{
    const std::string rm = "rm -rf '" + dir + "'";
    if (std::system(rm.c_str()) != 0)
        std::fprintf(stderr, "bench_robot: could not remove %s\n", dir.c_str());
}

// bench_check's contest of logs x records, read into memory (its folder removed).
std::vector<TLog> Contest(std::size_t logs, std::size_t records)
{
    std::vector<TLog> contest;
    const std::string cmd = "BENCH_CHECK_KEEP=1 '" VESTREL_BENCH_CHECK_BINARY "' "
        + std::to_string(logs) + " " + std::to_string(records);
    FILE *p = ::popen(cmd.c_str(), "r");
    if (!p)
        return contest;
    char line[4096] = {};
    std::string dir;
    while (std::fgets(line, sizeof line, p)) {
        const std::string s = line;
        const std::string mark = "logs kept in ";
        if (s.rfind(mark, 0) == 0)
            dir = s.substr(mark.size(), s.find_last_not_of("\r\n") + 1 - mark.size());
    }
    if (::pclose(p) != 0 || dir.empty())
        return contest;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (const dirent *e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".edi") == 0) {
                TLog log { name, {} };
                if (ReadFile(dir + "/" + name, log.Bytes))
                    contest.push_back(std::move(log));
            }
        }
        ::closedir(d);
    }
    std::sort(contest.begin(), contest.end(),
        [](const TLog &a, const TLog &b) { return a.Name < b.Name; });
    RemoveTree(dir.substr(0, dir.rfind('/')));
    return contest;
}

struct TAnswer
{
    int Status = 0; // 0: no answer (refused, reset, timed out)
    std::string Body;
    double Seconds = 0;
};

// One request on a connection of its own from the source address `from` (host order, 0 for
// any); the whole answer read. Every wait is bounded (30 s).
TAnswer Exchange(int port, in_addr_t from, const std::string &request)
{
    TAnswer answer;
    const auto t0 = std::chrono::steady_clock::now();
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return answer;
    timeval tv { 30, 0 };
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    if (from != 0) {
        a.sin_addr.s_addr = htonl(from);
        if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(s);
            return answer;
        }
    }
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(s);
        return answer;
    }
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(s, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break; // the server may answer (413, 429) before taking the whole body
        sent += static_cast<std::size_t>(n);
    }
    std::string in;
    char buf[65536];
    std::size_t want = std::string::npos;
    for (;;) {
        const ssize_t n = ::recv(s, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        in.append(buf, static_cast<std::size_t>(n));
        const std::size_t head = in.find("\r\n\r\n");
        if (want == std::string::npos && head != std::string::npos) {
            std::string lower = in.substr(0, head);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            const std::size_t cl = lower.find("\r\ncontent-length:");
            if (cl != std::string::npos)
                want = head + 4 + std::strtoul(lower.c_str() + cl + 17, nullptr, 10);
        }
        if (want != std::string::npos && in.size() >= want)
            break;
    }
    ::close(s);
    answer.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (in.rfind("HTTP/1.", 0) == 0 && in.size() > 12)
        answer.Status = std::atoi(in.c_str() + 9);
    const std::size_t head = in.find("\r\n\r\n");
    if (head != std::string::npos)
        answer.Body = in.substr(head + 4);
    return answer;
}

std::string UploadRequest(int port, const TLog &log)
{
    const std::string boundary = "----vestrel-bench-robot-7d1f0c";
    std::string body = "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"log\"; filename=\"" + log.Name
        + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + log.Bytes + "\r\n--" + boundary
        + "--\r\n";
    return "POST /api/logs HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
        + "\r\nAccept: application/json\r\nContent-Type: multipart/form-data; boundary=" + boundary
        + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n"
        + body;
}

// The processors this process may run on.
std::vector<int> Processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                cpus.push_back(c);
    return cpus;
}

void Pin(const std::vector<int> &cpus)
{
    if (cpus.empty())
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int c : cpus)
        CPU_SET(c, &set);
    ::sched_setaffinity(0, sizeof set, &set);
}

struct TServer
{
    pid_t Pid = -1;
    int Port = 0;
    std::string Log;
};

// vestrel-robot on a fresh data folder in dir, on the given processors, on a port of the
// kernel's choice (--port-file); waits (at most 20 s) until it takes connections. Its limits
// are its defaults.
TServer Start(const std::string &dir, const std::vector<int> &cpus)
{
    TServer server;
    const std::string data = dir + "/data", portFile = dir + "/port";
    ::mkdir(data.c_str(), 0700);
    ::unlink(portFile.c_str());
    server.Log = dir + "/server.log";
    const pid_t pid = ::fork();
    if (pid == 0) {
        Pin(cpus);
        const int fd = ::open(server.Log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execl(VESTREL_ROBOT_BINARY, VESTREL_ROBOT_BINARY, "--data", data.c_str(), "--rules",
            VESTREL_BENCH_ROBOT_RULES, "--listen", "127.0.0.1:0", "--port-file", portFile.c_str(),
            static_cast<char *>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return server; // it could not start
        std::string port;
        if (ReadFile(portFile, port) && port.find('\n') != std::string::npos) {
            server.Port = std::atoi(port.c_str());
            if (Exchange(server.Port, 0, "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                    .Status
                != 0) {
                server.Pid = pid;
                return server;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return server;
}

// The server's peak resident memory so far, in MB (VmHWM).
double PeakMb(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// The processor time the server has used so far (user and system), in seconds.
double CpuSeconds(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(f, stat);
    // The fields after the command's name (in parentheses, which may hold spaces): utime and
    // stime are the 12th and 13th of them.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int n = 1; n <= 13 && rest >> field; ++n)
        if (n >= 12)
            ticks += std::strtod(field.c_str(), nullptr);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void Stop(const TServer &server)
{
    ::kill(server.Pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(server.Pid, nullptr, WNOHANG) == server.Pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(server.Pid, SIGKILL);
    ::waitpid(server.Pid, nullptr, 0);
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1)));
    return v[std::min(i, v.size() - 1)];
}

struct TFigures
{
    double P50 = 0, P99 = 0, PerSecond = 0, PeakMb = 0, MeanRecords = 0, CpuMs = 0;
    std::size_t Accepted = 0, Listed = 0;
    std::map<int, std::size_t> Others; // status (0: no answer) -> count
    bool Ran = false;
};

// Every log uploaded once by `clients` concurrent clients, on a fresh server.
TFigures Load(const std::string &dir, const std::vector<TLog> &logs, std::size_t clients,
    const std::vector<int> &serverCpus)
{
    TFigures f;
    const TServer server = Start(dir, serverCpus);
    if (server.Pid < 0) {
        std::string log;
        ReadFile(server.Log, log);
        std::fprintf(stderr, "bench_robot: the server did not start:\n%s\n", log.c_str());
        return f;
    }
    std::vector<std::string> requests;
    requests.reserve(logs.size());
    std::size_t records = 0;
    for (const TLog &log : logs) {
        requests.push_back(UploadRequest(server.Port, log));
        records += static_cast<std::size_t>(std::count(log.Bytes.begin(), log.Bytes.end(), '\n'))
            - 7; // the header's lines
    }
    std::vector<TAnswer> answers(logs.size());
    std::atomic<std::size_t> next { 0 };
    const double cpu0 = CpuSeconds(server.Pid);
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (std::size_t c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            // Each upload from a source address of its own, 127.1.x.y (y from 1 to 250): the
            // server's per-address limits are for stations, not for a bench's few clients.
            for (std::size_t i; (i = next++) < requests.size();) {
                const in_addr_t from = (127u << 24) | (1u << 16)
                    | static_cast<in_addr_t>(i / 250 % 256) << 8
                    | static_cast<in_addr_t>(i % 250 + 1);
                answers[i] = Exchange(server.Port, from, requests[i]);
            }
        });
    for (std::thread &t : threads)
        t.join();
    const double wall
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f.PeakMb = PeakMb(server.Pid);
    f.CpuMs = (CpuSeconds(server.Pid) - cpu0) * 1000 / static_cast<double>(logs.size());
    const TAnswer list = Exchange(
        server.Port, 0, "GET /api/logs HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    for (std::size_t at = 0; (at = list.Body.find("\"id\"", at)) != std::string::npos; ++at)
        ++f.Listed;
    Stop(server);

    std::vector<double> times;
    for (const TAnswer &a : answers) {
        if (a.Status == 201 && a.Body.find("\"id\"") != std::string::npos) {
            times.push_back(a.Seconds);
            ++f.Accepted;
        } else {
            ++f.Others[a.Status];
        }
    }
    f.P50 = Percentile(times, 0.50) * 1000;
    f.P99 = Percentile(times, 0.99) * 1000;
    f.PerSecond = static_cast<double>(f.Accepted) / wall;
    f.MeanRecords = static_cast<double>(records) / static_cast<double>(logs.size());
    f.Ran = true;
    RemoveTree(dir + "/data");
    return f;
}

void Print(const char *what, std::size_t logs, std::size_t clients, const TFigures &f)
{
    std::printf("%s: %zu logs (%.0f QSO records a log on average), %zu clients\n", what, logs,
        f.MeanRecords, clients);
    std::printf("  report time p50 %.1f ms, p99 %.1f ms; %.0f uploads/s; server peak %.1f MB\n",
        f.P50, f.P99, f.PerSecond, f.PeakMb);
    std::printf("  server processor time %.2f ms an upload\n", f.CpuMs);
    std::printf("  answered 201: %zu; listed by GET /api/logs: %zu", f.Accepted, f.Listed);
    for (const auto &[status, count] : f.Others)
        std::printf("; %s %d: %zu", status ? "answered" : "no answer", status, count);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t logs = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 5000;
    const std::size_t records = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 200;
    const std::size_t clients = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 200;
    if (logs < 3 || records < 2 || records / 2 >= logs || clients < 1 || clients > 60000) {
        std::fprintf(stderr,
            "bench_robot: give LOGS >= 3, 2 <= RECORDS < 2 x LOGS and "
            "1 <= CLIENTS <= 60000\n");
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);
    char dirTemplate[] = "/tmp/vestrel-bench-robot-XXXXXX";
    if (!::mkdtemp(dirTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;

    // The server on two processors, the clients on the rest (on a machine of two, on the same).
    const std::vector<int> cpus = Processors();
    const std::vector<int> serverCpus(
        cpus.begin(), cpus.begin() + std::min<long>(2, std::ssize(cpus)));
    if (cpus.size() > 2)
        Pin(std::vector<int>(cpus.begin() + 2, cpus.end()));

    const std::vector<TLog> contest = Contest(logs, records);
    const std::vector<TLog> big = Contest(1001, 1000);
    if (contest.size() != logs || big.size() != 1001) {
        std::fprintf(
            stderr, "bench_robot: %s did not write the contests\n", VESTREL_BENCH_CHECK_BINARY);
        RemoveTree(dir);
        return 1;
    }
    std::printf("server on %zu processor(s), clients on %zu\n", serverCpus.size(),
        cpus.size() > 2 ? cpus.size() - 2 : cpus.size());
    const TFigures a = Load(dir, contest, clients, serverCpus);
    if (a.Ran)
        Print("contest", logs, clients, a);
    const TFigures b = Load(dir, big, 50, serverCpus);
    if (b.Ran)
        Print("1,000-QSO logs", big.size(), 50, b);
    // The same logs one at a time: the report's own time, without waiting for the others.
    const std::vector<TLog> some(big.begin(), big.begin() + 200);
    const TFigures c = Load(dir, some, 1, serverCpus);
    if (c.Ran)
        Print("1,000-QSO logs, one client", some.size(), 1, c);
    RemoveTree(dir);

    const bool met = a.Ran && b.Ran && a.Others.empty() && b.Others.empty() && b.P99 < 50.0
        && a.PeakMb < 100.0 && b.PeakMb < 100.0;
    std::printf("targets (every upload answered 201; 1,000-QSO log p99 under 50 ms at 50 clients; "
                "peak under 100 MB): %s\n",
        met ? "met" : "MISSED");
    return met ? 0 : 2;
}
