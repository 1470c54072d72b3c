// KELVOTH's costs, each against what the platform itself needs for the same job, measured in
// one run so that the ratios hold on any machine:
//   start-up to first paint        vs a bare Qt window with one label        (whole processes;
//                                  for reference, its texts as bare labels in its fonts)
//   save point, full queue         vs writing the same bytes with QSaveFile
//   wrap-up onto ten years         vs reading and rewriting the same bytes unchanged
//   history window to first paint  vs setPlainText of the same text in a shown text area
//   peak memory, history open      vs the bare window process (and, for reference, a bare
//                                  text area holding the same text: the floor)
//   an idle hour of ticks          no file access, no growth, no relayout of the window
// Each side's figure is the median of its iterations; the table at the end compares them,
// with the processor times beside the wall times.
//
//   kelvoth_bench [--benchmark_filter=...]          run and print the table
//   kelvoth_bench --write-home=DIR                  only write the data files into DIR
#include "app/clock.h"
#include "app/message_sink.h"
#include "app/random_choice.h"
#include "app/services.h"
#include "app/todo_app.h"
#include "bench/fixtures.h"
#include "bench/paint_watch.h"
#include "storage/file_io.h"
#include "storage/history.h"
#include "storage/saved_state.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;

// The steady clock cannot be set back or forward, so a time correction during a run does not
// distort a sample.
double seconds_since(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// ---------------------------------------------------------------------------------------
// The data, written once per run.

struct Setup {
    // Deletes the whole folder tree when the Setup is destroyed. The paths below point into it, so
    // they are of no use after main's setup.reset().
    QTemporaryDir root;
    QString home;           // 20-task saved state + ten-year history; only read
    QString save_home;      // the save point writes here
    QString wrap_home;      // the wrap-up writes here
    QString idle_home;      // watched during the idle hour
    QString first_day_home; // the 20-task saved state and no history yet
    QString child_output;
    QString history_text_file;     // the history window's text, for the floor probe
    std::string saved_state_bytes; // the 20-task state, as in every home
    std::string history_bytes;
    std::string history_text; // what the history window shows for it
    SavedState full_queue;    // 21 long, non-ASCII tasks
    std::vector<std::string> day_of_summaries;
};

// Filled by make_setup before the benchmarks run and dropped after the table is printed. The
// benchmarks and Child read it without a null check, so nothing that uses them may run outside
// that span.
std::unique_ptr<Setup> setup;

QString file_in(const QString& folder, const char* name) {
    return QDir(folder).filePath(QString::fromLatin1(name));
}

// The order matters: the homes are written first, then one of them is read back, and those bytes
// become the first-day home's saved state, the text file for the text probe and the copies that
// restore_wrap_home puts back.
void make_setup() {
    setup = std::make_unique<Setup>();
    if (!setup->root.isValid())
        throw std::runtime_error("no temporary folder");
    const QDir root(setup->root.path());
    for (const char* name : {"home", "save", "wrap", "idle", "first-day"})
        root.mkdir(QString::fromLatin1(name));
    setup->home = root.filePath(QStringLiteral("home"));
    setup->save_home = root.filePath(QStringLiteral("save"));
    setup->wrap_home = root.filePath(QStringLiteral("wrap"));
    setup->idle_home = root.filePath(QStringLiteral("idle"));
    setup->first_day_home = root.filePath(QStringLiteral("first-day"));
    setup->child_output = root.filePath(QStringLiteral("child-output.txt"));

    for (const QString& home : {setup->home, setup->wrap_home, setup->idle_home})
        fixtures::write_home(home);
    // Both files were written a moment ago by write_home, so the results are unwrapped without a
    // check.
    setup->saved_state_bytes = *read_file(file_in(setup->home, "todo_data.json")).value();
    setup->history_bytes = *read_file(file_in(setup->home, "task_history.json")).value();
    fixtures::put_file(file_in(setup->first_day_home, "todo_data.json"), setup->saved_state_bytes);
    setup->history_text = history_text(History::read(setup->history_bytes).value());
    setup->history_text_file = root.filePath(QStringLiteral("history-text.txt"));
    fixtures::put_file(setup->history_text_file, setup->history_text);
    // The first 21 is the number of tasks and the last one the seed; the flag asks for long texts.
    setup->full_queue = fixtures::saved_state(21, true, 21);
    setup->day_of_summaries = fixtures::summaries(fixtures::summaries_per_day, 7);
}

// ---------------------------------------------------------------------------------------
// Seams for ToDoApp.

// Boxes would block; a benchmark that raises one has failed.
class CountingMessages final : public MessageSink {
public:
    // Returns at once, so the code that raised the box carries on. The benchmarks look at count
    // afterwards and put the last text into their error message.
    void show(QWidget*, MessageKind, const QString& title, const QString& text) override {
        ++count;
        last = title + QStringLiteral(": ") + text;
    }
    int count = 0;
    QString last;
};

// Time that moves only when told, so an hour of ticks takes a fraction of a second.
class SteppedClock final : public Clock {
public:
    // Both readings come from seconds_, so they move in step: after 60 advances the local time is
    // 09:00:00 and the elapsed time 1060.
    QDateTime local_now() const override { return start_.addSecs(seconds_); }
    double elapsed_seconds() const override { return 1000.0 + static_cast<double>(seconds_); }
    void advance() { ++seconds_; }

private:
    QDateTime start_{QDate(2026, 3, 9), QTime(8, 59, 0)};
    qint64 seconds_ = 0;
};

// The default argument is evaluated at each call, so each app built without an explicit clock gets
// a SystemClock of its own. The idle hour passes its stepped clock here and keeps a shared pointer
// to it, to move it by hand.
Services services_for(const QString& home, std::shared_ptr<MessageSink> messages,
                      std::shared_ptr<Clock> clock = std::make_shared<SystemClock>()) {
    return {std::move(clock), std::make_shared<SystemRandomChoice>(1), std::move(messages), home};
}

// Processes events until `done`, for at most ten seconds.
bool process_until(const std::function<bool()>& done) {
    const auto start = SteadyClock::now();
    // The condition is tested before the time limit, so one that already holds returns true
    // without handling an event. Each pass handles pending events for up to 10 ms and does not
    // sleep when there are none, which keeps the delay between a paint and its detection short.
    while (!done()) {
        if (seconds_since(start) > 10.0)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Shows the window and waits for its first paint.
bool show_and_paint(QWidget& window) {
    // The watch has to exist before show(), or the first paint could pass unseen. It lives on this
    // stack frame, so it is taken off the window again before returning, whether or not a paint
    // came.
    AfterFirstPaint watch(&window, {});
    window.show();
    const bool painted = process_until([&watch] { return watch.painted(); });
    window.removeEventFilter(&watch);
    return painted;
}

// ---------------------------------------------------------------------------------------
// Per-iteration samples; the median resists the odd slow fsync or scheduler hiccup. The
// processor time and page faults beside it tell computing from waiting: on a busy machine
// the wall time of computing grows, that of waiting for the disk much less.
double cpu_seconds() {
    // This clock adds up user and system time over all threads of the process, so the processor
    // time of a stretch can exceed its wall time.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Faults served without reading from disk, counted since the process began. A single reading says
// little; Samples takes the difference of two.
long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Gathers one benchmark's figures: start and stop around the timed part of each iteration, or add
// with figures measured elsewhere, then report once after the loop. Work placed between stop and
// the next start, such as restoring files or closing windows, stays out of the samples.
class Samples {
public:
    // Brackets one timed stretch.
    void start() {
        wall_start_ = SteadyClock::now();
        cpu_start_ = cpu_seconds();
        faults_start_ = minor_faults();
    }
    void stop(benchmark::State& state) {
        add(state, seconds_since(wall_start_), cpu_seconds() - cpu_start_,
            minor_faults() - faults_start_);
    }
    // For stretches timed elsewhere, as whole processes are.
    void add(benchmark::State& state, double wall, double cpu, long faults) {
        // The benchmarks are registered with UseManualTime, so the library takes this value as the
        // iteration's time and uses it to decide when MinTime is reached.
        state.SetIterationTime(wall);
        wall_.push_back(wall);
        cpu_.push_back(cpu);
        faults_ += faults;
    }
    void report(benchmark::State& state) {
        // A benchmark that failed in its first iteration has no samples, and median would index an
        // empty vector.
        if (wall_.empty())
            return;
        state.counters["median_ms"] = median(wall_) * 1e3;
        state.counters["cpu_ms"] = median(cpu_) * 1e3;
        // Unlike the two medians above, this is a mean per iteration, so a single iteration with
        // many faults shows in it.
        state.counters["faults"] = static_cast<double>(faults_) / static_cast<double>(wall_.size());
    }

private:
    // Takes a copy, so sorting leaves the stored samples in their order; the vector must not be
    // empty. With an even count the two middle values are averaged: 1, 2, 3, 10 has n = 4 and
    // gives (2 + 3) / 2 = 2.5, where the mean would be 4.
    static double median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    }

    std::vector<double> wall_;
    std::vector<double> cpu_;
    long faults_ = 0;
    SteadyClock::time_point wall_start_;
    double cpu_start_ = 0;
    long faults_start_ = 0;
};

// ---------------------------------------------------------------------------------------
// a, e: whole processes.

// The kernel carries a process's peak resident size across exec, so a probe started from
// this program would report at least this program's own peak. Probes are therefore started
// by a launcher forked at the top of main, before anything big is loaded; its peak is a few
// megabytes, far below any probe's. It also does the timing, from spawn to reaping.
class Launcher {
public:
    // Sent through a pipe as raw bytes, so it may hold no pointers or std::string: an address in
    // one process means nothing in the other. Sender and receiver agree on the layout because the
    // launcher is a fork of this same program.
    struct Request {
        char program[1024];
        char home[1024];
        char output[1024];
        char text[1024]; // KELVOTH_PROBE_TEXT, when not empty
        bool open_history;
        int width, height; // KELVOTH_PROBE_SIZE, when not 0
    };
    // Also sent as raw bytes. The figures and the raw wait status mean something only when
    // spawn_error is 0; otherwise it holds an errno value.
    struct Outcome {
        double seconds;
        double cpu_seconds;
        long maxrss_kb;
        long faults;
        int status;
        int spawn_error;
    };

    // Has to be called once before the first run(), which uses the two descriptors set here. One
    // pipe carries requests to the launcher, the other carries outcomes back.
    static void start() {
        int requests[2];
        int outcomes[2];
        // Close-on-exec keeps the pipe ends out of the probes, which the launcher starts as
        // children of its own.
        if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(outcomes, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipes");
        const pid_t pid = fork();
        if (pid < 0)
            throw std::runtime_error("cannot fork the launcher");
        // The child drops the ends it does not use. If it kept its copy of requests[1], its own
        // read would never see the end of the pipe, and it would outlive this program. serve does
        // not return, so the child never goes on into the rest of main.
        if (pid == 0) {
            ::close(requests[1]);
            ::close(outcomes[0]);
            serve(requests[0], outcomes[1]);
        }
        ::close(requests[0]);
        ::close(outcomes[1]);
        request_fd_ = requests[1];
        outcome_fd_ = outcomes[0];
    }

    // Blocks until the probe has ended, so one request is under way at a time and each answer
    // belongs to the request just sent. If the exchange breaks off, EPIPE in spawn_error makes
    // Child::run report that the probe could not be started.
    static Outcome run(const Request& request) {
        Outcome outcome{};
        if (!transfer(request_fd_, &request, sizeof request, true) ||
            !transfer(outcome_fd_, &outcome, sizeof outcome, false))
            outcome.spawn_error = EPIPE;
        return outcome;
    }

private:
    // A pipe may move fewer bytes than asked, so the loop goes on from done until the whole struct
    // is through. The end of the pipe (0) and an error (-1) both give false. The const is cast
    // away so that one body serves both directions; callers pass const data with out set, when it
    // is merely read.
    template <typename T> static bool transfer(int fd, T* data, std::size_t size, bool out) {
        auto* bytes = reinterpret_cast<char*>(const_cast<std::remove_const_t<T>*>(data));
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = out ? ::write(fd, bytes + done, size - done)
                                  : ::read(fd, bytes + done, size - done);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    [[noreturn]] static void serve(int request_fd, int outcome_fd) {
        Request request;
        // The read fails once this program has closed its end or exited, and that is how the
        // launcher learns to stop.
        while (transfer(request_fd, &request, sizeof request, false)) {
            const Outcome outcome = spawn_and_wait(request);
            if (!transfer(outcome_fd, &outcome, sizeof outcome, true))
                break;
        }
        // _exit rather than exit: the forked child must not run the exit handlers and static
        // destructors, or flush the buffered output, that it shares with the parent.
        _exit(0);
    }

    // The probe gets this program's environment with HOME pointing at the data files.
    static Outcome spawn_and_wait(const Request& request) {
        std::vector<std::string> strings;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            // rfind with position 0 can match only at the start, so this is a prefix test. HOME is
            // dropped because it is added anew below, and KELVOTH_PROBE_ variables so that a
            // setting from the calling shell, or one meant for another probe, cannot reach this
            // one.
            if (text.rfind("HOME=", 0) != 0 && text.rfind("KELVOTH_PROBE_", 0) != 0)
                strings.emplace_back(text);
        }
        strings.push_back(std::string("HOME=") + request.home);
        // If the variable is set it has been copied by the loop above, so the default is added
        // only when the caller chose no platform.
        if (!getenv("QT_QPA_PLATFORM"))
            strings.emplace_back("QT_QPA_PLATFORM=offscreen");
        if (request.open_history)
            strings.emplace_back("KELVOTH_PROBE_OPEN_HISTORY=1");
        if (request.width > 0)
            strings.push_back("KELVOTH_PROBE_SIZE=" + std::to_string(request.width) + "x" +
                              std::to_string(request.height));
        if (request.text[0] != '\0')
            strings.push_back(std::string("KELVOTH_PROBE_TEXT=") + request.text);
        // env points into the strings, so it is built after the last push_back: a growing vector
        // moves its strings, and the pointers taken before would dangle. The null pointer at the
        // end is how posix_spawn finds the end of the list.
        std::vector<char*> env;
        for (std::string& text : strings)
            env.push_back(text.data());
        env.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output is opened first and then duplicated onto standard error; the other way
        // round, errors would go to the old output. O_TRUNC empties the file for each probe, so
        // after a failure it holds the text of that run alone.
        posix_spawn_file_actions_addopen(&actions, 1, request.output, O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        char* argv[] = {const_cast<char*>(request.program), nullptr};
        Outcome outcome{};
        pid_t pid = 0;
        const auto start = SteadyClock::now();
        outcome.spawn_error =
            posix_spawn(&pid, request.program, &actions, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        // No child exists when the spawn fails, so there is nothing to wait for and the figures
        // stay 0.
        if (outcome.spawn_error != 0)
            return outcome;
        // wait4 gives the usage of the one child it reaps. getrusage(RUSAGE_CHILDREN) would report
        // the largest peak among all probes so far, and a small probe run after a big one would
        // show the big one's figure. On Linux ru_maxrss is in kB.
        rusage usage{};
        wait4(pid, &outcome.status, 0, &usage);
        outcome.seconds = seconds_since(start);
        outcome.maxrss_kb = usage.ru_maxrss;
        // The microseconds are added before the division and may pass a million: 0.25 s of user
        // and 0.90 s of system time give 0 + 1,150,000 / 1e6 = 1.15 s.
        outcome.cpu_seconds =
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        outcome.faults = usage.ru_minflt;
        return outcome;
    }

    // This program's ends of the two pipes, or -1 until start() has run. They stay open until the
    // program ends, which also ends the launcher.
    static inline int request_fd_ = -1;
    static inline int outcome_fd_ = -1;
};

struct ProbeOptions {
    bool open_history = false;
    QSize window_size; // for the fonts probe
    QString home;      // empty: the ten-year home
};

// One probe with its settings, turned into a Launcher request once and then run as often as
// needed. Each run starts a new process with the same program, home and options, so the runs
// differ only in what the system does. The setup must exist before a Child is made, since its
// paths are copied here.
class Child {
public:
    Child(const char* program, const ProbeOptions& options)
        : program_(program) {
        request_.open_history = options.open_history;
        // A default QSize has width and height -1, which fails the launcher's width > 0 test, so
        // KELVOTH_PROBE_SIZE is left out unless a size was given.
        request_.width = options.window_size.width();
        request_.height = options.window_size.height();
        std::snprintf(request_.program, sizeof request_.program, "%s", program);
        std::snprintf(
            request_.home, sizeof request_.home, "%s",
            (options.home.isEmpty() ? setup->home : options.home).toLocal8Bit().constData());
        std::snprintf(request_.output, sizeof request_.output, "%s",
                      setup->child_output.toLocal8Bit().constData());
        // The string_view compares the characters. Comparing the two pointers would not do, since
        // equal string literals need not share an address.
        if (program == std::string_view(KELVOTH_TEXT_PROBE))
            std::snprintf(request_.text, sizeof request_.text, "%s",
                          setup->history_text_file.toLocal8Bit().constData());
    }

    struct Outcome {
        double seconds = 0;
        double cpu_seconds = 0;
        long maxrss_kb = 0;
        long faults = 0;
        std::string problem;
    };

    // Runs the probe in the fixture home and waits for it.
    Outcome run() {
        const Launcher::Outcome launched = Launcher::run(request_);
        Outcome outcome;
        outcome.seconds = launched.seconds;
        outcome.cpu_seconds = launched.cpu_seconds;
        outcome.maxrss_kb = launched.maxrss_kb;
        outcome.faults = launched.faults;
        // The spawn error is looked at first, because without a child the status is still 0 and
        // would pass for a clean exit.
        if (launched.spawn_error != 0) {
            outcome.problem = std::string("cannot start ") + program_ + ": " +
                              std::strerror(launched.spawn_error);
        } else if (!WIFEXITED(launched.status) || WEXITSTATUS(launched.status) != 0) {
            // A probe killed by a signal and one with a non-zero exit code both end here. What it
            // printed is quoted in the message, and it has to be read now, before the next run
            // truncates the file.
            std::ifstream output(request_.output);
            std::stringstream text;
            text << output.rdbuf();
            outcome.problem = std::string(program_) + " failed (status " +
                              std::to_string(launched.status) + "): " + text.str();
        }
        return outcome;
    }

private:
    // Kept as a pointer for the error messages, not copied, so the name must outlive the Child;
    // the callers pass constants from the build.
    const char* program_;
    // The braces zero the struct, so text stays empty for the other probes and the launcher then
    // sets no KELVOTH_PROBE_TEXT.
    Launcher::Request request_{};
};

// The common body of the benchmarks that time a whole program. Times are reported as medians
// through Samples, while the peak memory is the largest of the timed runs; a problem in any run
// ends the benchmark with the probe's own output as the error.
void whole_process(benchmark::State& state, const char* program, const ProbeOptions& options = {}) {
    Child child(program, options);
    // One untimed run fills the file system and font caches for both sides alike.
    if (const auto warm = child.run(); !warm.problem.empty()) {
        state.SkipWithError(warm.problem.c_str());
        for (auto _ : state) {
        }
        return;
    }
    Samples samples;
    long maxrss_kb = 0;
    for (auto _ : state) {
        const auto outcome = child.run();
        if (!outcome.problem.empty()) {
            state.SkipWithError(outcome.problem.c_str());
            break;
        }
        samples.add(state, outcome.seconds, outcome.cpu_seconds, outcome.faults);
        // The warm-up run is not included here.
        maxrss_kb = std::max(maxrss_kb, outcome.maxrss_kb);
    }
    samples.report(state);
    state.counters["maxrss_kB"] = static_cast<double>(maxrss_kb);
}

void startup_bare(benchmark::State& state) { whole_process(state, KELVOTH_BARE_PROBE); }
void startup_kelvoth(benchmark::State& state) { whole_process(state, KELVOTH_STARTUP_PROBE); }
// The empty home in these options stands for setup->home, so the window opens on ten years of
// history.
void memory_history_window(benchmark::State& state) {
    whole_process(state, KELVOTH_STARTUP_PROBE,
                  {.open_history = true, .window_size = {}, .home = {}});
}

// The same with no history file: the main window and an empty history window, the part of
// the peak that no way of holding the history's text can save.
void memory_empty_history_window(benchmark::State& state) {
    whole_process(state, KELVOTH_STARTUP_PROBE,
                  {.open_history = true, .window_size = {}, .home = setup->first_day_home});
}
// The fonts probe's window is given the main window's size, so that both fill and
// show as many pixels.
void startup_fonts_floor(benchmark::State& state) {
    // The inner block destroys the app and its window before any probe runs; the size is all that
    // is kept. adjustSize applies the layout's size without the window having to be shown.
    QSize main_window_size;
    {
        QWidget window;
        ToDoApp app(&window, services_for(setup->home, std::make_shared<CountingMessages>()));
        window.adjustSize();
        main_window_size = window.size();
    }
    whole_process(state, KELVOTH_FONTS_PROBE,
                  {.open_history = false, .window_size = main_window_size, .home = {}});
}

// Needs no option for the text, since Child recognises this program and hands it the path of the
// history text file.
void memory_text_floor(benchmark::State& state) { whole_process(state, KELVOTH_TEXT_PROBE); }

// ---------------------------------------------------------------------------------------
// b: a save point with a full queue.

void save_point(benchmark::State& state) {
    const QString path = file_in(setup->save_home, "todo_data.json");
    Samples samples;
    std::size_t bytes_written = 0;
    for (auto _ : state) {
        samples.start();
        // Turning the queue into bytes is part of the timed stretch here, while the baseline does
        // it once before its loop. The ratio therefore covers both the serialising and
        // replace_file's way of writing.
        const std::string bytes = setup->full_queue.write();
        const auto problem = replace_file(path, bytes);
        samples.stop(state);
        if (problem) {
            state.SkipWithError(problem->c_str());
            break;
        }
        bytes_written = bytes.size();
    }
    samples.report(state);
    state.counters["bytes"] = static_cast<double>(bytes_written);
}

void save_point_baseline(benchmark::State& state) {
    const QString path = file_in(setup->save_home, "todo_data.json");
    const std::string bytes = setup->full_queue.write();
    Samples samples;
    for (auto _ : state) {
        samples.start();
        QSaveFile file(path);
        // The chain stops at the first failure, so commit, which moves the temporary file onto the
        // path, runs only after the full number of bytes was accepted. A short write counts as a
        // failure.
        const bool ok = file.open(QIODevice::WriteOnly) &&
                        file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                            static_cast<qint64>(bytes.size()) &&
                        file.commit();
        samples.stop(state);
        if (!ok) {
            state.SkipWithError("QSaveFile failed");
            break;
        }
    }
    samples.report(state);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// ---------------------------------------------------------------------------------------
// c: a wrap-up onto the ten-year history. Both sides rewrite the same file and restore it
// untimed, so the file system sees the same pattern.

void restore_wrap_home() {
    // The bytes come from another home, but write_home fills both with the same data, so this
    // brings the wrap-up home back to its first state. The benchmarks also call it before their
    // loop, since one that broke off earlier skipped its own restoring.
    fixtures::put_file(file_in(setup->wrap_home, "task_history.json"), setup->history_bytes);
    fixtures::put_file(file_in(setup->wrap_home, "todo_data.json"), setup->saved_state_bytes);
}

void wrap_up_steps(benchmark::State& state) {
    const QString path = file_in(setup->wrap_home, "task_history.json");
    // The fixture's 3,650 days start on 2016-01-01 and end on 2025-12-28, so a later date is one
    // the history does not hold yet. It is worked out once, outside the timed stretch.
    const std::string today =
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    restore_wrap_home();
    Samples samples;
    for (auto _ : state) {
        samples.start();
        auto file = read_file(path);
        auto history = History::read(*file.value());
        if (!history.ok()) {
            state.SkipWithError(history.error().c_str());
            break;
        }
        // Moved out, not copied, so that the timed stretch holds no extra copy of ten years of
        // history; the result in history must not be used after this.
        History filed = std::move(history).value();
        filed.file(today, setup->day_of_summaries);
        // Serialising the whole history again is part of the wrap-up's cost: one new day means
        // rewriting the complete file.
        const auto problem = replace_file(path, filed.write());
        samples.stop(state);
        if (problem) {
            state.SkipWithError(problem->c_str());
            break;
        }
        restore_wrap_home();
    }
    samples.report(state);
}

void wrap_up_app(benchmark::State& state) {
    restore_wrap_home();
    auto messages = std::make_shared<CountingMessages>();
    QWidget window;
    ToDoApp app(&window, services_for(setup->wrap_home, messages));
    Samples samples;
    for (auto _ : state) {
        // A successful wrap-up leaves completed_tasks empty, which is checked below, so the day's
        // summaries are put back before each iteration, outside the timed stretch.
        app.completed_tasks = setup->day_of_summaries;
        samples.start();
        app.wrap_up();
        samples.stop(state);
        // Either sign means failure: a message was raised, or summaries are still waiting. Without
        // this check a wrap-up that gave up early would count as a fast one.
        if (messages->count > 0 || !app.completed_tasks.empty()) {
            state.SkipWithError(("wrap-up failed: " + messages->last.toStdString()).c_str());
            break;
        }
        restore_wrap_home();
    }
    samples.report(state);
}

// What ToDoApp's wrap-up writes beyond the steps: the saved state, also replaced whole.
void wrap_up_app_baseline(benchmark::State& state) {
    const QString history_path = file_in(setup->wrap_home, "task_history.json");
    const QString saved_path = file_in(setup->wrap_home, "todo_data.json");
    restore_wrap_home();
    Samples samples;
    for (auto _ : state) {
        samples.start();
        auto file = read_file(history_path);
        auto problem = replace_file(history_path, *file.value());
        // The second file is written only if the first succeeded, so problem keeps the first
        // error. Two replacements are needed here for a fair comparison with the app, where
        // wrap_up_baseline does one.
        if (!problem)
            problem = replace_file(saved_path, setup->saved_state_bytes);
        samples.stop(state);
        if (problem) {
            state.SkipWithError(problem->c_str());
            break;
        }
        restore_wrap_home();
    }
    samples.report(state);
}

void wrap_up_baseline(benchmark::State& state) {
    const QString path = file_in(setup->wrap_home, "task_history.json");
    restore_wrap_home();
    Samples samples;
    for (auto _ : state) {
        samples.start();
        // The same read and replacement as in wrap_up_steps, without parsing, filing or
        // serialising, so the ratio shows what those three add.
        auto file = read_file(path);
        const auto problem = replace_file(path, *file.value());
        samples.stop(state);
        if (problem) {
            state.SkipWithError(problem->c_str());
            break;
        }
        restore_wrap_home();
    }
    samples.report(state);
}

// ---------------------------------------------------------------------------------------
// d: the history window on ten years, until painted.

// Notes the first paint of any window that is not `main_window`.
class NewWindowPaint final : public QObject {
public:
    // The filter sits on the application because the window to watch does not exist yet when this
    // object is made; there it sees the events of all widgets.
    explicit NewWindowPaint(QWidget* main_window)
        : main_window_(main_window) {
        qApp->installEventFilter(this);
    }
    ~NewWindowPaint() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // Child widgets are passed over, so the paint has to be that of a top-level window
            // itself.
            if (widget->isWindow() && widget != main_window_)
                painted = true;
        }
        // False lets the event go on to its receiver. The flag is therefore set just before the
        // window paints, but process_until looks at it only after processEvents has returned, when
        // that paint is done.
        return false;
    }

private:
    QWidget* main_window_;
};

void close_windows_except(QWidget* keep) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != keep && window->isVisible())
            window->close();
    // A closed window that deletes itself only posts the deletion, and processEvents does not
    // carry out deferred deletions. Sending them by type frees the window now, so windows do not
    // pile up and the next iteration starts from the same state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void history_window(benchmark::State& state) {
    auto messages = std::make_shared<CountingMessages>();
    QWidget window;
    ToDoApp app(&window, services_for(setup->home, messages));
    if (!show_and_paint(window)) {
        state.SkipWithError("the main window was never painted");
        return;
    }
    Samples samples;
    for (auto _ : state) {
        // A fresh watch for each iteration, made before the timed call, so that painted starts out
        // false and a paint during the call itself is noticed too.
        NewWindowPaint watch(&window);
        samples.start();
        app.show_historical_data();
        const bool painted = process_until([&watch] { return watch.painted; });
        samples.stop(state);
        if (!painted || messages->count > 0) {
            state.SkipWithError("the history window was not painted, or showed an error");
            break;
        }
        close_windows_except(&window);
    }
    samples.report(state);
}

void history_window_baseline(benchmark::State& state) {
    // Converted once, outside the loop, so the baseline times the text area and not the decoding
    // of UTF-8.
    const QString text = QString::fromStdString(setup->history_text);
    QWidget window;
    window.resize(500, 400);
    auto* stack = new QVBoxLayout(&window);
    auto* area = new QPlainTextEdit(&window);
    stack->addWidget(area);
    if (!show_and_paint(window)) {
        state.SkipWithError("the window was never painted");
        return;
    }
    Samples samples;
    for (auto _ : state) {
        // The text area draws its text on the viewport, a child widget that gets its own paint
        // events, so the watch goes there and not on the area.
        AfterFirstPaint watch(area->viewport(), {});
        samples.start();
        area->setPlainText(text);
        const bool painted = process_until([&watch] { return watch.painted(); });
        samples.stop(state);
        area->viewport()->removeEventFilter(&watch);
        if (!painted) {
            state.SkipWithError("the text was never painted");
            break;
        }
        // Empties the area and lets that repaint happen untimed. Otherwise it could still be
        // pending when the next watch is set, and be taken for the paint of the new text.
        area->clear();
        QCoreApplication::processEvents();
    }
    samples.report(state);
}

// ---------------------------------------------------------------------------------------
// f: an hour of the two one-second ticks.

// Counts what the ticks cause: layout passes, geometry changes and painted area.
class TickEffects final : public QObject {
public:
    // Counts for as long as the object lives, so it is made right before the measured hour. As an
    // application-wide filter it also sees layout requests of widgets other than the main window,
    // which are kept apart by receiver.
    explicit TickEffects(QWidget* main_window)
        : main_window_(main_window) {
        qApp->installEventFilter(this);
    }
    ~TickEffects() override { qApp->removeEventFilter(this); }

    std::map<QString, long> layout_requests; // by receiver
    long main_window_layouts = 0;
    long geometry_changes = 0;
    double painted_area = 0; // on the main window, in pixels

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::LayoutRequest:
            ++layout_requests[name_of(watched)];
            if (watched == main_window_)
                ++main_window_layouts;
            break;
        case QEvent::Move:
        // Counted for any receiver, not just the main window: a label that grew by a pixel as its
        // text changed would show here.
        case QEvent::Resize: ++geometry_changes; break;
        case QEvent::Paint:
            // The rectangles of a region do not overlap, so their areas add up to exactly the
            // pixels painted. Regions that touch or lie apart are not rounded up to one bounding
            // box, which would overstate the area.
            if (watched == main_window_)
                for (const QRect& box : static_cast<QPaintEvent*>(event)->region())
                    painted_area += static_cast<double>(box.width()) * box.height();
            break;
        default: break;
        }
        return false;
    }

private:
    // Gives the class and, if set, the object name, for example "QLabel clock" for a QLabel named
    // clock. Unnamed objects of one class share a name and so share one count.
    static QString name_of(QObject* object) {
        const QString name = object->objectName();
        return QString::fromLatin1(object->metaObject()->className()) +
               (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
    }
    QWidget* main_window_;
};

struct ProcessIo {
    long syscr = 0;
    long syscw = 0;
};

ProcessIo process_io() {
    ProcessIo io;
    std::ifstream file("/proc/self/io");
    std::string key;
    long value = 0;
    // Each line has the form "syscr: 123", so the key is read with its colon. If the file cannot
    // be read, the loop does not run and both counts stay 0.
    while (file >> key >> value) {
        if (key == "syscr:")
            io.syscr = value;
        else if (key == "syscw:")
            io.syscw = value;
    }
    return io;
}

long resident_kb() {
    std::ifstream file("/proc/self/statm");
    long size = 0, resident = 0;
    file >> size >> resident;
    // The second field counts pages, not bytes. With pages of 4,096 bytes the factor is 4, so
    // 2,500 pages are 10,000 kB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Events on the home folder and everything in it: opening, reading, writing, creating.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                              IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_OPEN | IN_CLOSE | IN_CREATE |
                                  IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~FolderWatch() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

    long take_events() {
        long count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            // The descriptor is non-blocking, so an empty queue makes read fail at once and ends
            // the loop instead of waiting for the next event.
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            if (length <= 0)
                return count;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_ = -1;
};

constexpr long ticks_per_hour = 3600;

void idle_hour(benchmark::State& state) {
    auto messages = std::make_shared<CountingMessages>();
    auto clock = std::make_shared<SteppedClock>();
    QWidget window;
    ToDoApp app(&window, services_for(setup->idle_home, messages, clock));
    if (!show_and_paint(window)) {
        state.SkipWithError("the main window was never painted");
        return;
    }
    const auto tick = [&] {
        // Moved first, so both updates read the new second. The events they cause are handled
        // before the next step, which keeps paints of different seconds from being merged into
        // one.
        clock->advance();
        app.update_datetime();
        app.update_timer();
        QCoreApplication::processEvents();
    };
    // A task is running, so both labels change every tick. A first hour with a task fills
    // whatever caches the ticks touch (glyphs, time zone data, timer bookkeeping); the hour
    // measured is that of the next task, so it shows the same elapsed times again.
    app.start_time = clock->elapsed_seconds();
    for (long i = 0; i < ticks_per_hour; ++i)
        tick();
    app.start_time = clock->elapsed_seconds();

    // Made after the warm-up hour, so files opened while the app started or first ticked are not
    // counted.
    FolderWatch watch(setup->idle_home);
    if (!watch.ok()) {
        state.SkipWithError("inotify unavailable");
        return;
    }
    // Throws away what has queued up since the watch was added.
    watch.take_events();
    const QString datetime_before = app.datetime_label->text();
    for (auto _ : state) {
        // Lives for one iteration, so the counts start at 0 and its filter is removed before the
        // loop ends.
        TickEffects effects(&window);
        const ProcessIo io_before = process_io();
        const std::size_t heap_before = mallinfo2().uordblks;
        const long rss_before = resident_kb();
        const auto start = SteadyClock::now();
        for (long i = 0; i < ticks_per_hour; ++i)
            tick();
        state.SetIterationTime(seconds_since(start));
        const std::size_t heap_after = mallinfo2().uordblks;
        const long rss_after = resident_kb();
        // The memory readings lie between the two process_io calls, so syscr includes a few reads
        // of /proc made by the measuring itself. The table prints these counts without judging
        // them.
        const ProcessIo io_after = process_io();

        const double window_area = static_cast<double>(window.width()) * window.height();
        state.counters["file_events"] = static_cast<double>(watch.take_events());
        state.counters["heap_growth_B"] =
            static_cast<double>(heap_after) - static_cast<double>(heap_before);
        state.counters["rss_growth_kB"] = static_cast<double>(rss_after - rss_before);
        state.counters["syscr"] = static_cast<double>(io_after.syscr - io_before.syscr);
        state.counters["syscw"] = static_cast<double>(io_after.syscw - io_before.syscw);
        state.counters["window_layouts"] = static_cast<double>(effects.main_window_layouts);
        long all_layouts = 0;
        for (const auto& [receiver, count] : effects.layout_requests)
            all_layouts += count;
        state.counters["layout_requests"] = static_cast<double>(all_layouts);
        state.counters["geometry_changes"] = static_cast<double>(effects.geometry_changes);
        // The area is summed over the hour, so the divisor is the window's area times the steps.
        // In a 500 x 400 window, 4,000 pixels painted per step are 4,000 / 200,000, or 2 %.
        state.counters["painted_pct"] =
            100.0 * effects.painted_area / (window_area * static_cast<double>(ticks_per_hour));
        state.counters["tick_us"] = seconds_since(start) * 1e6 / (2.0 * ticks_per_hour);
        std::string receivers;
        for (const auto& [receiver, count] : effects.layout_requests)
            receivers += (receivers.empty() ? "" : ", ") + receiver.toStdString() + " x" +
                         std::to_string(count);
        if (!receivers.empty())
            state.SetLabel("layout requests: " + receivers);
    }
    // Guards against a hollow result: ticks that change nothing would also touch no files and
    // cause no layouts.
    if (app.datetime_label->text() == datetime_before)
        state.SkipWithError("the date/time label did not change");
}

// ---------------------------------------------------------------------------------------
// The table.

class CollectingReporter final : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double median_ms = 0;
        std::map<std::string, double> counters;
        std::string label;
        bool failed = false;
    };

    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Skips the mean, median and deviation rows the library adds when a benchmark is
            // repeated; stored, they would pass for runs of their own.
            if (run.run_type != Run::RT_Iteration)
                continue;
            Figures figures;
            figures.failed = run.error_occurred;
            figures.label = run.report_label;
            for (const auto& [name, counter] : run.counters)
                figures.counters[name] = counter.value;
            if (auto it = figures.counters.find("median_ms"); it != figures.counters.end())
                figures.median_ms = it->second;
            else
                figures.median_ms = run.GetAdjustedRealTime() *
                                    benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            // Keyed by the full name, so among repetitions of one benchmark the last one stands.
            results[run.benchmark_name()] = figures;
        }
        // Passes the runs on, so the usual console lines still appear while the figures are
        // gathered for the table.
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, Figures> results;
};

