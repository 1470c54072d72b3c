/*
 * Checks how fields are quoted in a CSV record, how a finished task's summary line is split into
 * cells, and how text that a spreadsheet would run as a formula is disarmed. One table of awkward
 * fields serves two tests: one compares the exact bytes written, the other sends the same fields
 * through Python's csv module and compares what comes back. Qt Test runs each slot ending in _data
 * first and then its partner once per row, so column names and types must agree between the two.
 */
#include "storage/csv.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <vector>

namespace {

// One field and the exact cell expected for it, without the commas around it. The name labels the
// test row and is also the first cell of that field's record in the Python test.
struct TrickyField {
    const char* name;
    std::string field;
    std::string written;
};

// Quotes are expected around a comma, a quote, a CR or LF, and a space or tab at the edge of a
// field; inner spaces and UTF-8 bytes stay bare. Quotes inside are doubled, so the 8 characters of
// say "hi" become 12: two around the field and one more for each of the two inside.
const std::vector<TrickyField> tricky_fields = {
    {"plain", "Report", "Report"},
    {"empty", "", ""},
    {"inner spaces", "two words", "two words"},
    {"name holding -", "Write - then read", "Write - then read"},
    {"comma", "a,b", "\"a,b\""},
    {"quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
    {"a lone quote", "\"", "\"\"\"\""},
    {"CR", "a\rb", "\"a\rb\""},
    {"LF", "a\nb", "\"a\nb\""},
    {"CRLF", "a\r\nb", "\"a\r\nb\""},
    {"ends in CRLF", "a\r\n", "\"a\r\n\""},
    {"leading space", " a", "\" a\""},
    {"trailing space", "a ", "\"a \""},
    {"a single space", " ", "\" \""},
    {"leading tab", "\ta", "\"\ta\""},
    {"non-ASCII", "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"},
    {"emoji", "\xf0\x9f\x98\x80 smile", "\xf0\x9f\x98\x80 smile"},
    {"everything", " \"a\",\r\nb ", "\" \"\"a\"\",\r\nb \""},
};

std::string record(const std::vector<std::string>& fields) {
    // The views point into the caller's strings, which outlive the call even when the list is a
    // temporary, as it is in the tests below.
    const std::vector<std::string_view> views(fields.begin(), fields.end());
    return csv_record(views);
}

// Decodes UTF-8, so that expected fields can be compared with the strings that come out of
// Python's JSON.
QStringList as_qstrings(const std::vector<std::string>& fields) {
    QStringList out;
    for (const std::string& field : fields)
        out << QString::fromStdString(field);
    return out;
}

// /usr/bin/python3 first: the python3 on PATH may be a version manager's shim.
QString python3() {
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    // Empty when there is no python3 on PATH either; the test that needs it then skips.
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Python's csv module reads `document` from stdin and hands back its records as JSON.
Result<QList<QStringList>> python_reading(const std::string& document) {
    QProcess python;
    // newline='' keeps CR and LF as they were written; without it Python would turn a CRLF inside
    // a field into LF and the comparison would fail. strict=True makes bad quoting an error
    // instead of a guess. json.dumps escapes non-ASCII, so the output doesn't depend on the
    // locale.
    python.start(python3(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, io, json, sys\n"
                                 "text = io.TextIOWrapper(sys.stdin.buffer, 'utf-8', newline='')\n"
                                 "print(json.dumps(list(csv.reader(text, strict=True))))\n")});
    if (!python.waitForStarted())
        return Failure{"python3 did not start"};
    python.write(document.data(), static_cast<qint64>(document.size()));
    // Python reads up to the end of its input, so without this it would wait for more and
    // waitForFinished would time out.
    python.closeWriteChannel();
    if (!python.waitForFinished() || python.exitCode() != 0)
        return Failure{python.readAllStandardError().toStdString()};
    QList<QStringList> records;
    for (const QJsonValue& fields : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        records << fields.toVariant().toStringList();
    return records;
}

} // namespace

class TestCsv : public QObject {
    Q_OBJECT

private slots:
    // Each field between two plain ones, so that the commas around it show too.
    void quotes_what_needs_it_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("written");
        for (const TrickyField& tricky : tricky_fields)
            QTest::newRow(tricky.name) << QByteArray::fromStdString(tricky.field)
                                       << QByteArray::fromStdString(tricky.written);
    }

    void quotes_what_needs_it() {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, written);
        // The field a,b must give x,"a,b",y and then CRLF, which ends the record.
        QCOMPARE(QByteArray::fromStdString(record({"x", field.toStdString(), "y"})),
                 "x," + written + ",y\r\n");
    }

