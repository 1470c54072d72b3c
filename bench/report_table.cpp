/*
 * Turns the figures held by a CollectingReporter into a text table on standard output and one
 * overall verdict. print_table makes a single Verdicts and passes it by reference to the sections
 * that judge; they look benchmarks up by name, leave out rows whose benchmarks find does not
 * return, and compare ratios with their targets. Numbers become text in format and times before
 * print_row lays them out in columns. The reporter is only read. The verdict is the one piece of
 * state the sections share, so it is returned after the last of them has run.
 */
#include "bench/report_table.h"

#include "bench/collecting_reporter.h"
#include "bench/peers.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Figures = CollectingReporter::Figures;

// `pattern` must hold exactly one conversion, and that for a double, because snprintf takes both
// on trust. Text longer than 63 characters is cut short, since the buffer keeps one byte for the
// terminator.
std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// Zero stands for "not measured" in the callers, so it becomes a dash; so does NaN, which fails
// the comparison (0/0 between two empty figures, say). 1.084 becomes "1.08x".
std::string times(double ratio) { return ratio > 0 ? format("%.2fx", ratio) : "-"; }

// Which targets were met; a target whose figures are missing is not judged.
class Verdicts {
public:
    // Call it once for each judged row: it records the outcome as well as naming it. One miss
    // sticks, whatever is judged later. A comparison with NaN is false, so a ratio that could not
    // be computed counts as a miss when it is compared with `<=`.
    const char* judge(bool met) {
        all_met_ = all_met_ && met;
        return met ? "PASS" : "MISS";
    }
    bool all_met() const { return all_met_; }

private:
    // Starts true, so a run in which nothing was judged reports success.
    bool all_met_ = true;
};

// The widths are minimums: a longer text is printed whole and pushes the rest of its line to the
// right. The heading goes through here too, which keeps it above its columns. The last column has
// no width because nothing follows it.
void print_row(const std::string& measurement, const std::string& wall, const std::string& cpu,
               const std::string& instructions, const std::string& target, const char* result,
               const std::string& figures) {
    std::printf("%-50s %-18s %-9s %-12s %-11s %-6s %s\n", measurement.c_str(), wall.c_str(),
                cpu.c_str(), instructions.c_str(), target.c_str(), result, figures.c_str());
}

// Any side other than "kelvoth" and "bare" is taken to be the fonts floor, so a new side needs its
// own branch here.
std::string side_name(const std::string& side) {
    if (side == "kelvoth")
        return "KELVOTH";
    return side == "bare" ? "bare label" : "fonts floor";
}

// "KELVOTH 95.1 ms (90.2-110.3), 180.2 M instr."
std::string side_figures(const Figures* times_of, const Figures* counts, const std::string& side) {
    // Either pointer may be null, and its half of the text is then left out; with both null only
    // the side's name remains.
    std::string text = side_name(side);
    if (times_of) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, " %.1f ms (%.1f-%.1f)", (*times_of)["wall " + side],
                      (*times_of)["wall " + side + " min"], (*times_of)["wall " + side + " max"]);
        text.append(buffer);
    }
    if (counts)
        text.append(format(", %.1f M instr.", (*counts)["instructions " + side]));
    return text;
}

