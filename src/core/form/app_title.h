#pragma once

namespace zuno {

// The application title that boxes without a title of their own carry.
inline constexpr const char* kAppTitle = "ZUNO105";

}  // namespace zuno
