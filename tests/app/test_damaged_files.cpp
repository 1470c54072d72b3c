// Hand-edited and damaged data files met by the running program: every file is either
// taken in its accepted shape or refused with a message that names it and says what is
// wrong, its bytes kept, quickly, and without a crash.
#include "app/list_box.h"
#include "storage/saved_state.h"
#include "tests/support/app_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <optional>
#include <string>

// Puts a broken or unusual data file into a fresh home, starts the app on it and judges the
// outcome by the recorded message boxes, by what the app holds or shows, and by the names and
// bytes of the files on disk. One table covers the saved state, which is read at start; the other
// covers the history, which is met at the wrap-up and in the history window. A refused saved state
// is moved aside under a new name, while a refused history stays where it is. Large inputs come
// from fixed seeds, so an expected message can quote their first letters.
Q_DECLARE_METATYPE(SavedState)

namespace {

// Takes the length from the string, so bytes after a NUL are kept; a conversion through a C string
// would cut the NUL rows short.
QByteArray bytes(const std::string& text) { return QByteArray::fromStdString(text); }

// Far beyond the 512 levels the messages name, and deep enough that a reader calling itself once
// per level could run out of stack.
constexpr std::size_t deep = 100000;
// 50 << 20 is 52,428,800 bytes.
constexpr std::size_t big = std::size_t{50} << 20;
// A hang fails the run through CTest's time limit; speed itself is measured in bench/.

std::string nested_arrays(std::size_t depth) {
    // A depth of 3 gives [[[]]].
    return std::string(depth, '[') + std::string(depth, ']');
}

// A depth of 2 gives {"a": {"a": 1}}; the 1 in the middle keeps the innermost object from being
// empty.
std::string nested_objects(std::size_t depth) {
    std::string text;
    // A level takes seven characters, six to open and one to close, so 8 per level plus the 1 is
    // enough to avoid regrowing.
    text.reserve(depth * 8 + 1);
    for (std::size_t i = 0; i < depth; ++i)
        text += "{\"a\": ";
    text += '1';
    text.append(depth, '}');
    return text;
}

// Letters and spaces, fixed by the seed: no quote, backslash or NUL to end or spoil it.
std::string filler(std::size_t size) {
    std::string text(size, ' ');
    std::uint32_t state = 12345;
    for (char& c : text) {
        // Unsigned arithmetic wraps at 32 bits by definition, so each platform produces the same
        // text. The name quoted in the expected messages depends on this seed and these constants.
        state = state * 1664525u + 1013904223u;
        // Uses the top byte, because the low bits of such a generator repeat quickly. 0 to 25
        // become letters and 26 a space: the first state is 87628868, its top byte is 5, and that
        // gives 'f'.
        const std::uint32_t pick = (state >> 24) % 27;
        c = pick == 26 ? ' ' : static_cast<char>('a' + pick);
    }
    return text;
}

// Arbitrary bytes, NULs and invalid UTF-8 included, fixed by the seed.
std::string noise(std::size_t size) {
    std::string text(size, '\0');
    std::uint32_t state = 987654321;
    for (char& c : text) {
        // The first byte comes out as 16, a control character that cannot begin a JSON value, so
        // the noise is refused from its start.
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return text;
}

// Puts minutes in as a raw JSON token, so a row can pass 30.5, true or, with its own quotes,
// "30.5".
std::string with_target_time(const std::string& minutes) {
    return json("{'to_do_list': [{'to_do': 'a', 'description': 'b', 'target_time': ") + minutes +
           "}], \"completed_tasks\": []}";
}

// A complete, valid document. Rows cut it short, so the cut is the only thing wrong with them.
const std::string a_saved_state =
    json("{'to_do_list': [{'to_do': 'Report', 'description': 'outline', 'target_time': 30}], "
         "'completed_tasks': ['s']}");

// Joins the boxes into one text for a failure message, so an unexpected box shows what it said.
QString box_texts(const RecordingMessages& messages) {
    QStringList texts;
    for (const auto& box : messages.boxes)
        texts << box.title + ": " + box.text;
    return texts.join('\n');
}

// Uses the text area without a check, so the caller must have verified the window first.
QString window_text(QWidget* window) { return history_text_area(window)->toPlainText(); }

} // namespace

class TestDamagedFiles : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name after each row, passed or failed, so a history window
    // left open by one row cannot be taken for the next one's.
    void cleanup() { close_history_windows(); }

