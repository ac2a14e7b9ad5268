// SPDX-License-Identifier: MIT
// The robot's units that the HTTP test cannot reach in its time: the two escaping functions,
// the session's idle end, the rate per address, the login lock, the PSect a committee's
// category writes into an exported log, the store's log copied into the database as it grows.

#include "robot/CrossCheck.h"
#include "robot/Escape.h"
#include "robot/Security.h"
#include "robot/Server.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class TestRobot : public QObject
{
    Q_OBJECT

private slots:
    void escapes_data();
    void escapes();
    void sessionEndsWhenIdle();
    void rateRefillsEvenly();
    void loginLockedAndReleased();
    void psect_data();
    void psect();
    void reportCacheBounded();
    void logCheckpointed();
};

void TestRobot::escapes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("markup from a log is text")
        << QByteArray("<script>a&b</script>") << QByteArray("&lt;script&gt;a&amp;b&lt;/script&gt;")
        << QByteArray("\\u003cscript\\u003ea\\u0026b\\u003c/script\\u003e");
    QTest::newRow("quotes end no attribute")
        << QByteArray("\"'") << QByteArray("&quot;&#39;") << QByteArray("\\\"'");
    QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("a\\b") << QByteArray("a\\\\b");
    QTest::newRow("NUL and ESC: no control byte out") << QByteArray("a\0b\x1b", 4)
                                                      << QByteArray("a\xEF\xBF\xBD"
                                                                    "b\xEF\xBF\xBD")
                                                      << QByteArray("a\\u0000b\\u001b");
    QTest::newRow("a byte that is not UTF-8 (Windows-1251) becomes U+FFFD") << QByteArray(
        "\xD1\xE8") << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD") << QByteArray("\\ufffd\\ufffd");
    QTest::newRow("overlong '/' is no slash")
        << QByteArray("\xC0\xAF") << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD")
        << QByteArray("\\ufffd\\ufffd");
    QTest::newRow("a surrogate is no character")
        << QByteArray("\xED\xA0\x80") << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")
        << QByteArray("\\ufffd\\ufffd\\ufffd");
    QTest::newRow("a C1 control (U+0085)")
        << QByteArray("\xC2\x85") << QByteArray("\xEF\xBF\xBD") << QByteArray("\\u0085");
    QTest::newRow("Cyrillic in UTF-8 kept")
        << QByteArray("Сингл") << QByteArray("Сингл") << QByteArray("Сингл");
    QTest::newRow("a cut sequence at the end")
        << QByteArray("ab\xD0") << QByteArray("ab\xEF\xBF\xBD") << QByteArray("ab\\ufffd");
    QTest::newRow("TAB and LF") << QByteArray("a\tb\nc\r") << QByteArray("a\tb\nc\xEF\xBF\xBD")
                                << QByteArray("a\\tb\\nc\\r");
}

void TestRobot::escapes()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, json);
    const std::string_view in(text.constData(), static_cast<std::size_t>(text.size()));
    QCOMPARE(QByteArray::fromStdString(HtmlEscape(in)), html);
    QCOMPARE(QByteArray::fromStdString(JsonEscape(in)), json);
    QCOMPARE(QByteArray::fromStdString(JsonString(in)), "\"" + json + "\"");
}

void TestRobot::sessionEndsWhenIdle()
{
    TSessions sessions(1800);
    const std::string token = sessions.Create("judge", 1000);
    QCOMPARE(token.size(), std::size_t(64));
    QVERIFY(!sessions.Touch(std::string(64, 'a'), 1000)); // a token never given
    const auto s = sessions.Touch(token, 1000 + 1800);
    QVERIFY(s);
    QCOMPARE(s->Member, std::string("judge"));
    QCOMPARE(s->Csrf.size(), std::size_t(64));
    QVERIFY(sessions.Touch(token, 1000 + 3600)); // each request renews the idle time
    QVERIFY(!sessions.Touch(token, 1000 + 3600 + 1801)); // idle too long
    QVERIFY(!sessions.Touch(token, 1000 + 3600)); // and gone for good
    const std::string other = sessions.Create("judge", 2000);
    QVERIFY(other != token);
    sessions.End(other);
    QVERIFY(!sessions.Touch(other, 2001)); // logged out
}

void TestRobot::rateRefillsEvenly()
{
    TRateLimiter rate(30); // a minute: three uploads of 10
    int retry = 0;
    for (int i = 0; i < 3; ++i)
        QVERIFY(rate.Allow("192.0.2.1", 10, 0, retry));
    QVERIFY(!rate.Allow("192.0.2.1", 10, 0, retry));
    QCOMPARE(retry, 21); // 20 s for 10 tokens, rounded up
    QVERIFY(rate.Allow("192.0.2.2", 10, 0, retry)); // another address has its own
    QVERIFY(!rate.Allow("192.0.2.1", 10, 19000, retry));
    QVERIFY(rate.Allow("192.0.2.1", 10, 20000, retry));
    TRateLimiter none(0);
    for (int i = 0; i < 1000; ++i)
        QVERIFY(none.Allow("192.0.2.1", 10, 0, retry));
}

