#include "storage/json_reader.h"

#include <set>
#include <string>
#include <vector>

namespace {

// The library keeps the last of two equal names; we want to know instead.
class DuplicateNameCheck {
public:
    bool operator()(int /*depth*/, nlohmann::ordered_json::parse_event_t event,
                    nlohmann::ordered_json& parsed) {
        using Event = nlohmann::ordered_json::parse_event_t;
        switch (event) {
        case Event::object_start:
            open_objects_.emplace_back();
            break;
        case Event::object_end:
            open_objects_.pop_back();
            break;
        case Event::key:
            if (!open_objects_.back().insert(parsed.get<std::string>()).second &&
                duplicate_.empty())
                duplicate_ = parsed.get<std::string>();
            break;
        default:
            break;
        }
        return true;
    }

    const std::string& duplicate() const { return duplicate_; }

private:
    std::vector<std::set<std::string>> open_objects_;
    std::string duplicate_;
};

std::string without_library_prefix(std::string message) {
    // "[json.exception.parse_error.101] parse error at line 1, ..." -> "parse error at ..."
    if (const auto end = message.find("] "); message.rfind("[json.exception.", 0) == 0 &&
                                              end != std::string::npos)
        message.erase(0, end + 2);
    return message;
}

} // namespace

Result<nlohmann::ordered_json> parse_json_document(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return Result<nlohmann::ordered_json>::failure("it begins with a byte-order mark");
    // JSON allows no raw NUL anywhere, and the library would take one for the end of the
    // text, accepting whatever follows it unread.
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos)
        return Result<nlohmann::ordered_json>::failure(
            "it is not valid JSON (a NUL byte stands at byte " + std::to_string(nul + 1) + ")");
    DuplicateNameCheck check;
    try {
        auto document = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), std::ref(check));
        if (!check.duplicate().empty())
            return Result<nlohmann::ordered_json>::failure("the name \"" + check.duplicate() +
                                                           "\" stands twice in one object");
        return Result<nlohmann::ordered_json>::success(std::move(document));
    } catch (const nlohmann::ordered_json::exception& error) {
        return Result<nlohmann::ordered_json>::failure("it is not valid JSON (" +
                                                       without_library_prefix(error.what()) + ")");
    }
}