void print_startup_platform(const CollectingReporter& reporter, const char* platform,
                            const std::string& suffix, Verdicts& verdicts) {
    // Times and instruction counts come from separate benchmarks, so either may be there without
    // the other. The rows are dropped only when both are missing; with one, the columns of the
    // other show dashes.
    const Figures* times_of = reporter.find("startup_" + suffix);
    const Figures* counts = reporter.find("instructions_" + suffix);
    if (!times_of && !counts)
        return;
    struct Pair {
        const char* a;
        const char* b;
        const char* measurement;
        double target; // 0: for reference
    };
    // Only the first pair has a target. The other two rows show how far the fonts floor and the
    // program each lie above a bare label, and cannot change the verdict.
    const Pair pairs[] = {{"kelvoth", "fonts", "KELVOTH vs its fonts floor", 1.10},
                          {"kelvoth", "bare", "KELVOTH vs the bare label", 0},
                          {"fonts", "bare", "fonts floor vs the bare label", 0}};
    for (const Pair& pair : pairs) {
        // This must match the name under which the ratio was reported, "A/B" with the numerator
        // first. The ratio is read ready-made, not computed here from the two medians shown in the
        // last column, so the two need not agree exactly.
        const std::string name = std::string(pair.a) + "/" + pair.b;
        const double wall = times_of ? (*times_of)["wall " + name] : 0;
        const double instructions = counts ? (*counts)["instructions " + name] : 0;
        std::string wall_text = times(wall);
        // Adds the quartiles to the median, giving for example "1.08x (1.05-1.12)".
        if (times_of)
            wall_text += format(" (%.2f", (*times_of)["wall " + name + " q1"]) +
                         format("-%.2f)", (*times_of)["wall " + name + " q3"]);
        const char* result = "ref";
        // Both measures must meet the target, but a missing one is passed over through its null
        // pointer. With a target of 1.10, wall 1.08 and instructions 1.12 give MISS; wall 1.08
        // without any counts gives PASS. The early return above ensures that at least one of them
        // is really compared.
        if (pair.target > 0)
            result = verdicts.judge((!times_of || wall <= pair.target) &&
                                    (!counts || instructions <= pair.target));
        // A row without a target is marked "ref" in its name, and its target column holds a dash.
        print_row(
            std::string(pair.target > 0 ? "" : "  ref, ") + platform + ": " + pair.measurement,
            wall_text, times_of ? times((*times_of)["cpu " + name]) : "-", times(instructions),
            pair.target > 0 ? times(pair.target) + " both" : "-", result,
            side_figures(times_of, counts, pair.a) + "; " + side_figures(times_of, counts, pair.b));
    }
}

// A row of two benchmarks timed in this process, each the median of its iterations.
void print_timed_pair(const CollectingReporter& reporter, const std::string& measurement,
                      const std::string& kelvoth_name, const std::string& baseline_name,
                      double target, bool judged_on_cpu, Verdicts& verdicts) {
    const Figures* kelvoth = reporter.find(kelvoth_name);
    const Figures* baseline = reporter.find(baseline_name);
    // A ratio needs both sides, so a run that filtered out either benchmark prints no row and
    // leaves the verdict alone.
    if (!kelvoth || !baseline)
        return;
    // Here the ratio is taken between two medians, unlike the start-up rows, whose ratios are
    // formed round by round: 3.0 ms against 2.0 ms gives 1.50x. There are therefore no quartiles
    // to show.
    const double wall = (*kelvoth)["median_ms"] / (*baseline)["median_ms"];
    const double cpu = (*kelvoth)["cpu_ms"] / (*baseline)["cpu_ms"];
    // Both ratios are printed, but only this one decides. The unit after the target in the row
    // below follows the same flag, so the reader can tell which.
    const double judged = judged_on_cpu ? cpu : wall;
    print_row(
        measurement, times(wall), times(cpu), "-",
        times(target) + (judged_on_cpu ? " proc." : " wall"), verdicts.judge(judged <= target),
        format("%.2f ms", (*kelvoth)["median_ms"]) + format(" (proc. %.2f)", (*kelvoth)["cpu_ms"]) +
            format(" against %.2f ms", (*baseline)["median_ms"]) +
            format(" (proc. %.2f)", (*baseline)["cpu_ms"]));
}

