// Outcome of a file or codec operation in engine::io: success, or a message for a person that
// names the file or input and the reason ("cannot write /x/data.pv: Permission denied").
// engine::io reports failures this way and throws nothing of its own (std::bad_alloc aside).
// A successful Status may still carry a message: a warning about a part that did not work
// out (Status::Warning). Result<T> carries a value on success; asking a failed Result for
// its value is a programming error and throws std::bad_optional_access.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace engine::io {

struct Status {
  bool ok = true;
  std::string message;

  static Status Ok() { return {}; }
  static Status Failure(std::string message) { return {false, std::move(message)}; }
  static Status Warning(std::string message) { return {true, std::move(message)}; }
  explicit operator bool() const { return ok; }
};

template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  // A failure; `failure.ok` must be false.
  Result(Status failure) : message_(std::move(failure.message)) {}
  static Result Failure(std::string message) { return Result(Status::Failure(std::move(message))); }

  bool IsOk() const { return value_.has_value(); }
  explicit operator bool() const { return IsOk(); }

  const T& Value() const& { return value_.value(); }
  T& Value() & { return value_.value(); }
  T&& Value() && { return std::move(value_.value()); }

  // Empty on success.
  const std::string& Message() const { return message_; }
  Status ToStatus() const { return IsOk() ? Status::Ok() : Status::Failure(message_); }

 private:
  std::optional<T> value_;
  std::string message_;
};

}  // namespace engine::io
