// KELVOTH beside programs a user might pick instead, all started in turn, round by round, on
// the X server that scripts/bench.sh starts, and timed from outside alike: from exec until
// the pixels of the program's window stop changing for a while, and the program's peak
// memory. Each
// program is ended once its window has settled; only its own process is measured, not
// services it starts over the session bus.
#include "bench/peers.h"

#include "bench/launcher.h"
#include "bench/rounds.h"
#include "bench/run_data.h"
#include "bench/window_watch.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

// Unchanged this long: painted. Under a second, as KELVOTH's clock changes every second.
constexpr double quiet_seconds = 0.4;
constexpr double timeout_seconds = 20.0;

struct Contender {
    std::string name;
    Launcher::Request request;
};

std::vector<Contender> contenders() {
    const RunData& data = run_data();
    std::vector<Contender> all;
    const auto add = [&](const std::string& name, std::vector<std::string> command,
                         const QString& home) {
        Launcher::Request request;
        request.argv = std::move(command);
        request.environment = {"HOME=" + home.toStdString(), "QT_QPA_PLATFORM=xcb",
                               "GDK_BACKEND=x11"};
        request.output = data.child_output.toStdString();
        all.push_back({name, request});
    };
    add("KELVOTH", {KELVOTH_PROGRAM}, data.home);
    for (const Peer& peer : peers()) {
        // A home of its own, kept from round to round as a user's would be.
        const QString home = file_in(data.root.path(), ("peer-" + peer.name).c_str());
        QDir().mkpath(home);
        add(peer.name, peer.command, home);
    }
    return all;
}

// Ends the program, politely first.
void end(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 300 && ::kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(pid, SIGKILL);
}

struct Started {
    double seconds = 0;
    long peak_kb = 0;
    std::string problem;
};

Started start_and_watch(const Contender& contender, WindowWatch& watch) {
    watch.note_existing();
    Started started;
    const pid_t pid = Launcher::begin(contender.request);
    const double spawned_at = monotonic_seconds();
    if (pid < 0) {
        started.problem = contender.name + " could not be started";
        Launcher::finish();
        return started;
    }
    const WindowWatch::Painted painted = watch.wait(quiet_seconds, timeout_seconds);
    end(pid);
    const Launcher::Outcome outcome = Launcher::finish();
    started.seconds = painted.at - spawned_at;
    started.peak_kb = outcome.maxrss_kb;
    if (!painted.settled)
        started.problem = contender.name + ": no window settled within " +
                          std::to_string(static_cast<int>(timeout_seconds)) + " s";
    return started;
}

void peers_start_up(benchmark::State& state) {
    WindowWatch watch;
    if (!watch.ok()) {
        state.SkipWithError("no X display; scripts/bench.sh --peers starts one");
        for (auto _ : state) {
        }
        return;
    }
    const std::vector<Contender> all = contenders();
    for (const Contender& contender : all) // first runs: caches, and whatever a first start sets up
        start_and_watch(contender, watch);
    Rounds rounds;
    std::string problems;
    for (auto _ : state) {
        for (const Contender& contender : all) {
            const Started started = start_and_watch(contender, watch);
            if (!started.problem.empty()) {
                problems += started.problem + "; ";
                continue;
            }
            rounds.add("wall", contender.name, started.seconds * 1e3);
            rounds.add("peak", contender.name, static_cast<double>(started.peak_kb) / 1024.0);
        }
        state.SetIterationTime(1);
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Peer& peer : peers())
        pairs.emplace_back(peer.name, "KELVOTH");
    rounds.report(state, pairs);
    if (!problems.empty())
        state.SetLabel(problems);
}

} // namespace

const std::vector<Peer>& peers() {
    // Endeavour (GNOME To Do) and Hamster were tried too: under Xvfb the first never held
    // its window still within the time allowed, the second did not start without packages
    // Debian only recommends.
    static const std::vector<Peer> all = {
        {"GTimeLog", "gtimelog", {"gtimelog"}},
        {"Osmo", "osmo", {"osmo"}},
        {"KTimeTracker", "ktimetracker", {"ktimetracker"}},
    };
    return all;
}

void register_peers_benchmark() {
    benchmark::RegisterBenchmark("peers_start_up", &peers_start_up)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(5);
}
