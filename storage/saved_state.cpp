#include "storage/saved_state.h"

#include "storage/json_reader.h"
#include "storage/json_writer.h"

#include <optional>

using nlohmann::ordered_json;

namespace {

std::string place(const char* member, std::size_t index) {
    return "entry " + std::to_string(index + 1) + " of \"" + member + "\"";
}

// Returns the reason the element is not a Task, or fills `task`.
std::optional<std::string> read_task(const ordered_json& element, std::size_t index, Task& task) {
    const std::string where = place("to_do_list", index);
    if (!element.is_object())
        return where + " is not an object";
    for (const char* name : {"to_do", "description"}) {
        const auto it = element.find(name);
        if (it == element.end())
            return where + " has no \"" + name + "\"";
        if (!it->is_string())
            return std::string(name).insert(0, 1, '"') + "\" of " + where + " is not a text";
    }
    const auto minutes = element.find("target_time");
    if (minutes == element.end())
        return where + " has no \"target_time\"";
    if (!minutes->is_number_integer() ||
        (minutes->is_number_unsigned() && minutes->get<std::uint64_t>() > std::uint64_t{INT64_MAX}))
        return "\"target_time\" of " + where + " is not a whole number of minutes";
    task.to_do = element["to_do"].get<std::string>();
    task.description = element["description"].get<std::string>();
    task.target_time = minutes->get<std::int64_t>();
    return std::nullopt;
}

} // namespace

Result<SavedState> SavedState::read(std::string_view bytes) {
    auto parsed = parse_json_document(bytes);
    if (!parsed.ok())
        return Result<SavedState>::failure(parsed.error());
    const ordered_json& document = parsed.value();
    if (!document.is_object())
        return Result<SavedState>::failure("its content is not a JSON object");

    SavedState state;
    if (const auto queue = document.find("to_do_list"); queue != document.end()) {
        if (!queue->is_array())
            return Result<SavedState>::failure("\"to_do_list\" is not an array");
        state.to_do_list.resize(queue->size());
        for (std::size_t i = 0; i < queue->size(); ++i)
            if (auto problem = read_task((*queue)[i], i, state.to_do_list[i]))
                return Result<SavedState>::failure(*problem);
    }
    if (const auto done = document.find("completed_tasks"); done != document.end()) {
        if (!done->is_array())
            return Result<SavedState>::failure("\"completed_tasks\" is not an array");
        state.completed_tasks.reserve(done->size());
        for (std::size_t i = 0; i < done->size(); ++i) {
            if (!(*done)[i].is_string())
                return Result<SavedState>::failure(place("completed_tasks", i) + " is not a text");
            state.completed_tasks.push_back((*done)[i].get<std::string>());
        }
    }
    return Result<SavedState>::success(std::move(state));
}

std::string SavedState::write() const {
    std::string out = "{\"to_do_list\": [";
    for (std::size_t i = 0; i < to_do_list.size(); ++i) {
        const Task& task = to_do_list[i];
        if (i > 0)
            out += ", ";
        out += "{\"to_do\": ";
        append_json_string(out, task.to_do);
        out += ", \"description\": ";
        append_json_string(out, task.description);
        out += ", \"target_time\": ";
        out += std::to_string(task.target_time);
        out += '}';
    }
    out += "], \"completed_tasks\": [";
    for (std::size_t i = 0; i < completed_tasks.size(); ++i) {
        if (i > 0)
            out += ", ";
        append_json_string(out, completed_tasks[i]);
    }
    out += "]}";
    return out;
}
