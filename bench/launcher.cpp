/*
 * Runs programs from a forked helper process and hands their timing and resource use back over two
 * pipes. After start, the caller writes each request to one pipe, and the helper spawns the
 * program, answers at once with its pid, then reaps it and sends the outcome. The helper handles
 * one request at a time, so replies come back in request order and each begin has to be matched by
 * one finish. Both processes use the same two descriptor variables, set up differently on each
 * side of the fork.
 */
#include "bench/launcher.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

// In the calling process this is the write end of the request pipe; the helper gets its read end
// as an argument to serve instead.
int request_fd = -1;
// The helper holds the write end here and the caller the read end, so the direction depends on
// which process is running.
int outcome_fd = -1;

// Moves `size` bytes through the pipe `fd`, writing them when `out`, else reading them.
bool transfer(int fd, char* bytes, std::size_t size, bool out) {
    // A pipe may take or give fewer bytes than asked, so the loop carries on from `done`. With
    // size 0 it makes no call and succeeds, which is how empty strings pass.
    for (std::size_t done = 0; done < size;) {
        const ssize_t n =
            out ? ::write(fd, bytes + done, size - done) : ::read(fd, bytes + done, size - done);
        // A read of 0 means that every write end is closed, which is how the helper learns that
        // the caller is gone.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool send_all(int fd, const void* data, std::size_t size) {
    // The cast is sound because transfer only reads from the buffer when `out` is true.
    return transfer(fd, const_cast<char*>(static_cast<const char*>(data)), size, true);
}

bool receive_all(int fd, void* data, std::size_t size) {
    return transfer(fd, static_cast<char*>(data), size, false);
}

// Strings go through the pipe as a count followed by length-prefixed bytes.
bool send_strings(int fd, const std::vector<std::string>& strings) {
    const std::size_t count = strings.size();
    bool ok = send_all(fd, &count, sizeof count);
    for (const std::string& text : strings) {
        const std::size_t length = text.size();
        ok = ok && send_all(fd, &length, sizeof length) && send_all(fd, text.data(), length);
    }
    return ok;
}

bool receive_strings(int fd, std::vector<std::string>& strings) {
    std::size_t count = 0;
    if (!receive_all(fd, &count, sizeof count))
        return false;
    // Drops whatever the vector held and makes `count` empty strings, each filled in place below.
    strings.assign(count, {});
    for (std::string& text : strings) {
        std::size_t length = 0;
        if (!receive_all(fd, &length, sizeof length))
            return false;
        text.resize(length);
        if (!receive_all(fd, text.data(), length))
            return false;
    }
    return true;
}

bool send_request(const Launcher::Request& request) {
    // The order has to match receive_request, since nothing in the stream says which list is
    // which. The output path travels as a list of one.
    return send_strings(request_fd, request.argv) &&
           send_strings(request_fd, request.environment) &&
           send_strings(request_fd, {request.output});
}

bool receive_request(int fd, Launcher::Request& request) {
    std::vector<std::string> output;
    if (!receive_strings(fd, request.argv) || !receive_strings(fd, request.environment) ||
        !receive_strings(fd, output) || output.size() != 1)
        return false;
    request.output = output.front();
    return true;
}

// "HOME=/tmp" gives "HOME"; without an equals sign, find returns npos and the whole text is the
// name.
std::string_view name_of(std::string_view assignment) {
    return assignment.substr(0, assignment.find('='));
}

// This process's environment with the request's assignments in place of the inherited ones.
std::vector<std::string> environment_for(const Launcher::Request& request) {
    std::vector<std::string> strings;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        bool replaced = false;
        for (const std::string& assignment : request.environment)
            replaced = replaced || name_of(assignment) == name_of(text);
        if (!replaced)
            strings.emplace_back(text);
    }
    strings.insert(strings.end(), request.environment.begin(), request.environment.end());
    return strings;
}

// The pointers lead into the strings themselves, so the vector passed in must outlive the result
// and stay unchanged. The closing null is the end mark that argv and envp need.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

