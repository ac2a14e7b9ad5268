// SPDX-License-Identifier: MIT
#include "robot/Server.h"

#include "check/CheckOptions.h"
#include "check/Reports.h"
#include "core/File.h"
#include "core/SafeText.h"
#include "core/WriteAll.h"
#include "edi/EdiReader.h"
#include "robot/Escape.h"
#include "robot/Pages.h"
#include "robot/Tar.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sched.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

// What one request carries, kept from its first call to its end.
struct TRequest
{
    // Address is the peer's, or the client's as a listed proxy names it; the rate limit, the login
    // throttle and the stored upload all use it.
    std::string Method, Url, Address;
    bool Https = false;
    bool Api = false; // answered in JSON
    // Set by Queue once an answer is on its way; Access then drops the rest of the body and does
    // not answer twice.
    bool Answered = false;
    bool Upload = false; // a log upload: the log field is taken up to MaxLog
    std::size_t MaxLog = 0;
    // Made by Begin for a POST it lets through, destroyed by Completed. It keeps a pointer to this
    // TRequest, which must therefore stay where it was allocated.
    MHD_PostProcessor *Post = nullptr;
    // The form's fields other than an upload's log. Two fields of one name end up joined, since
    // PostField appends every piece to its name.
    std::map<std::string, std::string> Fields;
    std::string Log;
    // Faults found while the body comes in. They are only noted here; the handlers turn them into
    // 413 or 400 when the body has ended.
    bool LogGiven = false, TooLarge = false, BadForm = false;
    // BodyBytes counts the raw body, framing included, and is held against MaxBody; the log field
    // alone is held against MaxLog.
    std::size_t BodyBytes = 0, MaxBody = 0;
    std::string CsrfCookie, SessionToken; // the cookies sent
};

namespace {

// The most fields a form may have besides the log, and the most bytes each may hold; going over
// either sets BadForm.
constexpr std::size_t MaxFields = 32, MaxField = 8192;
constexpr std::size_t FormOverhead = 64 * 1024; // room for the multipart framing and fields
constexpr const char *SessionCookie = "vestrel_session", *CsrfCookie = "vestrel_csrf";
constexpr const char *DefaultCsp = "default-src 'none'; style-src 'self'; img-src 'self'; "
                                   "form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Milliseconds for the rate limiter only, whose buckets refill in fractions of a second;
// everything stored or compared with a deadline comes from Now().
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A missing value and an empty one both come back as an empty string. With MHD_COOKIE_KIND the
// name is that of a cookie.
std::string Header(MHD_Connection *c, const char *name, MHD_ValueKind kind = MHD_HEADER_KIND)
{
    const char *v = MHD_lookup_connection_value(c, kind, name);
    return v ? v : "";
}

std::string Trim(std::string_view s)
{
    const std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == s.npos)
        return {};
    // Cannot fail: the search above found at least one character that is not a blank, so e is
    // never before b.
    const std::size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// An address as text, an IPv4 address mapped into IPv6 written as IPv4.
std::string AddressText(const sockaddr *sa)
{
    // The "?" remains when there is no address or its family is neither IPv4 nor IPv6.
    char buf[INET6_ADDRSTRLEN] = "?";
    if (!sa)
        return buf;
    if (sa->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(sa)->sin_addr, buf, sizeof buf);
    else if (sa->sa_family == AF_INET6) {
        const in6_addr &a = reinterpret_cast<const sockaddr_in6 *>(sa)->sin6_addr;
        // The last 4 of the 16 bytes are the IPv4 address. Written the short way, a client on a
        // dual-stack socket matches the entries of FProxies and shares one rate bucket with its
        // plain form.
        if (IN6_IS_ADDR_V4MAPPED(&a))
            inet_ntop(AF_INET, a.s6_addr + 12, buf, sizeof buf);
        else
            inet_ntop(AF_INET6, &a, buf, sizeof buf);
    }
    return buf;
}

bool IpText(const std::string &s)
{
    // Sixteen bytes hold either family's binary form; only the verdict of inet_pton is used.
    unsigned char buf[16];
    return inet_pton(AF_INET, s.c_str(), buf) == 1 || inet_pton(AF_INET6, s.c_str(), buf) == 1;
}

std::optional<std::int64_t> Id(std::string_view text)
{
    // Digits only, so no sign or blank gets to strtoll, and 15 digits at most stay below 10^15,
    // far inside 64 bits: an id cannot overflow.
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

// An e-mail address as a form may carry it: one @, no blanks, controls or brackets.
bool MailAddress(const std::string &s)
{
    // An empty string has no @ and stops at the second test, before front() and back() could be
    // called on it.
    if (s.size() > 254 || s.find('@') == s.npos || s.find('@') != s.rfind('@') || s.front() == '@'
        || s.back() == '@')
        return false;
    // The comparison is made unsigned so that bytes from 0x80 up, as in UTF-8 text, are not taken
    // for controls.
    for (const char c : s)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '<' || c == '>' || c == '"'
            || c == '(' || c == ')' || c == ',' || c == ';' || c == ':' || c == '\\')
            return false;
    return true;
}

// A file name of a result set as a URL names it: letters, digits, '_', '-', '~', '.' and one
// folder level; never "..", never a leading dot.
bool ResultName(const std::string &name)
{
    // With ".." and a leading slash refused, the name joined to the run's folder in ResultFile
    // cannot climb out of it.
    if (name.empty() || name.size() > 120 || name.find("..") != name.npos || name[0] == '.'
        || name[0] == '/')
        return false;
    std::size_t slashes = 0;
    for (const char c : name) {
        if (c == '/')
            ++slashes;
        else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                     || c == '_' || c == '-' || c == '~' || c == '.'))
            return false;
    }
    // The one folder allowed is ubn: "ubn/X.txt" passes, "logs/X.txt" and "ubn/a/b" do not.
    return slashes == 0 || (slashes == 1 && name.rfind("ubn/", 0) == 0);
}

// The Content-Security-Policy of a page with inline <script> and <style> elements: each
// allowed by its SHA-256, nothing else.
std::string HashedCsp(const std::string &html)
{
    // Collects one hash source for each element that opens with exactly the given tag. A tag with
    // attributes is not matched and gets no hash, so the browser will not run or apply it.
    auto hashes = [&](const std::string &open, const std::string &close) {
        std::string out;
        for (std::size_t at = html.find(open); at != html.npos; at = html.find(open, at)) {
            // A browser hashes the exact bytes between the tags, line ends included. The page must
            // therefore be sent just as it was given here: one byte changed later and the policy
            // blocks the element.
            const std::size_t start = at + open.size();
            const std::size_t end = html.find(close, start);
            if (end == html.npos)
                break;
            unsigned char digest[crypto_hash_sha256_BYTES];
            crypto_hash_sha256(
                digest, reinterpret_cast<const unsigned char *>(html.data() + start), end - start);
            // 32 bytes make 44 base64 characters and a NUL, 45 in all.
            char b64[64];
            sodium_bin2base64(
                b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
            out += " 'sha256-" + std::string(b64) + "'";
            // The search goes on from the closing tag, so an opening tag written inside a script's
            // own text is not counted as another element.
            at = end;
        }
        // Without such an element the source list must still say something: 'none' forbids them
        // all.
        return out.empty() ? std::string(" 'none'") : out;
    };
    return "default-src 'none'; script-src" + hashes("<script>", "</script>") + "; style-src"
        + hashes("<style>", "</style>")
        + "; img-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";
}

// Called by MHD_post_process once or more for a field, each time with the next piece of its value,
// hence the appending. It always answers MHD_YES: a fault is flagged in the request, and the rest
// of the body is still read so that the answer can be sent at its end.
MHD_Result PostField(void *cls, MHD_ValueKind, const char *key, const char *, const char *,
    const char *, const char *data, std::uint64_t, std::size_t size)
{
    auto &req = *static_cast<TRequest *>(cls);
    const std::string k = key ? key : "";
    if (req.Upload && k == "log") {
        req.LogGiven = true;
        // The test comes before the append, so Log never grows past MaxLog: with 1048576 bytes
        // allowed and 1048000 held, a piece of 1000 sets TooLarge. A log of exactly MaxLog bytes
        // is taken.
        if (req.Log.size() + size > req.MaxLog) {
            req.TooLarge = true;
            // The log is not kept past the limit: a large one is never held whole.
            req.Log.clear();
            // clear() alone keeps the capacity; this asks for the memory back while the rest of
            // the body is still coming. TooLarge keeps later pieces from starting the log anew.
            req.Log.shrink_to_fit();
        } else if (!req.TooLarge)
            req.Log.append(data, size);
        return MHD_YES;
    }
    // Only a new name counts against the limit, so further pieces of a field already begun still
    // go in when the table is full.
    if (!req.Fields.count(k) && req.Fields.size() >= MaxFields) {
        req.BadForm = true;
        return MHD_YES;
    }
    // This makes the entry even if the piece is empty, so a field sent empty can be told from one
    // not sent.
    std::string &f = req.Fields[k];
    if (f.size() + size > MaxField)
        req.BadForm = true;
    else
        f.append(data, size);
    return MHD_YES;
}

// libmicrohttpd calls back with plain functions; cls is the TServer that Start handed over. Access
// returns MHD_YES or MHD_NO as an int.
MHD_Result AccessThunk(void *cls, MHD_Connection *c, const char *url, const char *method,
    const char *, const char *data, std::size_t *size, void **context)
{
    return static_cast<MHD_Result>(
        static_cast<TServer *>(cls)->Access(c, url, method, data, size, context));
}

void CompletedThunk(void *cls, MHD_Connection *c, void **context, MHD_RequestTerminationCode why)
{
    TServer::Completed(cls, c, context, static_cast<int>(why));
}

// JsonString supplies the quotes as well as the escapes, so message goes in without any of its
// own.
std::string Json(unsigned status, std::string_view message)
{
    return "{\"error\":" + std::to_string(status) + ",\"message\":" + JsonString(message) + "}\n";
}

std::string H(std::string_view s) { return HtmlEscape(s); }

std::string CsrfField(const std::string &token)
{
    return "<input type=\"hidden\" name=\"csrf\" value=\"" + H(token) + "\">";
}

// An upload and its report as the API answers it.
std::string UploadJson(const TUpload &u)
{
    // ReportJson is spliced in as it stands: it must be the members of an object without the outer
    // braces, and not empty, because a comma goes before it.
    return "{\"id\":" + std::to_string(u.Id) + ",\"url\":\"/logs/" + std::to_string(u.Id)
        + "\",\"received\":" + JsonString(IsoTime(u.Received))
        + ",\"sha256\":" + JsonString(u.Sha256) + ",\"bytes\":" + std::to_string(u.Size)
        + ",\"counts\":" + (u.Counts ? "true" : "false")
        + ",\"replaces\":" + (u.Replaces ? std::to_string(*u.Replaces) : std::string("null")) + ","
        + u.ReportJson + "}\n";
}

} // namespace

