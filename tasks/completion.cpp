#include "tasks/completion.h"

#include <charconv>
#include <cstdio>

std::string minutes_spent_text(double seconds) {
    // printf rounds the exact binary value, with exact ties to even, which is the rule.
    const double minutes = seconds / 60.0;
    const int length = std::snprintf(nullptr, 0, "%.2f", minutes);
    if (length <= 0)
        return "0.0";
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.2f", minutes);
    text.pop_back();
    if (text.size() > 3 && text.back() == '0' && text[text.size() - 3] == '.')
        text.pop_back();
    return text;
}

std::string completion_summary(const Task& task, double seconds_spent) {
    return current_task_line(task) + " Target: " + std::to_string(task.target_time) +
           " mins, Actual: " + minutes_spent_text(seconds_spent) + " mins";
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Takes `suffix` off the end of `text`; false, leaving `text` alone, when it is not there.
bool take_suffix(std::string_view& text, std::string_view suffix) {
    if (!text.ends_with(suffix))
        return false;
    text.remove_suffix(suffix.size());
    return true;
}

// Takes the digits ending `text`, with the "-" right before them if any, off `text`. Empty when
// `text` does not end in a digit.
std::string_view take_signed_digits(std::string_view& text) {
    std::size_t start = text.size();
    while (start > 0 && is_digit(text[start - 1]))
        --start;
    if (start == text.size())
        return {};
    if (start > 0 && text[start - 1] == '-')
        --start;
    const std::string_view taken = text.substr(start);
    text.remove_suffix(taken.size());
    return taken;
}

// Takes "-1.5", "0.12" off the end of `text`: the minutes as they are written, never more than
// two decimals, never an exponent.
std::optional<std::string_view> take_actual_text(std::string_view& text) {
    std::string_view rest = text;
    std::size_t decimals = 0;
    while (decimals < 3 && !rest.empty() && is_digit(rest.back()))
        ++decimals, rest.remove_suffix(1);
    if (decimals == 0 || decimals > 2 || !take_suffix(rest, "."))
        return std::nullopt;
    if (take_signed_digits(rest).empty())
        return std::nullopt;
    const std::string_view taken = text.substr(rest.size());
    text = rest;
    return taken;
}

template <typename Number> std::optional<Number> read_number(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt; // out of range: hand-edited
    return value;
}

} // namespace

std::optional<CompletionFigures> read_completion_summary(std::string_view summary) {
    std::string_view rest = summary;
    if (!take_suffix(rest, " mins"))
        return std::nullopt;
    const auto actual_text = take_actual_text(rest);
    if (!actual_text || !take_suffix(rest, " mins, Actual: "))
        return std::nullopt;
    const std::string_view target_text = take_signed_digits(rest);
    if (target_text.empty() || !take_suffix(rest, " Target: "))
        return std::nullopt;
    const auto target = read_number<std::int64_t>(target_text);
    const auto actual = read_number<double>(*actual_text);
    if (!target || !actual)
        return std::nullopt;
    return CompletionFigures{rest, *target, *actual, *actual_text};
}

TaskLineParts split_task_line(std::string_view task_line) {
    constexpr std::string_view separator = " - ";
    const std::size_t at = task_line.find(separator);
    if (at == std::string_view::npos)
        return {task_line, {}};
    return {task_line.substr(0, at), task_line.substr(at + separator.size())};
}