const CollectingReporter::Figures* find(const CollectingReporter& reporter,
                                        const std::string& prefix) {
    // The library appends settings such as /manual_time to a benchmark's name, so rows are looked
    // up by its beginning. The first match decides: if that run failed, the result is null, the
    // same as for a benchmark that was filtered out.
    for (const auto& [name, figures] : reporter.results)
        if (name.rfind(prefix, 0) == 0)
            return figures.failed ? nullptr : &figures;
    return nullptr;
}

std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

std::string load_average() {
    std::ifstream file("/proc/loadavg");
    double one = 0;
    // The first number in the file is the average over the last minute. If it cannot be read, the
    // result is "0.00".
    file >> one;
    return format("%.2f", one);
}

// Prints the table; returns whether every target was met.
bool print_table(const CollectingReporter& reporter, const std::string& load_before) {
    struct Row {
        const char* measurement;
        const char* kelvoth;
        const char* baseline;
        double target; // 0: a reference, not a target
        bool memory;
    };
    // Names are prefixes for find, and a trailing slash keeps a name from matching a longer one:
    // "save_point" alone would also fit save_point_baseline. A row with a target decides the exit
    // code, one with 0 is shown for comparison. startup_bare serves as the baseline for both time
    // and memory, since its runs record both.
    const Row rows[] = {
        {"start-up to first paint", "startup_kelvoth", "startup_bare", 1.15, false},
        {"  floor: its texts and fonts alone", "startup_fonts_floor", "startup_bare", 0, false},
        {"save point, 21 long tasks", "save_point/", "save_point_baseline", 2.0, false},
        {"wrap-up onto ten years", "wrap_up_steps", "wrap_up_baseline", 3.0, false},
        {"  the same by ToDoApp::wrap_up", "wrap_up_app/", "wrap_up_app_baseline", 3.0, false},
        {"history window to first paint", "history_window/", "history_window_baseline", 1.5, false},
        {"peak memory, history window open", "memory_history_window", "startup_bare", 1.3, true},
        {"  floor: no history, window empty", "memory_empty_history_window", "startup_bare", 0,
         true},
        {"  floor: bare text area, same text", "memory_text_floor", "startup_bare", 0, true},
    };
    bool all_met = true;
    std::printf("\n%-36s %7s %7s %12s %12s  %-6s  %s\n", "measurement", "ratio", "target",
                "KELVOTH", "baseline", "result", "processor time: ratio, KELVOTH / baseline");
    for (const Row& row : rows) {
        const auto* kelvoth = find(reporter, row.kelvoth);
        const auto* baseline = find(reporter, row.baseline);
        if (!kelvoth || !baseline)
            continue; // filtered out, or failed with its error above
        const auto figure = [&row](const CollectingReporter::Figures& f) {
            // whole_process records the peak in kB, shown here in MB. Rows marked as memory must
            // name benchmarks that go through it, as at() throws if the counter is missing.
            return row.memory ? f.counters.at("maxrss_kB") / 1024.0 : f.median_ms;
        };
        const double a = figure(*kelvoth);
        const double b = figure(*baseline);
        const double ratio = a / b;
        // A target is the largest ratio allowed: 220 ms against 200 ms is 1.10 and meets 1.15,
        // while 240 ms is 1.20 and misses it. For reference rows the value is worked out but not
        // used.
        const bool met = ratio <= row.target;
        if (row.target > 0)
            all_met = all_met && met;
        const char* unit = row.memory ? " MB" : " ms";
        std::string cpu;
        if (!row.memory) {
            const double cpu_a = kelvoth->counters.at("cpu_ms");
            const double cpu_b = baseline->counters.at("cpu_ms");
            cpu = format("%.2fx, ", cpu_a / cpu_b) + format("%.2f", cpu_a) + " / " +
                  format("%.2f ms", cpu_b);
        }
        // The temporary strings from format live until the end of the whole printf call, so their
        // c_str() pointers are still valid when it prints.
        std::printf("%-36s %6.2fx %7s %12s %12s  %-6s  %s\n", row.measurement, ratio,
                    row.target > 0 ? format("%.2fx", row.target).c_str() : "-",
                    (format("%.2f", a) + unit).c_str(), (format("%.2f", b) + unit).c_str(),
                    row.target > 0 ? (met ? "PASS" : "MISS") : "ref", cpu.c_str());
    }
    if (const auto* idle = find(reporter, "idle_hour")) {
        const auto& c = idle->counters;
        const bool quiet = c.at("file_events") == 0;
        // Small allowances rather than zero: one 4 KiB page of heap and 64 kB of resident memory
        // over 3,600 steps. A real leak of even 2 bytes per step comes to 7,200 and is caught.
        // Shrinking counts as flat.
        const bool flat = c.at("heap_growth_B") <= 4096 && c.at("rss_growth_kB") <= 64;
        // Layout requests and painted area are printed below but do not count here; what must stay
        // at zero is the main window's own layout and any widget's move or resize.
        const bool local = c.at("window_layouts") == 0 && c.at("geometry_changes") == 0;
        all_met = all_met && quiet && flat && local;
        std::printf("%-36s %7s %7s %12s %12s  %s\n", "idle hour, 3,600 x both ticks", "", "", "",
                    "", quiet && flat && local ? "PASS" : "MISS");
        std::printf("  file events in the home folder: %.0f (%s); read/write syscalls, event-loop "
                    "wake-ups included: %.0f / %.0f\n",
                    c.at("file_events"), quiet ? "PASS" : "MISS", c.at("syscr"), c.at("syscw"));
        std::printf("  heap growth: %.0f B, resident growth: %.0f kB (%s)\n", c.at("heap_growth_B"),
                    c.at("rss_growth_kB"), flat ? "PASS" : "MISS");
        std::printf("  main-window layout passes: %.0f, widget moves/resizes: %.0f, layout "
                    "requests: %.0f, painted: %.2f%% of the window per tick (%s)\n",
                    c.at("window_layouts"), c.at("geometry_changes"), c.at("layout_requests"),
                    c.at("painted_pct"), local ? "PASS" : "MISS");
        if (!idle->label.empty())
            std::printf("  %s\n", idle->label.c_str());
        std::printf("  one tick: %.1f us, painting included\n", c.at("tick_us"));
    }
    std::printf("\nload average before / after: %s / %s on %ld processors; wall-time ratios of "
                "computing grow on a busy machine, those of disk waits less\n",
                load_before.c_str(), load_average().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
    return all_met;
}

// The offscreen platform says this for every window with a fixed size; it is no finding.
QtMessageHandler default_message_handler = nullptr;
void quiet_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Drops that one message by its exact text and passes the others to the handler that main
    // saved when it installed this one.
    if (text != QLatin1String("This plugin does not support propagateSizeHints()"))
        default_message_handler(type, context, text);
}

} // namespace