// An empty string means not kept. A hit is moved to the front, which makes the list run from the
// page used last to the one unused longest. All of it happens under FLock, as the worker threads
// share the cache.
std::string TReportCache::Find(std::int64_t id)
{
    std::lock_guard lock(FLock);
    const auto it = FIndex.find(id);
    if (it == FIndex.end())
        return {};
    // splice relinks the node without copying the page, and the iterators in FIndex stay valid.
    FPages.splice(FPages.begin(), FPages, it->second);
    return it->second->second;
}

void TReportCache::Keep(std::int64_t id, const std::string &html)
{
    // A page over a quarter of the room is not kept, so one large log cannot push out all the
    // others. It also means that the loop below can never drop the page just added.
    if (html.size() > MaxBytes / 4)
        return;
    std::lock_guard lock(FLock);
    // Two threads may both miss in Find and both build the page; the second copy is dropped here,
    // or FBytes and the list would count the id twice.
    if (FIndex.count(id))
        return;
    FPages.emplace_front(id, html);
    FIndex[id] = FPages.begin();
    FBytes += html.size();
    // Drops from the back, the page unused longest, until the total fits. The index entry goes
    // before pop_back, while the id can still be read from the node.
    while (FBytes > MaxBytes) {
        FBytes -= FPages.back().second.size();
        FIndex.erase(FPages.back().first);
        FPages.pop_back();
    }
}

// Nothing is opened or served before Start. The mailer may be null: uploads then queue no mail.
// The idle time is given in minutes and kept in seconds, 30 becoming 1800. FTmpDir must exist by
// the time of an export, since mkstemp makes no folders.
TServer::TServer(const TRobotOptions &options, TStore &store, const TLogChecker &checker,
    TCrossCheck &crossCheck, const TContestRules &rules, TMailer *mailer)
    : FOpt(options)
    , FStore(store)
    , FChecker(checker)
    , FCrossCheck(crossCheck)
    , FRules(rules)
    , FMailer(mailer)
    , FRate(options.Rate)
    , FSessions(static_cast<std::int64_t>(options.IdleMinutes) * 60)
    , FProxies(options.Proxies)
    , FTmpDir(options.DataDir + "/work/tmp")
{ }

TServer::~TServer()
{
    // The daemon's threads call into this object, so they are stopped here, before the members are
    // destroyed. FDaemon is null if Start was not called or failed.
    if (FDaemon)
        MHD_stop_daemon(FDaemon);
}

