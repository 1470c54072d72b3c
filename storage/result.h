#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

// The reason something failed, worded for the user ("it is not valid JSON: ...").
struct Failure {
    std::string reason;
};

// The one way to report failure: a value, or the reason there is none. Result<void> is the
// form for steps that give nothing back. A result must be looked at.
//
//   Result<SavedState> read(...) { ...; if (bad) return Failure{"..."}; return state; }
//   if (auto state = read(...); !state.ok()) report(state.error());
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value)
        : value_(std::move(value)) {}
    Result(Failure failure)
        : error_(std::move(failure.reason)) {}

    bool ok() const { return value_.has_value(); }
    // Only once ok(): a debug build stops at a value asked of a failure, which would otherwise
    // read an empty optional.
    const T& value() const& {
        assert(ok() && "value() of a failed Result");
        return *value_;
    }
    T& value() & {
        assert(ok() && "value() of a failed Result");
        return *value_;
    }
    T&& value() && {
        assert(ok() && "value() of a failed Result");
        return std::move(*value_);
    }
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure)
        : failed_(true)
        , error_(std::move(failure.reason)) {}

    bool ok() const { return !failed_; }
    const std::string& error() const { return error_; }

private:
    bool failed_ = false;
    std::string error_;
};
