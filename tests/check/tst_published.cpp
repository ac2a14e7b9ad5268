// SPDX-License-Identifier: MIT
// What vestrel-check and vestrel-qrb publish: TAB-separated cells that a spreadsheet opens,
// texts that could turn a line around, the page a committee puts on its site as it is, and the
// header faults and odd dates that passed silently.
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

namespace {

using Result = TProgramResult;

QByteArray Log(const QByteArray &call, const QByteArray &wwl, const QList<QByteArray> &records,
    const QByteArray &header = "PSect=Single\n")
{
    QByteArray text = "[REG1TEST;1]\nTName=Test\nTDate=20260704;20260705\nPCall=" + call
        + "\nPWWLo=" + wwl + "\nPBand=144 MHz\n" + header + "[QSORecords;"
        + QByteArray::number(records.size()) + "]\n";
    for (const QByteArray &r : records)
        text += r + "\n";
    return text;
}

QByteArray Qso(const char *time, const QByteArray &call, const char *wwl,
    const QByteArray &claim = {}, const char *date = "260704")
{
    return QByteArray(date) + ";" + time + ";" + call + ";1;59;001;59;001;;" + wwl + ";" + claim
        + ";;;;";
}

// The cells of a TAB-separated text, line by line.
QList<QList<QByteArray>> Cells(const QByteArray &tsv)
{
    QList<QList<QByteArray>> out;
    for (const QByteArray &line : tsv.split('\n'))
        if (!line.isEmpty())
            out << line.split('\t');
    return out;
}

// A cell a spreadsheet would read as a formula: it begins with = + - @ and is no number (a
// lone "-" is the programs' own mark for none).
bool FormulaLike(const QByteArray &cell)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    return !cell.isEmpty() && QByteArray("=+-@\t\r").contains(cell[0]) && cell != "-"
        && !number.match(QString::fromUtf8(cell)).hasMatch();
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPublished : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void formulaSafeCells_data();
    void formulaSafeCells();
    void directionControlsEscaped();
    void pageACommitteePublishes();
    void headerGivenTwiceNamed_data();
    void headerGivenTwiceNamed();
    void farDateRefused();
    void folderNameWithSemicolonInMessage();

private:
    Result Run(const char *binary, const QStringList &args, const QString &wrap = {}) const;
    void Write(const QString &name, const QByteArray &content) const;
    QString Path(const QString &name) const { return FDir->filePath(name); }
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestPublished::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    QVERIFY(QDir(FDir->path()).mkdir("logs"));
}

Result TestPublished::Run(const char *binary, const QStringList &args, const QString &wrap) const
{
    QProcess p;
    p.setWorkingDirectory(FDir->path());
    if (wrap.isEmpty())
        p.start(binary, args);
    else
        p.start("sh", QStringList { "-c", wrap + "; exec \"$0\" \"$@\"", binary } + args);
    return Collect(p, 60000);
}

void TestPublished::Write(const QString &name, const QByteArray &content) const
{
    WriteTestFile(Path(name), content);
}

