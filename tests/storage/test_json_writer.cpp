// The written form shared by both data files: exact bytes, an independent reader's view of
// them, and which bytes are recognised as written.
#include "storage/history.h"
#include "storage/json_reader.h"
#include "storage/json_writer.h"
#include "storage/saved_state.h"

#include <QTest>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// The size is passed along with the pointer so that a zero byte does not end the copy: the U+0000
// row is one zero byte, which a copy from the pointer alone would turn into an empty string.
std::string bytes_of(const QByteArray& array) {
    return std::string(array.constData(), static_cast<std::size_t>(array.size()));
}

// append_json_string adds to the end of the string it is given, so starting from an empty one
// leaves just the literal, its enclosing quotes included.
std::string written(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

// Strings that stress every branch of the escaping: each must come back equal through a
// reader that shares no code with the writer.
const std::vector<std::string>& tricky_strings() {
    // Built once and then shared: the data function counts these entries and the test looks them
    // up by position, so both must see the same list. The entry with a zero byte needs its length,
    // 12, spelled out, or it would end after "nul ".
    static const std::vector<std::string> strings = {
        "",
        "plain ASCII with / and ~",
        "quote \" and backslash \\ and \\\" together",
        "\b\f\n\r\t",
        std::string("nul \0 inside", 12),
        "\x01\x02\x1e\x1f\x7f",
        "Caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9",
        "\xe2\x82\xac 12,50",
        "\xf0\x9f\x98\x80 smile",
        "\xf4\x8f\xbf\xbf last code point",
        "\xef\xbf\xbf and \xc2\x80",
        "line one\nline two\r\nline three",
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
        "\\u00e9 typed literally",
    };
    return strings;
}

} // namespace

// Expected bytes are raw strings, except where they hold \" : moc reads that as an escape
// inside a raw string and then loses the slots that follow.

Q_DECLARE_METATYPE(SavedState)

