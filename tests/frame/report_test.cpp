/*
 * Compares finished report strings byte for byte, and the text found for each error number,
 * without a frame or a host.
 */
#include <gtest/gtest.h>

#include "frame/report.h"

namespace morvane::frame {
namespace {

TEST(FindMessage, KnownNumbersAndTheRest) {
  const struct {
    std::uint8_t number;
    std::string_view text;
  } cases[] = {{5, "Illegal function call"}, {6, "Overflow"},           {7, "Out of memory"},
               {11, "Division by zero"},     {0, "Unprintable error"},  {1, "Unprintable error"},
               {12, "Unprintable error"},    {255, "Unprintable error"}};
  // 0, 1, 12 and 255 are not among the known numbers and share one fallback text. The cast makes a
  // failure print the number, since a std::uint8_t would print as a character.
  for (const auto& c : cases) EXPECT_EQ(FindMessage(c.number), c.text) << int{c.number};
}

TEST(ReportForms, ByteForByte) {
  // The line is plain decimal, while each half of the address is four upper-case hexadecimal
  // digits, so 0x002A prints as 002A.
  EXPECT_EQ(FullReport("Illegal function call", 10, CodeAddress{0x1000, 0x002A}),
            "\r\nIllegal function call in line 10 of module MORVANE  at address 1000:002A\r\n");
  EXPECT_EQ(FullReport("Overflow", 183, CodeAddress{0xBEEF, 0xF00D}),
            "\r\nOverflow in line 183 of module MORVANE  at address BEEF:F00D\r\n");
  EXPECT_EQ(FullReport("Out of stack space", 65535, CodeAddress{0, 0}),
            "\r\nOut of stack space in line 65535 of module MORVANE  at address 0000:0000\r\n");
  EXPECT_EQ(StartUpFailureReport(kRequiresVersion), "\r\nRequires DOS 2.10 or later\r\n");
  EXPECT_EQ(LowerLevelReport(kFloatingPointNotLoaded),
            "\r\nrun-time error R6002\r\n- floating point not loaded\r\n");
  EXPECT_EQ(LowerLevelReport(kIntegerDivideByZero),
            "\r\nrun-time error R6003\r\n- integer divide by 0\r\n");
}

}  // namespace
}  // namespace morvane::frame