// Turns the options into a listening daemon and returns; requests are then served on the daemon's
// own threads. Throws EVestrelError when the address cannot be read or the daemon does not start.
void TServer::Start()
{
    // Large enough and aligned for either family; a4 and a6 below are two views of the same zeroed
    // bytes, and only the one whose address parses is filled in.
    sockaddr_storage addr {};
    socklen_t len = 0;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | MHD_USE_ERROR_LOG;
    auto *a4 = reinterpret_cast<sockaddr_in *>(&addr);
    auto *a6 = reinterpret_cast<sockaddr_in6 *>(&addr);
    if (inet_pton(AF_INET, FOpt.ListenAddress.c_str(), &a4->sin_addr) == 1) {
        a4->sin_family = AF_INET;
        // Socket addresses carry the port in network byte order.
        a4->sin_port = htons(FOpt.ListenPort);
        len = sizeof *a4;
    } else if (inet_pton(AF_INET6, FOpt.ListenAddress.c_str(), &a6->sin6_addr) == 1) {
        a6->sin6_family = AF_INET6;
        a6->sin6_port = htons(FOpt.ListenPort);
        len = sizeof *a6;
        // Without this flag libmicrohttpd would open an IPv4 socket for an IPv6 address.
        flags |= MHD_USE_IPv6;
    } else
        throw EVestrelError("--listen: not an address: " + FOpt.ListenAddress);
    (void)len;
    // One worker a processor the robot may run on (at least two, so that a worker waiting for
    // the disk leaves the other the processor): more workers than processors only share the
    // connections out more unevenly, and the slowest answers wait longest.
    unsigned threads = FOpt.Threads;
    if (!threads) {
        // The affinity mask counts the processors this process is allowed, not those of the
        // machine: a robot held to 1 gets 2 workers, one allowed 8 gets 8, one allowed 64 gets 32.
        // If the mask cannot be read, 2.
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        threads = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0
            ? std::clamp(static_cast<unsigned>(CPU_COUNT(&cpus)), 2U, 32U)
            : 2U;
    }
    // The options are a variable argument list in which each tag must be followed by a value of
    // exactly the type it expects, hence the casts, and which must end with MHD_OPTION_END. `this`
    // goes along twice, for AccessThunk and for CompletedThunk.
    FDaemon = MHD_start_daemon(flags, FOpt.ListenPort, nullptr, nullptr, &AccessThunk, this,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr *>(&addr), MHD_OPTION_THREAD_POOL_SIZE,
        threads, MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(FOpt.Connections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(FOpt.PerIp),
        // A client that sends nothing for this long is cut: slow clients cannot hold a thread.
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(FOpt.TimeoutSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<std::size_t>(64 * 1024),
        MHD_OPTION_NOTIFY_COMPLETED, &CompletedThunk, this, MHD_OPTION_END);
    if (!FDaemon)
        throw EVestrelError("cannot serve " + FOpt.ListenAddress + ":"
            + std::to_string(FOpt.ListenPort) + ": " + std::strerror(errno));
    // With port 0 the system picks a free one; the daemon is asked which it got. If it cannot say,
    // the configured port is taken.
    const MHD_DaemonInfo *info = MHD_get_daemon_info(FDaemon, MHD_DAEMON_INFO_BIND_PORT);
    FPort = info ? info->port : FOpt.ListenPort;
}

// The end of a request, answered or broken off. It is the one place that frees what Access
// allocated, so no other path may delete the TRequest.
void TServer::Completed(void *, MHD_Connection *, void **context, int)
{
    auto *req = static_cast<TRequest *>(*context);
    // The context is still null when the connection ended before Access was called for the
    // request.
    if (!req)
        return;
    if (req->Post)
        MHD_destroy_post_processor(req->Post);
    delete req;
    *context = nullptr;
}

// Called several times for one request. The first call, with an empty context, reads the headers
// and lets Begin refuse; the next bring pieces of the body; the last, with *size 0, has Handle
// make the answer. The return value is MHD_YES to go on or MHD_NO to close the connection.
int TServer::Access(MHD_Connection *c, const char *url, const char *method, const char *data,
    std::size_t *size, void **context)
{
    auto *req = static_cast<TRequest *>(*context);
    if (!req) {
        // Hung on the context at once, so that Completed frees it however the request ends.
        req = new TRequest;
        *context = req;
        req->Method = method;
        req->Url = url;
        const MHD_ConnectionInfo *ci
            = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        // At first the peer of the socket, which behind a proxy is the proxy itself.
        req->Address = AddressText(ci ? ci->client_addr : nullptr);
        // The client's address and scheme as the front web server says, from it only.
        if (std::find(FProxies.begin(), FProxies.end(), req->Address) != FProxies.end()) {
            // Each proxy appends the address it saw, so only the last entry is the front server's
            // own word; whatever stands before it may have come with the client's request. From
            // "a, b" the b is taken.
            const std::string xff = Header(c, "X-Forwarded-For");
            const std::string last
                = Trim(xff.substr(xff.rfind(',') == xff.npos ? 0 : xff.rfind(',') + 1));
            // Anything that is no address leaves the proxy's own in place, and such requests then
            // share its rate bucket.
            if (IpText(last))
                req->Address = last;
            // Only decides whether cookies are marked Secure; without a listed proxy it stays
            // false, as the robot itself speaks plain HTTP.
            req->Https = Trim(Header(c, "X-Forwarded-Proto")) == "https";
        }
        // Chosen before Begin runs, so that even its refusals reach an API client as JSON.
        req->Api = req->Url.rfind("/api/", 0) == 0;
        req->CsrfCookie = Header(c, CsrfCookie, MHD_COOKIE_KIND);
        req->SessionToken = Header(c, SessionCookie, MHD_COOKIE_KIND);
        std::optional<TResponse> refusal;
        // No exception may leave this function, for its caller is a C library. The same goes for
        // the try around Handle.
        try {
            refusal = Begin(c, *req);
        } catch (const std::exception &e) {
            refusal = Error(*req, 500, "Internal error", "Внутренняя ошибка", e.what());
        }
        // Begin's refusal is queued in this first call, before any of the body has been taken;
        // Answered then makes the later calls drop what still arrives.
        if (refusal)
            return Queue(c, *req, std::move(*refusal));
        return MHD_YES;
    }
    if (*size) {
        if (!req->Answered) {
            // Counted before parsing, so that a body without a Content-Length, which Begin could
            // not judge, meets the same limit.
            req->BodyBytes += *size;
            if (req->BodyBytes > req->MaxBody)
                req->TooLarge = true;
            // Nothing is done on purpose: the piece is dropped. PostField may have set TooLarge
            // too, and from then on no more of the body is parsed.
            if (req->TooLarge) {
            } else if (req->Post) {
                // The parser gives up on broken framing; the request then ends as 400 in its
                // handler.
                if (MHD_post_process(req->Post, data, *size) != MHD_YES)
                    req->BadForm = true;
            } else
                req->BadForm = true;
            // libmicrohttpd (0.9.75) sends no answer before the body's end: a body over the
            // limit is read and dropped, never kept, and answered 413 at its end; one that goes
            // on past four times the limit (a body without a length, sent without end) has its
            // connection closed.
            if (req->TooLarge && req->BodyBytes > 4 * req->MaxBody)
                return MHD_NO;
        }
        *size = 0;
        // *size set to 0 tells libmicrohttpd that the whole piece was consumed; otherwise it would
        // offer the rest again.
        return MHD_YES;
    }
    // The refusal from the first call is already queued; a second answer to the same request is
    // not allowed.
    if (req->Answered)
        return MHD_YES;
    TResponse r;
    try {
        // The database's error is caught apart from the others because a full disk is worth its
        // own status, 507, which tells the sender to try again later.
        r = Handle(c, *req);
    } catch (const EDatabaseError &e) {
        r = e.Full() ? Error(*req, 507, "The disk is full", "Диск заполнен",
                "nothing was stored; try again later")
                     : Error(*req, 500, "Internal error", "Внутренняя ошибка", e.what());
    } catch (const std::exception &e) {
        r = Error(*req, 500, "Internal error", "Внутренняя ошибка", e.what());
    }
    return Queue(c, *req, std::move(r));
}

// Turns a TResponse into libmicrohttpd's and queues it with the headers common to every answer. An
// r.Fd of 0 or more takes the place of r.Body.
int TServer::Queue(MHD_Connection *c, TRequest &req, TResponse &&r)
{
    MHD_Response *resp = nullptr;
    // The response owns the descriptor from here on and closes it when it is destroyed, so a
    // handler that sets r.Fd must not close it. The buffer is copied, because r is gone before the
    // bytes are sent.
    if (r.Fd >= 0)
        resp = MHD_create_response_from_fd(r.FdSize, r.Fd);
    else
        resp = MHD_create_response_from_buffer(r.Body.size(), r.Body.data(), MHD_RESPMEM_MUST_COPY);
    if (!resp)
        return MHD_NO;
    MHD_add_response_header(resp, "Content-Type", r.Type.c_str());
    // A handler sets r.Csp only for a page that needs inline elements, as ResultFile does; an
    // empty one means the strict default.
    MHD_add_response_header(
        resp, "Content-Security-Policy", r.Csp.empty() ? DefaultCsp : r.Csp.c_str());
    MHD_add_response_header(resp, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(resp, "X-Frame-Options", "DENY");
    MHD_add_response_header(resp, "Referrer-Policy", "same-origin");
    bool cacheSet = false;
    for (const auto &[name, value] : r.Headers) {
        MHD_add_response_header(resp, name.c_str(), value.c_str());
        // Remembers that the handler chose its own caching, so the default below does not add a
        // second header.
        cacheSet = cacheSet || name == "Cache-Control";
    }
    // Committee pages and answers to forms are not to be stored at all; other pages may be kept
    // but must be asked about again before use, since a new upload or a published run changes
    // them.
    if (!cacheSet)
        MHD_add_response_header(resp, "Cache-Control",
            req.Url.rfind("/committee", 0) == 0 || req.Method == "POST" ? "no-store" : "no-cache");
    const MHD_Result rc = MHD_queue_response(c, r.Status, resp);
    // Gives up this function's own reference; a queued response is kept alive by the connection
    // until it is sent.
    MHD_destroy_response(resp);
    if (rc == MHD_YES)
        req.Answered = true;
    return rc;
}

// One error in the form its reader expects: the API gets the English text and the detail as JSON,
// a browser gets a page in both languages.
TResponse TServer::Error(const TRequest &req, unsigned status, std::string_view english,
    std::string_view russian, std::string_view detail)
{
    TResponse r;
    r.Status = status;
    if (req.Api) {
        r.Type = "application/json";
        r.Body = Json(status, std::string(english) + ": " + std::string(detail));
    } else
        r.Body = Pages::ErrorPage(static_cast<int>(status), english, russian, detail);
    return r;
}

// The two switches on uploads: the committee's setting and the deadline. A setting never stored
// counts as open. The deadline is handed back even when the answer is false, so that pages can
// name it.
bool TServer::UploadsOpen(std::int64_t nowMinute, std::optional<std::int64_t> &deadline)
{
    deadline.reset();
    // An empty setting is how the committee's form stores "no deadline"; it must not be read as
    // the number 0, which would be 1970.
    if (const std::optional<std::string> d = FStore.Setting("deadline"); d && !d->empty())
        deadline = std::strtoll(d->c_str(), nullptr, 10);
    if (FStore.Setting("uploads").value_or("open") == "closed")
        return false;
    // The deadline's own minute is already too late: with 23:59 set, the last upload is taken at
    // 23:58:59.
    return !deadline || nowMinute < *deadline;
}

// What can be judged from the headers alone, cheapest first, so that a request to be refused costs
// neither parsing nor memory. No value means go on; for a POST, req.Post and the limits are then
// set.
std::optional<TResponse> TServer::Begin(MHD_Connection *c, TRequest &req)
{
    // The two routes on which a log may come; they cost more, may send more and need a multipart
    // form.
    const bool uploadRoute
        = req.Method == "POST" && (req.Url == "/upload" || req.Url == "/api/logs");
    int retry = 0;
    // An upload costs as much as ten pages: at the default of 600 a minute, a full bucket allows
    // 60 uploads in a row.
    if (!FRate.Allow(req.Address, uploadRoute ? 10 : 1, NowMs(), retry)) {
        TResponse r = Error(req, 429, "Too many requests", "Слишком много запросов",
            "wait " + std::to_string(retry) + " s and try again");
        r.Headers.emplace_back("Retry-After", std::to_string(retry));
        return r;
    }
    if (req.Method != "GET" && req.Method != "HEAD" && req.Method != "POST")
        return Error(req, 405, "Method not allowed", "Метод не поддерживается", req.Method);
    // GET and HEAD have no form, so the limits stay 0 and no parser is made; a body sent with one
    // all the same goes over MaxBody and is dropped.
    if (req.Method != "POST")
        return std::nullopt;
    const std::string type = Header(c, "Content-Type");
    // Only the start is compared, since the type goes on with its boundary or character set.
    const bool multipart = type.rfind("multipart/form-data", 0) == 0;
    const bool urlencoded = type.rfind("application/x-www-form-urlencoded", 0) == 0;
    req.Upload = uploadRoute;
    req.MaxLog = FOpt.MaxLog;
    // With the default MaxLog of 1048576 an upload's body may have 1114112 bytes: the log and
    // 65536 for the framing and the other fields. Any other form has those 65536 alone.
    req.MaxBody = uploadRoute ? FOpt.MaxLog + FormOverhead : FormOverhead;
    if (uploadRoute) {
        std::optional<std::int64_t> deadline;
        // Asked here to turn a late log away before its body is taken, and again in Upload,
        // because the deadline may pass while the body is coming in.
        if (!UploadsOpen(Now() / 60, deadline))
            return Error(req, 403, "Uploads are closed", "Приём отчётов закрыт",
                deadline ? "the deadline was " + Pages::MinuteText(*deadline)
                         : std::string("the committee has closed the uploads"));
        if (!multipart)
            return Error(req, 415, "Not a multipart form", "Нужна форма multipart/form-data",
                "send the log as the field log of a multipart/form-data form");
    } else if (!multipart && !urlencoded)
        return Error(req, 415, "Not a form", "Нужна форма", "the request is no form");
    // A request without a length is let through; Access counts its bytes as they arrive.
    const std::string length = Header(c, "Content-Length");
    if (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > req.MaxBody)
        return uploadRoute ? Error(req, 413, "Log too large", "Лог слишком большой",
                   "a log may have at most " + std::to_string(FOpt.MaxLog) + " bytes")
                           : Error(req, 413, "Form too large", "Форма слишком большая",
                               "at most " + std::to_string(FormOverhead) + " bytes");
    // The parser works out of a buffer of 32 KiB and calls PostField with &req. It cannot be made
    // when, for one, the multipart type names no boundary.
    req.Post = MHD_create_post_processor(c, 32 * 1024, &PostField, &req);
    if (!req.Post)
        return Error(req, 400, "Bad form", "Ошибка формы", "the form cannot be read");
    return std::nullopt;
}

// HttpOnly keeps scripts from reading the value, SameSite=Strict keeps the browser from sending it
// along with another site's request. A negative maxAge writes no Max-Age, so the cookie lasts as
// long as the browser runs; 0 has it deleted at once.
std::string TServer::Cookie(
    const std::string &name, const std::string &value, bool https, std::int64_t maxAge) const
{
    // The session goes to the committee's pages only; the visitor's token to every form.
    std::string c = name + "=" + value + "; Path=" + (name == SessionCookie ? "/committee/" : "/")
        + "; HttpOnly; SameSite=Strict";
    // Not set over plain HTTP, where a browser would refuse to keep or return the cookie and no
    // form would pass its check.
    if (https)
        c += "; Secure";
    if (maxAge >= 0)
        c += "; Max-Age=" + std::to_string(maxAge);
    return c;
}

// The token for a form shown before login, both as hidden field and as cookie. A well-formed
// cookie is used again, so forms open in several tabs all stay valid. A new one is put into r,
// which must be the response that carries the form.
std::string TServer::VisitorToken(MHD_Connection *c, TRequest &req, TResponse &r)
{
    std::string token = Header(c, CsrfCookie, MHD_COOKIE_KIND);
    // The shape is checked because the value came from the client: 64 lower-case hex digits, just
    // as RandomToken writes them.
    if (token.size() != 64 || token.find_first_not_of("0123456789abcdef") != token.npos) {
        token = RandomToken();
        r.Headers.emplace_back("Set-Cookie", Cookie(CsrfCookie, token, req.Https));
    }
    return token;
}

// Chooses the page by method and path, once the whole body is in. Begin has let only GET, HEAD and
// POST through, so what is not `get` is a POST. A path that matches nothing falls through to the
// 404 at the end.
TResponse TServer::Handle(MHD_Connection *c, TRequest &req)
{
    const std::string &url = req.Url;
    // HEAD is built like GET; libmicrohttpd sends the headers and leaves out the body.
    const bool get = req.Method == "GET" || req.Method == "HEAD";
    TResponse r;
    if (get && url == "/style.css") {
        r.Type = "text/css; charset=utf-8";
        r.Body = Pages::Style();
        return r;
    }
    if (get && url == "/") {
        std::optional<std::int64_t> deadline;
        const bool open = UploadsOpen(Now() / 60, deadline);
        r.Body = Pages::ContestPage(FRules, open, deadline, FOpt.MaxLog);
        return r;
    }
    if (url == "/upload")
        return get ? UploadPage(c, req) : Upload(req, false);
    if (url == "/api/logs")
        return get ? ApiList() : Upload(req, true);
    // When the rest of the path is no number, no branch returns and the request ends in the 404
    // below.
    if (get && url.rfind("/api/logs/", 0) == 0)
        if (const auto id = Id(url.substr(10)))
            return ApiUpload(*id);
    if (get && url == "/logs") {
        r.Body = Pages::ReceivedPage(FStore.Uploads());
        return r;
    }
    if (get && url.rfind("/logs/", 0) == 0)
        if (const auto id = Id(url.substr(6)))
            return ReportPage(req, *id, false);
    // The slash is added because a relative link on the page is resolved against its folder;
    // without it the link would start at the root.
    if (get && (url == "/results" || url == "/committee")) {
        r.Status = 301;
        r.Headers.emplace_back("Location", url + "/");
        return r;
    }
    // Visitors get the published run only; the last run, published or not, is shown under
    // /committee/preview/. The 9 characters cut off are "/results/".
    if (get && url.rfind("/results/", 0) == 0)
        return ResultFile(FStore.PublishedRun(), url.substr(9), false);
    if (url.rfind("/committee/", 0) == 0)
        return Committee(c, req);
    return Error(req, 404, "Not found", "Не найдено", "no such page: " + url);
}

TResponse TServer::UploadPage(MHD_Connection *c, TRequest &req)
{
    TResponse r;
    std::optional<std::int64_t> deadline;
    const bool open = UploadsOpen(Now() / 60, deadline);
    // VisitorToken writes its cookie into the same r that gets the page, so field and cookie leave
    // together.
    r.Body = Pages::UploadPage(VisitorToken(c, req, r), open, deadline);
    if (!open)
        r.Status = 403;
    return r;
}

// Runs the checker and turns its failure to work into an answer; no value means report is filled
// in. A log that breaks the rules is no failure: it comes back with report.Accepted false.
std::optional<TResponse> TServer::CheckBytes(
    const TRequest &req, const std::string &bytes, TLogReport &report)
{
    // Check returns 0 or an errno. A full disk or quota is told apart from the rest, which are
    // taken as passing troubles, 503.
    if (const int err = FChecker.Check(bytes, report))
        return err == ENOSPC || err == EDQUOT
            ? Error(req, 507, "The disk is full", "Диск заполнен", "nothing was stored")
            : Error(req, 503, "Cannot take logs now", "Сервер занят", std::strerror(err));
    return std::nullopt;
}

// Takes one log from the form or the API: first the form's faults, then whether uploads are open,
// then the check, then the store. A log the checker refuses is stored as well, with its report; an
// error answer before AddUpload stores nothing.
TResponse TServer::Upload(TRequest &req, bool json)
{
    // Asked before BadForm and LogGiven: a log over the limit was emptied on the way in, and would
    // otherwise be reported as missing.
    if (req.TooLarge)
        return Error(req, 413, "Log too large", "Лог слишком большой",
            "a log may have at most " + std::to_string(FOpt.MaxLog) + " bytes");
    if (req.BadForm)
        return Error(req, 400, "Bad form", "Ошибка формы", "the form cannot be read");
    if (!json) {
        // The form's token against the visitor's cookie: another site's form carries neither.
        // (The API takes no cookie, so another site cannot use a visitor's.)
        const auto field = req.Fields.find("csrf");
        if (field == req.Fields.end() || !SameToken(field->second, req.CsrfCookie))
            return Error(req, 403, "The form has expired", "Форма устарела",
                "open the upload page again and send the log from there");
    }
    // A field log that was sent but is empty is treated like none.
    if (!req.LogGiven || req.Log.empty())
        return Error(req, 400, "No log", "Нет лога", "the form has no file in its field log");
    const std::string email = Trim(req.Fields.count("email") ? req.Fields["email"] : "");
    if (!email.empty() && !MailAddress(email))
        return Error(req, 400, "Bad e-mail address", "Неверный адрес e-mail", email);
    std::optional<std::int64_t> deadline;
    // Taken once, so that the deadline test, the time received and the time given to the store
    // agree.
    const std::int64_t now = Now();
    if (!UploadsOpen(now / 60, deadline))
        return Error(req, 403, "Uploads are closed", "Приём отчётов закрыт",
            deadline ? "the deadline was " + Pages::MinuteText(*deadline)
                     : std::string("the committee has closed the uploads"));

    TLogReport report;
    if (std::optional<TResponse> refusal = CheckBytes(req, req.Log, report))
        return std::move(*refusal);

    TUpload u;
    u.Received = now;
    u.Address = req.Address;
    u.Email = email;
    // Over the very bytes handed to AddUpload below, so the sender can compare it with the file on
    // their own disk.
    u.Sha256 = Sha256Hex(req.Log);
    u.Size = static_cast<std::int64_t>(req.Log.size());
    u.Call = report.Call;
    u.CallKey = report.CallKey;
    u.Band = report.Band;
    u.Category = report.Category;
    u.Records = report.Records;
    u.Claimed = report.Claimed;
    u.Computed = report.Computed;
    u.Accepted = report.Accepted;
    u.ReportJson = Pages::ReportJson(report);
    const bool mail = FMailer && !email.empty();
    // The upload's id and the one it replaces are not set before this call, and the lines below
    // read both, so they must stay after it. Without a mailer an empty address is passed even if
    // the form gave one.
    FStore.AddUpload(u, req.Log, mail ? email : std::string(), now);
    // One line for the service's journal, every outside text made safe (no e-mail address).
    WriteAll(STDERR_FILENO,
        "vestrel-robot: upload " + std::to_string(u.Id) + " from " + SafeField(req.Address) + ": "
            + (u.Accepted ? SafeField(u.Call) + " " + Pages::BandText(u.Band) + ", "
                        + std::to_string(u.Records) + " records"
                          : "refused: " + SafeField(report.Reason))
            + (u.Replaces ? ", replaces " + std::to_string(*u.Replaces) : std::string()) + "\n");
    // Only after AddUpload has returned, or the mailer could wake and find nothing to send.
    if (mail)
        FMailer->Wake();

    TResponse r;
    const std::string link = "/logs/" + std::to_string(u.Id);
    if (json) {
        // The upload just stored is the one that counts for its call and band.
        u.Counts = u.Accepted;
        r.Type = "application/json";
        r.Body = UploadJson(u);
        // A refused log still has an id and a report, so the body is the same; 422 tells a program
        // that it does not count.
        r.Status = u.Accepted ? 201 : 422;
        r.Headers.emplace_back("Location", link);
        return r;
    }
    // 303 makes the browser fetch the report with GET, so reloading the page does not send the log
    // again.
    if (u.Accepted) {
        r.Status = 303;
        r.Headers.emplace_back("Location", link);
        r.Body = Pages::Page("Log received", "<p><a href=\"" + link + "\">" + link + "</a></p>");
        return r;
    }
    // Refused: the report is shown in answer to the POST itself, with its faults, and its status
    // changed from 200 to 422.
    r = ReportPage(req, u.Id, false);
    r.Status = 422;
    return r;
}

TResponse TServer::ApiUpload(std::int64_t id)
{
    TResponse r;
    r.Type = "application/json";
    const std::optional<TUpload> u = FStore.Upload(id);
    // The same answer for an id never given out and for one that ApiUpload cannot find any more.
    if (!u) {
        r.Status = 404;
        r.Body = Json(404, "no such log");
        return r;
    }
    r.Body = UploadJson(*u);
    return r;
}

TResponse TServer::ApiList()
{
    TResponse r;
    r.Type = "application/json";
    r.Body = "{\"logs\":[";
    bool first = true;
    // Only the uploads that count, one for a call and band, go into the list; replaced and refused
    // ones are still reached by id through ApiUpload.
    for (const TUpload &u : FStore.CountingUploads()) {
        // The comma goes before each entry but the first, since JSON allows none after the last.
        // The band is written as a string, not as a number.
        r.Body += std::string(first ? "" : ",") + "{\"id\":" + std::to_string(u.Id)
            + ",\"call\":" + JsonString(u.Call) + ",\"band\":" + JsonString(std::to_string(u.Band))
            + ",\"category\":" + JsonString(u.Category) + ",\"records\":"
            + std::to_string(u.Records) + ",\"received\":" + JsonString(IsoTime(u.Received)) + "}";
        first = false;
    }
    r.Body += "]}\n";
    return r;
}

// The page of one upload, for visitors and, with `committee` set, as the base that Committee adds
// its tools to. The caller may change the status, as Upload does.
TResponse TServer::ReportPage(const TRequest &req, std::int64_t id, bool committee)
{
    TResponse r;
    const std::optional<TUpload> u = FStore.Upload(id);
    if (!u) {
        r.Status = 404;
        r.Body = Pages::ErrorPage(404, "Not found", "Не найдено", "no such log");
        return r;
    }
    // Stays empty when the upload replaced nothing; the page is given the earlier upload, not just
    // its id.
    std::optional<TUpload> replaced;
    if (u->Replaces)
        replaced = FStore.Upload(*u->Replaces);
    // The page is the stored original read again, by the same code and rules as at its
    // upload: the database keeps the answer (JSON) and the bytes, not a second copy as HTML.
    // The pages asked for again are kept a while: a large log is not read anew for each view.
    std::string html = FReportCache.Find(id);
    // Find gives an empty string for a page it does not hold. Only the report itself is cached:
    // what may differ between two views, such as whether the upload still counts, is put around it
    // anew each time.
    if (html.empty()) {
        TLogReport report;
        // The refusal is returned before Keep, so a passing trouble of the checker is not cached.
        if (std::optional<TResponse> refusal = CheckBytes(req, FStore.Original(id), report))
            return std::move(*refusal);
        html = Pages::ReportHtml(report);
        FReportCache.Keep(id, html);
    }
    r.Body = Pages::UploadReportPage(*u, html, replaced, committee);
    return r;
}

// One file of a cross-check's result set. Without a run the visitor gets an ordinary page saying
// so, the committee's preview a 404.
TResponse TServer::ResultFile(
    std::optional<std::int64_t> run, const std::string &nameIn, bool committee)
{
    TResponse r;
    if (!run) {
        r.Status = committee ? 404 : 200;
        r.Body = Pages::NoResultsPage();
        return r;
    }
    // The folder's own address, "/results/", leaves an empty name and shows the main page.
    const std::string name = nameIn.empty() ? "results.html" : nameIn;
    if (!ResultName(name)) {
        r.Status = 404;
        r.Body = Pages::ErrorPage(404, "Not found", "Не найдено", "no such file");
        return r;
    }
    const std::string path = FCrossCheck.RunDir(*run) + "/" + name;
    // O_NOFOLLOW refuses a symbolic link in the name's last part; O_CLOEXEC keeps the descriptor
    // from a program started meanwhile by another thread.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st
    {
    };
    // Asked of the open descriptor, so the size and kind are those of the file that will be sent.
    // A folder, as in "ubn/", opens but is no regular file and ends here.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        r.Status = 404;
        r.Body = Pages::ErrorPage(404, "Not found", "Не найдено", "no such file");
        return r;
    }
    // The one file with inline script and style. It has to be in memory for HashedCsp, while the
    // others go out from the descriptor.
    if (name == "results.html") {
        std::string html(static_cast<std::size_t>(st.st_size), '\0');
        const ssize_t n = ::pread(fd, html.data(), html.size(), 0);
        ::close(fd);
        // Cut to what was really read: a failed read gives an empty page, not one full of NULs.
        html.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        r.Csp = HashedCsp(html);
        r.Body = std::move(html);
        return r;
    }
    // Left open on purpose: Queue hands it to libmicrohttpd, which closes it after sending.
    r.Fd = fd;
    r.FdSize = static_cast<std::uint64_t>(st.st_size);
    r.Type = "text/plain; charset=utf-8";
    return r;
}

// The form, alone or above it a message with the status of a failed login. Each showing passes
// through VisitorToken, so the form can be sent again at once.
TResponse TServer::LoginPage(
    MHD_Connection *c, TRequest &req, const std::string &messageHtml, unsigned status)
{
    TResponse r;
    r.Status = status;
    std::string o
        = "<h1>" + Pages::Both("Committee login", "Вход для судейской коллегии") + "</h1>\n";
    // The message is markup already: the robot's own texts, in both languages.
    if (!messageHtml.empty())
        o += "<p class=\"bad\" id=\"error\">" + messageHtml + "</p>\n";
    o += "<form id=\"login\" method=\"post\" action=\"/committee/login\">\n"
        + CsrfField(VisitorToken(c, req, r)) + "\n<label for=\"user\">" + Pages::Both("Name", "Имя")
        + "</label>\n<input id=\"user\" name=\"user\" autocomplete=\"username\" required>\n"
          "<label for=\"password\">"
        + Pages::Both("Password", "Пароль")
        + "</label>\n<input id=\"password\" name=\"password\" type=\"password\" "
          "autocomplete=\"current-password\" required>\n<p><button type=\"submit\" id=\"enter\">"
        + Pages::Both("Log in", "Войти") + "</button></p>\n</form>\n";
    r.Body = Pages::Page("Committee login", o);
    return r;
}

// Checks the form, the throttle and the password in that order, and on success gives the browser a
// new session cookie.
TResponse TServer::Login(MHD_Connection *c, TRequest &req)
{
    const auto field = [&](const char *name) {
        const auto it = req.Fields.find(name);
        return it == req.Fields.end() ? std::string() : it->second;
    };
    if (req.BadForm)
        return Error(req, 400, "Bad form", "Ошибка формы", "the form cannot be read");
    // There is no session yet, so the form's token is compared with the visitor's cookie, as for
    // an upload. A mismatch shows the form again with a matching pair.
    if (!SameToken(field("csrf"), req.CsrfCookie))
        return LoginPage(c, req,
            Pages::Both("The form has expired: log in again.", "Форма устарела: войдите снова."),
            403);
    const std::string user = field("user"), password = field("password");
    const std::int64_t now = Now();
    // Before the password is looked at: a locked name or address costs no hashing, and even the
    // right password is refused until the window has passed.
    if (FLogins.Locked(user, req.Address, now)) {
        TResponse r = LoginPage(c, req,
            Pages::Both("Too many wrong passwords: logins are refused for a few minutes.",
                "Слишком много неверных паролей: вход закрыт на несколько минут."),
            429);
        // The whole window, 300 s, is the longest it can still last.
        r.Headers.emplace_back("Retry-After", std::to_string(TLoginThrottle::WindowSeconds));
        return r;
    }
    // A name that is empty or too long is not looked up but still goes to Matches without a hash,
    // so it takes as long as an unknown one.
    const std::optional<std::string> hash
        = user.empty() || user.size() > 64 ? std::nullopt : FStore.PasswordHash(user);
    if (!FPasswords.Matches(hash, password)) {
        FLogins.Failed(user, req.Address, now);
        WriteAll(STDERR_FILENO,
            "vestrel-robot: login refused for " + SafeField(user) + " from "
                + SafeField(req.Address) + "\n");
        // One message for an unknown name and a wrong password, so the answer does not tell which
        // it was.
        return LoginPage(
            c, req, Pages::Both("Wrong name or password.", "Неверное имя или пароль."), 403);
    }
    FLogins.Succeeded(user, req.Address);
    // A new session at every login: a token planted before it is worth nothing after.
    if (!req.SessionToken.empty())
        FSessions.End(req.SessionToken);
    TResponse r;
    r.Status = 303;
    r.Headers.emplace_back("Location", "/committee/");
    // The cookie carries the token itself, while the server keeps only its hash; it cannot be
    // shown again later.
    r.Headers.emplace_back(
        "Set-Cookie", Cookie(SessionCookie, FSessions.Create(user, now), req.Https));
    return r;
}

namespace {

std::string Checked(bool on) { return on ? " checked" : ""; }

std::string DeadlineInput(const std::optional<std::int64_t> &deadline)
{
    if (!deadline)
        return {};
    // The first 16 characters end with the minutes, and the one at index 10 becomes a blank:
    // 2026-05-10T23:59 turns into 2026-05-10 23:59. That is the form the deadline field is read
    // in, so saving the form unchanged keeps the deadline.
    return IsoTime(*deadline * 60).substr(0, 16).replace(10, 1, " ");
}

} // namespace

// Everything under /committee/. First the login page, which needs no session; then the session;
// then, for each POST, the form's token; then the routes. A new route belongs below these checks.
// What changes something is a POST and ends in a redirect, so that a reload does not repeat it.
TResponse TServer::Committee(MHD_Connection *c, TRequest &req)
{
    // Keeps the slash: "/committee/login" gives "/login", "/committee/" gives "/".
    const std::string path = req.Url.substr(std::string("/committee").size());
    const bool get = req.Method == "GET" || req.Method == "HEAD";
    // Must come before the session is asked for, or the redirect to the login page would lead back
    // to itself.
    if (path == "/login")
        return get ? LoginPage(c, req, "") : Login(c, req);

    const std::int64_t now = Now();
    // Every request with a live session renews its idle time. This is a copy: a logout in another
    // thread does not disturb the work below.
    const std::optional<TSession> session = FSessions.Touch(req.SessionToken, now);
    if (!session) {
        // A page can be fetched again after the login, so it is redirected; a form's content would
        // be lost on the way, so it gets an error instead.
        if (!get)
            return Error(
                req, 403, "Not logged in", "Вход не выполнен", "log in on /committee/login first");
        TResponse r;
        r.Status = 303;
        r.Headers.emplace_back("Location", "/committee/login");
        return r;
    }
    const auto field = [&](const char *name) {
        const auto it = req.Fields.find(name);
        return it == req.Fields.end() ? std::string() : it->second;
    };
    if (!get) {
        if (req.BadForm)
            return Error(req, 400, "Bad form", "Ошибка формы", "the form cannot be read");
        // Compared with the token kept in the session, not with the visitor's cookie: it changes
        // at each login, and a form left over from an earlier session is refused.
        if (!SameToken(field("csrf"), session->Csrf))
            return Error(req, 403, "The form has expired", "Форма устарела",
                "open the page again and send the form from there");
    }
    TResponse r;
    // Adds to the shared r and returns it, so headers set before, such as the logout's cookie, go
    // along.
    const auto redirect = [&](const std::string &to) {
        r.Status = 303;
        r.Headers.emplace_back("Location", to);
        return r;
    };
    const std::string csrf = CsrfField(session->Csrf);

    if (!get && path == "/logout") {
        // Ended on the server first, so the token is dead even if the browser keeps the cookie. An
        // empty value with Max-Age 0 has it deleted.
        FSessions.End(req.SessionToken);
        r.Headers.emplace_back("Set-Cookie", Cookie(SessionCookie, "", req.Https, 0));
        return redirect("/");
    }
    // Both settings are checked before either is stored, so a deadline that cannot be read leaves
    // the state as it was.
    if (!get && path == "/uploads") {
        const std::string state = field("uploads");
        if (state != "open" && state != "closed")
            return Error(req, 400, "Bad form", "Ошибка формы", "uploads: give open or closed");
        const std::string d = Trim(field("deadline"));
        // Stays empty when the field is, and is stored that way: UploadsOpen reads an empty
        // setting as no deadline.
        std::string minutes;
        if (!d.empty()) {
            // YYYY-MM-DD hh:mm (or with T), UTC.
            std::string digits;
            // Only the digits are kept, whatever stands between them: 2026-05-10 23:59 gives
            // 202605102359, stored as 29640959, the minutes since 1970.
            for (const char ch : d)
                if (ch >= '0' && ch <= '9')
                    digits += ch;
            const std::optional<std::int64_t> t = ParseStamp(digits);
            // The length is limited as well, since the digits alone would not show how much other
            // text was among them.
            if (!t || d.size() > 20)
                return Error(req, 400, "Bad deadline", "Неверный срок",
                    "'" + d + "' is not YYYY-MM-DD hh:mm (UTC)");
            minutes = std::to_string(*t);
        }
        FStore.SetSetting("uploads", state);
        FStore.SetSetting("deadline", minutes);
        return redirect("/committee/");
    }
    // Runs within the request, so the answer comes when the run is over. If another run is going
    // on, `busy` comes back true and this one does nothing.
    if (!get && path == "/crosscheck") {
        bool busy = false;
        try {
            // A database error is passed on to Access, which tells a full disk from other faults;
            // caught first, it cannot end in the broader handler below.
            FCrossCheck.Run(session->Member, now, busy);
        } catch (const EDatabaseError &) {
            throw;
        } catch (const EVestrelError &e) {
            // The result set could not be written: nothing of it is kept.
            const bool full
                = std::string(e.what()).find(std::strerror(ENOSPC)) != std::string::npos;
            return full
                ? Error(req, 507, "The disk is full", "Диск заполнен", e.what())
                : Error(req, 500, "The cross-check failed", "Проверка не удалась", e.what());
        }
        if (busy)
            return Error(req, 503, "A cross-check is running", "Проверка уже идёт",
                "try again when it has finished");
        return redirect("/committee/preview/");
    }
    if (!get && path == "/publish") {
        // Publishes the last run as it was made. Uploads and decisions that came after it are not
        // in it until the cross-check is run again.
        const std::optional<std::int64_t> run = FStore.LastRun();
        if (!run)
            return Error(
                req, 409, "Nothing to publish", "Нечего публиковать", "run the cross-check first");
        FStore.Publish(*run, now);
        return redirect("/results/");
    }
    // The last run, published or not; the committee looks at it here before publishing. The 9
    // characters cut off are "/preview/".
    if (get && path.rfind("/preview/", 0) == 0)
        return ResultFile(FStore.LastRun(), path.substr(9), true);
    // Writes the archive to a temporary file before answering, so that a fault can still be
    // reported with a status and the size is known.
    if (get && path == "/export.tar") {
        // mkstemp writes the chosen name over the six X, hence the string that can be changed. The
        // file's name is removed right after opening: it lives until the descriptor is closed, and
        // nothing is left behind if the robot stops midway.
        std::string tmp = FTmpDir + "/export-XXXXXX";
        const int fd = ::mkstemp(tmp.data());
        if (fd < 0)
            return Error(req, 503, "Cannot export now", "Экспорт невозможен", std::strerror(errno));
        ::unlink(tmp.c_str());
        TTarWriter tar(fd, now);
        // The first fault is kept in err, and every later step is skipped once it is set, so the
        // answer tells the original cause.
        int err = tar.Folder("vestrel-export");
        for (const char *sub : { "logs", "checklogs", "originals" })
            err = err ? err : tar.Folder(std::string("vestrel-export/") + sub);
        FCrossCheck.ExportFiles([&](const std::string &name, const std::string &content) {
            if (!err)
                err = tar.File("vestrel-export/" + name, content);
        });
        err = err ? err : tar.Finish();
        // The position after the last write is the archive's length.
        const off_t size = ::lseek(fd, 0, SEEK_CUR);
        if (err || size < 0) {
            ::close(fd);
            return err == ENOSPC ? Error(req, 507, "The disk is full", "Диск заполнен", "no export")
                                 : Error(req, 500, "Cannot export", "Экспорт невозможен",
                                     std::strerror(err ? err : errno));
        }
        r.Fd = fd;
        r.FdSize = static_cast<std::uint64_t>(size);
        r.Type = "application/x-tar";
        r.Headers.emplace_back(
            "Content-Disposition", "attachment; filename=\"vestrel-export.tar\"");
        return r;
    }
    // /logs/ID shows the upload with the committee's tools, /logs/ID/original is the file, and
    // checklog and category are forms. For "12/original", the number before the slash is the id
    // and the text after it the action.
    if (path.rfind("/logs/", 0) == 0) {
        std::string rest = path.substr(6);
        const std::size_t slash = rest.find('/');
        const std::string action = slash == rest.npos ? std::string() : rest.substr(slash + 1);
        const std::optional<std::int64_t> id = Id(rest.substr(0, slash));
        // A bad number and an unknown id give the same 404; below this test u can be used without
        // asking.
        const std::optional<TUpload> u = id ? FStore.Upload(*id) : std::nullopt;
        if (!u)
            return Error(req, 404, "Not found", "Не найдено", "no such upload");
        // Sent as a download of unknown type, so that the browser saves the sender's bytes and
        // does not show them as a page.
        if (get && action == "original") {
            r.Type = "application/octet-stream";
            r.Body = FStore.Original(u->Id);
            r.Headers.emplace_back("Content-Disposition",
                "attachment; filename=\"upload-" + std::to_string(u->Id) + ".edi\"");
            return r;
        }
        if (!get && (action == "checklog" || action == "category")) {
            // Decisions are filed under call and band, which a refused upload may not have.
            if (!u->Accepted)
                return Error(req, 409, "Not a log", "Это не лог", "a refused upload has no log");
            const std::string reason = Trim(field("reason"));
            // Read first and then changed in one field, so setting the checklog keeps the category
            // and the other way round. It belongs to the call and band, not to this upload, and so
            // still holds when a newer log replaces it.
            TOverride o = FStore.Override(u->CallKey, u->Band);
            THistoryEntry h { now, session->Member, u->CallKey, u->Band, u->Id, action, "",
                reason };
            if (action == "checklog") {
                const std::string v = field("checklog");
                if (v != "yes" && v != "no")
                    return Error(req, 400, "Bad form", "Ошибка формы", "checklog: give yes or no");
                o.Checklog = v == "yes";
                h.Value = v;
            } else {
                // Required here as well as by the form's own attribute, which a client need not
                // heed. A checklog may be set without one.
                if (reason.empty())
                    return Error(req, 400, "A reason is needed", "Нужна причина",
                        "say why the category is changed");
                const std::string name = Trim(field("category"));
                // An empty name is the choice "(as the PSect says)": it takes the committee's
                // category back and needs no look at the rules.
                if (!name.empty()) {
                    // The export writes the name into the PSect line: the rules must read it back
                    // as this category.
                    const TContestRules::TCategory *cat
                        = FRules.CategoryOf(FoldCyrillic(EdiUpperText(name)), u->Band);
                    // It is not enough that some category matches: if the regexp of another one
                    // catches the name first, the exported log would be read back in the wrong
                    // category.
                    if (!cat || cat->Name != name)
                        return Error(req, 422, "Not a category", "Нет такого зачёта",
                            "'" + name
                                + "' is not a category of the rules for this band whose "
                                  "regexp matches its own name");
                }
                o.Category = name;
                h.Value = name;
            }
            // The decision and its history entry go in one call, so the store gets both together.
            FStore.SetOverride(u->CallKey, u->Band, o, h);
            return redirect("/committee/logs/" + std::to_string(u->Id));
        }
        // From here on only the page itself is left; an unknown action, or a POST to the page,
        // ends here.
        if (!get || !action.empty())
            return Error(req, 404, "Not found", "Не найдено", "no such page");
        // The visitor's page is built first, and the committee's section is then put into its
        // finished markup.
        r = ReportPage(req, u->Id, true);
        const TOverride o = FStore.Override(u->CallKey, u->Band);
        std::string extra = "<section id=\"committee\">\n<h2>"
            + Pages::Both("Committee", "Судейская коллегия")
            + "</h2>\n<p><a id=\"original\" href=\"/committee/logs/" + std::to_string(u->Id)
            + "/original\">" + Pages::Both("The file as received", "Файл как получен") + "</a>; "
            + H("from " + u->Address + (u->Email.empty() ? "" : ", e-mail " + u->Email)) + "</p>\n";
        // A refused upload gets no forms, just as the POST above would turn it down.
        if (u->Accepted) {
            extra += "<form method=\"post\" id=\"checklog\" action=\"/committee/logs/"
                + std::to_string(u->Id) + "/checklog\">" + csrf + "<label>"
                + Pages::Both("Checklog", "Контрольный лог")
                + "</label><label><input type=\"radio\" name=\"checklog\" value=\"yes\""
                + Checked(o.Checklog)
                + "> yes</label><label><input type=\"radio\" name=\"checklog\" value=\"no\""
                + Checked(!o.Checklog) + "> no</label><label for=\"clreason\">"
                + Pages::Both("Reason", "Причина")
                + "</label><input id=\"clreason\" name=\"reason\" maxlength=\"500\"><br><button "
                  "type=\"submit\">"
                + Pages::Both("Save", "Сохранить") + "</button></form>\n";
            extra += "<form method=\"post\" id=\"category\" action=\"/committee/logs/"
                + std::to_string(u->Id) + "/category\">" + csrf + "<label for=\"cat\">"
                + Pages::Both("Category", "Зачёт")
                + "</label><select id=\"cat\" name=\"category\"><option value=\"\""
                + (o.Category.empty() ? " selected" : "") + ">(as the PSect says)</option>";
            // Only the categories the rules have for this band are offered. The names go through H
            // because they come from the rules file.
            for (const TContestRules::TCategory &cat : FRules.Categories)
                if (std::find(cat.Bands.begin(), cat.Bands.end(), u->Band) != cat.Bands.end())
                    extra += "<option" + std::string(cat.Name == o.Category ? " selected" : "")
                        + ">" + H(cat.Name) + "</option>";
            extra += "</select><label for=\"catreason\">"
                + Pages::Both("Reason (required)", "Причина (обязательно)")
                + "</label><input id=\"catreason\" name=\"reason\" maxlength=\"500\" "
                  "required><br><button type=\"submit\">"
                + Pages::Both("Set", "Установить") + "</button></form>\n";
        }
        extra += "<h3>" + Pages::Both("Versions", "Версии") + "</h3>\n<ul id=\"versions\">\n";
        // All versions of this call and band, the shown one among them. An empty call key is left
        // out, or all uploads without a readable call would be listed as versions of one another.
        for (const TUpload &v : FStore.Uploads())
            if (v.CallKey == u->CallKey && v.Band == u->Band && !u->CallKey.empty())
                extra += "<li><a href=\"/committee/logs/" + std::to_string(v.Id) + "\">"
                    + std::to_string(v.Id) + "</a> " + H(Pages::TimeText(v.Received)) + " "
                    + H(Pages::RecordsText(v.Records) + ", " + v.Sha256.substr(0, 16))
                    + (v.Counts           ? " <strong>counts</strong>"
                            : !v.Accepted ? " refused"
                                          : " replaced")
                    + "</li>\n";
        extra += "</ul>\n<h3>" + Pages::Both("History", "История") + "</h3>\n<ul id=\"history\">\n";
        const std::vector<THistoryEntry> history = FStore.History(u->CallKey, u->Band);
        if (history.empty())
            extra += "<li>" + Pages::Both("No changes.", "Изменений нет.") + "</li>\n";
        // Member, value and reason are joined first and escaped once as a whole.
        for (const THistoryEntry &h : history)
            extra += "<li>"
                + H(Pages::TimeText(h.At) + " " + h.Member + ": " + h.Change + " = "
                    + (h.Value.empty() ? "(none)" : h.Value) + " (upload "
                    + std::to_string(h.Upload) + ")" + (h.Reason.empty() ? "" : ": " + h.Reason))
                + "</li>\n";
        extra += "</ul>\n</section>\n";
        // The committee's tools above the report, where they are seen first.
        std::size_t at = r.Body.find("<section id=\"report\">");
        // An error page has no report section; the tools then go to the end of its main part.
        if (at == std::string::npos)
            at = r.Body.rfind("</main>");
        r.Body.insert(at, extra);
        return r;
    }
    if (!get || path != "/")
        return Error(req, 404, "Not found", "Не найдено", "no such page");

    // The committee's overview.
    std::optional<std::int64_t> deadline;
    // `open` is what holds right now, from both the switch and the deadline, and is shown as the
    // state; closedByHand is the switch alone and sets the radio buttons. After the deadline the
    // page says closed while "open" stays chosen, and saving the form does not close uploads by
    // hand.
    const bool open = UploadsOpen(now / 60, deadline);
    const bool closedByHand = FStore.Setting("uploads").value_or("open") == "closed";
    std::string o = "<h1>" + Pages::Both("Committee", "Судейская коллегия") + "</h1>\n<p>"
        + H("Logged in as " + session->Member)
        + "</p>\n<form method=\"post\" id=\"logout\" action=\"/committee/logout\">" + csrf
        + "<button type=\"submit\">" + Pages::Both("Log out", "Выйти") + "</button></form>\n";
    o += "<h2>" + Pages::Both("Uploads", "Приём отчётов") + "</h2>\n<p id=\"state\">"
        + (open ? Pages::Both("Open", "Открыт") : Pages::Both("Closed", "Закрыт")) + "</p>\n"
        + "<form method=\"post\" id=\"uploads-state\" action=\"/committee/uploads\">" + csrf
        + "<label><input type=\"radio\" name=\"uploads\" value=\"open\"" + Checked(!closedByHand)
        + "> " + Pages::Both("open", "открыт")
        + "</label><label><input type=\"radio\" name=\"uploads\" value=\"closed\""
        + Checked(closedByHand) + "> " + Pages::Both("closed", "закрыт")
        + "</label><label for=\"deadline\">"
        + Pages::Both("Deadline (YYYY-MM-DD hh:mm UTC, empty: none)", "Срок (UTC)")
        + "</label><input id=\"deadline\" name=\"deadline\" value=\"" + H(DeadlineInput(deadline))
        + "\" placeholder=\"2026-05-10 23:59\"><br><button type=\"submit\">"
        + Pages::Both("Save", "Сохранить") + "</button></form>\n";
    o += "<h2>" + Pages::Both("Cross-check", "Перекрёстная проверка") + "</h2>\n";
    // The last run and the published one may differ, and either may be missing; each has its own
    // line below.
    const std::optional<std::int64_t> last = FStore.LastRun(), published = FStore.PublishedRun();
    if (last) {
        const std::optional<TStore::TRun> run = FStore.Run(*last);
        o += "<p id=\"lastrun\">"
            + H("Last run " + std::to_string(*last) + " at " + Pages::TimeText(run->At) + " UTC by "
                + run->Member)
            + ": <a href=\"/committee/preview/\">" + Pages::Both("preview", "просмотр") + "</a>"
            + (published && *published == *last ? H(" (published)") : std::string()) + "</p>\n";
        // The messages are plain text with line ends, so they are escaped and put into a pre
        // element.
        if (!run->Messages.empty())
            o += "<pre id=\"messages\">" + H(run->Messages) + "</pre>\n";
    }
    if (published)
        o += "<p>" + H("Published: run " + std::to_string(*published)) + "</p>\n";
    o += "<form method=\"post\" class=\"inline\" id=\"crosscheck\" "
         "action=\"/committee/crosscheck\">"
        + csrf + "<button type=\"submit\">"
        + Pages::Both("Run the cross-check", "Запустить проверку") + "</button></form>\n";
    // Without a run there is nothing to publish, and the button is left out; the POST checks for
    // itself all the same.
    if (last)
        o += "<form method=\"post\" class=\"inline\" id=\"publish\" action=\"/committee/publish\">"
            + csrf + "<button type=\"submit\">"
            + Pages::Both("Publish the last run", "Опубликовать") + "</button></form>\n";
    o += "<p><a id=\"export\" href=\"/committee/export.tar\">"
        + Pages::Both("Export (tar)", "Экспорт (tar)") + "</a></p>\n";
    const std::vector<TMail> mails = FStore.Mails();
    if (!mails.empty()) {
        o += "<h2>" + Pages::Both("Mails", "Письма")
            + "</h2>\n<div class=\"scroll\"><table "
              "id=\"mails\"><thead><tr><th>Upload</th><th>To</th><th>State</th><th>Tries</"
              "th><th>Error</th></tr></thead><tbody>\n";
        // At most 200 rows, so a long season's mails do not swamp the page.
        for (std::size_t i = 0; i < mails.size() && i < 200; ++i) {
            const TMail &m = mails[i];
            o += "<tr" + std::string(m.State == "failed" ? " class=\"bad\"" : "") + "><td>"
                + std::to_string(m.Upload) + "</td><td>" + H(m.To) + "</td><td>" + H(m.State)
                + "</td><td class=\"n\">" + std::to_string(m.Tries) + "</td><td>" + H(m.Error)
                + "</td></tr>\n";
        }
        o += "</tbody></table></div>\n";
    }
    o += "<h2>" + Pages::Both("All uploads", "Все загрузки")
        + "</h2>\n<div class=\"scroll\"><table id=\"uploads\"><thead><tr><th>Id</th><th>"
        + Pages::Both("Call", "Позывной") + "</th><th>" + Pages::Both("Band", "Диапазон")
        + "</th><th>" + Pages::Both("Category", "Зачёт") + "</th><th>QSOs</th><th>"
        + Pages::Both("Received", "Получен") + "</th><th>" + Pages::Both("Address", "Адрес")
        + "</th><th>" + Pages::Both("Status", "Статус") + "</th></tr></thead><tbody>\n";
    for (const TUpload &u : FStore.Uploads()) {
        // The table shows the category the committee has set, marked "(set)", or else the log's
        // own. This is one question to the store for each upload.
        const TOverride ov = FStore.Override(u.CallKey, u.Band);
        // Refused uploads share the class of the replaced ones, since neither counts; the last
        // column tells them apart.
        o += std::string(u.Counts ? "<tr>" : "<tr class=\"replaced\">")
            + "<td><a href=\"/committee/logs/" + std::to_string(u.Id) + "\">" + std::to_string(u.Id)
            + "</a></td><td>" + H(u.Call) + "</td><td>" + H(Pages::BandText(u.Band)) + "</td><td>"
            + H(ov.Category.empty() ? u.Category : ov.Category + " (set)")
            + (ov.Checklog ? " checklog" : "") + "</td><td class=\"n\">" + std::to_string(u.Records)
            + "</td><td>" + H(Pages::TimeText(u.Received)) + "</td><td>" + H(u.Address)
            + "</td><td>"
            + (u.Counts           ? "counts"
                    : !u.Accepted ? "refused"
                                  : "replaced")
            + "</td></tr>\n";
    }
    o += "</tbody></table></div>\n";
    r.Body = Pages::Page("Committee", o, true);
    return r;
}
