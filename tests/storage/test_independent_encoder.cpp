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
    if (!python.waitForStarted())
        return {};
    python.write(input.data(), static_cast<qint64>(input.size()));
    python.closeWriteChannel();
    python.waitForFinished();
    const QByteArray out = python.readAllStandardOutput();
    return std::string(out.constData(), static_cast<std::size_t>(out.size()));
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
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
    }

    void saved_state_matches_python() {
        SavedState state;
        std::int64_t minutes = -3;
        for (const std::string& text : tricky_texts) {
            state.to_do_list.push_back({text, text + " more", minutes});
            state.completed_tasks.push_back(text + " Target: 30 mins, Actual: 1.5 mins");
            minutes = minutes * 7 + 1;
        }
        // Python rebuilds the same document from ours and writes it in its own way.
        const char* program = "import json, sys\n"
                              "d = json.loads(sys.stdin.buffer.read())\n"
                              "tasks = [{'to_do': t['to_do'], 'description': t['description'],"
                              " 'target_time': t['target_time']} for t in d['to_do_list']]\n"
                              "sys.stdout.write(json.dumps({'to_do_list': tasks,"
                              " 'completed_tasks': d['completed_tasks']}))\n";
        const std::string ours = state.write();
        QCOMPARE(QByteArray::fromStdString(python_output(program, ours)),
                 QByteArray::fromStdString(ours));
    }

    void history_matches_python() {
        History history;
        QVERIFY(history.file("2026-12-15", {tricky_texts.begin(), tricky_texts.begin() + 5}).ok());
        QVERIFY(history.file("2025-01-01", {tricky_texts.begin() + 5, tricky_texts.end()}).ok());
        QVERIFY(history.file("2026-12-16", {}).ok());
        const char* program = "import json, sys\n"
                              "d = json.loads(sys.stdin.buffer.read())\n"
                              "sys.stdout.write(json.dumps(d))\n";
        const std::string ours = history.write();
        QCOMPARE(QByteArray::fromStdString(python_output(program, ours)),
                 QByteArray::fromStdString(ours));
    }

    // A hand-edited history, read, filed into and written again, comes out as Python writes
    // the same value with the same summaries appended: numbers, nesting and all.
    void filed_history_matches_python() {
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
        for (const std::string& text : tricky_texts) {
            std::string line;
            for (const unsigned char c : text) // one summary per line, as hexadecimal UTF-8
                line += "0123456789abcdef"[c >> 4], line += "0123456789abcdef"[c & 15];
            input += line + "\n";
        }
        const char* program = "import json, sys\n"
                              "lines = sys.stdin.buffer.read().split(b'\\n')\n"
                              "d = json.loads(lines[0])\n"
                              "d['2026-12-15'].extend(bytes.fromhex(l.decode()).decode() "
                              "for l in lines[1:-1])\n"
                              "d['2026-12-16'] = ['x']\n"
                              "sys.stdout.write(json.dumps(d))\n";
        const std::string ours = history.value().write();
        std::string first_line = edited;
        std::replace(first_line.begin(), first_line.end(), '\n', ' ');
        input.replace(0, edited.size(), first_line);
        QCOMPARE(QByteArray::fromStdString(python_output(program, input)),
                 QByteArray::fromStdString(ours));
    }

    void delete_character_is_escaped() {
        const SavedState state{{},
                               {"a\x7f"
                                "b"}};
        QCOMPARE(QByteArray::fromStdString(state.write()),
                 QByteArray(R"({"to_do_list": [], "completed_tasks": ["a\u007fb"]})"));
    }
};

QTEST_GUILESS_MAIN(TestIndependentEncoder)
#include "test_independent_encoder.moc"