    // A record of one empty field would be an empty line, which readers skip.
    void a_lone_empty_field_is_quoted() {
        QCOMPARE(QByteArray::fromStdString(record({""})), QByteArray("\"\"\r\n"));
        // With two empty fields the comma alone keeps the line from being blank, so no quotes are
        // needed.
        QCOMPARE(QByteArray::fromStdString(record({"", ""})), QByteArray(",\r\n"));
    }

    // A summary reads "task - description Target: N mins, Actual: M mins" and becomes five cells:
    // date, task, description, target, actual.
    void completion_records_data() {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QByteArray>("written");

        QTest::newRow("example") << QByteArray("Report - outline Target: 30 mins, Actual: 1.5 mins")
                                 << QByteArray("2026-12-15,Report,outline,30,1.5\r\n");
        // The first " - " ends the task and the last " Target: " starts the numbers, so the cells
        // are Report, "draft - final Target: 2", 30 and 0.12.
        QTest::newRow("description holding - and Target")
            << QByteArray("Report - draft - final Target: 2 Target: 30 mins, Actual: 0.12 mins")
            << QByteArray("2026-12-15,Report,draft - final Target: 2,30,0.12\r\n");
        QTest::newRow("comma, quotes and a line break")
            << QByteArray("Call \"Bob\" - re: A,B\nthen C Target: 5 mins, Actual: 16666666.67 mins")
            << QByteArray("2026-12-15,\"Call \"\"Bob\"\"\",\"re: A,B\nthen C\",5,16666666.67\r\n");
        // Here " - " is followed at once by " Target: ", which leaves both task and description
        // empty.
        QTest::newRow("empty fields, below zero")
            << QByteArray(" -  Target: -5 mins, Actual: -1.5 mins")
            << QByteArray("2026-12-15,,,-5,-1.5\r\n");
        // Without " - " the whole text is the task and the description is empty. One of the two
        // spaces before Target belongs to the separator, the other to the task, which is then
        // quoted for its edge spaces. The 3.0 isn't shortened to 3.
        QTest::newRow("no separator, spaces kept")
            << QByteArray(" Report  Target: 0 mins, Actual: 3.0 mins")
            << QByteArray("2026-12-15,\" Report \",,0,3.0\r\n");
        QTest::newRow("biggest target")
            << QByteArray("a - b Target: 9223372036854775807 mins, Actual: 0.0 mins")
            << QByteArray("2026-12-15,a,b,9223372036854775807,0.0\r\n");
    }

    // A text cell a spreadsheet would run as a formula gets a "'" in front; the numbers stay
    // numbers, and a formula's character further in changes nothing.
    void formulas_are_written_as_text_data() {
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QByteArray>("written");

        const auto row = [](const char* name, const char* date, const char* summary,
                            const char* written) {
            QTest::newRow(name) << QByteArray(date) << QByteArray(summary) << QByteArray(written);
        };
        // The apostrophe goes in before the quoting: the cell also holds a comma and quotes, so it
        // stands inside the outer quotes.
        row("a link", "2026-12-15",
            "=HYPERLINK(\"http://example.invalid\",\"open\") - click Target: 5 mins, Actual: "
            "1.5 mins",
            "2026-12-15,\"'=HYPERLINK(\"\"http://example.invalid\"\",\"\"open\"\")\",click,5,"
            "1.5\r\n");
        row("a sum in the description", "2026-12-15",
            "Report - =2*3 Target: 5 mins, Actual: 1.5 mins", "2026-12-15,Report,'=2*3,5,1.5\r\n");
        row("plus", "2026-12-15", "+1 - +2 Target: 5 mins, Actual: 1.5 mins",
            "2026-12-15,'+1,'+2,5,1.5\r\n");
        // Both texts begin with a minus and get the apostrophe; -5 and -1.5 do too but are number
        // cells and stay bare.
        row("minus, a negative target", "2026-12-15", "-1 - -x Target: -5 mins, Actual: -1.5 mins",
            "2026-12-15,'-1,'-x,-5,-1.5\r\n");
        row("at", "2026-12-15", "@SUM(A1) - a Target: 5 mins, Actual: 1.5 mins",
            "2026-12-15,'@SUM(A1),a,5,1.5\r\n");
        // With the apostrophe in front the tab is no longer at the edge, so this cell needs no
        // quotes, unlike the leading tab in the table above.
        row("a tab", "2026-12-15", "\tname - \tnotes Target: 5 mins, Actual: 1.5 mins",
            "2026-12-15,'\tname,'\tnotes,5,1.5\r\n");
        row("a CR", "2026-12-15", "\rname - a Target: 5 mins, Actual: 1.5 mins",
            "2026-12-15,\"'\rname\",a,5,1.5\r\n");
        row("a date key", "=1+1", "Report - a Target: 5 mins, Actual: 1.5 mins",
            "'=1+1,Report,a,5,1.5\r\n");
        row("further in", "2026-12-15", "a=b - c+d@e Target: 5 mins, Actual: 1.5 mins",
            "2026-12-15,a=b,c+d@e,5,1.5\r\n");
    }

