// Outcome of a cloth-solver call: success, or one line saying which call refused what and why. The
// solver never throws across its API and never half-applies a refused call: on an error nothing has
// changed. A success carries no text and allocates nothing, so hot calls (Step) can return one freely.
#pragma once

#include <string>
#include <utility>

namespace clothsim {

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Ok() { return {}; }
  static Status Error(std::string rMessage) { return Status(std::move(rMessage)); }

  bool IsOk() const { return mMessage.empty(); }
  explicit operator bool() const { return IsOk(); }
  // Empty on success; otherwise "Call: reason".
  const std::string& Message() const { return mMessage; }

 private:
  explicit Status(std::string rMessage) : mMessage(std::move(rMessage)) {
    if (mMessage.empty()) mMessage = "unknown error";
  }

  std::string mMessage;
};

// A value, or the Status that explains why there is none.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T rValue) : mValue(std::move(rValue)) {}  // NOLINT: implicit on purpose, `return id;`
  // A failed call's Status; an Ok one here is a bug of the caller and reads as an error.
  Result(Status rError) : mStatus(rError.IsOk() ? Status::Error("no value") : std::move(rError)) {}

  bool IsOk() const { return mStatus.IsOk(); }
  explicit operator bool() const { return IsOk(); }
  // The value on success; a default T otherwise.
  const T& Value() const { return mValue; }
  const Status& GetStatus() const { return mStatus; }
  const std::string& Message() const { return mStatus.Message(); }

 private:
  T mValue{};
  Status mStatus;
};

}  // namespace clothsim
