#include <gtest/gtest.h>

int Placeholder() { return 0; }
TEST(Walk, Placeholder) { EXPECT_EQ(Placeholder(), 0); }
