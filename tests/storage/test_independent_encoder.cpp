// The written form matches an independent JSON encoder byte for byte: Python's json.dumps
// with its default separators and ensure_ascii writes exactly this form, except that it
// leaves U+007F unescaped, so U+007F is checked separately.
#include "storage/history.h"
#include "storage/saved_state.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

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
        history.file("2026-12-15", {tricky_texts.begin(), tricky_texts.begin() + 5});
        history.file("2025-01-01", {tricky_texts.begin() + 5, tricky_texts.end()});
        history.file("2026-12-16", {});
        const char* program = "import json, sys\n"
                              "d = json.loads(sys.stdin.buffer.read())\n"
                              "sys.stdout.write(json.dumps(d))\n";
        const std::string ours = history.write();
        QCOMPARE(QByteArray::fromStdString(python_output(program, ours)),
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
