// Libraries opened when first needed: one that is there gives its functions, once; one that
// is not gives nothing rather than stopping the program.
#include <gtest/gtest.h>

#include "engine/base/SharedLibrary.h"

namespace {

TEST(SharedLibraryTest, APresentLibraryIsOpenedOnceAndGivesItsFunctions) {
  eng::SharedLibrary* lib = eng::SharedLibrary::open("libm.so.6");
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(eng::SharedLibrary::open("libm.so.6"), lib);
  double (*cosine)(double) = nullptr;
  ASSERT_TRUE(lib->bind(cosine, "cos"));
  EXPECT_DOUBLE_EQ(cosine(0), 1);
  void (*none)() = nullptr;
  EXPECT_FALSE(lib->bind(none, "no_such_function_here"));
  EXPECT_EQ(none, nullptr);
}

TEST(SharedLibraryTest, AMissingLibraryIsNull) {
  EXPECT_EQ(eng::SharedLibrary::open("libno-such-library-here.so.0"), nullptr);
}

}  // namespace