// Manual time makes the library use the figure set in each iteration, not the length of the loop
// body, so untimed restoring stays out. MinTime lets it choose how many iterations add up to that
// many seconds.
BENCHMARK(startup_bare)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(startup_kelvoth)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(startup_fonts_floor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
// A fixed number of runs here, since the figure of interest is the peak memory and not a time that
// needs many samples.
BENCHMARK(memory_history_window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(memory_empty_history_window)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(memory_text_floor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(save_point)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(save_point_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(wrap_up_steps)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.5);
BENCHMARK(wrap_up_app)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.5);
BENCHMARK(wrap_up_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(wrap_up_app_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(history_window)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.5);
BENCHMARK(history_window_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.5);
// One iteration holds the full hour. The counters are assigned, not summed, so a second one would
// replace the first one's figures.
BENCHMARK(idle_hour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // Handled before anything is started: the folder is created with its missing parents,
        // filled and left in place, and no benchmark runs.
        if (argument.rfind("--write-home=", 0) == 0) {
            const QString folder = QString::fromLocal8Bit(argv[i] + std::strlen("--write-home="));
            QDir().mkpath(folder);
            fixtures::write_home(folder);
            return 0;
        }
    }
    Launcher::start();
    // Big blocks stay in the heap once freed instead of going back to the system, so every
    // iteration runs on a warm heap, as on both sides of a comparison: otherwise the side
    // that frees more than glibc's trim threshold pays fresh page faults each time and the
    // other does not, and on a virtual machine a fault costs microseconds.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // Setting these by hand also turns off glibc's own adjusting of the threshold while the
    // program runs, which would let early iterations behave differently from later ones. They hold
    // for this process, not for the probes.
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so anything left besides the program name is a
    // mistyped option. Exit code 2 tells that apart from a missed target.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    // The launcher was forked earlier and does not see this change to the environment, which is
    // why spawn_and_wait applies the same default itself.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    default_message_handler = qInstallMessageHandler(quiet_message_handler);
    // Qt is shown the program name alone. QApplication keeps a reference to this count, so the
    // variable has to live as long as the application does.
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    make_setup();

    CollectingReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                      : benchmark::ConsoleReporter::OO_Tabular);
    // Read before the first benchmark, as the benchmarks themselves raise the load; the second
    // reading is taken when the table ends.
    const std::string load_before = load_average();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool all_met = print_table(reporter, load_before);
    benchmark::Shutdown();
    // Removes the temporary folder now, while the QApplication still exists, and not when globals
    // are destroyed after main.
    setup.reset();
    // The exit code lets a script tell the outcome: 0 when no judged row of the table missed its
    // target, 1 otherwise.
    return all_met ? 0 : 1;
}