// Texts of the logs that a spreadsheet would evaluate (one became a live link) get an
// apostrophe in front, in results.tsv, qso.tsv and vestrel-qrb's lines; numbers stay numbers.
void TestPublished::formulaSafeCells_data()
{
    QTest::addColumn<QByteArray>("file"); // in logs/, beside a.edi (OK1AAA) that works it
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("worked"); // what its record logs
    QTest::addColumn<QByteArray>("claim");
    QTest::addColumn<QByteArray>("cell"); // a cell that must be in the output, as written

    QTest::newRow("a worked call =HYPERLINK(...)")
        << QByteArray("b.edi") << QByteArray("OK1BBB") << QByteArray("PSect=Single\n")
        << QByteArray("=HYPERLINK(\"http://x.example/\",\"OK1AAA\")") << QByteArray()
        << QByteArray("'=HYPERLINK(\"HTTP://X.EXAMPLE/\",\"OK1AAA\")");
    QTest::newRow("a PSect +cmd|' /C calc'!A0")
        << QByteArray("b.edi") << QByteArray("OK1BBB") << QByteArray("PSect=+cmd|' /C calc'!A0\n")
        << QByteArray("OK1AAA") << QByteArray() << QByteArray("'+CMD|' /C CALC'!A0");
    QTest::newRow("a PCall @SUM(1+1)")
        << QByteArray("b.edi") << QByteArray("@SUM(1+1)") << QByteArray("PSect=Single\n")
        << QByteArray("OK1AAA") << QByteArray() << QByteArray("'@SUM(1+1)");
    QTest::newRow("a file named -2+3.edi")
        << QByteArray("-2+3.edi") << QByteArray("OK1BBB") << QByteArray("PSect=Single\n")
        << QByteArray("OK1AAA") << QByteArray() << QByteArray("'-2+3.edi");
    QTest::newRow("a claim =1+1 (vestrel-qrb)")
        << QByteArray("b.edi") << QByteArray("OK1BBB") << QByteArray("PSect=Single\n")
        << QByteArray("OK1AAA") << QByteArray("=1+1") << QByteArray("'=1+1");
    QTest::newRow("a claim -12 stays a number (vestrel-qrb)")
        << QByteArray("b.edi") << QByteArray("OK1BBB") << QByteArray("PSect=Single\n")
        << QByteArray("OK1AAA") << QByteArray("-12") << QByteArray("-12");
}

void TestPublished::formulaSafeCells()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, call);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, worked);
    QFETCH(QByteArray, claim);
    QFETCH(QByteArray, cell);
    Write("logs/a.edi", Log("OK1AAA", "JO70AA", { Qso("1400", call, "JO60AA") }));
    Write("logs/" + file, Log(call, "JO60AA", { Qso("1400", worked, "JO70AA", claim) }, header));
    const Result check = Run(VESTREL_CHECK_BINARY, { "--out", "out", "logs" });
    QVERIFY2(check.Status == 0 || check.Status == 1, check.Err.constData());
    // In the logs' folder, so that the file's cell begins with its name.
    const Result qrb = Run(
        VESTREL_QRB_BINARY, { "--edi", "--ppk", "1", "--", QString::fromUtf8(file) }, "cd logs");
    QVERIFY2(qrb.Status != 2 && qrb.Status != -1, qrb.Err.constData());
    bool found = false;
    for (const QByteArray &tsv :
        { check.Out, ReadFile(Path("out/qso.tsv")), ReadFile(Path("out/missing.tsv")), qrb.Out }) {
        for (const QList<QByteArray> &line : Cells(tsv))
            for (const QByteArray &c : line) {
                // The FILE:LINE cells: the name part is the cell's text.
                QVERIFY2(!FormulaLike(c), c.constData());
                found = found || c == cell || c.startsWith(cell + ':');
            }
    }
    QVERIFY2(found, cell.constData());
}