    // An empty reason marks a row the accepted shape takes; `expected` is then what loads.
    void damaged_saved_state_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        // Can be a column because SavedState is declared as a metatype above.
        QTest::addColumn<SavedState>("expected");

        // The empty SavedState only fills the column; the test does not compare with it when a
        // reason is given.
        const auto refused = [](const char* name, const std::string& file, const char* reason) {
            QTest::newRow(name) << bytes(file) << QString(reason) << SavedState{};
        };
        const auto accepted = [](const char* name, const std::string& file, SavedState state) {
            QTest::newRow(name) << bytes(file) << QString() << std::move(state);
        };
        // The same content as a_saved_state. Rows with extra members expect exactly this, which
        // shows that the extras are ignored.
        const SavedState report{{{"Report", "outline", 30}}, {"s"}};

        // Empty, byte-order mark, null queue, minutes as text, a summary that is not a text
        // and a top level that is not an object are rows of test_saved_state_operations.
        refused("NUL bytes only, as after a crash that kept the size", std::string(4096, '\0'),
                "NUL byte stands at byte 1");
        // Positions count from 1: the text before the NUL is 19 bytes long, so the NUL is byte 20.
        refused("NUL byte inside a valid document",
                json("{'to_do_list': [], ") + std::string(1, '\0') + json("'completed_tasks': []}"),
                "NUL byte stands at byte 20");
        refused("written document cut one byte short",
                a_saved_state.substr(0, a_saved_state.size() - 1), "not valid JSON");
        // The first 30 characters end inside the task's name, just after "Rep".
        refused("cut inside a text", a_saved_state.substr(0, 30), "not valid JSON");
        // The byte E9 is an accented e in Latin-1, but in UTF-8 it opens a three-byte sequence,
        // which the closing quote then breaks.
        refused("invalid UTF-8 in a text (Latin-1 accent)",
                json("{'to_do_list': [{'to_do': 'Caf\xe9', 'description': '', "
                     "'target_time': 1}]}"),
                "not valid JSON");
        refused("invalid UTF-8 outside a text", json("{'to_do_list': []\xff}"), "not valid JSON");
        // C0 AF is a two-byte spelling of "/", which UTF-8 allows only as one byte.
        refused("overlong UTF-8 in a text", json("{'completed_tasks': ['\xc0\xaf']}"),
                "not valid JSON");
        // ED A0 80 would decode to U+D800, half of a surrogate pair and not a character.
        refused("UTF-8 encoded surrogate in a text", json("{'completed_tasks': ['\xed\xa0\x80']}"),
                "not valid JSON");
        refused("lone surrogate escape", json("{'completed_tasks': ['a\\ud800']}"),
                "not valid JSON");
        refused("lone low surrogate escape", json("{'completed_tasks': ['\\udc00b']}"),
                "not valid JSON");
        // Many parsers keep the last of two equal names, which here would silently drop the
        // summary 'a'.
        refused("duplicate top-level member",
                json("{'to_do_list': [], 'completed_tasks': ['a'], 'completed_tasks': []}"),
                "\"completed_tasks\" stands twice");
        refused("duplicate member in a task",
                json("{'to_do_list': [{'to_do': 'a', 'description': 'b', 'target_time': 1, "
                     "'target_time': 2}]}"),
                "\"target_time\" stands twice");
        refused("100,000 nested arrays as to_do_list",
                json("{'to_do_list': ") + nested_arrays(deep) + json(", 'completed_tasks': []}"),
                "nested deeper than 512 levels");
        refused("100,000 nested arrays as an extra member",
                json("{'to_do_list': [], 'completed_tasks': [], 'x': ") + nested_arrays(deep) + "}",
                "nested deeper than 512 levels");
        refused("100,000 nested objects as an extra member",
                json("{'to_do_list': [], 'x': ") + nested_objects(deep) + "}",
                "nested deeper than 512 levels");
        refused("100,000 nested arrays, the whole file", nested_arrays(deep),
                "nested deeper than 512 levels");
        // The outer object counts as a level, so 512 arrays inside it make 513. The accepted row
        // with 511 arrays makes exactly 512; together they fix the limit.
        refused("nesting of 513 levels as an extra member",
                json("{'completed_tasks': ['s'], 'x': ") + nested_arrays(512) + "}",
                "nested deeper than 512 levels");
        // The file is also cut off, but level 513 is reached long before its end, so the depth is
        // what gets reported.
        refused("100,000 opening brackets, never closed", std::string(deep, '['),
                "nested deeper than 512 levels");
        refused("50 MB of opening brackets", std::string(big, '['),
                "nested deeper than 512 levels");
        refused("50 MB of noise", noise(big), "not valid JSON");
        // The filler holds no quote, so the text runs on to the end of the file.
        refused("50 MB text never closed",
                json("{'to_do_list': [], 'completed_tasks': ['") + filler(big), "not valid JSON");
        // The name is 1,048,576 characters long; the message quotes the first 40 and then three
        // dots.
        refused("1 MB member name, twice",
                "{\"" + filler(1 << 20) + "\": 1, \"" + filler(1 << 20) + "\": 2}",
                "the name \"feeaqbsfrlkbesrjucwalhattakmwczbkulddkxb...\" stands twice");
        // This is 2 to the power 64, one more than even an unsigned 64-bit number can hold.
        refused("target_time beyond 64 bits", with_target_time("18446744073709551616"),
                "\"target_time\" of entry 1 of \"to_do_list\" is not a whole number");
        // This is 2 to the power 63. It still fits an unsigned 64-bit number, so a reader that
        // accepts those must refuse it all the same and not let it wrap to a negative value.
        refused("target_time just past the largest 64-bit value",
                with_target_time("9223372036854775808"), "\"target_time\" of entry 1");
        refused("target_time below the smallest 64-bit value",
                with_target_time("-99999999999999999999"), "\"target_time\" of entry 1");
        // Beyond the range of a double, which ends near 1.8e308, so the parser itself gives up and
        // no entry is named.
        refused("target_time past the range of any number", with_target_time("1e400"),
                "not valid JSON");
        refused("target_time with a fraction", with_target_time("30.5"),
                "\"target_time\" of entry 1");
        refused("target_time as a text with a fraction", with_target_time("\"30.5\""),
                "\"target_time\" of entry 1");
        // In C++ true converts to 1, so it must be refused by its type and not by its value.
        refused("target_time true", with_target_time("true"), "\"target_time\" of entry 1");
        refused("task without a description",
                json("{'to_do_list': [{'to_do': 'a', 'target_time': 1}]}"),
                "entry 1 of \"to_do_list\" has no \"description\"");
        refused("task without a to_do",
                json("{'to_do_list': [{'description': 'b', 'target_time': 1}]}"),
                "entry 1 of \"to_do_list\" has no \"to_do\"");
        refused("empty task object", json("{'to_do_list': [{}]}"),
                "entry 1 of \"to_do_list\" has no \"to_do\"");
        // A null is refused although a missing member is accepted, as the rows without
        // completed_tasks show.
        refused("null for completed_tasks", json("{'to_do_list': [], 'completed_tasks': null}"),
                "\"completed_tasks\" is not an array");
        refused("object for to_do_list", json("{'to_do_list': {'to_do': 'a'}}"),
                "\"to_do_list\" is not an array");
        refused("queue line text in place of a task",
                json("{'to_do_list': ['Report - outline (30 mins)']}"),
                "entry 1 of \"to_do_list\" is not an object");
        refused("null in place of a task", json("{'to_do_list': [null]}"),
                "entry 1 of \"to_do_list\" is not an object");
        refused("to_do as a number",
                json("{'to_do_list': [{'to_do': 5, 'description': 'b', 'target_time': 1}]}"),
                "\"to_do\" of entry 1 of \"to_do_list\" is not a text");
        refused("summary as a list", json("{'completed_tasks': [['a']]}"),
                "entry 1 of \"completed_tasks\" is not a text");
        // Valid JSON, so the message must speak of the wrong shape and not of the syntax.
        refused("top level null", "null", "not a JSON object");

