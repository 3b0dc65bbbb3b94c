// A console close event: the run-time's control routine holds the system back
// until the program has read the close key and run its exit handlers, and
// lets it go when the program does not end.
#include <gtest/gtest.h>
#include "support/child.h"

namespace {

TEST(ConsoleClose, TheProgramEndsThroughItsExitHandlersFirst) {
    const auto r = vq::test::run_test_program("console_close");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "close key\nexit handlers\n");
}

TEST(ConsoleClose, AProgramThatDoesNotEndIsLetGo) {
    const auto r = vq::test::run_test_program("console_close", "ignore");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "routine returned TRUE\nexit handlers\n");
}

}  // namespace
