#include "support/strict_prompter.h"

namespace {
// gtest takes ownership of the environment.
[[maybe_unused]] const auto* const kStrict =
    ::testing::AddGlobalTestEnvironment(new ryvale::test::StrictPrompterEnvironment);
}  // namespace