class TestJsonWriter : public QObject {
    Q_OBJECT

private slots:
    // Both columns are QByteArray rather than QString because some rows hold bytes that are not
    // valid UTF-8, which a QString could not carry unchanged.
    void writes_strings_escaped_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("empty") << QByteArray("") << QByteArray(R"("")");
        QTest::newRow("printable ASCII stands")
            << QByteArray("Report 30 mins!") << QByteArray(R"("Report 30 mins!")");
        QTest::newRow("solidus not escaped") << QByteArray("a/b") << QByteArray(R"("a/b")");
        QTest::newRow("quote") << QByteArray("say \"hi\"") << QByteArray("\"say \\\"hi\\\"\"");
        QTest::newRow("backslash") << QByteArray("C:\\tmp") << QByteArray(R"("C:\\tmp")");
        QTest::newRow("backspace") << QByteArray("\b") << QByteArray(R"("\b")");
        QTest::newRow("form feed") << QByteArray("\f") << QByteArray(R"("\f")");
        QTest::newRow("line feed") << QByteArray("a\nb") << QByteArray(R"("a\nb")");
        QTest::newRow("carriage return") << QByteArray("\r") << QByteArray(R"("\r")");
        QTest::newRow("tab") << QByteArray("\t") << QByteArray(R"("\t")");
        // The explicit length 1 makes this a single zero byte; without it the literal would count
        // as empty and the row would repeat the first one.
        QTest::newRow("U+0000") << QByteArray("\0", 1) << QByteArray(R"("\u0000")");
        QTest::newRow("U+0001") << QByteArray("\x01") << QByteArray(R"("\u0001")");
        // JSON has no short escape for this control character, so it takes the six-byte form, with
        // lower-case hex digits.
        QTest::newRow("U+000B") << QByteArray("\x0b") << QByteArray(R"("\u000b")");
        QTest::newRow("U+001F") << QByteArray("\x1f") << QByteArray(R"("\u001f")");
        // JSON allows this byte to stand bare, but the written form escapes it, so of the ASCII
        // range just 0x20 to 0x7e appear as themselves.
        QTest::newRow("U+007F") << QByteArray("\x7f") << QByteArray(R"("\u007f")");
        QTest::newRow("U+0080") << QByteArray("\xc2\x80") << QByteArray(R"("\u0080")");
        QTest::newRow("e acute") << QByteArray("\xc3\xa9") << QByteArray(R"("\u00e9")");
        QTest::newRow("accented name") << QByteArray("Caf\xc3\xa9") << QByteArray(R"("Caf\u00e9")");
        QTest::newRow("euro sign") << QByteArray("\xe2\x82\xac") << QByteArray(R"("\u20ac")");
        QTest::newRow("U+FFFF") << QByteArray("\xef\xbf\xbf") << QByteArray(R"("\uffff")");
        // Past U+FFFF the code point is split: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits
        // 0x3D give d83d and lower ten bits 0x200 give de00.
        QTest::newRow("U+1F600 as surrogate pair")
            << QByteArray("\xf0\x9f\x98\x80") << QByteArray(R"("\ud83d\ude00")");
        // The top of the range: 0x10FFFF - 0x10000 = 0xFFFFF, so both ten-bit halves are 0x3FF and
        // give dbff and dfff.
        QTest::newRow("U+10FFFF as surrogate pair")
            << QByteArray("\xf4\x8f\xbf\xbf") << QByteArray(R"("\udbff\udfff")");
        // A byte that cannot be decoded becomes U+FFFD and the text goes on after it, so the z
        // must survive.
        QTest::newRow("lone continuation byte")
            << QByteArray("a\x80z") << QByteArray(R"("a\ufffdz")");
        QTest::newRow("byte never in UTF-8") << QByteArray("a\xffz") << QByteArray(R"("a\ufffdz")");
        // 0xC3 announces a second byte that is not there; the text ends, and one replacement
        // stands for the lead byte.
        QTest::newRow("lead byte cut off at the end")
            << QByteArray("a\xc3") << QByteArray(R"("a\ufffd")");
        // Decoded carelessly, C0 AF would give 0x2F, a solidus. Each of the two bytes is replaced
        // on its own instead.
        QTest::newRow("overlong solidus")
            << QByteArray("\xc0\xaf") << QByteArray(R"("\ufffd\ufffd")");
        // F5 cannot start a sequence, so the three continuation bytes after it are stray as well:
        // four bytes, four replacements, then the z.
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xf5\x80\x80\x80z") << QByteArray(R"("\ufffd\ufffd\ufffd\ufffdz")");
    }
    void writes_strings_escaped() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        // Compared as QByteArray because Qt Test can print that type when the two sides differ.
        QCOMPARE(QByteArray::fromStdString(written(bytes_of(text))), expected);
    }

    void writes_saved_state_data() {
        QTest::addColumn<SavedState>("state");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("one task")
            << SavedState{{{"Report", "outline", 30}}, {}}
            << QByteArray(R"({"to_do_list": [{"to_do": "Report", "description": "outline", )"
                          R"("target_time": 30}], "completed_tasks": []})");
        QTest::newRow("empty") << SavedState{}
                               << QByteArray(R"({"to_do_list": [], "completed_tasks": []})");
        QTest::newRow("negative and zero minutes, two summaries")
            << SavedState{{{"a", "", -5}, {"", "b", 0}},
                          {"x Target: 1 mins, Actual: 1.5 mins", "y"}}
            << QByteArray(
                   R"({"to_do_list": [{"to_do": "a", "description": "", "target_time": -5}, )"
                   R"({"to_do": "", "description": "b", "target_time": 0}], )"
                   R"("completed_tasks": ["x Target: 1 mins, Actual: 1.5 mins", "y"]})");
        // The magnitude of INT64_MIN is one more than INT64_MAX, so a writer that printed a minus
        // sign and then the negated value would overflow on the second task.
        QTest::newRow("64-bit extremes")
            << SavedState{{{"max", "", INT64_MAX}, {"min", "", INT64_MIN}}, {}}
            << QByteArray(R"({"to_do_list": [{"to_do": "max", "description": "", )"
                          R"("target_time": 9223372036854775807}, {"to_do": "min", )"
                          R"("description": "", "target_time": -9223372036854775808}], )"
                          R"("completed_tasks": []})");
        QTest::newRow("texts escaped")
            << SavedState{{{"Caf\xc3\xa9", "a\nb \"q\"", 1}}, {"\xf0\x9f\x98\x80"}}
            << QByteArray(R"({"to_do_list": [{"to_do": "Caf\u00e9", "description": )"
                          "\"a\\nb \\\"q\\\"\""
                          R"(, "target_time": 1}], "completed_tasks": ["\ud83d\ude00"]})");
    }
    void writes_saved_state() {
        QFETCH(SavedState, state);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(state.write()), expected);
    }

    // The two lists run in parallel: summaries[i] is filed under dates[i], so each row must give
    // them the same length.
    void writes_history_data() {
        QTest::addColumn<QStringList>("dates"); // filed in this order
        QTest::addColumn<QList<QStringList>>("summaries");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("empty") << QStringList{} << QList<QStringList>{} << QByteArray("{}");
        // The inner braces are one empty QStringList, not an empty outer list, so summaries[0]
        // exists for the single date.
        QTest::newRow("one date, empty array")
            << QStringList{"2026-12-15"} << QList<QStringList>{{}}
            << QByteArray(R"({"2026-12-15": []})");
        // The first date is later than the second, so sorted keys would show up as a mismatch. The
        // middle date has no summaries and still gets its key with an empty array.
        QTest::newRow("dates in filing order, not sorted")
            << QStringList{"2026-12-15", "2026-12-01", "2027-01-02"}
            << QList<QStringList>{{"a", "b"}, {}, {"c"}}
            << QByteArray(R"({"2026-12-15": ["a", "b"], "2026-12-01": [], "2027-01-02": ["c"]})");
    }
    void writes_history() {
        QFETCH(QStringList, dates);
        QFETCH(QList<QStringList>, summaries);
        QFETCH(QByteArray, expected);
        History history;
        for (qsizetype i = 0; i < dates.size(); ++i) {
            std::vector<std::string> texts;
            for (const QString& text : summaries[i])
                texts.push_back(text.toStdString());
            QVERIFY(history.file(dates[i].toStdString(), texts).ok());
        }
        QCOMPARE(QByteArray::fromStdString(history.write()), expected);
    }

    // A file already in the written form is extended in place; the bytes must be exactly those
    // of reading it, filing and writing it all again.
    void files_in_place_as_the_long_way_would_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("in_place"); // whether the short way takes it
        QTest::addColumn<QStringList>("summaries");
        const QStringList two{"s", "Caf\u00e9 \U0001F600"};
        // The first key of an empty object must go in without a comma before it.
        QTest::newRow("no file yet") << QByteArray("{}") << true << two;
        QTest::newRow("today is last")
            << QByteArray(R"({"2026-12-14": ["a"], "2026-12-15": ["b"]})") << true << two;
        // Here the place to insert is in the middle of the bytes, and the first element of an
        // empty array takes no comma before it.
        QTest::newRow("today first, empty")
            << QByteArray(R"({"2026-12-15": [], "2026-12-14": ["a"]})") << true << two;
        QTest::newRow("today new") << QByteArray(R"({"2026-12-14": []})") << true << two;
        // With no summaries the short way still returns a document rather than declining.
        QTest::newRow("nothing to file")
            << QByteArray(R"({"2026-12-15": ["b"]})") << true << QStringList{};
        // Holds the escapes in the spelling the writer uses: lower-case hex, a surrogate pair and
        // the short forms. The key "d" shows that neither way insists on keys that look like
        // dates.
        QTest::newRow("escapes as written")
            << QByteArray("{\"d\": [\"\\u00e9\\ud83d\\ude00\\n\\t\\\"\\\\\\u007f\\u0001\"]}")
            << true << two;
        // What sets this apart from the written form is the single line feed after the closing
        // brace.
        QTest::newRow("hand-indented") << QByteArray("{\"d\": [\"a\"]}\n") << false << two;
        QTest::newRow("raw UTF-8") << QByteArray("{\"d\": [\"\xc3\xa9\"]}") << false << two;
        QTest::newRow("escaped letter") << QByteArray(R"({"d": ["\u0041"]})") << false << two;
        QTest::newRow("upper-case escape") << QByteArray(R"({"d": ["\u00E9"]})") << false << two;
        QTest::newRow("escaped solidus") << QByteArray(R"({"d": ["\/"]})") << false << two;
        QTest::newRow("long escape of a short one")
            << QByteArray(R"({"d": ["\u000a"]})") << false << two;
        QTest::newRow("other values") << QByteArray(R"({"d": [1]})") << false << two;
        // The first half of a surrogate pair with no second half; the writer puts out such halves
        // in pairs.
        QTest::newRow("lone surrogate") << QByteArray(R"({"d": ["\ud83d"]})") << false << two;
        QTest::newRow("date twice") << QByteArray(R"({"d": [], "d": []})") << false << two;
        QTest::newRow("cut short") << QByteArray(R"({"d": ["a"])") << false << two;
        QTest::newRow("text after") << QByteArray(R"({"d": ["a"]}{})") << false << two;
        // Not JSON at all: the long way refuses it, and so must the short one.
        QTest::newRow("comma before the bracket")
            << QByteArray(R"({"d": ["a", ]})") << false << two;
        // The stray comma is in the very array to be extended. Adding a summary after it would
        // turn broken input into valid JSON and hide the damage.
        QTest::newRow("comma before today's bracket")
            << QByteArray(R"({"2026-12-15": ["a", ]})") << false << two;
        QTest::newRow("comma alone") << QByteArray(R"({"d": [, ]})") << false << two;
        QTest::newRow("comma before the brace") << QByteArray(R"({"d": [], })") << false << two;
    }
    void files_in_place_as_the_long_way_would() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, in_place);
        QFETCH(QStringList, summaries);
        std::vector<std::string> texts;
        for (const QString& summary : summaries)
            texts.push_back(summary.toStdString());
        // The date is fixed because the rows are built around it: "today" in their names means
        // 2026-12-15.
        const auto short_way = file_in_written_form(bytes_of(bytes), "2026-12-15", texts);
        QCOMPARE(short_way.has_value(), in_place);
        // Declined rows end here. Some of them are not JSON, so the long way below has no result
        // to compare with.
        if (!short_way)
            return;
        // Starts again from the original bytes, so the two ways share no intermediate result.
        auto history = History::read(bytes_of(bytes));
        QVERIFY2(history.ok(), history.error().c_str());
        QVERIFY(history.value().file("2026-12-15", texts).ok());
        QCOMPARE(QByteArray::fromStdString(*short_way),
                 QByteArray::fromStdString(history.value().write()));
    }

    // Values read from a file go back out as the reference encoder writes them: numbers in
    // the shortest form that reads back the same, whole numbers of any size as they stand.
    void writes_any_value_as_the_reference_encoder_data() {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QByteArray>("written");
        // Spacing is normalised to ", " and ": " whatever the input had, and the keys z, a, m, e
        // stay in the order they were read.
        QTest::newRow("containers, literals, order kept")
            << QByteArray("{ \"z\":-3,\"a\":[true,null,\"\xc3\xa9\",1.5],\"m\":{},\"e\":[ ] }")
            << QByteArray(R"({"z": -3, "a": [true, null, "\u00e9", 1.5], "m": {}, "e": []})");
        // The input text doubles as the row name, so a failure names the number that went wrong.
        const auto number = [](const char* read, const char* written) {
            QTest::newRow(read) << QByteArray(read) << QByteArray(written);
        };
        number("0", "0");
        // Without a fraction or exponent this is a whole number, and its sign is dropped; -0.0
        // further down is a floating-point value and keeps it.
        number("-0", "0");
        number("1.0", "1.0");
        // An exponent makes the value floating-point even when it is whole, hence the ".0" at the
        // end.
        number("1E2", "100.0");
        number("2.50", "2.5");
        number("0.0001", "0.0001");
        // Small values switch to an exponent below 0.0001, and the exponent is padded to two
        // digits.
        number("1e-5", "1e-05");
        number("123e-7", "1.23e-05");
        number("1e15", "1000000000000000.0");
        // The last power of ten written out in full; the next row, 1e16, switches to an exponent
        // with a plus sign.
        number("1e16", "1e+16");
        number("1.5e300", "1.5e+300");
        number("-0.0", "-0.0");
        number("0.1", "0.1");
        // The smallest positive double, followed by the largest finite one.
        number("5e-324", "5e-324");
        number("1.7976931348623157e308", "1.7976931348623157e+308");
        // The 18 digits read are more than a double can tell apart; the 17 written are enough to
        // read back the same value.
        number("123456789.123456789", "123456789.12345679");
        number("9223372036854775807", "9223372036854775807");
        // One below INT64_MIN, and the next row is 2^64, one above the unsigned 64-bit range.
        // Their digits must come out unchanged, not wrapped or rounded to a double.
        number("-9223372036854775809", "-9223372036854775809");
        number("18446744073709551616", "18446744073709551616");
        number("123456789012345678901234567890", "123456789012345678901234567890");
    }
    void writes_any_value_as_the_reference_encoder() {
        QFETCH(QByteArray, read);
        // This local hides the helper function of the same name for the rest of the test.
        QFETCH(QByteArray, written);
        std::string out;
        WrittenForm writer(out);
        const std::string bytes = bytes_of(read);
        BytesInMemory source(bytes);
        // The reader hands what it finds to the writer, which puts the text in out, so one call
        // both reads and writes.
        const auto result = read_json(source, writer);
        QVERIFY2(result.ok(), result.error().c_str());
        QCOMPARE(QByteArray::fromStdString(out), written);
    }

    void strings_read_back_equal_and_ascii_data() {
        // Rows carry a position instead of the text itself; the test fetches the std::string from
        // the shared list.
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < tricky_strings().size(); ++i)
            QTest::addRow("string %zu", i) << static_cast<int>(i);
    }
    void strings_read_back_equal_and_ascii() {
        QFETCH(int, index);
        const std::string& text = tricky_strings()[static_cast<std::size_t>(index)];
        const std::string out = written(text);
        // The cast matters where char is signed: a byte such as 0xC3 would then be negative and
        // pass a plain "< 0x80".
        for (const char c : out)
            QVERIFY2(static_cast<unsigned char>(c) < 0x80, out.c_str());
        QCOMPARE(nlohmann::json::parse(out).get<std::string>(), text);
    }

    void saved_state_reads_back_equal_through_another_reader() {
        SavedState state;
        // The minutes are the negated length, 0 for the empty string and -12 for the one with the
        // zero byte. The cast comes before the minus because negating the unsigned size would
        // wrap.
        for (const std::string& text : tricky_strings())
            state.to_do_list.push_back({text, text + "!", -static_cast<std::int64_t>(text.size())});
        state.completed_tasks = tricky_strings();
        const std::string out = state.write();

        // Several texts contain line feeds, so this holds only if they are escaped and nothing
        // breaks the line between elements.
        QVERIFY(out.find('\n') == std::string::npos);
        for (const char c : out)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
        // ordered_json keeps keys as they stand in the text. The plain json type sorts them and
        // would put completed_tasks first, whatever the writer did.
        const auto parsed = nlohmann::ordered_json::parse(out);
        QCOMPARE(parsed.size(), 2u);
        QCOMPARE(parsed.begin().key(), std::string("to_do_list"));
        const auto& queue = parsed["to_do_list"];
        // Checked before the loop, since a mismatch returns from the test and the indexing below
        // then stays within both lists.
        QCOMPARE(queue.size(), state.to_do_list.size());
        for (std::size_t i = 0; i < queue.size(); ++i) {
            QCOMPARE(queue[i]["to_do"].get<std::string>(), state.to_do_list[i].to_do);
            QCOMPARE(queue[i]["description"].get<std::string>(), state.to_do_list[i].description);
            QCOMPARE(queue[i]["target_time"].get<std::int64_t>(), state.to_do_list[i].target_time);
        }
        QCOMPARE(parsed["completed_tasks"].get<std::vector<std::string>>(), state.completed_tasks);

        // And through our own reader, the full circle.
        const auto again = SavedState::read(out);
        // Returns with the reader's message on failure, before value() is used.
        QVERIFY2(again.ok(), again.error().c_str());
        QVERIFY(again.value().to_do_list == state.to_do_list);
        QVERIFY(again.value().completed_tasks == state.completed_tasks);
    }
};

// Runs without a GUI application object, so no display is needed. The include below it brings in
// the moc output that a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestJsonWriter)
#include "test_json_writer.moc"