// U+202E (right-to-left override) turns the rest of a line around in a terminal, an editor
// and the page; it is written \xE2\x80\xAE, as other controls are.
void TestPublished::directionControlsEscaped()
{
    const QByteArray rlo = "\xE2\x80\xAE";
    Write("logs/a.edi",
        Log("OK1AAA", "JO70AA", { Qso("1400", "OK1BBB" + rlo, "JO60AA") },
            "PSect=Single\nPClub=Club" + rlo + "evil\n"));
    Write("logs/b.edi", Log("OK1BBB", "JO60AA", { Qso("1400", "OK1AAA", "JO70AA") }));
    const Result check = Run(VESTREL_CHECK_BINARY, { "--out", "out", "logs" });
    QVERIFY2(check.Status == 0, check.Err.constData());
    const Result qrb = Run(VESTREL_QRB_BINARY, { "--edi", "--ppk", "1", "logs/a.edi" });
    QByteArray all = check.Out + check.Err + qrb.Out + qrb.Err;
    QDirIterator it(Path("out"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        all += ReadFile(it.next());
    QVERIFY(!all.contains(rlo));
    QVERIFY(ReadFile(Path("out/results.html")).contains("Club\\xE2\\x80\\xAEevil"));
    QVERIFY(ReadFile(Path("out/qso.tsv")).contains("OK1BBB\\xE2\\x80\\xAE"));
    QVERIFY(qrb.Out.contains("OK1BBB\\xE2\\x80\\xAE"));
}

// The page as a committee publishes it: the contest period of the rules (not their window for
// the logs' dates), a viewport and a phone layout of rank, call and points, a print style for
// A4 that keeps headings with their tables, each operator once, every call linked to its
// report in every table, and the files not ranked by their own names, without the server's
// folders.
void TestPublished::pageACommitteePublishes()
{
    Write("rules.ini",
        "[contest]\nname=Field Day\nbegindate=20260701\nenddate=20260718\nbeginhour=0000\n"
        "endhour=2359\nbands=1\nperiods=1\ncategories=2\n[band1]\nband=144\nregexp=144\n"
        "[period1]\nbegindate=20260704\nenddate=20260705\nbeginhour=1200\nendhour=1159\n"
        "bands=band1\n[category1]\nname=Single\nregexp=single\nbands=band1\n"
        "[category2]\nname=Multi\nregexp=multi\nbands=band1\n");
    // RCall before MOpe1 showed "YO7LYM YO7LYM"; MOpe2 repeated MOpe1's list.
    Write("logs/a.edi",
        Log("YO7LYM", "KN14QW",
            { Qso("1400", "OK1BBB", "JO60AA"), Qso("1410", "OK1CCC", "JO80AA") },
            "PSect=Single\nRCall=YO7LYM\nMOpe1=YO7LYM\n"));
    Write("logs/b.edi",
        Log("OK1BBB", "JO60AA", { Qso("1400", "YO7LYM", "KN14QW") },
            "PSect=Multi\nMOpe1=OK1BBB;OK1XYZ\nMOpe2=OK1XYZ OK1QQQ\n"));
    Write("logs/c.edi",
        Log("OK1CCC", "JO80AA", { Qso("1410", "YO7LYM", "KN14QW") }, "PSect=Single\n"));
    Write("logs/z.edi", "not a log\n");
    const QString logs = Path("logs"); // as a server names them: a whole path
    const Result r = Run(VESTREL_CHECK_BINARY,
        { "--rules", "rules.ini", "--out", "out", logs + "/a.edi", logs + "/b.edi", logs + "/c.edi",
            logs + "/z.edi" });
    QCOMPARE(r.Status, 1); // z.edi is rejected

    const QByteArray html = ReadFile(Path("out/results.html"));
    QVERIFY(
        html.contains("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>"));
    QVERIFY(html.contains("@page { size: A4;"));
    QVERIFY(html.contains("h1, h2, h3 { break-after: avoid; page-break-after: avoid; }"));
    QVERIFY(html.contains("thead { display: table-header-group; }"));
    QVERIFY(html.contains("@media (max-width: 40em) {"));
    QVERIFY(html.contains(".x { display: none; }"));
    QVERIFY2(!html.contains(FDir->path().toUtf8()), "the page shows the server's folders");

    QXmlStreamReader xml(html);
    QStringList paragraphs, phoneColumns, items, operators;
    QMap<QString, int> rows, links; // per call: its rows, and rows whose call is linked
    QString cellClass, column;
    int cellIndex = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QString name = xml.name().toString();
        const QString cls = xml.attributes().value("class").toString();
        if (name == "p") {
            paragraphs << xml.readElementText();
        } else if (name == "li") {
            items << xml.readElementText();
        } else if (name == "thead") {
            phoneColumns << "|";
        } else if (name == "th") {
            const QString text = xml.readElementText();
            if (!cls.split(' ').contains("x"))
                phoneColumns << text;
        } else if (name == "tr") {
            cellIndex = 0;
        } else if (name == "td") {
            ++cellIndex;
            if (cellIndex == 5 && cls == "x t") // operators in a table with the category
                operators << xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (cellIndex == 2) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("a")) {
                    const QString href = xml.attributes().value("href").toString();
                    const QString call = xml.readElementText();
                    ++rows[call];
                    if (href.startsWith("ubn/" + QString(call).replace('/', '-') + "_144"))
                        ++links[call];
                } else {
                    ++rows[xml.text().toString()];
                }
            }
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The period checked, not 2026-07-01 to 2026-07-18.
    QCOMPARE(paragraphs, QStringList { "2026-07-04 12:00 to 2026-07-05 11:59 UTC" });
    // A phone sees rank, call and points of every table.
    QCOMPARE(phoneColumns.join(' '),
        QString("| Rank Call Points | Rank Call Points | Rank Call Points"));
    QCOMPARE(rows, links);
    QCOMPARE(rows.value("YO7LYM"), 2); // all categories and its own
    QVERIFY2(operators.contains("YO7LYM") && operators.contains("OK1BBB OK1XYZ OK1QQQ"),
        qPrintable(operators.join('|')));
    QCOMPARE(items, QStringList { "z.edi: rejected: not an EDI log (no [QSORecords section)" });
    // The report beside the page names the file, not the folder it was read from.
    const QByteArray report = ReadFile(Path("out/ubn/YO7LYM_144.txt"));
    QVERIFY2(report.contains("Log: a.edi\n"), report.constData());
    QVERIFY(!report.contains(FDir->path().toUtf8()));
}

// A second PCall (or PWWLo, PBand, PSect) with another value: the last one won silently; a
// second header line before the records passed unnoticed. The first makes the file no log of
// one station (rejected, skipped), the second is named and read.
void TestPublished::headerGivenTwiceNamed_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("checkStatus");
    QTest::addColumn<QByteArray>("checkMessage");
    QTest::addColumn<int>("qrbStatus");
    QTest::addColumn<QByteArray>("qrbMessage");
    QTest::newRow("two PCall lines")
        << QByteArray("[REG1TEST;1]\nPCall=OK1AAA\nPWWLo=JO70AA\nPBand=144 MHz\nPCall=OK1ZZZ\n")
        << 1
        << QByteArray("vestrel-check: logs/a.edi: rejected: two PCall lines, 'OK1AAA' (line 2) "
                      "and 'OK1ZZZ': which log the file is cannot be told (line 5)\n")
        << 1
        << QByteArray("vestrel-qrb: logs/a.edi: line 5: two PCall lines, 'OK1AAA' (line 2) and "
                      "'OK1ZZZ': which log the file is cannot be told; file skipped\n");
    QTest::newRow("two PWWLo lines")
        << QByteArray("[REG1TEST;1]\nPCall=OK1AAA\nPWWLo=JO70AA\nPBand=144 MHz\nPWWLo=JO60AA\n")
        << 1 << QByteArray("rejected: two PWWLo lines, 'JO70AA' (line 3) and 'JO60AA'") << 1
        << QByteArray("two PWWLo lines");
    QTest::newRow("the same PCall twice: harmless")
        << QByteArray("[REG1TEST;1]\nPCall=OK1AAA\nPWWLo=JO70AA\nPBand=144 MHz\npcall=ok1aaa\n")
        << 0 << QByteArray() << 0 << QByteArray();
    QTest::newRow("a second header line before the records: named, read")
        << QByteArray("[REG1TEST;1]\nPCall=OK1AAA\nPWWLo=JO70AA\n[REG1TEST;1]\nPBand=144 MHz\n")
        << 0
        << QByteArray("vestrel-check: logs/a.edi: warning: line 4: a second header line before "
                      "the QSO records (the first at line 1); read as one header\n")
        << 0
        << QByteArray("vestrel-qrb: logs/a.edi:4: a second header line before the QSO records "
                      "(the first at line 1); read as one header\n");
}

