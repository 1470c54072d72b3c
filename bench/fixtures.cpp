/*
 * Makes up the benchmarks' data, from single tasks to whole home folders, out of fixed word lists
 * and a seeded generator. Tasks and summaries both come from random_task; history calls summaries
 * once per day with a seed of its own, and write_home puts a saved state and a history on disk.
 * Nothing depends on the clock or on shared state, so the same arguments give the same data in
 * every run. A day that cannot be filed or a file that cannot be written throws.
 */
#include "bench/fixtures.h"

#include "tasks/completion.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <array>
#include <stdexcept>
#include <string_view>

namespace fixtures {

namespace {

// What people type: mostly ASCII with accented words, some CJK, Cyrillic, Greek and emoji.
// One per line, as clang-format 19 would otherwise pack them in aligned columns.
// clang-format off
constexpr std::array<std::string_view, 32> names = {
    "Write report",
    "Café planning",
    "Angebot prüfen",
    "Revisión de código",
    "Réunion d'équipe",
    "資料を読む",
    "学习中文",
    "코드 리뷰",
    "Fix 🐛 in parser",
    "Deploy 🚀",
    "Straße reinigen",
    "Ñandú study",
    "Ελληνικά",
    "Русский",
    "Inbox zero ✉️",
    "Emails",
    "Gym 💪",
    "Read chapter 3",
    "Budget Q3",
    "Piano practice 🎹",
    "Crème brûlée",
    "Tax return",
    "Garden: tomates",
    "Call São Paulo",
    "Month-end close",
    "Œuvre complète",
    "Blog post ✍️",
    "1:1 with Zoë",
    "Naïve refactor",
    "Pay invoices 💶",
    "Jalapeño salsa",
    "Ångström units",
};

// The size is spelled out: removing an entry without lowering it would leave an empty view at the
// end, which random_task would draw as an empty description.
constexpr std::array<std::string_view, 32> descriptions = {
    "outline the next steps",
    "naïve approach first",
    "résumé, façade",
    "会議の準備",
    "проверить отчёт",
    "draft + review 📝",
    "call the bank",
    "tidy desk & files",
    "agenda and notes",
    "read 20 pages",
    "smörgåsbord of fixes",
    "slides für Montag",
    "复习第三章",
    "warm-up, then scales",
    "check numbers ✅",
    "answer the café owner",
    "write tests first",
    "μελέτη",
    "the señor's invoice",
    "plan the week 🗓️",
    "clean up the backlog",
    "sketch the new logo",
    "update the wiki",
    "flights ✈️ to Zürich",
    "review the PR",
    "compare three offers",
    "water the plants 🌱",
    "한국어 연습",
    "reply to the client",
    "finish the draft",
    "go through the inbox",
    "coördinate team",
};

// Padding for the long texts: mixed scripts, so most characters need a \u escape.
constexpr std::array<std::string_view, 8> long_fragments = {
    "Überprüfung der Ergebnisse und Änderungen ",
    "プロジェクトの進捗を確認して報告書を作成する。",
    "проверить все пункты списка и обновить план ",
    "ελέγξτε τα αποτελέσματα και ενημερώστε ",
    "café, crème, naïve, façade, résumé, señor ",
    "项目进度报告和下一步计划，",
    "🚀✅📝🗓️💡🔥 ",
    "더 나은 결과를 위해 다시 검토하기 ",
};
// clang-format on

std::string long_text(std::string_view start, std::size_t target_bytes, Rng& rng) {
    std::string text(start);
    // Only whole fragments are added, so no UTF-8 character is cut. The text ends at or a little
    // past target_bytes, and a start already that long comes back unchanged.
    while (text.size() < target_bytes) {
        text += ' ';
        text += long_fragments[rng.below(long_fragments.size())];
    }
    return text;
}

Task random_task(Rng& rng, bool long_texts) {
    Task task;
    // The order of the draws is part of the data: name, description, padding, target. Swapping two
    // of them changes what every seed gives. Padding takes draws too, so with long texts the same
    // seed soon leads to other tasks.
    const std::string_view name = names[rng.below(names.size())];
    const std::string_view description = descriptions[rng.below(descriptions.size())];
    task.to_do = long_texts ? long_text(name, 120, rng) : std::string(name);
    task.description = long_texts ? long_text(description, 600, rng) : std::string(description);
    task.target_time = static_cast<std::int64_t>(5 * (1 + rng.below(24))); // 5 to 120 minutes
    return task;
}

} // namespace

std::uint64_t Rng::next() {
    // SplitMix64.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    // The mixing works on the copy `z`; state_ itself only moves on by the constant, wrapping at
    // 64 bits, and so passes through every value before one repeats.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string task_names() {
    std::string lines;
    for (const std::string_view name : names) {
        lines += name;
        lines += '\n';
    }
    return lines;
}

// Tasks are drawn independently, so names and even whole tasks can repeat.
std::vector<Task> tasks(std::size_t count, bool long_texts, std::uint64_t seed) {
    Rng rng(seed);
    std::vector<Task> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(random_task(rng, long_texts));
    return result;
}

std::vector<std::string> summaries(std::size_t count, std::uint64_t seed) {
    Rng rng(seed);
    std::vector<std::string> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Task task = random_task(rng, false);
        // Between half and twice the target, to the second.
        const double target_seconds = static_cast<double>(task.target_time) * 60.0;
        // The draw runs from 0 to 1500, the factor so from 0.5 to 2.0. A target of 25 minutes is
        // 1500 seconds; a draw of 250 makes the factor 0.75 and the time 1125 seconds.
        const double seconds =
            target_seconds * (0.5 + static_cast<double>(rng.below(1501)) / 1000.0);
        // The cast to long drops the fraction: 150.3 seconds become 150.
        result.push_back(completion_summary(task, static_cast<double>(static_cast<long>(seconds))));
    }
    return result;
}

