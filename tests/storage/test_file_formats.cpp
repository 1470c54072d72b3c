// Reading the two data files: strict JSON, then the accepted shape of each file, with a
// refusal that says where the content went wrong.
#include "storage/history.h"
#include "storage/json_reader.h"
#include "storage/json_writer.h"
#include "storage/saved_state.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string bytes_of(const QByteArray& array) {
    return std::string(array.constData(), static_cast<std::size_t>(array.size()));
}

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Valid JSON that the reader refuses on purpose: a repeated member name would otherwise
// silently drop one of the two values.
bool repeats_a_name(const QString& case_name) {
    return case_name.startsWith(QLatin1String("y_object_duplicated_key"));
}

using Days = std::vector<std::pair<std::string, std::vector<std::string>>>;

Days days_of(const History& history) {
    Days days;
    for (const History::Day& day : history.days())
        days.emplace_back(day.date, day.summaries);
    return days;
}

class RecordingVisitor final : public History::Visitor {
public:
    void date(std::string_view date) override {
        days.emplace_back(date, std::vector<std::string>{});
    }
    void summary(std::string_view summary) override { days.back().second.emplace_back(summary); }
    void restart() override { days.clear(); }

    Days days;
};

} // namespace

Q_DECLARE_METATYPE(SavedState)

// Expected bytes avoid \" inside raw strings: moc misreads it and loses the slots after it.
class TestFileFormats : public QObject {
    Q_OBJECT

private slots:
    void parses_the_conformance_suite_data() {
        const QString suite = qEnvironmentVariable("KELVOTH_JSON_SUITE");
        if (suite.isEmpty() || !QDir(suite).exists())
            QSKIP("KELVOTH_JSON_SUITE does not name the JSON parsing suite");
        QTest::addColumn<QString>("path");
        const QStringList names = QDir(suite).entryList({"*.json"}, QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << QDir(suite).filePath(name);
    }
    void parses_the_conformance_suite() {
        QFETCH(QString, path);
        const QString name = QFileInfo(path).fileName();
        const auto result = parse_json_document(bytes_of(file_bytes(path)));
        if (repeats_a_name(name)) {
            QVERIFY(!result.ok());
            QVERIFY2(result.error().find("stands twice") != std::string::npos,
                     result.error().c_str());
        } else if (name.startsWith('y')) {
            QVERIFY2(result.ok(), result.error().c_str());
            // Whatever the reader accepts, the writer writes as ASCII that reads back equal.
            const std::string out = write_json(result.value());
            for (const char c : out)
                QVERIFY2(static_cast<unsigned char>(c) < 0x80, out.c_str());
            QVERIFY2(nlohmann::ordered_json::parse(out) == result.value(), out.c_str());
        } else if (name.startsWith('n')) {
            QVERIFY2(!result.ok(), qPrintable(name));
            QVERIFY(!result.error().empty());
        }
        // i_ cases may go either way; reaching here without a crash is the test.
    }

    void refuses_documents_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("byte-order mark")
            << QByteArray("\xef\xbb\xbf{}") << QString("byte-order mark");
        QTest::newRow("byte-order mark before a full saved state")
            << QByteArray("\xef\xbb\xbf{\"to_do_list\": [], \"completed_tasks\": []}")
            << QString("byte-order mark");
        QTest::newRow("empty") << QByteArray("") << QString("not valid JSON");
        QTest::newRow("white space only") << QByteArray(" \n") << QString("not valid JSON");
        QTest::newRow("cut short") << QByteArray("{\"to_do_list\": [") << QString("not valid JSON");
        QTest::newRow("trailing text") << QByteArray("{} x") << QString("not valid JSON");
        // The library would stop at a NUL byte as at the end and ignore what follows.
        QTest::newRow("NUL after the value") << QByteArray("{}\0", 3) << QString("NUL");
        QTest::newRow("text hidden after a NUL")
            << QByteArray("{\"to_do_list\": []}\0{\"x", 22) << QString("NUL");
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
        const auto result = parse_json_document(bytes_of(bytes));
        QVERIFY(!result.ok());
        QVERIFY2(QString::fromStdString(result.error()).contains(reason), result.error().c_str());
    }

    void same_name_in_sibling_objects_is_no_duplicate() {
        const auto result = parse_json_document(
            R"({"to_do_list": [{"to_do": "a"}, {"to_do": "b"}], "x": {"to_do": 1}})");
        QVERIFY2(result.ok(), result.error().c_str());
    }

    void reads_saved_state_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<SavedState>("expected");