void TestPublished::headerGivenTwiceNamed()
{
    QFETCH(QByteArray, header);
    QFETCH(int, checkStatus);
    QFETCH(QByteArray, checkMessage);
    QFETCH(int, qrbStatus);
    QFETCH(QByteArray, qrbMessage);
    Write("logs/a.edi", header + "[QSORecords;1]\n" + Qso("1400", "OK1BBB", "JO60AA", "143"));
    Write("logs/b.edi", Log("OK1BBB", "JO60AA", { Qso("1400", "OK1AAA", "JO70AA") }));
    const Result check = Run(VESTREL_CHECK_BINARY, { "logs" });
    QVERIFY2(check.Status == checkStatus, check.Err.constData());
    if (checkMessage.isEmpty())
        QCOMPARE(check.Err, QByteArray());
    else
        QVERIFY2(check.Err.contains(checkMessage), check.Err.constData());
    const Result qrb
        = Run(VESTREL_QRB_BINARY, { "--edi", "--rule", "iaru", "--summary", "logs/a.edi" });
    QVERIFY2(qrb.Status == qrbStatus, qrb.Err.constData());
    if (qrbMessage.isEmpty())
        QCOMPARE(qrb.Err, QByteArray());
    else
        QVERIFY2(qrb.Err.contains(qrbMessage), qrb.Err.constData());
}

