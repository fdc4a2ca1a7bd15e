// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>

namespace lunavel {

// Success, or the text of what went wrong.
class Status {
public:
    static Status Ok() { return Status{}; }
    static Status Failure(std::string error) { return Status{std::move(error)}; }

    bool ok() const { return error_.empty(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    Status() = default;
    explicit Status(std::string error)
        : error_(error.empty() ? std::string("unknown error") : std::move(error)) {}

    std::string error_;
};

} // namespace lunavel