// Two readings of reading_benchmarks.cpp, each side divided by its bytes when `per_byte`
// (1.00x: a cost in proportion to the size). Judged on instructions when they were counted,
// on processor time otherwise.
void print_reading_pair(const CollectingReporter& reporter, const std::string& measurement,
                        const std::string& a, const std::string& b, bool per_byte,
                        Verdicts& verdicts, double target = 1.10) {
    // The two timings are separate benchmarks, found with a slash after their names, while the
    // instruction counts of all readings sit in one benchmark under the names without it.
    const Figures* side_a = reporter.find(a + "/");
    const Figures* side_b = reporter.find(b + "/");
    const Figures* counts = reporter.find("reading_instructions");
    if (!side_a || !side_b)
        return;
    // Dividing by the ratio of sizes turns a ratio of costs into a ratio of costs per byte. If
    // side a has 8 MB and takes 40 ms, and side b has 2 MB and takes 10 ms, the plain ratio is 4
    // and the scale is 4, which gives 1.00x. A cost growing with the square of the size would give
    // 4.00x.
    const double scale = per_byte ? (*side_a)["bytes"] / (*side_b)["bytes"] : 1;
    const double wall = (*side_a)["median_ms"] / (*side_b)["median_ms"] / scale;
    const double cpu = (*side_a)["cpu_ms"] / (*side_b)["cpu_ms"] / scale;
    // Zero when nothing was counted, which prints as a dash; the verdict below then turns to
    // processor time, as a zero would meet any target.
    const double instructions =
        counts ? (*counts)["instructions " + a] / (*counts)["instructions " + b] / scale : 0;
    // The figures in the last column are the raw ones, not divided by size, so with `per_byte`
    // their quotient differs from the ratio in the row. The sizes are added below to let the
    // reader make the step between them.
    std::string figures = format("proc. %.2f ms", (*side_a)["cpu_ms"]) +
                          format(" against %.2f ms", (*side_b)["cpu_ms"]);
    if (counts)
        figures += format("; %.1f M instr.", (*counts)["instructions " + a]) +
                   format(" against %.1f M", (*counts)["instructions " + b]);
    if (per_byte)
        figures += format("; %.1f MB", (*side_a)["bytes"] / 1e6) +
                   format(" against %.1f MB", (*side_b)["bytes"] / 1e6);
    // The unit beside the target and the ratio that is judged both hang on `counts` and must
    // change together. Wall time is shown but never decides here.
    print_row(measurement, times(wall), times(cpu), times(instructions),
              times(target) + (counts ? " instr." : " proc."),
              verdicts.judge((counts ? instructions : cpu) <= target), figures);
}

void print_reading(const CollectingReporter& reporter, Verdicts& verdicts) {
    // The damaged file is set against the valid one of the same length, so the ratio needs no
    // scaling by bytes.
    print_reading_pair(reporter, "history damaged at its end, vs valid, ten years",
                       "history_damaged_at_end/10", "history_valid/10", false, verdicts);
    print_reading_pair(reporter, "history damaged at its end, vs valid, 100 years",
                       "history_damaged_at_end/100", "history_valid/100", false, verdicts);
    // The parser keeps the unfinished text twice over as it reads it, which no valid file of
    // that size asks of it.
    print_reading_pair(reporter, "history of one text never closed, vs valid, 100 years' size",
                       "history_unterminated_text/100", "history_valid/100", false, verdicts, 1.50);
    // From here on the two sides differ in size on purpose, so the rows are per byte: the larger
    // file goes first, and a ratio well above 1.00x means that the cost grows faster than the
    // file.
    print_reading_pair(reporter, "history, a hundred years vs ten, per byte", "history_valid/100",
                       "history_valid/10", true, verdicts);
    print_reading_pair(reporter, "saved state, empty objects, 8 MB vs 2 MB, per byte",
                       "saved_state_of_empty_objects/8", "saved_state_of_empty_objects/2", true,
                       verdicts);
    print_reading_pair(reporter, "history, empty objects, 8 MB vs 2 MB, per byte",
                       "history_of_empty_objects/8", "history_of_empty_objects/2", true, verdicts);
}

// A window's peak rows: what the small history's window costs above the empty one, then per
// byte of file above that small window, so that the fonts its names need (a cost once,
// whatever the file's size) are on both sides of the per-byte figure. `after_row` adds rows
// under each length's.
void print_peaks_per_byte(const Figures& memory, const std::string& window,
                          const std::string& small, const std::string& small_words,
                          double target_bytes, Verdicts& verdicts,
                          const std::function<void(const std::string& length)>& after_row) {
    // The peaks are in units of 1,024 bytes and the file sizes in bytes, hence the factors of
    // 1,024 for memory below and the powers of ten for files.
    const double empty_kb = memory["peak_kB empty"];
    const double small_kb = memory["peak_kB " + small];
    const double small_bytes = memory["bytes " + small];
    // The cost paid once is shown on its own and not judged, because the per-byte rows subtract
    // it.
    print_row(window + " peak, " + small_words + ", above no history",
              format("%.1f MB", (small_kb - empty_kb) / 1024.0), "-", "-", "-", "ref",
              format("%.1f MB", small_kb / 1024.0) +
                  format(" against the empty window's %.1f MB", empty_kb / 1024.0) +
                  format("; file %.1f kB", small_bytes / 1e3));
    // These strings are the endings of the counter names, so they have to match what the memory
    // benchmark reports; `years` is only the wording for the reader.
    for (const std::string length : {"ten_years", "century"}) {
        const char* years = length == "century" ? "a hundred years" : "ten years";
        // The small file's bytes are taken off just as its window's peak is taken off below. Both
        // longer histories must be larger than the small one, or the division loses its meaning.
        const double bytes = memory["bytes " + length] - small_bytes;
        const double peak_kb = memory["peak_kB " + length];
        // For example, a peak of 60,000 kB against 50,000 kB for the small window, with 5,000,000
        // more bytes of file, gives 10,000 * 1024 / 5,000,000 = 2.05 B. That meets a target of 2.5
        // and misses one of 1.0.
        const double per_byte = (peak_kb - small_kb) * 1024.0 / bytes;
        print_row(window + " peak, " + years + ", per file byte", format("%.2f B", per_byte), "-",
                  "-", format("%.2f B", target_bytes), verdicts.judge(per_byte <= target_bytes),
                  format("%.1f MB above", (peak_kb - small_kb) / 1024.0) + " the " + small_words +
                      "'s window" + format("; %.1f MB more file", bytes / 1e6));
        // Called straight after the row for this length, so what it prints stands beneath that
        // row.
        after_row(length);
    }
}

