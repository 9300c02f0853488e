/*
 * Turns the names that typeid reports into readable ones, and checks that other text comes back
 * unchanged and a null pointer as an empty string.
 */
#include "platform/system/type_names.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

struct LocalFault {};

TEST(TypeNames, DemanglesWhatTheRuntimeReports) {
  EXPECT_EQ(platform::DemangledName(typeid(std::runtime_error).name()), "std::runtime_error");
  EXPECT_EQ(platform::DemangledName(typeid(LocalFault).name()), "(anonymous namespace)::LocalFault");
  EXPECT_EQ(platform::DemangledName(typeid(std::vector<int>).name()),
            "std::vector<int, std::allocator<int> >");
}

TEST(TypeNames, ANameThatIsNotMangledComesBackAsGiven) {
  // "_Z" is the prefix of a mangled name with nothing after it.
  for (const std::string name : {"", "not a mangled name", "_Z"}) {
    EXPECT_EQ(platform::DemangledName(name.c_str()), name);
  }
  EXPECT_EQ(platform::DemangledName(nullptr), "");
}

}  // namespace
