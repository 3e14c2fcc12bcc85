#include "cli/typed_value.h"

namespace zelvano::cli {

std::string TypedValue(std::string_view value) {
#ifdef _WIN32
  return std::string(value);
#else
  return "'" + std::string(value) + "'";
#endif
}

std::string TypedValueAdvice(std::string_view value) {
  const std::string quoted = "'" + std::string(value) + "'";
#ifdef _WIN32
  // PowerShell takes $78 for a variable and passes on an empty text.
  return "(as it is in a command prompt; in PowerShell quoted, " + quoted + ")";
#else
  return "(quoted, " + quoted + ", where a shell reads it)";
#endif
}

}  // namespace zelvano::cli
