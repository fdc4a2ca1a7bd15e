// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace lunavel {

// The kind of failure of an operation whose callers only show what went wrong.
enum class Fault { Failed };

// What went wrong: a kind that callers act on, and a text that a person can act on.
template <typename Kind = Fault> struct Error {
    Kind kind{};
    std::string detail;
};

// A failure of the plain kind, described by `detail`.
inline Error<> Failure(std::string detail) {
    return {Fault::Failed, detail.empty() ? std::string("unknown error") : std::move(detail)};
}

// Every fallible operation's outcome: its value, or the error that kept it from one.
template <typename T, typename Kind = Fault> class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error<Kind> error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Asking a failure for its value, or a success for its error, throws.
    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    // By value: a temporary's value outlives it, as in a range-for over it.
    T value() && { return std::get<0>(std::move(state_)); }
    T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }
    T value_or(T fallback) && { return ok() ? std::move(*this).value() : std::move(fallback); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    const Error<Kind>& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error<Kind>> state_;
};

// The outcome of an operation that gives nothing back but may fail.
template <typename Kind> class Result<void, Kind> {
public:
    Result() = default;
    Result(Error<Kind> error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    // Meaningful for a failure only.
    const Error<Kind>& error() const { return error_; }

private:
    Error<Kind> error_;
    bool failed_ = false;
};

using Status = Result<void>;

} // namespace lunavel