void print_history_memory(const CollectingReporter& reporter, Verdicts& verdicts) {
    const Figures* memory = reporter.find("history_memory");
    if (!memory)
        return;
    const double bare_kb = (*memory)["peak_kB bare"];
    // The lambda holds references to locals of this function, which is fine because it is called
    // only while print_peaks_per_byte runs and is not kept.
    print_peaks_per_byte(
        *memory, "history window", "first_week", "first week", 2.5, verdicts,
        [&](const std::string& length) {
            // Without a peak for the bare label there is nothing to subtract, and the whole
            // process would be charged to the text, so the reference row is left out.
            if (bare_kb <= 0)
                return;
            // This measures the plain text area's peak above a bare label, divided by all the
            // bytes of the history file. The row above it subtracts the small window and the small
            // file instead, so the two start from different baselines.
            const double text_kb = (*memory)["peak_kB text_" + length];
            print_row("  ref: bare text area, same text, above a bare label",
                      format("%.2f B", (text_kb - bare_kb) * 1024.0 / (*memory)["bytes " + length]),
                      "-", "-", "-", "ref",
                      format("%.1f MB", text_kb / 1024.0) +
                          format(" against %.1f MB", bare_kb / 1024.0));
        });
}

// The Estimates window's rounds against the history window's, whole processes timed from the
// press to the first paint: judged on wall and processor time alike.
void print_estimates_opening(const CollectingReporter& reporter, const std::string& name,
                             const std::string& measurement, Verdicts& verdicts) {
    const Figures* figures = reporter.find(name);
    if (!figures)
        return;
    const Figures& c = *figures;
    const double wall = c["wall estimates/history"];
    const double cpu = c["cpu estimates/history"];
    // The target is judged on the full value and not on the two decimals shown: a ratio of 1.004
    // prints as "1.00x" and still misses. Both ratios have to be at most 1.
    print_row(measurement,
              times(wall) + format(" (%.2f", c["wall estimates/history q1"]) +
                  format("-%.2f)", c["wall estimates/history q3"]),
              times(cpu), "-", "1.00x both", verdicts.judge(wall <= 1.0 && cpu <= 1.0),
              format("%.1f ms", c["wall estimates"]) + format(" (proc. %.1f)", c["cpu estimates"]) +
                  format(" against %.1f ms", c["wall history"]) +
                  format(" (proc. %.1f)", c["cpu history"]));
}

