// Reading the two data files: strict JSON, then the accepted shape of each file, with a
// refusal that says where the content went wrong.
#include "storage/history.h"
#include "storage/json_reader.h"
#include "storage/json_writer.h"
#include "storage/saved_state.h"
#include "storage/wrap_up_record.h"
#include "tests/support/files.h"
#include "tests/support/rewritten.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Takes the length from the array, so NUL bytes in the middle survive; the rows that hide text
// after a NUL depend on it.
std::string bytes_of(const QByteArray& array) {
    return std::string(array.constData(), static_cast<std::size_t>(array.size()));
}

// Stops the whole run when a file can't be read: QVERIFY returns without a value and so can't be
// used in a function that returns bytes.
QByteArray file_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Valid JSON that the reader refuses on purpose: a repeated member name would otherwise
// silently drop one of the two values.
bool repeats_a_name(const QString& case_name) {
    // Matches the start of the name, so a longer file name that begins the same way counts too.
    return case_name.startsWith(QLatin1String("y_object_duplicated_key"));
}

using Days = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Collects the dates and summaries in the order the reading reports them. A vector of pairs, not a
// map, so that a change of order shows in a comparison.
class RecordingVisitor final : public HistoryVisitor {
public:
    // The date starts with an empty list, so one without summaries is still recorded.
    void date(std::string_view date) override {
        days.emplace_back(date, std::vector<std::string>{});
    }
    // Adds to the latest date, so date() must have been called before; back() on an empty vector
    // is undefined.
    void summary(std::string_view summary) override { days.back().second.emplace_back(summary); }

    Days days;
};

// Runs the window's way of reading over bytes in memory and returns what the visitor saw. The
// visitor copies each text into its own string, so the result doesn't depend on the bytes
// afterwards.
Result<Days> shown_days(std::string_view bytes) {
    RecordingVisitor visitor;
    BytesInMemory source(bytes);
    // The error is passed on word for word, as refuses_history compares it with the one from
    // History::read.
    if (auto read = visit_history(source, visitor); !read.ok())
        return Failure{read.error()};
    return visitor.days;
}

} // namespace

// Lets SavedState be a test column and be fetched with QFETCH. It has to stand outside any
// namespace and before the first use.
Q_DECLARE_METATYPE(SavedState)

// Expected bytes avoid \" inside raw strings: moc misreads it and loses the slots after it.
class TestFileFormats : public QObject {
    Q_OBJECT

private slots:
    void parses_the_conformance_suite_data() {
        // The public suite is an extra kept beside the clone; the reader's own cases are in
        // the repository, in test_json_conformance. Its absence is said, not passed over.
        const QString suite = qEnvironmentVariable("KELVOTH_JSON_SUITE");
        // An unset variable and a folder that isn't there are told apart in the message, but both
        // skip. QSKIP in a _data slot skips the test that goes with it as well.
        if (suite.isEmpty() || !QDir(suite).exists()) {
            const QString missing =
                suite.isEmpty() ? QString("KELVOTH_JSON_SUITE is not set")
                                : QString("there is no folder %1 (KELVOTH_JSON_SUITE)").arg(suite);
            QSKIP(qPrintable("public JSON parsing suite absent: " + missing +
                             "; the reader is checked by the project's own table in "
                             "test_json_conformance alone"));
        }
        QTest::addColumn<QString>("path");
        const QStringList names = QDir(suite).entryList({"*.json"}, QDir::Files, QDir::Name);
        // A folder that exists but holds no .json file is a failure, not a skip: the suite was
        // asked for and nothing would be tested.
        QVERIFY(!names.isEmpty());
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << QDir(suite).filePath(name);
    }
    // The first letter of a file's name says what is expected: y must be accepted, n refused, and
    // the rest may go either way. Each file is read and written out again by rewritten(), and the
    // written form is then checked in turn.
    void parses_the_conformance_suite() {
        QFETCH(QString, path);
        const QString name = QFileInfo(path).fileName();
        const std::string bytes = bytes_of(file_bytes(path));
        const auto result = rewritten(bytes);
        // Has to come before the test for y, since these names begin with y as well and would
        // otherwise be expected to pass.
        if (repeats_a_name(name)) {
            QVERIFY(!result.ok());
            QVERIFY2(result.error().find("stands twice") != std::string::npos,
                     result.error().c_str());
        } else if (name.startsWith('y')) {
            QVERIFY2(result.ok(), result.error().c_str());
            // Whatever the reader accepts, the writer writes as ASCII that means the same to
            // another reader, and that is written again unchanged.
            const std::string& out = result.value();
            // The cast matters where char is signed: a byte such as 0xC3 would be negative there
            // and pass as less than 0x80.
            for (const char c : out)
                QVERIFY2(static_cast<unsigned char>(c) < 0x80, out.c_str());
            // Compares parsed values, so spacing and the spelling of escapes don't count.
            // ordered_json keeps members in file order, so a member that moved would show.
            QVERIFY2(nlohmann::ordered_json::parse(out) == nlohmann::ordered_json::parse(bytes),
                     out.c_str());
            // Writing must settle after one pass: the written form, read and written once more,
            // gives the same bytes.
            const auto again = rewritten(out);
            QVERIFY2(again.ok() && again.value() == out, out.c_str());
        } else if (name.startsWith('n')) {
            QVERIFY2(!result.ok(), qPrintable(name));
            QVERIFY(!result.error().empty());
        }
        // i_ cases may go either way; reaching here without a crash is the test.
    }