    void formulas_are_written_as_text() {
        QFETCH(QByteArray, date);
        QFETCH(QByteArray, summary);
        QFETCH(QByteArray, written);
        const auto row = completion_csv_record(date.toStdString(), summary.toStdString());
        QVERIFY2(row.ok(), row.error().c_str());
        QCOMPARE(QByteArray::fromStdString(row.value()), written);
    }

    void completion_records() {
        QFETCH(QByteArray, summary);
        QFETCH(QByteArray, written);
        const auto row = completion_csv_record("2026-12-15", summary.toStdString());
        QVERIFY2(row.ok(), row.error().c_str());
        QCOMPARE(QByteArray::fromStdString(row.value()), written);
    }

    // The closing " mins" is lacking. The error must hold the date, so that the entry can be found
    // in the history.
    void refuses_a_summary_it_cannot_read() {
        const auto row = completion_csv_record("2026-12-15", "Report Target: 30 mins, Actual: 1.5");
        QVERIFY(!row.ok());
        QVERIFY2(row.error().find("2026-12-15") != std::string::npos, row.error().c_str());
    }

    // An independent reader gets back exactly the fields written: every tricky field in a
    // record of its own and all of them in one, a lone empty field, and an export.
    void python_reads_the_same_fields() {
        if (python3().isEmpty())
            QSKIP("python3 is not installed");
        // What Python should return, filled in the same order as the document; the two must stay
        // in step, as they are compared by index.
        std::vector<std::vector<std::string>> records;
        std::vector<std::string> all;
        for (const TrickyField& tricky : tricky_fields) {
            records.push_back({tricky.name, tricky.field, "end"});
            all.push_back(tricky.field);
        }
        records.push_back(all);
        records.push_back({""});
        std::string document;
        for (const auto& fields : records)
            document += record(fields);

        document += completion_csv_header();
        records.push_back({"date", "task", "description", "target minutes", "actual minutes"});
        // The first " - " splits this into "Café", 😀 and a - b,CRLFc with one trailing space, the
        // second space before Target being part of the separator.
        const std::string summary =
            "\"Caf\xc3\xa9\", \xf0\x9f\x98\x80 - a - b,\r\nc  Target: -7 mins, Actual: 0.12 mins";
        document += completion_csv_record("2027-01-01", summary).value();
        records.push_back(
            {"2027-01-01", "\"Caf\xc3\xa9\", \xf0\x9f\x98\x80", "a - b,\r\nc ", "-7", "0.12"});
        // The added apostrophes are part of the data, so Python hands them back: one before the =
        // of the task, one before the CR of the description.
        document +=
            completion_csv_record(
                "2027-01-02", "=HYPERLINK(\"x\",\"y\") - \r@z Target: -7 mins, Actual: 0.12 mins")
                .value();
        records.push_back({"2027-01-02", "'=HYPERLINK(\"x\",\"y\")", "'\r@z", "-7", "0.12"});

        const auto read = python_reading(document);
        QVERIFY2(read.ok(), read.error().c_str());
        // Checked before the loop, which would otherwise read past the end of a shorter list.
        QCOMPARE(read.value().size(), static_cast<qsizetype>(records.size()));
        for (std::size_t i = 0; i < records.size(); ++i)
            QCOMPARE(read.value().at(static_cast<qsizetype>(i)), as_qstrings(records[i]));
    }
};

// Runs on QCoreApplication, so no display is needed. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCsv)
#include "test_csv.moc"