void TestRobot::loginLockedAndReleased()
{
    TLoginThrottle t;
    for (int i = 0; i < TLoginThrottle::Limit - 1; ++i)
        t.Failed("judge", "192.0.2.1", 100);
    QVERIFY(!t.Locked("judge", "192.0.2.1", 100));
    t.Failed("judge", "192.0.2.1", 100);
    QVERIFY(t.Locked("judge", "192.0.2.1", 101));
    QVERIFY(t.Locked("judge", "192.0.2.9", 101)); // the account, from anywhere
    QVERIFY(t.Locked("clerk", "192.0.2.1", 101)); // the address, for anyone
    QVERIFY(!t.Locked("clerk", "192.0.2.9", 101));
    QVERIFY(!t.Locked("judge", "192.0.2.1", 100 + TLoginThrottle::WindowSeconds)); // released
}

void TestRobot::psect_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("replaced, CR LF kept")
        << QByteArray("[REG1TEST;1]\r\nPCall=OK1AAA\r\nPSect=SO\r\nPBand=144\r\n[QSORecords;0]\r\n")
        << QByteArray(
               "[REG1TEST;1]\r\nPCall=OK1AAA\r\nPSect=Multi\r\nPBand=144\r\n[QSORecords;0]\r\n");
    QTest::newRow("key in any case") << QByteArray("[REG1TEST;1]\npsect=so\n[QSORecords;0]\n")
                                     << QByteArray("[REG1TEST;1]\nPSect=Multi\n[QSORecords;0]\n");
    QTest::newRow("added before the records when missing")
        << QByteArray("[REG1TEST;1]\nPCall=OK1AAA\n[QSORecords;1]\n260502;1400;OK1BBB\n")
        << QByteArray(
               "[REG1TEST;1]\nPCall=OK1AAA\nPSect=Multi\n[QSORecords;1]\n260502;1400;OK1BBB\n");
    QTest::newRow("a lone CR ends a line too")
        << QByteArray("[REG1TEST;1]\rPSect=SO\rPBand=144\r[QSORecords;0]\r")
        << QByteArray("[REG1TEST;1]\rPSect=Multi\rPBand=144\r[QSORecords;0]\r");
}

void TestRobot::psect()
{
    QFETCH(QByteArray, log);
    QFETCH(QByteArray, written);
    QCOMPARE(QByteArray::fromStdString(WithPSect(log.toStdString(), "Multi")), written);
}

void TestRobot::reportCacheBounded()
{
    TReportCache cache;
    QVERIFY(cache.Find(1).empty());
    const std::string page(TReportCache::MaxBytes / 8, 'x');
    for (std::int64_t id = 1; id <= 8; ++id)
        cache.Keep(id, page);
    QCOMPARE(cache.Find(1), page); // 1 is now the last used
    cache.Keep(9, page); // over the limit: the least recently used (2) goes
    QVERIFY(cache.Find(2).empty());
    QCOMPARE(cache.Find(1), page);
    QCOMPARE(cache.Find(9), page);
    cache.Keep(10, std::string(TReportCache::MaxBytes / 2, 'y')); // too large to keep
    QVERIFY(cache.Find(10).empty());
}

void TestRobot::logCheckpointed()
{
    // The store copies its write-ahead log into the database on a thread of its own: uploads of
    // 25 MB in all must leave a log far smaller than they are (copied and started again), and
    // every upload whole in the database opened anew.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath("robot.db").toStdString();
    const std::string bytes(32 * 1024, 'x');
    constexpr int Uploads = 800;
    {
        TStore store(path);
        for (int i = 0; i < Uploads; ++i) {
            TUpload u;
            u.Call = u.CallKey = "OK" + std::to_string(i);
            u.Band = 144;
            u.Accepted = true;
            u.Size = static_cast<std::int64_t>(bytes.size());
            u.ReportJson = "\"accepted\":true";
            store.AddUpload(u, bytes, std::string(), 0);
            if (i % 100 == 99)
                QThread::msleep(20); // the checkpointer's turn on a loaded machine
        }
        const qint64 wal = QFileInfo(dir.filePath("robot.db-wal")).size();
        QVERIFY2(wal < 12 * 1024 * 1024, QByteArray::number(wal));
    }
    TStore again(path);
    QCOMPARE(again.CountingUploads().size(), std::size_t(Uploads));
    QCOMPARE(again.Original(Uploads), bytes);
}

QTEST_GUILESS_MAIN(TestRobot)
#include "tst_robot.moc"