    // Each row names only a part of the expected message, so the wording around it can change
    // without breaking the test.
    void refuses_documents_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("byte-order mark")
            << QByteArray("\xef\xbb\xbf{}") << QString("byte-order mark");
        // The mark is refused even when what follows it would be a complete saved state by itself.
        QTest::newRow("byte-order mark before a full saved state")
            << QByteArray("\xef\xbb\xbf{\"to_do_list\": [], \"completed_tasks\": []}")
            << QString("byte-order mark");
        QTest::newRow("empty") << QByteArray("") << QString("not valid JSON");
        QTest::newRow("white space only") << QByteArray(" \n") << QString("not valid JSON");
        QTest::newRow("cut short") << QByteArray("{\"to_do_list\": [") << QString("not valid JSON");
        QTest::newRow("trailing text") << QByteArray("{} x") << QString("not valid JSON");
        // The library would stop at a NUL byte as at the end and ignore what follows.
        QTest::newRow("NUL after the value") << QByteArray("{}\0", 3) << QString("NUL");
        // The length is given because QByteArray would otherwise stop at the NUL: 18 bytes of
        // valid JSON, the NUL, and 3 bytes after it make 22.
        QTest::newRow("text hidden after a NUL")
            << QByteArray("{\"to_do_list\": []}\0{\"x", 22) << QString("NUL");
        // Both values are the same here; the repeated name alone is enough for a refusal.
        QTest::newRow("duplicate at the top")
            << QByteArray("{\"a\": 1, \"a\": 1}") << QString("\"a\" stands twice");
        QTest::newRow("duplicate in a nested object")
            << QByteArray("{\"x\": [{\"to_do\": \"a\", \"to_do\": \"b\"}]}")
            << QString("\"to_do\" stands twice");
        QTest::newRow("escaped spelling of the same name")
            << QByteArray("{\"ab\": 1, \"a\\u0062\": 2}") << QString("\"ab\" stands twice");
    }
    void refuses_documents() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const auto result = rewritten(bytes_of(bytes));
        QVERIFY(!result.ok());
        QVERIFY2(QString::fromStdString(result.error()).contains(reason), result.error().c_str());
    }

    // The name to_do stands three times, each time in an object of its own. Names collected over
    // the whole document instead of one object at a time would refuse this ordinary file.
    void same_name_in_sibling_objects_is_no_duplicate() {
        const auto result =
            rewritten(R"({"to_do_list": [{"to_do": "a"}, {"to_do": "b"}], "x": {"to_do": 1}})");
        QVERIFY2(result.ok(), result.error().c_str());
    }

    // Shapes that must be accepted, each with the state expected from it. In the expected values
    // the task list comes first, then the completed summaries; a task is its name, description and
    // minutes.
    void reads_saved_state_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<SavedState>("expected");

        // Both members are optional, and one that is absent leaves its list empty. Compare the
        // null rows in refuses_saved_state_data, where a member that is present with the wrong
        // kind is refused.
        QTest::newRow("empty object") << QByteArray("{}") << SavedState{};
        QTest::newRow("both members")
            << QByteArray(R"({"to_do_list": [{"to_do": "Report", "description": "outline", )"
                          R"("target_time": 30}], "completed_tasks": ["a", "b"]})")
            << SavedState{{{"Report", "outline", 30}}, {"a", "b"}};
        // Minutes below zero are accepted; the reader sets no lower limit other than the 64-bit
        // range.
        QTest::newRow("only to_do_list")
            << QByteArray(
                   R"({"to_do_list": [{"to_do": "a", "description": "", "target_time": -4}]})")
            << SavedState{{{"a", "", -4}}, {}};
        QTest::newRow("only completed_tasks")
            << QByteArray(R"({"completed_tasks": ["done"]})") << SavedState{{}, {"done"}};
        // Unknown members are skipped whatever they hold, including a nested object with a null in
        // it, and the number under "version" doesn't change how the rest is read.
        QTest::newRow("extra top-level members ignored")
            << QByteArray(R"({"version": 2, "to_do_list": [], "notes": {"x": null}, )"
                          R"("completed_tasks": ["s"]})")
            << SavedState{{}, {"s"}};
        QTest::newRow("task members in any order, extra ones ignored")
            << QByteArray(R"({"to_do_list": [{"target_time": 0, "note": true, )"
                          R"("description": "d", "to_do": "t"}]})")
            << SavedState{{{"t", "d", 0}}, {}};
        QTest::newRow("hand-indented over several lines")
            << QByteArray("{\n  \"to_do_list\": [\n    {\"to_do\": \"a\",\n     \"description\": "
                          "\"b\",\n     \"target_time\": 1}\n  ]\n}\n")
            << SavedState{{{"a", "b", 1}}, {}};
        QTest::newRow("escapes and raw UTF-8 alike")
            << QByteArray("{\"completed_tasks\": [\"Caf\\u00e9\", \"Caf\xc3\xa9\", "
                          "\"\\ud83d\\ude00\", \"a\\nb\\\"\"]}")
            << SavedState{{}, {"Caf\xc3\xa9", "Caf\xc3\xa9", "\xf0\x9f\x98\x80", "a\nb\""}};
        // Both ends of the signed 64-bit range must arrive exactly. Read through a double, the
        // larger one would be rounded up to 9223372036854775808 and no longer fit.
        QTest::newRow("64-bit extremes")
            << QByteArray(R"({"to_do_list": [{"to_do": "", "description": "", )"
                          R"("target_time": 9223372036854775807}, {"to_do": "", )"
                          R"("description": "", "target_time": -9223372036854775808}]})")
            << SavedState{{{"", "", INT64_MAX}, {"", "", INT64_MIN}}, {}};
    }
    void reads_saved_state() {
        QFETCH(QByteArray, bytes);
        QFETCH(SavedState, expected);
        const auto result = SavedState::read(bytes_of(bytes));
        QVERIFY2(result.ok(), result.error().c_str());
        // The two lists are compared separately, so a failure tells which of them went wrong.
        QVERIFY(result.value().to_do_list == expected.to_do_list);
        QVERIFY(result.value().completed_tasks == expected.completed_tasks);
    }

    void refuses_saved_state_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("where");

        // Puts a good task in front of the faulty one. The message must then say entry 2, which
        // shows that entries are counted from 1 and that the fault isn't simply blamed on the
        // first.
        const auto one_task = [](const char* members) {
            return QByteArray("{\"to_do_list\": [{\"to_do\": \"a\", \"description\": \"b\", "
                              "\"target_time\": 1}, {") +
                   members + "}]}";
        };
        // A null isn't taken for a missing member: without to_do_list the list is empty, with null
        // the file is refused.
        QTest::newRow("null for to_do_list")
            << QByteArray(R"({"to_do_list": null})") << QString("\"to_do_list\" is not an array");
        QTest::newRow("object for to_do_list")
            << QByteArray(R"({"to_do_list": {}})") << QString("\"to_do_list\" is not an array");
        QTest::newRow("null for completed_tasks") << QByteArray(R"({"completed_tasks": null})")
                                                  << QString("\"completed_tasks\" is not an array");
        QTest::newRow("text for completed_tasks") << QByteArray(R"({"completed_tasks": "a"})")
                                                  << QString("\"completed_tasks\" is not an array");
        QTest::newRow("minutes as text")
            << one_task(R"("to_do": "x", "description": "y", "target_time": "30")")
            << QString("\"target_time\" of entry 2 of \"to_do_list\"");
        // Equal to 30 in value, but written with a fraction. Only a number spelled as an integer
        // is accepted, which is why 3e1 in the next row is refused too.
        QTest::newRow("minutes as 30.0")
            << one_task(R"("to_do": "x", "description": "y", "target_time": 30.0)")
            << QString("\"target_time\" of entry 2 of \"to_do_list\"");
        QTest::newRow("minutes as 3e1")
            << one_task(R"("to_do": "x", "description": "y", "target_time": 3e1)")
            << QString("\"target_time\" of entry 2 of \"to_do_list\"");
        // One more than the largest signed 64-bit value. It still fits in an unsigned one, so a
        // parser may deliver it as a valid integer and the range has to be checked separately.
        QTest::newRow("minutes just past 64 bits signed")
            << one_task(R"("to_do": "x", "description": "y", "target_time": 9223372036854775808)")
            << QString("\"target_time\" of entry 2 of \"to_do_list\"");
        // This is 2 to the power of 64, too large even for an unsigned 64-bit integer, so it takes
        // a different way through a parser than the row above.
        QTest::newRow("minutes beyond 64 bits")
            << one_task(R"("to_do": "x", "description": "y", "target_time": 18446744073709551616)")
            << QString("\"target_time\" of entry 2 of \"to_do_list\"");
        QTest::newRow("minutes below 64 bits")
            << one_task(R"("to_do": "x", "description": "y", "target_time": -9223372036854775809)")
            << QString("\"target_time\" of entry 2 of \"to_do_list\"");
        QTest::newRow("minutes null")
            << one_task(R"("to_do": "x", "description": "y", "target_time": null)")
            << QString("\"target_time\" of entry 2 of \"to_do_list\"");
        // A missing member and a member of the wrong kind have different messages: "has no" here,
        // "is not a text" further down.
        QTest::newRow("no to_do") << one_task(R"("description": "y", "target_time": 1)")
                                  << QString("entry 2 of \"to_do_list\" has no \"to_do\"");
        QTest::newRow("no description")
            << one_task(R"("to_do": "x", "target_time": 1)")
            << QString("entry 2 of \"to_do_list\" has no \"description\"");
        QTest::newRow("no target_time")
            << one_task(R"("to_do": "x", "description": "y")")
            << QString("entry 2 of \"to_do_list\" has no \"target_time\"");
        QTest::newRow("to_do not a text")
            << one_task(R"("to_do": 5, "description": "y", "target_time": 1)")
            << QString("\"to_do\" of entry 2 of \"to_do_list\" is not a text");
        QTest::newRow("description null")
            << one_task(R"("to_do": "x", "description": null, "target_time": 1)")
            << QString("\"description\" of entry 2 of \"to_do_list\" is not a text");
        // Entry 1 this time, since this row doesn't use one_task and the text is the first thing
        // in the list.
        QTest::newRow("task not an object")
            << QByteArray("{\"to_do_list\": [\"Report - outline (30 mins)\"]}")
            << QString("entry 1 of \"to_do_list\" is not an object");
        // Summaries are counted from 1 as well: "a" is entry 1 and the object after it entry 2.
        QTest::newRow("summary not a text")
            << QByteArray(R"({"completed_tasks": ["a", {"b": 1}]})")
            << QString("entry 2 of \"completed_tasks\" is not a text");
        // The object inside would be acceptable; the array around it is what gets refused.
        QTest::newRow("top level an array")
            << QByteArray(R"([{"to_do_list": []}])") << QString("not a JSON object");
        QTest::newRow("top level null") << QByteArray("null") << QString("not a JSON object");
        // The document is a JSON text whose content happens to be {}. It must not be unwrapped and
        // read as an object.
        QTest::newRow("top level a text") << QByteArray(R"("{}")") << QString("not a JSON object");
        QTest::newRow("empty file") << QByteArray() << QString("not valid JSON");
        QTest::newRow("byte-order mark")
            << QByteArray("\xef\xbb\xbf{}") << QString("byte-order mark");
        QTest::newRow("duplicate member") << QByteArray(R"({"to_do_list": [], "to_do_list": []})")
                                          << QString("\"to_do_list\" stands twice");
    }
    void refuses_saved_state() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, where);
        const auto result = SavedState::read(bytes_of(bytes));
        QVERIFY(!result.ok());
        QVERIFY2(QString::fromStdString(result.error()).contains(where), result.error().c_str());
    }

    void reads_history_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}");
        // The dates aren't sorted on reading or writing, and a date with an empty list is kept.
        QTest::newRow("dates out of order kept")
            << QByteArray(R"({"2026-12-15": ["a", "b"], "2026-11-01": [], "2027-01-01": ["c"]})")
            << QByteArray(R"({"2026-12-15": ["a", "b"], "2026-11-01": [], "2027-01-01": ["c"]})");
        QTest::newRow("hand-indented, raw UTF-8")
            << QByteArray("{\n \"2026-12-15\" : [ \"Caf\xc3\xa9\" ]\n}\n")
            << QByteArray(R"({"2026-12-15": ["Caf\u00e9"]})");
    }
    void reads_history() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, written);
        const auto result = History::read(bytes_of(bytes));
        QVERIFY2(result.ok(), result.error().c_str());
        QCOMPARE(QByteArray::fromStdString(result.value().write()), written);
        // The window's reading hands over the same dates and summaries, in the same order.
        const auto shown = shown_days(bytes_of(bytes));
        QVERIFY2(shown.ok(), shown.error().c_str());
        // Reads the written form the way the window does. Equal results show that writing lost or
        // moved nothing the window would show.
        const auto rewritten_shown = shown_days(bytes_of(written));
        QVERIFY(rewritten_shown.ok());
        QCOMPARE(shown.value(), rewritten_shown.value());
    }

    // Only a file that is not JSON, or not an object, is refused, by the window and the wrap-up
    // alike, with the same words.
    void refuses_history_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("where");
        QTest::newRow("top level an array") << QByteArray("[]") << QString("not a JSON object");
        QTest::newRow("top level null") << QByteArray("null") << QString("not a JSON object");
        QTest::newRow("empty file") << QByteArray() << QString("not valid JSON");
        QTest::newRow("invalid JSON")
            << QByteArray(R"({"2026-12-15": [})") << QString("not valid JSON");
        // An object under a date is tolerated, but what is inside it must still be valid JSON;
        // skipping odd values without parsing them would let this through.
        QTest::newRow("invalid JSON inside an odd value")
            << QByteArray(R"({"2026-12-15": {"a": [1,}})") << QString("not valid JSON");
        QTest::newRow("byte-order mark")
            << QByteArray("\xef\xbb\xbf{}") << QString("byte-order mark");
        // Keeping just one of the two lists would lose the summaries of the other, so the whole
        // file is refused.
        QTest::newRow("date twice") << QByteArray(R"({"2026-12-15": ["a"], "2026-12-15": ["b"]})")
                                    << QString("\"2026-12-15\" stands twice");
    }
    void refuses_history() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, where);
        const auto shown = shown_days(bytes_of(bytes));
        QVERIFY(!shown.ok());
        QVERIFY2(QString::fromStdString(shown.error()).contains(where), shown.error().c_str());
        const auto history = History::read(bytes_of(bytes));
        QVERIFY(!history.ok());
        // Compares the full messages, not only the part named in the row, so the two ways of
        // reading can't drift apart in what they tell the user.
        QCOMPARE(history.error(), shown.error());
    }

    // What the wrap-up carries through, the window shows: a value of another kind stands in its
    // place as the file holds it, in the written form, and one line above the dates counts them.
    void shows_odd_values_in_place_data() {
        // A value that is no list stands by itself, indented by two spaces; values in a list get "
        // - " in front like summaries. The text "a" straight under a date keeps its quotes, which
        // tells it from a summary.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("text under a date")
            << QByteArray(R"({"2026-12-14": ["x"], "2026-12-15": "a"})")
            << QString("1 value is not a summary and is shown as the file holds it, under the "
                       "date \"2026-12-15\".\n\n2026-12-14:\n  - x\n\n2026-12-15:\n  \"a\"\n\n");
        // Seven entries, of which "a" and "d" are summaries, leaves the five counted. The numbers
        // and spacing take the written form: 1.50 is shown as 1.5 and {"c" : {}} as {"c": {}}.
        QTest::newRow("values of every kind in a list")
            << QByteArray(R"({"2026-12-15": ["a", 1.50, null, true, ["b"], {"c" : {}}, "d"]})")
            << QString(
                   "5 values are not summaries and are shown as the file holds them, under "
                   "the date \"2026-12-15\".\n\n2026-12-15:\n  - a\n  - 1.5\n  - null\n  - true\n"
                   "  - [\"b\"]\n  - {\"c\": {}}\n  - d\n\n");
        QTest::newRow("an object under a date, non-ASCII escaped as written")
            << QByteArray("{\"d\": {\"n\": [\"\xc3\xa9\", {}]}}")
            << QString("1 value is not a summary and is shown as the file holds it, under the "
                       "date \"d\".\n\nd:\n  {\"n\": [\"\\u00e9\", {}]}\n\n");
        // The first number counts values, the second dates: seven dates give 8 values because "3"
        // holds two. Five dates are named, which leaves "2 more".
        QTest::newRow("many dates: five named, the rest counted")
            << QByteArray(R"({"1": 1, "2": 2, "3": [3, 3], "4": 4, "5": 5, "6": 6, "7": 7})")
            << QString("8 values are not summaries and are shown as the file holds them, under "
                       "the dates \"1\", \"2\", \"3\", \"4\", \"5\" and 2 more.\n\n1:\n  1\n\n2:\n "
                       " 2\n\n3:\n  - 3\n"
                       "  - 3\n\n4:\n  4\n\n5:\n  5\n\n6:\n  6\n\n7:\n  7\n\n");
    }
    void shows_odd_values_in_place() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // The same bytes must also be accepted by the wrap-up's reader, or the window would show a
        // history that can't be filed into.
        QVERIFY(History::read(bytes_of(bytes)).ok());
        const auto shown = history_text(bytes_of(bytes));
        QVERIFY2(shown.ok(), shown.error().c_str());
        QCOMPARE(QString::fromStdString(shown.value()), text);
    }

    void files_summaries_by_date() {
        auto read = History::read(R"({"2026-12-15": ["a"], "2026-12-01": ["old"]})");
        QVERIFY(read.ok());
        History history = std::move(read).value();

        // An existing date that is not the last one still gets the summaries.
        QVERIFY(history.file("2026-12-15", {"b", "c"}).ok());
        QCOMPARE(QByteArray::fromStdString(history.write()),
                 QByteArray(R"({"2026-12-15": ["a", "b", "c"], "2026-12-01": ["old"]})"));
        // A new date goes last, even when earlier than the others.
        QVERIFY(history.file("2026-11-30", {"d"}).ok());
        // An empty list under a new date still creates the date, with an empty array.
        QVERIFY(history.file("2026-12-16", {}).ok());
        QCOMPARE(QByteArray::fromStdString(history.write()),
                 QByteArray(R"({"2026-12-15": ["a", "b", "c"], "2026-12-01": ["old"], )"
                            R"("2026-11-30": ["d"], "2026-12-16": []})"));
        // Filing nothing under a known date changes nothing.
        const std::string before = history.write();
        // The date is already there, so the empty list adds neither a summary nor a second entry
        // for it.
        QVERIFY(history.file("2026-12-01", {}).ok());
        QCOMPARE(history.write(), before);
    }

    // Many dates at once, as from another copy of the history: a known date extended where it
    // stands, each new one before the first later date, a new date named twice filed once;
    // one date that is no array refuses them all.
    void files_many_dates_in_date_order() {
        auto read = History::read(
            R"({"2026-12-15": ["a"], "2026-12-01": ["old"], "2026-12-20": ["z"], "n": 5})");
        QVERIFY(read.ok());
        History history = std::move(read).value();
        // 12-10 goes before 12-15, the first later date in the file, and gathers both x and y.
        // 12-05 ends up before 12-10. 12-15 gets b where it stands, and 12-01 stays after it
        // although it is earlier. 12-25 has only "n" after it, which sorts later as text, so w
        // lands between 12-20 and "n".
        QVERIFY(history
                    .file_in_date_order({{"2026-12-10", {"x"}},
                                         {"2026-12-15", {"b"}},
                                         {"2026-12-10", {"y"}},
                                         {"2026-12-25", {"w"}},
                                         {"2026-12-05", {}}})
                    .ok());
        const QByteArray filed(R"({"2026-12-05": [], "2026-12-10": ["x", "y"], )"
                               R"("2026-12-15": ["a", "b"], "2026-12-01": ["old"], )"
                               R"("2026-12-20": ["z"], "2026-12-25": ["w"], "n": 5})");
        QCOMPARE(QByteArray::fromStdString(history.write()), filed);
        // 12-30 could be filed and comes first in the list, but "n" holds the number 5. The
        // written form must be the same as before, so no part of a refused batch may remain.
        const auto refused = history.file_in_date_order({{"2026-12-30", {"q"}}, {"n", {"r"}}});
        QVERIFY(!refused.ok());
        QCOMPARE(QByteArray::fromStdString(history.write()), filed);
    }

    // A hand-edited history: whatever stands under other dates, and whatever else today's
    // array holds, goes back out unchanged in the written form; only a today that is not an
    // array stops the filing.
    void carries_other_values_through_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("filed"); // with "s" filed under 2026-12-15, or empty
        // Numbers keep their value but take one spelling: -0 becomes 0, 2.50 becomes 2.5, 1E2
        // becomes 100.0, 1e-5 becomes 1e-05 and 1e16 becomes 1e+16, while -0.0 keeps its sign. The
        // integer of 23 digits is beyond 64 bits and must still come out digit for digit.
        QTest::newRow("values of every kind under other dates")
            << QByteArray(json("{'a': {'x': [1, -0, 2.50, 1E2, 1e-5, 1e16, -0.0, true, null], "
                               "'y': {}}, 'b': 'text', 'c': 12345678901234567890123, "
                               "'d': [[], {}, 0.1]}")
                              .c_str())
            << QByteArray(json("{'a': {'x': [1, 0, 2.5, 100.0, 1e-05, 1e+16, -0.0, true, null], "
                               "'y': {}}, 'b': 'text', 'c': 12345678901234567890123, "
                               "'d': [[], {}, 0.1], '2026-12-15': ['s']}")
                              .c_str());
        // The new summary goes after the last value whatever kinds stand before it; nothing is
        // sorted out or converted.
        QTest::newRow("today's array holds other values")
            << QByteArray(json("{ '2026-12-15' : [ 7, 'a' , {'k': false} ] }").c_str())
            << QByteArray(json("{'2026-12-15': [7, 'a', {'k': false}, 's']}").c_str());
        // The empty second column stands for a refusal, here and in the next row.
        QTest::newRow("today holds a number")
            << QByteArray(json("{'2026-12-15': 5}").c_str()) << QByteArray();
        QTest::newRow("today holds an object")
            << QByteArray(json("{'2026-12-15': {'s': []}}").c_str()) << QByteArray();
    }
    void carries_other_values_through() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, filed);
        auto history = History::read(bytes_of(bytes));
        QVERIFY2(history.ok(), history.error().c_str());
        const std::string before = history.value().write();
        const auto added = history.value().file("2026-12-15", {"s"});
        // Filing must succeed exactly when the row names an expected result.
        QCOMPARE(added.ok(), !filed.isEmpty());
        if (!added.ok()) {
            QVERIFY2(added.error().find("\"2026-12-15\" is not an array") != std::string::npos,
                     added.error().c_str());
            QCOMPARE(history.value().write(), before); // nothing changed
            return;
        }
        QCOMPARE(QByteArray::fromStdString(history.value().write()), filed);
    }

    // The largest double is about 1.8e308, so 1e400 would turn into infinity, which JSON has no
    // way to write. The message quotes the number as the file spells it.
    void refuses_a_number_beyond_a_double() {
        const auto history = History::read(R"({"a": [1e400]})");
        QVERIFY(!history.ok());
        QVERIFY2(history.error().find("\"1e400\" is too large") != std::string::npos,
                 history.error().c_str());
    }

    // A refusal says where the reading stopped, so the place can be found in an editor.
    void says_where_the_reading_stopped_data() {
        // Lines and columns count from 1. In the row for a text never closed, the opening quote is
        // at column 3 and its 1048576 letters fill columns 4 to 1048579, the last place the
        // message names.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");
        // In the third line the three spaces are followed by 2 at column 4 and a comma at 5; the
        // second comma, at column 6, is the one that can't stand there.
        QTest::newRow("syntax, third line") << QByteArray("{\n  \"a\": [1,\n   2,, 3]\n}")
                                            << QString("line 3, column 6, at \"   2,, 3]\"");
        // The brace that comes where the e of true is expected is character 11. Each é takes two
        // bytes, so counting bytes would give 13.
        QTest::newRow("columns count characters, not bytes")
            << QByteArray("{\"\xc3\xa9\xc3\xa9\": tru}")
            << QString("line 1, column 11, at \"{\"\u00e9\u00e9\": tru}\"");
        // The text ends too early, so the place named is its last character, the bracket at column
        // 7.
        QTest::newRow("cut short") << QByteArray("{\"a\": [") << QString("line 1, column 7");
        // Named by where it begins, not spelled out whole.
        QTest::newRow("a long text never closed")
            << "{\"to_do_list\": [], \"completed_tasks\": [\n  \"" + QByteArray(1 << 20, 'x')
            << QString("the text that begins at line 2, column 3 is broken: it never ends (no "
                       "closing quote before the end, line 2, column 1048579)");
        // The text before it puts the opening quote at column 40; 5000 letters fill columns 41 to
        // 5040, and the tab is at 5041. Both places are named, as they can be far apart.
        QTest::newRow("a long text broken by a tab")
            << "{\"to_do_list\": [], \"completed_tasks\": [\"" + QByteArray(5000, 'x') + "\tx\"]}"
            << QString("the text that begins at line 1, column 40 is broken: it holds the "
                       "control character U+0009 unescaped (line 1, column 5041)");
        // The brace, line break, space and the three characters of "a" are bytes 1 to 6, so the
        // NUL is byte 7. On its own line it is column 5. The explicit length keeps the bytes after
        // it in the array.
        QTest::newRow("NUL byte") << QByteArray("{\n \"a\"\0: 1}", 11)
                                  << QString("NUL byte stands at byte 7 (line 2, column 5)");
        // Column 4 is the closing quote of the second "a": the repetition is known only once the
        // whole name has been read.
        QTest::newRow("repeated name")
            << QByteArray("{\"a\": 1,\n \"a\": 2}")
            << QString("the name \"a\" stands twice in one object (line 2, column 4)");
        // The number fills columns 52 to 55 and the place named is the brace after it, at 56. The
        // message gives 30.0 as it was written, not shortened to 30.
        QTest::newRow("shape, after the value")
            << QByteArray(json("{'to_do_list': [\n {'to_do': 'a', 'description': 'b', "
                               "'target_time': 30.0}]}")
                              .c_str())
            << QString("\"target_time\" of entry 1 of \"to_do_list\" is not a whole number of "
                       "minutes (it is 30.0) (line 2, column 56)");
    }
    void says_where_the_reading_stopped() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        // All rows go through the saved-state reader, so those about syntax and the one about
        // shape are held to the same way of naming a place.
        const auto state = SavedState::read(bytes_of(bytes));
        QVERIFY(!state.ok());
        QVERIFY2(QString::fromStdString(state.error()).contains(said), state.error().c_str());
        // Short enough to read in a message box, whatever the file holds.
        QVERIFY2(state.error().size() < 300, state.error().c_str());
    }

    // The record of a wrap-up reads back as written, with what was filed or, from an earlier
    // version, without it.
    void the_wrap_up_record_reads_back_data() {
        QTest::addColumn<bool>("with_filed");
        QTest::addColumn<QStringList>("summaries");
        QTest::newRow("an earlier version's") << false << QStringList{};
        // A record with an empty list of filed summaries is different from one without any filed
        // part, and the difference must survive writing and reading.
        QTest::newRow("nothing filed") << true << QStringList{};
        // Quotes, a backslash, a line break, an empty text and a character outside the 16-bit
        // range, each of which the writer could get wrong when escaping.
        QTest::newRow("tricky summaries")
            << true << QStringList{"\"q\" \\ \u00e9\n", "", "\U0001F600 - x Target: 5 mins"};
    }
    void the_wrap_up_record_reads_back() {
        QFETCH(bool, with_filed);
        QFETCH(QStringList, summaries);
        // Starts without a filed part, as the nullopt at the end says; that is how the row for an
        // earlier version is written out.
        WrapUpRecord record{{true, 2049, 7, 120, 1765792800123456789, 0},
                            R"({"to_do_list": [], "completed_tasks": []})",
                            FileIdentity{},
                            std::nullopt};
        if (with_filed) {
            // Makes the filed part present before its members are set, so it counts as there even
            // when no summary is added.
            record.filed.emplace();
            record.filed->date = "2026-12-15";
            record.filed->entries_before = 12;
            for (const QString& summary : summaries)
                record.filed->summaries.push_back(summary.toStdString());
        }
        const auto read = WrapUpRecord::read(record.write());
        QVERIFY2(read.ok(), read.error().c_str());
        QVERIFY(read.value().history.same_file(record.history));
        QCOMPARE(read.value().saved_state, record.saved_state);
        QVERIFY(read.value().saved_state_before == record.saved_state_before);
        // Compares the optionals themselves: equal only if both are absent, or both are present
        // with the same contents.
        QVERIFY(read.value().filed == record.filed);
        // A filed part that is a list in a list, and below it a filed_after that is a text, must
        // lead to a refusal, not to a record that quietly leaves them out.
        QVERIFY(!WrapUpRecord::read(R"({"history": "1:2:3:4", "saved_state": "", "filed": [[]]})")
                     .ok());
        QVERIFY(
            !WrapUpRecord::read(R"({"history": "1:2:3:4", "saved_state": "", "filed_after": "x"})")
                 .ok());
    }

    // Whether a history holds what a wrap-up filed: the summaries right after what the date
    // held before, whatever follows or stands elsewhere.
    void tells_whether_a_history_holds_what_was_filed_data() {
        // The column "before" is how many entries the date held before the wrap-up, and so the
        // index at which the filed summaries must begin.
        QTest::addColumn<QString>("history");
        QTest::addColumn<int>("before");
        QTest::addColumn<QStringList>("summaries");
        QTest::addColumn<bool>("holds");
        QTest::newRow("filed on a new date")
            << "{'2026-12-15': ['a', 'b']}" << 0 << QStringList{"a", "b"} << true;
        // One entry was there before, so the comparison starts at index 1 and finds a.
        QTest::newRow("after earlier ones")
            << "{'2026-12-15': ['x', 'a']}" << 1 << QStringList{"a"} << true;
        QTest::newRow("more filed since")
            << "{'2026-12-15': ['a', 'z']}" << 0 << QStringList{"a"} << true;
        // The a that is there was counted as present before the wrap-up. The search starts at
        // index 1, past the end, so an equal summary from earlier isn't mistaken for the filed
        // one.
        QTest::newRow("not yet filed") << "{'2026-12-15': ['a']}" << 1 << QStringList{"a"} << false;
        QTest::newRow("no such date") << "{'2026-12-14': ['a']}" << 0 << QStringList{"a"} << false;
        QTest::newRow("another summary there")
            << "{'2026-12-15': ['b']}" << 0 << QStringList{"a"} << false;
        // The number 5 isn't the text "5"; a value of another kind never matches a summary.
        QTest::newRow("an odd value there")
            << "{'2026-12-15': [5]}" << 0 << QStringList{"5"} << false;
        QTest::newRow("under another date only")
            << "{'2026-12-14': ['x'], '2026-12-16': ['a']}" << 0 << QStringList{"a"} << false;
        // Nothing was to be filed and the date exists, so the history holds it.
        QTest::newRow("an empty wrap-up") << "{'2026-12-15': []}" << 0 << QStringList{} << true;
    }
    void tells_whether_a_history_holds_what_was_filed() {
        QFETCH(QString, history);
        QFETCH(int, before);
        QFETCH(QStringList, summaries);
        QFETCH(bool, holds);
        std::vector<std::string> filed;
        for (const QString& summary : summaries)
            filed.push_back(summary.toStdString());
        const auto found = holds_filed(json(history.toStdString()), "2026-12-15",
                                       static_cast<std::size_t>(before), filed);
        QVERIFY2(found.ok(), found.error().c_str());
        QCOMPARE(found.value(), holds);
        // A history that isn't an object gives an error, not a plain false, so that "can't tell"
        // stays apart from "not filed".
        QVERIFY(!holds_filed("[]", "2026-12-15", 0, filed).ok());
    }

    void history_text_lists_dates_data() {
        // Each date gives its name with a colon, one line for each summary and a blank line to
        // close it. No dates give an empty text.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("no dates") << QByteArray("{}") << QString("");
        QTest::newRow("two summaries") << QByteArray(R"({"2026-12-15": ["a", "b"]})")
                                       << QString("2026-12-15:\n  - a\n  - b\n\n");
        QTest::newRow("date with no summaries")
            << QByteArray(R"({"2026-12-15": []})") << QString("2026-12-15:\n\n");
        QTest::newRow("dates in file order")
            << QByteArray(R"({"2026-12-15": ["x"], "2026-12-01": [], "2026-12-16": ["y", "z"]})")
            << QString("2026-12-15:\n  - x\n\n2026-12-01:\n\n2026-12-16:\n  - y\n  - z\n\n");
        // A summary is shown decoded, with é and plain quotes, whereas the odd values in the test
        // above keep their escapes.
        QTest::newRow("summary keeps its own text")
            << QByteArray("{\"d\": [\"Caf\\u00e9 - \\\"q\\\" Target: 5 mins, Actual: 0.12 mins\"]}")
            << QString("d:\n  - Caf\u00e9 - \"q\" Target: 5 mins, Actual: 0.12 mins\n\n");
    }
    void history_text_lists_dates() {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        const auto shown = history_text(bytes_of(file));
        QVERIFY2(shown.ok(), shown.error().c_str());
        QCOMPARE(QString::fromStdString(shown.value()), text);
    }

    // With "|" ending a line and "#" a paragraph, three lines to a paragraph at most.
    void history_text_breaks_long_dates_data() {
        // The third line of a paragraph ends with "#" in place of "|", and the end of each date
        // adds a "#" of its own. This is why a date whose last line fills a paragraph ends in
        // "##".
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("within one paragraph")
            << QByteArray(R"({"d": ["a"]})") << QString("d:|  - a|#");
        QTest::newRow("ending where a paragraph does")
            << QByteArray(R"({"d": ["a", "b"], "e": []})") << QString("d:|  - a|  - b##e:|#");
        // The date's name counts as a line, so there are seven: name, a, b, then 7, c, e, then f
        // alone. The odd value 7 takes up a line like a summary.
        QTest::newRow("past two paragraphs") << QByteArray(R"({"d": ["a", "b", 7, "c", "e", "f"]})")
                                             << QString("d:|  - a|  - b#  - 7|  - c|  - e#  - f|#");
        // The first date uses two lines. If the count ran on, the line "e:" would be the third and
        // end its paragraph; instead "e:", b and c fill one together.
        QTest::newRow("counted afresh for each date")
            << QByteArray(R"({"d": ["a"], "e": ["b", "c"]})")
            << QString("d:|  - a|#e:|  - b|  - c##");
    }
    void history_text_breaks_long_dates() {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        std::string shown;
        // Built with a line ending, a paragraph ending and the number of lines to a paragraph. The
        // text comes out in pieces through the callback, so shown must outlive the builder.
        HistoryText builder({"|", "#", 3}, [&shown](std::string_view piece) { shown += piece; });
        const std::string bytes = bytes_of(file);
        BytesInMemory source(bytes);
        QVERIFY(visit_history(source, builder).ok());
        // Called once the whole history has been visited and before the text is compared, as the
        // builder isn't told of the end in any other way here.
        builder.finish();
        QCOMPARE(QString::fromStdString(shown), text);
    }
};

// Needs no display, as the reading and the history text are tested here without any widget.
QTEST_GUILESS_MAIN(TestFileFormats)
#include "test_file_formats.moc"
