#pragma once

#include <optional>
#include <string>
#include <utility>

// A value or the reason there is none, worded for the user ("it is not valid JSON: ...").
template <typename T> class Result {
public:
    static Result success(T value) { return Result(std::move(value), {}); }
    static Result failure(std::string reason) { return Result(std::nullopt, std::move(reason)); }

    bool ok() const { return value_.has_value(); }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    const std::string& error() const { return error_; }

private:
    Result(std::optional<T> value, std::string error)
        : value_(std::move(value))
        , error_(std::move(error)) {}

    std::optional<T> value_;
    std::string error_;
};
