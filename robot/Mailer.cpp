// SPDX-License-Identifier: MIT
#include "robot/Mailer.h"

#include "check/Reports.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <curl/curl.h>

namespace {

struct TPayload
{
    std::string Text;
    std::size_t At = 0;
};

// libcurl calls this repeatedly for the next piece, and At remembers how much has gone out. With
// 1000 bytes of text and room for 600 it returns 600, then 400, then 0, which libcurl takes as the
// end of the mail.
std::size_t ReadPayload(char *buf, std::size_t size, std::size_t n, void *user)
{
    auto *p = static_cast<TPayload *>(user);
    const std::size_t len = std::min(size * n, p->Text.size() - p->At);
    p->Text.copy(buf, len, p->At);
    p->At += len;
    return len;
}

// A header value without line breaks or control bytes: nothing from a log can add a header.
std::string HeaderText(std::string_view s)
{
    std::string out;
    for (const char c : s)
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return out;
}

} // namespace

TMailer::TMailer(TStore &store, std::string url, std::string from, std::string publicUrl)
    : FStore(store)
    , FUrl(std::move(url))
    , FFrom(std::move(from))
    , FPublicUrl(std::move(publicUrl))
{
    // Started in the body, when the members are ready, because Loop uses them at once. The store
    // is held by reference and must outlive the thread.
    FThread = std::thread([this] { Loop(); });
}

TMailer::~TMailer()
{
    {
        std::lock_guard lock(FLock);
        FStop = true;
    }
    FWake.notify_all();
    // A transfer under way is not cut short, so the join can last as long as Send's time limit.
    FThread.join();
}

void TMailer::Wake()
{
    {
        std::lock_guard lock(FLock);
        // The flag keeps a wake-up that comes while Loop is busy sending; several of them fold
        // into one round.
        FWoken = true;
    }
    FWake.notify_all();
}

void TMailer::Loop()
{
    for (;;) {
        {
            std::unique_lock lock(FLock);
            // The timeout starts a round every five seconds even without a Wake, so a retry that
            // has come due is picked up.
            FWake.wait_for(lock, std::chrono::seconds(5), [this] { return FStop || FWoken; });
            if (FStop)
                return;
            // Cleared before the table is read: a Wake during the sending then brings another
            // round at once.
            FWoken = false;
        }
        for (;;) {
            std::optional<TMail> mail;
            std::optional<TUpload> upload;
            try {
                mail = FStore.NextMail(std::time(nullptr));
                if (!mail)
                    break;
                upload = FStore.Upload(mail->Upload);
            } catch (const EDatabaseError &) {
                break;
            }
            const std::string error = upload ? Send(*mail, *upload) : "the upload is gone";
            ++mail->Tries;
            // With Tries at 3, the first two failures leave State as it was read and the third
            // makes it "failed". A missing upload counts as a failed try too.
            if (error.empty())
                mail->State = "sent";
            else if (mail->Tries >= Tries)
                mail->State = "failed";
            mail->Error = error;
            mail->Next = std::time(nullptr) + RetrySeconds;
            try {
                FStore.SetMail(*mail);
            } catch (const EDatabaseError &) {
                break;
            }
            // Looked at after each mail, so that stopping does not wait for the whole queue.
            std::lock_guard lock(FLock);
            if (FStop)
                return;
        }
    }
}

std::string TMailer::Send(const TMail &mail, const TUpload &u)
{
    CURL *curl = curl_easy_init();
    if (!curl)
        return "libcurl cannot start";
    char date[64];
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    gmtime_r(&now, &tm);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    const std::string link = FPublicUrl + "/logs/" + std::to_string(u.Id);
    TPayload payload;
    payload.Text = "Date: " + std::string(date) + "\r\nTo: <" + HeaderText(mail.To) + ">\r\nFrom: <"
        + FFrom + ">\r\nSubject: Log received: " + HeaderText(u.Call) + " "
        + (u.Band ? BandName(u.Band) : std::string()) + "\r\nMIME-Version: 1.0\r\n"
        + "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
        + "Your log was received.\r\n\r\nUpload: " + std::to_string(u.Id)
        + "\r\nReceived: " + IsoTime(u.Received) + "\r\nSHA-256: " + u.Sha256
        + "\r\nRecords: " + std::to_string(u.Records) + "\r\nReport: " + link + "\r\n";
    // libcurl keeps the pointer to this list, so it is freed only after the transfer. String
    // options are copied, so the temporaries below may go.
    curl_slist *rcpt = curl_slist_append(nullptr, ("<" + HeaderText(mail.To) + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_URL, FUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + FFrom + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadPayload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &payload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    // The error text is a static string of libcurl, still valid after the cleanup.
    return rc == CURLE_OK ? std::string() : curl_easy_strerror(rc);
}