void print_estimates(const CollectingReporter& reporter, Verdicts& verdicts) {
    // These two compare the windows on wall time, the repaint below on processor time. The repaint
    // has ten years as its baseline, so 1.25 allows ten times the history to cost a quarter more.
    print_timed_pair(reporter, "Estimates window, ten years, vs the history window",
                     "estimates_window/10/", "history_window/10/", 1.0, false, verdicts);
    print_timed_pair(reporter, "Estimates window, a hundred years, vs the history window",
                     "estimates_window/100/", "history_window/100/", 1.0, false, verdicts);
    print_timed_pair(reporter, "Estimates window repaint, a hundred years vs ten",
                     "estimates_repaint/100/", "estimates_repaint/10/", 1.25, true, verdicts);
    print_estimates_opening(reporter, "estimates_opening_x",
                            "X: Estimates vs history window, ten years, rounds", verdicts);
    print_estimates_opening(reporter, "estimates_opening_offscreen",
                            "offscreen: Estimates vs history window, ten years", verdicts);
    print_estimates_opening(reporter, "estimates_opening_century",
                            "  ref, offscreen: the same, a hundred years", verdicts);
    // Instruction counts are a benchmark of their own, so this row appears or stays away
    // independently of the timings above.
    if (const Figures* counts = reporter.find("estimates_instructions")) {
        const double ratio = (*counts)["instructions estimates/history"];
        print_row("instructions: Estimates vs history window, ten years", "-", "-", times(ratio),
                  "1.00x instr.", verdicts.judge(ratio <= 1.0),
                  format("%.1f M instr.", (*counts)["instructions estimates"]) +
                      format(" against %.1f M", (*counts)["instructions history"]));
    }
    // Shares the layout of the history window's memory rows, but starts from a month instead of a
    // week and has no bare text area to compare with, hence the empty callback.
    if (const Figures* memory = reporter.find("estimates_memory"))
        print_peaks_per_byte(*memory, "Estimates window", "first_month", "first month", 1.0,
                             verdicts, [](const std::string&) {});
}

void print_idle(const CollectingReporter& reporter, Verdicts& verdicts) {
    const Figures* idle = reporter.find("idle_hour");
    if (!idle)
        return;
    const Figures& c = *idle;
    // Three separate conditions, kept apart so that the detail lines can say which one failed. The
    // file and layout conditions demand exactly zero; memory may grow by up to 4,096 bytes of heap
    // and 64 kB resident, limits included.
    const bool quiet = c["file_events"] == 0;
    const bool flat = c["heap_growth_B"] <= 4096 && c["rss_growth_kB"] <= 64;
    const bool local = c["window_layouts"] == 0 && c["geometry_changes"] == 0;
    // The three conditions go to the verdict once, as a single row. The PASS or MISS on the lines
    // below is plain text that does not pass through judge: if only the heap grew too much, this
    // row and the heap line say MISS and the other two say PASS.
    print_row("idle hour, 3,600 x both ticks", "", "", "", "",
              verdicts.judge(quiet && flat && local), "");
    // Only the file events decide the result on this line; the system calls are printed for
    // information.
    std::printf("  file events in the home folder: %.0f (%s); read/write syscalls, event-loop "
                "wake-ups included: %.0f / %.0f\n",
                c["file_events"], quiet ? "PASS" : "MISS", c["syscr"], c["syscw"]);
    std::printf("  heap growth: %.0f B, resident growth: %.0f kB (%s)\n", c["heap_growth_B"],
                c["rss_growth_kB"], flat ? "PASS" : "MISS");
    // The result covers the layout passes and the moves or resizes. Layout requests and the
    // painted share are shown without a limit.
    std::printf("  main-window layout passes: %.0f, widget moves/resizes: %.0f, layout "
                "requests: %.0f, painted: %.2f%% of the window per tick (%s)\n",
                c["window_layouts"], c["geometry_changes"], c["layout_requests"], c["painted_pct"],
                local ? "PASS" : "MISS");
    if (!c.label.empty())
        std::printf("  %s\n", c.label.c_str());
    std::printf("  one tick: %.1f us, painting included\n", c["tick_us"]);
}