        accepted("accepted: extra member in a task",
                 json("{'to_do_list': [{'to_do': 'Report', 'priority': 1, 'description': "
                      "'outline', 'target_time': 30, 'done': null}], 'completed_tasks': ['s']}"),
                 report);
        accepted("accepted: extra top-level members",
                 json("{'version': 3, 'to_do_list': [{'to_do': 'Report', 'description': "
                      "'outline', 'target_time': 30}], 'completed_tasks': ['s'], 'x': {'y': []}}"),
                 report);
        accepted("accepted: nesting of 512 levels as an extra member",
                 json("{'completed_tasks': ['s'], 'x': ") + nested_arrays(511) + "}",
                 SavedState{{}, {"s"}});
        accepted("accepted: no completed_tasks",
                 json("{'to_do_list': [{'to_do': 'Report', 'description': 'outline', "
                      "'target_time': 30}]}"),
                 SavedState{{{"Report", "outline", 30}}, {}});
        accepted("accepted: no members at all", "{}", SavedState{});
        // The smallest 64-bit value loads unchanged: reading checks that the minutes are a whole
        // number that fits, not that they make sense.
        accepted("accepted: 64-bit extremes as target_time",
                 with_target_time("-9223372036854775808"), SavedState{{{"a", "b", INT64_MIN}}, {}});
        // Size alone is no reason to refuse. The padding stands before completed_tasks, so the
        // reader has to get through all of it to find the summary.
        accepted("accepted: 50 MB extra member",
                 json("{'to_do_list': [{'to_do': 'Report', 'description': 'outline', "
                      "'target_time': 30}], 'padding': '") +
                     filler(big) + json("', 'completed_tasks': ['s']}"),
                 report);
    }
    void damaged_saved_state() {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QFETCH(SavedState, expected);
        const std::string original = file.toStdString();
        file.clear();
        TestHome home;
        home.write_saved_state(original);

        AppUnderTest app(home);

        if (reason.isEmpty()) {
            QVERIFY2(app.messages->boxes.empty(), qPrintable(box_texts(*app.messages)));
            QVERIFY(app->to_do_list.tasks() == expected.to_do_list);
            QCOMPARE(app->completed_tasks, expected.completed_tasks);
            QVERIFY(home.saved_state() == original); // loading writes nothing
            // A start on a good file leaves nothing beside it, neither a kept copy nor a new
            // history file.
            QCOMPARE(entries(home.path()), QStringList{"todo_data.json"});
            return;
        }

        QVERIFY(expect_one_box(*app.messages));
        const auto& box = app.messages->boxes.front();
        QCOMPARE(box.kind, MessageKind::Warning);
        QCOMPARE(box.title, QString("Saved Tasks Unreadable"));
        QVERIFY2(box.text.contains(home.saved_state_path() + " could not be read"),
                 qPrintable(box.text.left(1000)));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text.left(1000)));
        // However large the damage, the message quotes only a little of it.
        QVERIFY2(box.text.size() < 1000, qPrintable(box.text.left(1000)));

        // The bytes are kept, whole, at the path the box names; nothing else is left.
        const QString kept = home.saved_state_path() + ".unreadable-20261215-090000";
        QVERIFY2(box.text.contains("kept as " + kept), qPrintable(box.text.left(1000)));
        QCOMPARE(entries(home.path()), QStringList{QFileInfo(kept).fileName()});
        QVERIFY(read_bytes(kept) == original);

        // After a refusal the app starts with an empty day, in its data and in both lists, rather
        // than with part of the file.
        QVERIFY(app->to_do_list.empty());
        QVERIFY(app->completed_tasks.empty());
        QCOMPARE(app->to_do_listbox->count(), 0);
        QCOMPARE(app->completed_listbox->count(), 0);
    }

    // Each row presses "Wrap up for today" with one summary waiting, then opens the
    // history window. An empty reason marks an accepted row: `after` is then the history
    // file the wrap-up writes and `shown` the window's text.
    void damaged_history_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("shown");

        // With `after` and `shown` both empty, the test expects the history window to give the
        // same reason as the wrap-up's box.
        const auto refused = [](const char* name, const std::string& file, const char* reason) {
            QTest::newRow(name) << bytes(file) << QString(reason) << QByteArray() << QString();
        };
        // What the wrap-up carries through unchanged and the window shows in its place: `after`
        // is the history once the wrap-up has filed the loaded summary, `shown` the window's text.
        const auto carried = [](const char* name, const std::string& file, const std::string& after,
                                const QString& shown) {
            QTest::newRow(name) << bytes(file) << QString() << bytes(after) << shown;
        };
        // Builds the notice the window puts above the days when exactly one value is odd. It says
        // "date" even where the name is not one.
        const auto one_odd = [](const char* date) {
            return QStringLiteral("1 value is not a summary and is shown as the file holds it, "
                                  "under the date \"%1\".\n\n")
                .arg(QLatin1String(date));
        };
        const std::string written = json("{'2026-12-14': ['a', 'b']}");

        // Empty, a folder, byte-order mark and a top level that is not an object are rows of
        // test_wrap_up and test_history_window; odd values the window shows are rows of
        // test_file_formats.
        refused("NUL bytes only", std::string(512, '\0'), "NUL byte stands at byte 1");
        // The text before the NUL is a complete history, so a reader that stopped at the NUL would
        // wrongly accept the file.
        refused("NUL byte after a valid history", written + std::string(1, '\0'), "NUL");
        refused("written history cut one byte short", written.substr(0, written.size() - 1),
                "not valid JSON");
        refused("invalid UTF-8 in a summary", json("{'2026-12-14': ['Caf\xe9']}"),
                "not valid JSON");
        refused("invalid UTF-8 outside a text", json("{'2026-12-14': [] \x80}"), "not valid JSON");
        refused("lone surrogate escape in a summary", json("{'2026-12-14': ['\\ud800']}"),
                "not valid JSON");
        // Otherwise exactly as written: the wrap-up must not extend it in place.
        refused("written history with a comma before a bracket", json("{'2026-12-14': ['a', ]}"),
                "not valid JSON");
        // The same stray comma, now in the list that the wrap-up would add its summary to.
        refused("written history with a comma before today's bracket",
                json("{'2026-12-15': ['a', ]}"), "not valid JSON");
        refused("date twice", json("{'2026-12-14': ['a'], '2026-12-15': [], '2026-12-14': ['b']}"),
                "\"2026-12-14\" stands twice");
        // With two lists for today there is no telling which one the summary belongs in.
        refused("today twice", json("{'2026-12-15': ['a'], '2026-12-15': ['b']}"),
                "\"2026-12-15\" stands twice");
        refused("100,000 nested arrays as a summary",
                json("{'2026-12-14': [") + nested_arrays(deep) + "]}",
                "nested deeper than 512 levels");
        refused("100,000 nested objects under a date",
                json("{'2026-12-14': ") + nested_objects(deep) + "}",
                "nested deeper than 512 levels");
        refused("100,000 nested arrays, the whole file", nested_arrays(deep),
                "nested deeper than 512 levels");
        refused("50 MB of opening brackets", std::string(big, '['),
                "nested deeper than 512 levels");
        refused("50 MB of noise", noise(big), "not valid JSON");
        refused("50 MB summary never closed", json("{'2026-12-14': ['") + filler(big),
                "not valid JSON");
        const std::string long_name = filler(1 << 20);
        // The notice shortens the name to 40 characters, while the heading further down shows it
        // in full.
        const char* long_name_quoted = "feeaqbsfrlkbesrjucwalhattakmwczbkulddkxb...";
        carried("1 MB member name", json("{'2026-12-14': ['a'], '") + long_name + json("': 'x'}"),
                json("{'2026-12-14': ['a'], '") + long_name +
                    json("': 'x', '2026-12-15': ['old']}"),
                one_odd(long_name_quoted) + "2026-12-14:\n  - a\n\n" +
                    QString::fromStdString(long_name) + ":\n  \"x\"\n\n2026-12-15:\n  - old\n\n");
        // Only the 2 is odd: the notice counts one value, and 'a' beside it is shown as an
        // ordinary summary.
        carried("1 MB member name, a number among its summaries",
                "{\"" + long_name + "\": [\"a\", 2]}",
                "{\"" + long_name + json("\": ['a', 2], '2026-12-15': ['old']}"),
                one_odd(long_name_quoted) + QString::fromStdString(long_name) +
                    ":\n  - a\n  - 2\n\n2026-12-15:\n  - old\n\n");
        carried("null under a date", json("{'2026-12-14': null}"),
                json("{'2026-12-14': null, '2026-12-15': ['old']}"),
                one_odd("2026-12-14") + "2026-12-14:\n  null\n\n2026-12-15:\n  - old\n\n");
        // Today's date must hold a list to file into: the wrap-up refuses, the window shows it.
        QTest::newRow("object in place of today's summaries")
            << bytes(json("{'2026-12-15': {'0': 'a'}}"))
            << QString("the entry for \"2026-12-15\" is not an array") << QByteArray()
            << one_odd("2026-12-15") + "2026-12-15:\n  {\"0\": \"a\"}\n\n";
        carried("object among the summaries", json("{'2026-12-14': ['a', {'b': 'c'}]}"),
                json("{'2026-12-14': ['a', {'b': 'c'}], '2026-12-15': ['old']}"),
                one_odd("2026-12-14") +
                    "2026-12-14:\n  - a\n  - {\"b\": \"c\"}\n\n2026-12-15:\n  - old\n\n");
        // Today's entry is a list, so the wrap-up can file into it: 'old' goes after the null,
        // which stays.
        carried("null among the summaries", json("{'2026-12-15': [null]}"),
                json("{'2026-12-15': [null, 'old']}"),
                one_odd("2026-12-15") + "2026-12-15:\n  - null\n  - old\n\n");

        // A name need not be a date, the order of the file is kept, and a day without summaries
        // shows its heading alone.
        QTest::newRow("accepted: member names that are not dates")
            << bytes(json("{'notes': ['x'], '2026-12-14': []}")) << QString()
            << bytes(json("{'notes': ['x'], '2026-12-14': [], '2026-12-15': ['old']}"))
            << QString("notes:\n  - x\n\n2026-12-14:\n\n2026-12-15:\n  - old\n\n");
        // The wrap-up writes characters outside ASCII as escapes, so the raw accented letter
        // changes its spelling in the file but not its meaning. The window shows the decoded
        // characters; the two escapes D83D and DE00 make one emoji.
        QTest::newRow("accepted: summaries with escapes and raw UTF-8")
            << bytes(json("{'2026-12-15': ['tab\\t', 'Caf\xc3\xa9', '\\ud83d\\ude00']}"))
            << QString()
            << bytes(json("{'2026-12-15': ['tab\\t', 'Caf\\u00e9', '\\ud83d\\ude00', 'old']}"))
            << QString::fromUtf8("2026-12-15:\n  - tab\t\n  - Caf\xc3\xa9\n  - \xf0\x9f\x98\x80\n"
                                 "  - old\n\n");
    }
    void damaged_history() {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QFETCH(QByteArray, after);
        QFETCH(QString, shown);
        const std::string original = file.toStdString();
        file.clear();
        TestHome home;
        // The summary 'old' is the one waiting to be filed; it is what each accepted row gains
        // under today's date.
        const std::string saved = json("{'to_do_list': [], 'completed_tasks': ['old']}");
        home.write_saved_state(saved);
        home.write_history(original);
        AppUnderTest app(home);
        // The history is already damaged here, yet the start says nothing about it; the complaint
        // comes with the wrap-up.
        QVERIFY(app.messages->boxes.empty());

        app->wrap_up_button->click();
        // Opened after the wrap-up, so it shows the file as the wrap-up left it.
        QWidget* window = open_history(app);
        QVERIFY(window);
        QVERIFY(window->findChild<QPushButton*>());

        if (!after.isEmpty()) {
            QVERIFY2(app.messages->boxes.empty(), qPrintable(box_texts(*app.messages)));
            QVERIFY(home.history() == after.toStdString());
            // Once filed, the summary must be gone from the saved state, or the next wrap-up would
            // file it a second time.
            QCOMPARE(home.saved_state(),
                     std::optional<std::string>(json("{'to_do_list': [], 'completed_tasks': []}")));
            QVERIFY(app->completed_tasks.empty());
            QCOMPARE(window_text(window), shown);
            return;
        }

        QVERIFY(expect_one_box(*app.messages));
        const auto& box = app.messages->boxes.front();
        QCOMPARE(box.kind, MessageKind::Error);
        QCOMPARE(box.title, QString("Wrap-up Failed"));
        QVERIFY2(box.text.contains(home.history_path()), qPrintable(box.text.left(1000)));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text.left(1000)));
        QVERIFY2(box.text.size() < 1000, qPrintable(box.text.left(1000)));
        // The window refuses only what is not JSON or not an object, and then says why.
        const QString text = window_text(window);
        // The window can succeed where the wrap-up failed: an object under today's date cannot be
        // filed into, but it can be shown.
        if (!shown.isEmpty()) {
            QCOMPARE(text, shown);
        } else {
            QVERIFY2(text.contains(home.history_path()), qPrintable(text.left(1000)));
            QVERIFY2(text.contains(reason), qPrintable(text.left(1000)));
            QVERIFY2(text.size() < 1000, qPrintable(text.left(1000)));
        }

        // Both files stay in place, byte for byte, and nothing is added beside them.
        QVERIFY(home.history() == original);
        QCOMPARE(home.saved_state(), std::optional<std::string>(saved));
        QCOMPARE(entries(home.path()), (QStringList{"task_history.json", "todo_data.json"}));
        // The summary still waits in the app, so a failed wrap-up does not lose it.
        QCOMPARE(app->completed_tasks, std::vector<std::string>{"old"});
    }
};

QTEST_MAIN(TestDamagedFiles)
#include "test_damaged_files.moc"
