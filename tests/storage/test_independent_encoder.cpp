// The written form matches an independent JSON encoder byte for byte: Python's json.dumps
// with its default separators and ensure_ascii writes exactly this form, except that it
// leaves U+007F unescaped, so U+007F is checked separately.
#include "storage/history.h"
#include "storage/saved_state.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

namespace {

// Runs Python on `program`, which prints the document for `input` read from stdin.
std::string python_output(const char* program, const std::string& input) {
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(program)});
    // If Python can't start, the empty string returned here matches no written document, so the
    // caller's comparison fails.
    if (!python.waitForStarted())
        return {};
    python.write(input.data(), static_cast<qint64>(input.size()));
    // The programs read standard input to its end before they print. Until the channel is closed
    // they would keep waiting for more, and so would the wait below.
    python.closeWriteChannel();
    python.waitForFinished();
    const QByteArray out = python.readAllStandardOutput();
    return std::string(out.constData(), static_cast<std::size_t>(out.size()));
}

// A text as hexadecimal UTF-8, which Python decodes without any JSON of ours in between.
std::string hex(const std::string& text) {
    std::string out;
    // The unsigned type keeps bytes from 0x80 up positive, so the shift yields an index of 0 to
    // 15: 0xc3 gives 12 and 3, written "c3". An empty text gives an empty string.
    for (const unsigned char c : text)
        out += "0123456789abcdef"[c >> 4], out += "0123456789abcdef"[c & 15];
    return out;
}

const std::vector<std::string> tricky_texts = {"Report",
                                               "say \"hi\"",
                                               "back\\slash",
                                               "line\nbreak\r\n",
                                               "tab\there",
                                               "\b\f\x01\x1f",
                                               "a/b",
                                               "Caf\xc3\xa9",
                                               "\xe2\x82\xac 5",
                                               "\xf0\x9f\x98\x80 smile",
                                               "\xe6\x97\xa5\xe6\x9c\xac",
                                               "",
                                               "  spaces  ",
                                               "{\"not\": json}"};

} // namespace

