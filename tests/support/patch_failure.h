#pragma once

// What a patch step says when it refuses, for tests that check the refusal's text.

#include <functional>
#include <string>

#include "patch/patch_error.h"

namespace zelvano::patch {

// The refusal's text, or "accepted" when the step went through.
inline std::string Failure(const std::function<void()>& step) {
  try {
    step();
    return "accepted";
  } catch (const PatchError& error) {
    return error.what();
  }
}

}  // namespace zelvano::patch
