#include "storage/history.h"

#include "storage/json_reader.h"
#include "storage/json_writer.h"

#include <algorithm>

using nlohmann::ordered_json;

Result<History> History::read(std::string_view bytes) {
    auto parsed = parse_json_document(bytes);
    if (!parsed.ok())
        return Result<History>::failure(parsed.error());
    const ordered_json& document = parsed.value();
    if (!document.is_object())
        return Result<History>::failure("its content is not a JSON object");

    History history;
    history.days_.reserve(document.size());
    for (const auto& [date, summaries] : document.items()) {
        if (!summaries.is_array())
            return Result<History>::failure("the entry for " + quoted_for_message(date) +
                                            " is not an array");
        Day day{date, {}};
        day.summaries.reserve(summaries.size());
        for (std::size_t i = 0; i < summaries.size(); ++i) {
            if (!summaries[i].is_string())
                return Result<History>::failure("entry " + std::to_string(i + 1) + " under " +
                                                quoted_for_message(date) + " is not a text");
            day.summaries.push_back(summaries[i].get<std::string>());
        }
        history.days_.push_back(std::move(day));
    }
    return Result<History>::success(std::move(history));
}

std::string History::write() const {
    std::string out = "{";
    for (std::size_t d = 0; d < days_.size(); ++d) {
        if (d > 0)
            out += ", ";
        append_json_string(out, days_[d].date);
        out += ": [";
        const auto& summaries = days_[d].summaries;
        for (std::size_t i = 0; i < summaries.size(); ++i) {
            if (i > 0)
                out += ", ";
            append_json_string(out, summaries[i]);
        }
        out += ']';
    }
    out += '}';
    return out;
}

void History::file(const std::string& date, const std::vector<std::string>& summaries) {
    // Today is nearly always the last date, so look from the end.
    auto day = std::find_if(days_.rbegin(), days_.rend(),
                            [&date](const Day& candidate) { return candidate.date == date; });
    std::vector<std::string>* target = nullptr;
    if (day == days_.rend()) {
        days_.push_back({date, {}});
        target = &days_.back().summaries;
    } else {
        target = &day->summaries;
    }
    target->insert(target->end(), summaries.begin(), summaries.end());
}

std::string history_text(const History& history) {
    std::string text;
    for (const History::Day& day : history.days()) {
        text += day.date;
        text += ":\n";
        for (const std::string& summary : day.summaries) {
            text += "  - ";
            text += summary;
            text += '\n';
        }
        text += '\n';
    }
    return text;
}
