// SPDX-License-Identifier: MIT
#pragma once

#include "robot/Database.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// The confirmations by mail, sent by a thread of their own through libcurl's SMTP client from
// the mails table: a mail that fails is tried again a minute later, Tries times in all, then
// marked failed with the relay's answer for the committee. An upload never waits for a mail.
class TMailer
{
public:
    static constexpr int Tries = 3;
    static constexpr std::int64_t RetrySeconds = 60;

    // url: smtp://host:port; from: the sender; publicUrl: the robot's address for links.
    TMailer(TStore &store, std::string url, std::string from, std::string publicUrl);
    ~TMailer();
    TMailer(const TMailer &) = delete;
    TMailer &operator=(const TMailer &) = delete;
    // A new mail is waiting.
    void Wake();

private:
    void Loop();
    // Sends one mail; empty on success, else the error.
    std::string Send(const TMail &mail, const TUpload &upload);

    TStore &FStore;
    std::string FUrl, FFrom, FPublicUrl;
    std::mutex FLock;
    std::condition_variable FWake;
    bool FStop = false, FWoken = false;
    std::thread FThread;
};