// A record dated 9999-12-31 was shown as 1833-... (a 32-bit minute count): a date outside
// 1900-2099 is none, the record malformed; its partner keeps nothing it did not confirm.
void TestPublished::farDateRefused()
{
    Write("logs/a.edi",
        Log("OK1AAA", "JO70AA",
            { Qso("1400", "OK1BBB", "JO60AA", {}, "99991231"),
                Qso("1400", "OK1BBB", "JO60AA", {}, "20260704") }));
    Write("logs/b.edi", Log("OK1BBB", "JO60AA", { Qso("1400", "OK1AAA", "JO70AA") }));
    const Result r = Run(VESTREL_CHECK_BINARY, { "--out", "out", "logs" });
    QCOMPARE(r.Status, 0);
    const QByteArray qso = ReadFile(Path("out/qso.tsv"));
    QVERIFY(!qso.contains("1833"));
    bool seen = false;
    for (const QList<QByteArray> &line : Cells(qso))
        if (line[0] == "logs/a.edi:9") {
            seen = true;
            QCOMPARE(line[7], QByteArray("malformed"));
        } else if (line[0] == "logs/a.edi:10" || line[0] == "logs/b.edi:9") {
            QCOMPARE(line[7], QByteArray("ok"));
        }
    QVERIFY(seen);
}

// A DIR whose name holds "; " cut a failure's message at the wrong place ("cannot write x:
// File too large; y/qso.tsv; ...").
void TestPublished::folderNameWithSemicolonInMessage()
{
    QList<QByteArray> records;
    for (int i = 0; i < 40; ++i)
        records << Qso("1400", "OK1BBB", "JO60AA");
    Write("logs/a.edi", Log("OK1AAA", "JO70AA", records));
    const Result r = Run(VESTREL_CHECK_BINARY, { "--out", "x; y", "logs" }, "ulimit -f 1");
    QCOMPARE(r.Status, 2);
    QVERIFY2(
        QRegularExpression(
            QStringLiteral(
                "^vestrel-check: cannot write x; y/[A-Za-z0-9_/]+\\.[a-z]+: File too large; x; y "
                "is not made\n$"))
            .match(QString::fromUtf8(r.Err))
            .hasMatch(),
        r.Err.constData());
    QVERIFY(!QFile::exists(Path("x; y")));
}

QTEST_GUILESS_MAIN(TestPublished)
#include "tst_published.moc"