        QTest::newRow("empty object") << QByteArray("{}") << SavedState{};
        QTest::newRow("both members")
            << QByteArray(R"({"to_do_list": [{"to_do": "Report", "description": "outline", )"
                          R"("target_time": 30}], "completed_tasks": ["a", "b"]})")
            << SavedState{{{"Report", "outline", 30}}, {"a", "b"}};
        QTest::newRow("only to_do_list")
            << QByteArray(
                   R"({"to_do_list": [{"to_do": "a", "description": "", "target_time": -4}]})")
            << SavedState{{{"a", "", -4}}, {}};
        QTest::newRow("only completed_tasks")
            << QByteArray(R"({"completed_tasks": ["done"]})") << SavedState{{}, {"done"}};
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
        QVERIFY(result.value().to_do_list == expected.to_do_list);
        QVERIFY(result.value().completed_tasks == expected.completed_tasks);
    }

    void refuses_saved_state_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("where");

        const auto one_task = [](const char* members) {
            return QByteArray("{\"to_do_list\": [{\"to_do\": \"a\", \"description\": \"b\", "
                              "\"target_time\": 1}, {") +
                   members + "}]}";
        };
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
        QTest::newRow("minutes as 30.0")
            << one_task(R"("to_do": "x", "description": "y", "target_time": 30.0)")
            << QString("\"target_time\" of entry 2 of \"to_do_list\"");
        QTest::newRow("minutes as 3e1")
            << one_task(R"("to_do": "x", "description": "y", "target_time": 3e1)")
            << QString("\"target_time\" of entry 2 of \"to_do_list\"");
        QTest::newRow("minutes just past 64 bits signed")
            << one_task(R"("to_do": "x", "description": "y", "target_time": 9223372036854775808)")
            << QString("\"target_time\" of entry 2 of \"to_do_list\"");
        QTest::newRow("minutes beyond 64 bits")
            << one_task(R"("to_do": "x", "description": "y", "target_time": 18446744073709551616)")
            << QString("\"target_time\" of entry 2 of \"to_do_list\"");
        QTest::newRow("minutes below 64 bits")
            << one_task(R"("to_do": "x", "description": "y", "target_time": -9223372036854775809)")
            << QString("\"target_time\" of entry 2 of \"to_do_list\"");
        QTest::newRow("minutes null")
            << one_task(R"("to_do": "x", "description": "y", "target_time": null)")
            << QString("\"target_time\" of entry 2 of \"to_do_list\"");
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
        QTest::newRow("task not an object")
            << QByteArray("{\"to_do_list\": [\"Report - outline (30 mins)\"]}")
            << QString("entry 1 of \"to_do_list\" is not an object");
        QTest::newRow("summary not a text")
            << QByteArray(R"({"completed_tasks": ["a", {"b": 1}]})")
            << QString("entry 2 of \"completed_tasks\" is not a text");
        QTest::newRow("top level an array")
            << QByteArray(R"([{"to_do_list": []}])") << QString("not a JSON object");
        QTest::newRow("top level null") << QByteArray("null") << QString("not a JSON object");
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
        // Visiting hands over the same days, in the same order.
        RecordingVisitor visitor;
        QCOMPARE(History::visit(bytes_of(bytes), visitor), std::nullopt);
        QCOMPARE(visitor.days, days_of(result.value()));
    }

    void refuses_history_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("where");
        QTest::newRow("top level an array") << QByteArray("[]") << QString("not a JSON object");
        QTest::newRow("top level null") << QByteArray("null") << QString("not a JSON object");
        QTest::newRow("text under a date") << QByteArray(R"({"2026-12-14": [], "2026-12-15": "a"})")
                                           << QString("\"2026-12-15\" is not an array");
        QTest::newRow("null under a date")
            << QByteArray(R"({"2026-12-15": null})") << QString("\"2026-12-15\" is not an array");
        QTest::newRow("number in a date's array")
            << QByteArray(R"({"2026-12-15": ["a", 1]})")
            << QString("entry 2 under \"2026-12-15\" is not a text");
        QTest::newRow("array in a date's array")
            << QByteArray(R"({"2026-12-15": [["a"]]})")
            << QString("entry 1 under \"2026-12-15\" is not a text");
        QTest::newRow("empty file") << QByteArray() << QString("not valid JSON");
        QTest::newRow("invalid JSON")
            << QByteArray(R"({"2026-12-15": [})") << QString("not valid JSON");
        QTest::newRow("byte-order mark")
            << QByteArray("\xef\xbb\xbf{}") << QString("byte-order mark");
        QTest::newRow("date twice") << QByteArray(R"({"2026-12-15": ["a"], "2026-12-15": ["b"]})")
                                    << QString("\"2026-12-15\" stands twice");
    }
    void refuses_history() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, where);
        const auto result = History::read(bytes_of(bytes));
        QVERIFY(!result.ok());
        QVERIFY2(QString::fromStdString(result.error()).contains(where), result.error().c_str());
        RecordingVisitor visitor;
        QCOMPARE(History::visit(bytes_of(bytes), visitor), std::optional(result.error()));
    }

    void files_summaries_by_date() {
        auto read = History::read(R"({"2026-12-15": ["a"], "2026-12-01": ["old"]})");
        QVERIFY(read.ok());
        History history = std::move(read).value();

        // An existing date that is not the last one still gets the summaries.
        history.file("2026-12-15", {"b", "c"});
        QCOMPARE(QByteArray::fromStdString(history.write()),
                 QByteArray(R"({"2026-12-15": ["a", "b", "c"], "2026-12-01": ["old"]})"));
        // A new date goes last, even when earlier than the others.
        history.file("2026-11-30", {"d"});
        history.file("2026-12-16", {});
        QCOMPARE(QByteArray::fromStdString(history.write()),
                 QByteArray(R"({"2026-12-15": ["a", "b", "c"], "2026-12-01": ["old"], )"
                            R"("2026-11-30": ["d"], "2026-12-16": []})"));
        // Filing nothing under a known date changes nothing.
        const std::string before = history.write();
        history.file("2026-12-01", {});
        QCOMPARE(history.write(), before);
    }

    void history_text_lists_dates_data() {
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
        QTest::newRow("summary keeps its own text")
            << QByteArray("{\"d\": [\"Caf\\u00e9 - \\\"q\\\" Target: 5 mins, Actual: 0.12 mins\"]}")
            << QString("d:\n  - Caf\u00e9 - \"q\" Target: 5 mins, Actual: 0.12 mins\n\n");
    }
    void history_text_lists_dates() {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        const auto history = History::read(bytes_of(file));
        QVERIFY2(history.ok(), history.error().c_str());
        QCOMPARE(QString::fromStdString(history_text(history.value())), text);
    }
};

QTEST_GUILESS_MAIN(TestFileFormats)
#include "test_file_formats.moc"