class TestIndependentEncoder : public QObject {
    Q_OBJECT

private slots:
    // A skip here skips every test in the class, including the one that doesn't run Python.
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
    }

    // Python builds the same state from the raw texts and numbers, not from our document, so
    // a value written wrongly differs as much as a form written wrongly.
    void saved_state_matches_python() {
        SavedState state;
        std::int64_t minutes = -3;
        std::string input;
        for (const std::string& text : tricky_texts) {
            state.to_do_list.push_back({text, text + " more", minutes});
            // Hexadecimal holds no colon, space or line feed, so these can separate the fields
            // whatever the text contains. "Report" becomes "t:5265706f7274 5265706f7274206d6f7265
            // -3". For the empty text nothing stands before the first space, and split(' ') still
            // finds three fields.
            input +=
                "t:" + hex(text) + " " + hex(text + " more") + " " + std::to_string(minutes) + "\n";
            // The values run -3, -20, -139 and so on to -274518862820 for the last text, so the
            // later ones no longer fit in 32 bits.
            minutes = minutes * 7 + 1;
        }
        for (const std::string& text : tricky_texts) {
            state.completed_tasks.push_back(text + " Target: 30 mins, Actual: 1.5 mins");
            input += "s:" + hex(state.completed_tasks.back()) + "\n";
        }
        // A Python dict keeps insertion order, so the two names must be given in the order the
        // state writes them. sys.stdout.write adds no line feed, which print would.
        const char* program = "import json, sys\n"
                              "t = lambda h: bytes.fromhex(h).decode()\n"
                              "tasks, done = [], []\n"
                              "for line in sys.stdin.read().splitlines():\n"
                              "    kind, rest = line.split(':')\n"
                              "    if kind == 't':\n"
                              "        a, b, m = rest.split(' ')\n"
                              "        tasks.append({'to_do': t(a), 'description': t(b),"
                              " 'target_time': int(m)})\n"
                              "    else:\n"
                              "        done.append(t(rest))\n"
                              "sys.stdout.write(json.dumps({'to_do_list': tasks,"
                              " 'completed_tasks': done}))\n";
        QCOMPARE(QByteArray::fromStdString(python_output(program, input)),
                 QByteArray::fromStdString(state.write()));
    }

    void history_matches_python() {
        // The dates are out of order on purpose: Python writes them as inserted, so the history
        // must keep filing order too. The last day has no summaries and must still appear, with an
        // empty array.
        const std::vector<std::pair<std::string, std::vector<std::string>>> days = {
            {"2026-12-15", {tricky_texts.begin(), tricky_texts.begin() + 5}},
            {"2025-01-01", {tricky_texts.begin() + 5, tricky_texts.end()}},
            {"2026-12-16", {}},
        };
        History history;
        std::string input;
        for (const auto& [date, summaries] : days) {
            QVERIFY(history.file(date, summaries).ok());
            input += "d:" + hex(date) + "\n";
            for (const std::string& summary : summaries)
                input += "s:" + hex(summary) + "\n";
        }
        // Each "s" line joins the day of the latest "d" line, so the order of the input carries
        // the grouping. setdefault creates the list even when no summary follows.
        const char* program = "import json, sys\n"
                              "d = {}\n"
                              "for line in sys.stdin.read().splitlines():\n"
                              "    kind, h = line.split(':')\n"
                              "    text = bytes.fromhex(h).decode()\n"
                              "    if kind == 'd':\n"
                              "        day = d.setdefault(text, [])\n"
                              "    else:\n"
                              "        day.append(text)\n"
                              "sys.stdout.write(json.dumps(d))\n";
        QCOMPARE(QByteArray::fromStdString(python_output(program, input)),
                 QByteArray::fromStdString(history.write()));
    }

    // A hand-edited history, read, filed into and written again, comes out as Python writes
    // the same value with the same summaries appended: numbers, nesting and all.
    void filed_history_matches_python() {
        // Several numbers change spelling on the way through: -0 becomes 0, 2.50 becomes 2.5, 1E2
        // becomes 100.0 and 1e-5 becomes 1e-05, while whole numbers past 64 bits keep every digit.
        // The first day is an object and is never filed into, so it must pass through with its
        // structure intact.
        const std::string edited =
            "{\"2026-12-14\": {\"n\": [0, -0, 1.0, 2.50, 1E2, 1e-5, 1e16, 0.1, -0.0, 5e-324, "
            "123456789.123456789, 18446744073709551616, -9223372036854775809, "
            "1.7976931348623157e308], \"t\": true, \"f\": false, \"z\": null, "
            "\"s\": \"Caf\\u00e9\", \"o\": {}, \"a\": []},\n"
            " \"2026-12-15\": [1, \"a\", {\"k\": [null]}]}";
        auto history = History::read(edited);
        QVERIFY2(history.ok(), history.error().c_str());
        QVERIFY(
            history.value().file("2026-12-15", {tricky_texts.begin(), tricky_texts.end()}).ok());
        QVERIFY(history.value().file("2026-12-16", {"x"}).ok());

        std::string input = edited + "\n";
        for (const std::string& text : tricky_texts) // one summary per line
            input += hex(text) + "\n";
        // The input ends with a line feed, so the split leaves an empty last piece, which [1:-1]
        // drops. The blank line for the empty text lies before it and is kept.
        const char* program = "import json, sys\n"
                              "lines = sys.stdin.buffer.read().split(b'\\n')\n"
                              "d = json.loads(lines[0])\n"
                              "d['2026-12-15'].extend(bytes.fromhex(l.decode()).decode() "
                              "for l in lines[1:-1])\n"
                              "d['2026-12-16'] = ['x']\n"
                              "sys.stdout.write(json.dumps(d))\n";
        const std::string ours = history.value().write();
        std::string first_line = edited;
        // Python takes the document from the first line alone, but the edited text has a line feed
        // between its two days. A space there leaves the JSON value the same.
        std::replace(first_line.begin(), first_line.end(), '\n', ' ');
        input.replace(0, edited.size(), first_line);
        QCOMPARE(QByteArray::fromStdString(python_output(program, input)),
                 QByteArray::fromStdString(ours));
    }

    void delete_character_is_escaped() {
        // The literal is split because a \x escape takes in every hexadecimal digit after it, and
        // "b" is one.
        const SavedState state{{},
                               {"a\x7f"
                                "b"}};
        QCOMPARE(QByteArray::fromStdString(state.write()),
                 QByteArray(R"({"to_do_list": [], "completed_tasks": ["a\u007fb"]})"));
    }
};

// The tests need an event-driven core application for QProcess but no display.
QTEST_GUILESS_MAIN(TestIndependentEncoder)
#include "test_independent_encoder.moc"
