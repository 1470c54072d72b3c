#include "storage/json_reader.h"

#include <set>
#include <string>
#include <vector>

namespace {

// No data file of ours nests deeper than three levels. Far deeper is damage or a hostile
// edit, and the parser would build all of it first: a 50 MB file of "[" takes gigabytes
// and over a minute. Parsing stops as soon as a value opens below this level.
constexpr int max_depth = 512;

struct TooDeep {};

// Watches the parse: stops it below max_depth, and notes a name that stands twice in one
// object (the library would keep the last of the two; we want to know instead).
class DocumentCheck {
public:
    bool operator()(int depth, nlohmann::ordered_json::parse_event_t event,
                    nlohmann::ordered_json& parsed) {
        using Event = nlohmann::ordered_json::parse_event_t;
        switch (event) {
        case Event::object_start:
            if (depth >= max_depth)
                throw TooDeep{};
            open_objects_.emplace_back();
            break;
        case Event::array_start:
            if (depth >= max_depth)
                throw TooDeep{};
            break;
        case Event::object_end: open_objects_.pop_back(); break;
        case Event::key:
            if (!open_objects_.back().insert(parsed.get<std::string>()).second &&
                duplicate_.empty())
                duplicate_ = parsed.get<std::string>();
            break;
        default: break;
        }
        return true;
    }

    const std::string& duplicate() const { return duplicate_; }

private:
    std::vector<std::set<std::string>> open_objects_;
    std::string duplicate_;
};

// "[json.exception.parse_error.101] parse error at line 1, ...; last read: '<token>'"
// -> "parse error at line 1, ...; last read: '<token, cut short>'". The library quotes the
// whole token it stopped in, which in a damaged file can be megabytes long.
std::string worded_for_the_user(std::string message) {
    if (const auto end = message.find("] ");
        message.rfind("[json.exception.", 0) == 0 && end != std::string::npos)
        message.erase(0, end + 2);
    const std::string marker = "; last read: '";
    const auto at = message.find(marker);
    if (at == std::string::npos)
        return message;
    const std::size_t begin = at + marker.size();
    std::size_t close = message.rfind("'; expected ");
    if (close == std::string::npos || close < begin)
        close = message.size() - 1;
    if (close < begin)
        return message;
    const std::string token = cut_short(std::string_view(message).substr(begin, close - begin));
    message.replace(begin, close - begin, token);
    return message;
}

} // namespace

std::string cut_short(std::string_view text) {
    constexpr std::size_t most = 40;
    if (text.size() <= most)
        return std::string(text);
    std::size_t cut = most;
    // Not inside a UTF-8 sequence: back to the byte that starts it.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string quoted_for_message(std::string_view text) {
    std::string quoted(1, '"');
    quoted += cut_short(text);
    quoted += '"';
    return quoted;
}

Result<nlohmann::ordered_json> parse_json_document(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return Result<nlohmann::ordered_json>::failure("it begins with a byte-order mark");
    // JSON allows no raw NUL anywhere, and the library would take one for the end of the
    // text, accepting whatever follows it unread.
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos)
        return Result<nlohmann::ordered_json>::failure(
            "it is not valid JSON (a NUL byte stands at byte " + std::to_string(nul + 1) + ")");
    DocumentCheck check;
    try {
        auto document = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), std::ref(check));
        if (!check.duplicate().empty())
            return Result<nlohmann::ordered_json>::failure("the name " +
                                                           quoted_for_message(check.duplicate()) +
                                                           " stands twice in one object");
        return Result<nlohmann::ordered_json>::success(std::move(document));
    } catch (const TooDeep&) {
        return Result<nlohmann::ordered_json>::failure(
            "its arrays and objects are nested deeper than " + std::to_string(max_depth) +
            " levels");
    } catch (const nlohmann::ordered_json::exception& error) {
        return Result<nlohmann::ordered_json>::failure("it is not valid JSON (" +
                                                       worded_for_the_user(error.what()) + ")");
    }
}
