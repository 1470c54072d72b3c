#pragma once

#include <string>
#include <vector>

// Programs from Debian that a user might pick instead of KELVOTH, for timing beside it:
// to-do lists and time trackers with a window. Installed only for that measurement.
struct Peer {
    std::string name;
    std::string package;
    std::vector<std::string> command;
};

const std::vector<Peer>& peers();

// Registers the benchmark that starts KELVOTH and each peer in turn, round by round.
void register_peers_benchmark();
