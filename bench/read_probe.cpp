// Reads one data file as the program does, so that callgrind can count the instructions of
// the reading alone (--toggle-collect=kelvoth_read_once*):
//   kelvoth_read_probe history-text|history|saved-state FILE
// Prints "kelvoth_read_probe: read" or "kelvoth_read_probe: refused: <reason>"; exits with 1
// only when the file cannot be opened.
#include "storage/history.h"
#include "storage/saved_state.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

// Not inlined, so that callgrind finds it by name: the window's text, the wrap-up's reading
// of a file it did not write, or the saved state's reading at start-up.
[[gnu::noinline]] std::string kelvoth_read_once(std::string_view kind, const std::string& bytes) {
    if (kind == "history-text") {
        const auto text = history_text(bytes);
        return text.ok() ? std::string() : text.error();
    }
    if (kind == "history") {
        const auto history = History::read(bytes);
        return history.ok() ? std::string() : history.error();
    }
    const auto state = SavedState::read(bytes);
    return state.ok() ? std::string() : state.error();
}

int main(int argc, char* argv[]) {
    if (argc != 3)
        return 1;
    std::ifstream file(argv[2], std::ios::binary);
    if (!file)
        return 1;
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string refusal = kelvoth_read_once(argv[1], bytes.str());
    std::printf("kelvoth_read_probe: %s\n",
                refusal.empty() ? "read" : ("refused: " + refusal).c_str());
    return 0;
}
