// Reading either file costs in proportion to its size, whatever the file holds:
//   the history's text, damaged at its very end   vs the same history valid (ten and a hundred
//                                                    years): a refusal costs what a reading does
//   a history of one text never closed            vs a valid history of the same size (a hundred
//                                                    years)
//   a hundred years of history                    vs ten years, per byte
//   8 MB of empty objects, the most containers    vs 2 MB of them, per byte: in the saved state
//   a file of that size can hold                     under a member it ignores, and in the
//                                                    history under a date, as the wrap-up reads
//                                                    a file it did not write
// Timed from memory, so that only the reading counts; beside the times, callgrind's count of
// the instructions of the same readings (kelvoth_read_probe), which no load on the machine moves.
#include "bench/fixtures.h"
#include "bench/probe.h"
#include "bench/process_readings.h"
#include "bench/run_data.h"
#include "bench/samples.h"
#include "storage/history.h"
#include "storage/saved_state.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// "{}, {}, ..., {}" of about `megabytes` MB: the most containers a file of that size holds.
std::string empty_objects(std::size_t megabytes) {
    const std::size_t bytes = megabytes << 20;
    std::string text;
    text.reserve(bytes);
    while (text.size() + 4 < bytes)
        text += "{}, ";
    return text + "{}";
}

std::string saved_state_of_empty_objects(std::size_t megabytes) {
    return R"({"to_do_list": [], "notes": [)" + empty_objects(megabytes) +
           R"(], "completed_tasks": []})";
}

std::string history_of_empty_objects(std::size_t megabytes) {
    return R"({"2016-01-01": [)" + empty_objects(megabytes) + R"(]})";
}

// The same bytes with the closing brace turned into a bracket: refused at the last byte.
std::string damaged_at_end(std::string bytes) {
    bytes.back() = ']';
    return bytes;
}

// A history of `size` bytes whose first summary never ends: the longest text a file of that size
// holds, refused at its last byte.
std::string unterminated_text(std::size_t size) {
    std::string bytes = R"({"2016-01-01": [")";
    bytes.resize(size, 'x');
    return bytes;
}

struct ReadCase {
    const char* name;
    const char* kind; // as kelvoth_read_probe names the ways of reading
    bool valid;
    std::string (*bytes)();
};

const ReadCase read_cases[] = {
    {"history_valid/10", "history-text", true, [] { return run_data().ten_years.bytes; }},
    {"history_damaged_at_end/10", "history-text", false,
     [] { return damaged_at_end(run_data().ten_years.bytes); }},
    {"history_valid/100", "history-text", true, [] { return run_data().century.bytes; }},
    {"history_damaged_at_end/100", "history-text", false,
     [] { return damaged_at_end(run_data().century.bytes); }},
    {"history_unterminated_text/100", "history-text", false,
     [] { return unterminated_text(run_data().century.bytes.size()); }},
    {"saved_state_of_empty_objects/2", "saved-state", true,
     [] { return saved_state_of_empty_objects(2); }},
    {"saved_state_of_empty_objects/8", "saved-state", true,
     [] { return saved_state_of_empty_objects(8); }},
    {"history_of_empty_objects/2", "history", true, [] { return history_of_empty_objects(2); }},
    {"history_of_empty_objects/8", "history", true, [] { return history_of_empty_objects(8); }},
};

bool read_in_process(const std::string& kind, const std::string& bytes) {
    if (kind == "history-text")
        return history_text(bytes).ok();
    if (kind == "history")
        return History::read(bytes).ok();
    return SavedState::read(bytes).ok();
}

void reading(benchmark::State& state, const ReadCase* read_case) {
    const std::string bytes = read_case->bytes();
    Samples samples;
    for (auto _ : state) {
        samples.start();
        const bool read = read_in_process(read_case->kind, bytes);
        samples.stop(state);
        if (read != read_case->valid) {
            state.SkipWithError(read_case->valid ? "a valid file was refused"
                                                 : "a damaged file was read");
            break;
        }
    }
    samples.report(state);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// Every case once under callgrind, counting only the reading itself.
void reading_instructions(benchmark::State& state) {
    const QString file = file_in(run_data().root.path(), "read-case");
    const std::string counts = file_in(run_data().root.path(), "read.callgrind").toStdString();
    for (auto _ : state) {
        for (const ReadCase& read_case : read_cases) {
            fixtures::put_file(file, read_case.bytes());
            std::remove(counts.c_str());
            ProbeOptions options;
            options.wrapper = {"valgrind", "--tool=callgrind", "--collect-atstart=no",
                               "--toggle-collect=kelvoth_read_once*",
                               "--callgrind-out-file=" + counts};
            options.arguments = {read_case.kind, file.toStdString()};
            const ProbeRun run = Probe(KELVOTH_READ_PROBE, options).run();
            const auto count = callgrind_instructions(counts);
            const bool read = run.output.find("kelvoth_read_probe: read\n") != std::string::npos;
            if (!run.problem.empty() || !count || read != read_case.valid)
                return state.SkipWithError(
                    (std::string(read_case.name) + " under callgrind: " + run.problem + run.output)
                        .c_str());
            state.counters[std::string("instructions ") + read_case.name] = *count / 1e6;
        }
        state.SetIterationTime(1);
    }
}

[[maybe_unused]] const bool registered = [] {
    for (const ReadCase& read_case : read_cases)
        benchmark::RegisterBenchmark(read_case.name, reading, &read_case)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    return true;
}();

} // namespace

BENCHMARK(reading_instructions)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
