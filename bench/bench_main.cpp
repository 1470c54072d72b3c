// KELVOTH's costs, each against what the platform itself needs for the same job, measured in
// one run so that the ratios hold on any machine; each file of benchmarks says what it
// compares. The table at the end gives the ratios with their targets.
//
//   kelvoth_bench [--benchmark_filter=...]          run and print the table
//   kelvoth_bench --peers                           also time the peers (on X), beside KELVOTH
//   kelvoth_bench --peer-packages                   only list the Debian packages of the peers
//   kelvoth_bench --write-home=DIR                  only write the data files into DIR
#include "bench/collecting_reporter.h"
#include "bench/fixtures.h"
#include "bench/launcher.h"
#include "bench/peers.h"
#include "bench/report_table.h"
#include "bench/run_data.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <malloc.h>
#include <unistd.h>

namespace {

// The offscreen platform says this for every window with a fixed size; it is no finding.
QtMessageHandler default_message_handler = nullptr;
void quiet_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text != QLatin1String("This plugin does not support propagateSizeHints()"))
        default_message_handler(type, context, text);
}

std::string command_line(int argc, char* argv[]) {
    std::string text = "bash scripts/bench.sh";
    for (int i = 1; i < argc; ++i)
        text += std::string(" ") + argv[i];
    return text;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string command = command_line(argc, argv);
    bool with_peers = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.rfind("--write-home=", 0) == 0) {
            const QString folder = QString::fromLocal8Bit(argv[i] + std::strlen("--write-home="));
            QDir().mkpath(folder);
            fixtures::write_home(folder);
            return 0;
        }
        if (argument == "--peer-packages") {
            for (const Peer& peer : peers())
                std::printf("%s\n", peer.package.c_str());
            return 0;
        }
        if (argument == "--peers")
            with_peers = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    Launcher::start();
    // Big blocks stay in the heap once freed instead of going back to the system, so every
    // iteration runs on a warm heap, as on both sides of a comparison: otherwise the side
    // that frees more than glibc's trim threshold pays fresh page faults each time and the
    // other does not, and on a virtual machine a fault costs microseconds.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    if (with_peers)
        register_peers_benchmark();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    // This process's own windows (the in-process benchmarks) are always offscreen; the
    // probes are told their platform each.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    default_message_handler = qInstallMessageHandler(quiet_message_handler);
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    make_run_data();

    CollectingReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                      : benchmark::ConsoleReporter::OO_Tabular);
    const std::string load_before = load_average();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool all_met = print_table(reporter, load_before, command);
    benchmark::Shutdown();
    drop_run_data();
    return all_met ? 0 : 1;
}
