#pragma once
// Sets (or, with nullopt, removes) an environment variable for one scope.
#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class TEnvVar {
 public:
  TEnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~TEnvVar() { Set(old_); }
  TEnvVar(const TEnvVar&) = delete;
  TEnvVar& operator=(const TEnvVar&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    if (value)
      setenv(name_, value->c_str(), 1);
    else
      unsetenv(name_);
  }
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace testsupport