History history(std::size_t days, std::size_t per_day, std::uint64_t seed) {
    History result;
    const QDate first(2016, 1, 1);
    for (std::size_t d = 0; d < days; ++d) {
        const std::string date = first.addDays(static_cast<qint64>(d))
                                     .toString(QStringLiteral("yyyy-MM-dd"))
                                     .toStdString();
        // Each day has its own seed, made from `seed` and its number, so a longer history begins
        // with exactly the days of a shorter one of the same seed and per_day. Day 0 is
        // 2016-01-01, day 59 is 2016-02-29.
        if (!result.file(date, summaries(per_day, seed * 1000003 + d)).ok())
            throw std::runtime_error("cannot file " + date);
    }
    return result;
}

SavedState saved_state(std::size_t task_count, bool long_texts, std::uint64_t seed) {
    SavedState state;
    state.to_do_list = tasks(task_count, long_texts, seed);
    // With the same seed as the list, the first summary would be about the first task in it; seed
    // + 1 starts another sequence.
    state.completed_tasks = summaries(5, seed + 1);
    return state;
}

void write_home(const QString& folder, std::size_t days) {
    const QDir home(folder);
    // The folder must exist already, as put_file creates none. The seeds are fixed, so two homes
    // with the same number of days are alike.
    put_file(home.filePath(QStringLiteral("todo_data.json")), saved_state(20, false, 20).write());
    put_file(home.filePath(QStringLiteral("task_history.json")),
             history(days, summaries_per_day, 3650).write());
    // The other files of a used home folder, which every start looks through for the copies a
    // sync tool leaves beside the two files.
    for (const char* name : {".bashrc",       ".bash_history",
                             ".bash_logout",  ".profile",
                             ".gitconfig",    ".viminfo",
                             ".lesshst",      ".python_history",
                             ".wget-hsts",    ".sudo_as_admin_successful",
                             ".face",         ".xsession-errors",
                             ".Xauthority",   ".ICEauthority",
                             ".dmrc",         ".selected_editor",
                             ".zshrc",        ".zsh_history",
                             ".inputrc",      ".nanorc",
                             "notes.txt",     "todo.txt",
                             "report.pdf",    "photo.jpg",
                             "budget.ods",    "letter.odt",
                             "backup.tar.gz", "Untitled Document"})
        put_file(home.filePath(QString::fromLatin1(name)), "x\n");
}

// Replaces what the file held. Without QIODevice::Text no line ending is translated, so the file
// is as long as `bytes`, which figures per byte rely on.
void put_file(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace fixtures