double seconds_of(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

Launcher::Outcome wait_for(pid_t pid, double spawned_at) {
    Launcher::Outcome outcome;
    outcome.spawned_at = spawned_at;
    rusage usage{};
    // A signal can interrupt the wait before the program ends; giving up then would leave it
    // unreaped and the outcome unfilled.
    while (wait4(pid, &outcome.status, 0, &usage) < 0 && errno == EINTR) {
    }
    outcome.seconds = monotonic_seconds() - spawned_at;
    outcome.maxrss_kb = usage.ru_maxrss;
    outcome.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    outcome.faults = usage.ru_minflt;
    return outcome;
}

// In the launcher: starts one program; its pid is sent back at once, the outcome once reaped.
void serve_one(const Launcher::Request& request) {
    std::vector<std::string> environment = environment_for(request);
    std::vector<std::string> arguments = request.argv;
    std::vector<char*> env = pointers_to(environment);
    std::vector<char*> argv = pointers_to(arguments);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, request.output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Runs after the open, so that standard error shares the open file and its offset, and the two
    // streams don't overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const double spawned_at = monotonic_seconds();
    // An empty argv still yields the closing null, so a size below 2 means there is no program to
    // name.
    const int error = argv.size() < 2
                          ? EINVAL
                          : posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        pid = -1;
    // Sent before waiting, so that the caller can signal the program while it runs. On failure -1
    // goes out, and an outcome still follows it.
    send_all(outcome_fd, &pid, sizeof pid);
    Launcher::Outcome outcome;
    outcome.spawn_error = error;
    if (error == 0)
        outcome = wait_for(pid, spawned_at);
    // Raw bytes are enough because both ends are the same program image after the fork; Outcome
    // must stay trivially copyable, with no strings or other owning members.
    send_all(outcome_fd, &outcome, sizeof outcome);
}

[[noreturn]] void serve(int requests) {
    for (;;) {
        // A request of its own each time, on the heap: GCC 14's optimiser mistakes a reused
        // one on the stack for memory freed that was never allocated.
        const auto request = std::make_unique<Launcher::Request>();
        if (!receive_request(requests, *request))
            break;
        serve_one(*request);
    }
    // Skips exit handlers and the flushing of stdio buffers copied from the caller at the fork,
    // which would otherwise run or print twice.
    _exit(0);
}

} // namespace

double monotonic_seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void Launcher::start() {
    int requests[2];
    int outcomes[2];
    // Close-on-exec keeps the pipe ends out of the spawned programs; one that held the outcome
    // pipe's write end would stop the caller from seeing end of file when the helper dies.
    if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(outcomes, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipes");
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot fork the launcher");
    // The helper must close its copy of the request pipe's write end, or its own read would never
    // reach end of file. serve doesn't return, so the helper never goes on into the caller's code.
    if (pid == 0) {
        ::close(requests[1]);
        ::close(outcomes[0]);
        outcome_fd = outcomes[1];
        serve(requests[0]);
    }
    ::close(requests[0]);
    ::close(outcomes[1]);
    request_fd = requests[1];
    outcome_fd = outcomes[0];
}

// Even when this returns -1 for a failed spawn, an outcome is waiting in the pipe; without a
// finish, the next begin would read those bytes as its pid.
pid_t Launcher::begin(const Request& request) {
    pid_t pid = -1;
    if (!send_request(request) || !receive_all(outcome_fd, &pid, sizeof pid))
        return -1;
    return pid;
}

Launcher::Outcome Launcher::finish() {
    Outcome outcome;
    // A lost helper shows up as a spawn error, so callers have one field to check.
    if (!receive_all(outcome_fd, &outcome, sizeof outcome))
        outcome.spawn_error = EPIPE;
    return outcome;
}

Launcher::Outcome Launcher::run(const Request& request) {
    // The pid can be ignored here, as a failed spawn also arrives in the outcome's spawn_error.
    begin(request);
    return finish();
}