// Takes no Verdicts, so nothing about other programs can make the run fail.
void print_peers(const CollectingReporter& reporter) {
    const Figures* peers = reporter.find("peers_start_up");
    if (!peers)
        return;
    std::printf("\nPeers on X, all timed from outside alike: exec until the window's pixels stop "
                "changing (0.4 s still), and the peak memory of the program's own process\n");
    std::printf("%-14s %-26s %-20s %-12s %s\n", "program", "start-up: median (min-max)",
                "against KELVOTH", "peak memory", "against KELVOTH");
    const Figures& c = *peers;
    std::vector<std::string> names = {"KELVOTH"};
    // The leading `::` is needed because the local pointer `peers` hides the function of that
    // name. KELVOTH is already in the list, so its row comes first.
    for (const Peer& peer : ::peers())
        names.push_back(peer.name);
    for (const std::string& name : names) {
        // A median of zero means that there is no start-up time to show, and the program gets no
        // row.
        if (c["wall " + name] == 0)
            continue;
        char start_up[64];
        std::snprintf(start_up, sizeof start_up, "%.0f ms (%.0f-%.0f)", c["wall " + name],
                      c["wall " + name + " min"], c["wall " + name + " max"]);
        // The peer is the numerator, the reverse of the start-up rows above: 2.00x here means that
        // the peer took twice as long, or twice the memory.
        const std::string pair = name + "/KELVOTH";
        // There is no ratio of KELVOTH to itself, so its own row shows a dash.
        const std::string against = name == "KELVOTH"
                                        ? "-"
                                        : times(c["wall " + pair]) +
                                              format(" (%.2f", c["wall " + pair + " q1"]) +
                                              format("-%.2f)", c["wall " + pair + " q3"]);
        // The temporary strings behind these c_str() calls live until the end of the whole printf
        // statement, so the pointers hold for the call but must not be stored.
        std::printf("%-14s %-26s %-20s %-12s %s\n", name.c_str(), start_up, against.c_str(),
                    format("%.1f MB", c["peak " + name]).c_str(),
                    name == "KELVOTH" ? "-" : times(c["peak " + pair]).c_str());
    }
    if (!c.label.empty())
        std::printf("  not counted: %s\n", c.label.c_str());
}

std::string processor_model() {
    std::ifstream file("/proc/cpuinfo");
    std::string line;
    // The first match is enough, as the file repeats the entry for each processor. The offset of 2
    // skips the colon and the space after it, so "model name : Foo" gives "Foo".
    while (std::getline(file, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    // Reached when the file cannot be opened, since getline then fails at once, and when it has no
    // such entry.
    return "unknown processor";
}

} // namespace

// Only the first number of the file is read. If it cannot be read, the result is "0.00", which
// looks the same as an idle machine.
std::string load_average() {
    std::ifstream file("/proc/loadavg");
    double one = 0;
    file >> one;
    return format("%.2f", one);
}

bool print_table(const CollectingReporter& reporter, const std::string& load_before,
                 const std::string& command) {
    // One object for the whole table, so a miss in any judged section reaches the return value.
    Verdicts verdicts;
    std::printf("\nStart-up, from exec until the main window's pixels are painted; the sides run "
                "in turn, round by round. Ratios: median of the rounds' ratios (quartiles)\n");
    print_row("measurement", "wall", "processor", "instructions", "target", "result",
              "figures: median (min-max)");
    print_startup_platform(reporter, "X", "x", verdicts);
    print_startup_platform(reporter, "offscreen", "offscreen", verdicts);
    std::printf("\nSaving, and the history window; medians of each side's iterations\n");
    // The number is the highest ratio allowed and the flag after it chooses the measure: false
    // judges wall time, true processor time.
    print_timed_pair(reporter, "save point, 21 long tasks, vs QSaveFile", "save_point/",
                     "save_point_baseline", 2.0, false, verdicts);
    print_timed_pair(reporter, "wrap-up onto ten years, vs rewriting the bytes", "wrap_up/",
                     "wrap_up_baseline", 3.0, true, verdicts);
    print_timed_pair(reporter, "history window, ten years, vs setPlainText", "history_window/10/",
                     "history_window_baseline/10/", 1.5, false, verdicts);
    print_timed_pair(reporter, "history window, a hundred years, vs setPlainText",
                     "history_window/100/", "history_window_baseline/100/", 1.5, false, verdicts);
    print_history_memory(reporter, verdicts);
    print_estimates(reporter, verdicts);
    std::printf("\nReading, from memory: a refusal costs what a reading does, and every file costs "
                "in proportion to its size\n");
    print_reading(reporter, verdicts);
    print_idle(reporter, verdicts);
    print_peers(reporter);
    // The load is read again at this point, after the benchmarks have finished, while
    // `load_before` has to be taken by the caller before they start.
    std::printf("\n%s, %ld processors; load average before / after: %s / %s\n",
                processor_model().c_str(), sysconf(_SC_NPROCESSORS_ONLN), load_before.c_str(),
                load_average().c_str());
    std::printf("command: %s\n", command.c_str());
    return verdicts.all_met();
}
