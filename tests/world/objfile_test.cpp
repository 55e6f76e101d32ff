/*
 * Feeds short texts to read_numeric_list and checks what lands in the destination array. Each call
 * gives a destination, an element count and an element size in bytes, and takes its tokens from
 * the text last opened, so open_text comes first. Arrays are prefilled with marker values where a
 * test must show that an element was left alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "../core/iolib_fixture.h"
#include "world/objfile.h"

namespace {

class NumericListTest : public corea_test::ReaderTest {};

TEST_F(NumericListTest, IntegersAfterAnOptionalEqualSign) {
  i32 values[3] = {};
  open_text("= 1 -2 3000000000 9");
  read_numeric_list(values, 3, 4);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], -2);
  // 3000000000 does not fit an i32, so it is held at the largest one, 2^31 - 1.
  EXPECT_EQ(values[2], 2147483647);
  next_token();
  EXPECT_EQ(Token_Integer, 9);   // nothing more was read

  open_text("4 5\n6");
  read_numeric_list(values, 3, 4);
  EXPECT_EQ(values[0], 4);
  EXPECT_EQ(values[1], 5);
  EXPECT_EQ(values[2], 6);
}

TEST_F(NumericListTest, ValuesAreTruncatedToTheElement) {
  u8 bytes[4];
  memset(bytes, 0xAA, sizeof bytes);
  open_text("300 -1 255");
  read_numeric_list(bytes, 3, 1);
  EXPECT_EQ(bytes[0], 300 & 0xFF);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[2], 255);
  EXPECT_EQ(bytes[3], 0xAA);

  i16 shorts[3] = {7, 7, 7};
  open_text("=70000 -32769");
  read_numeric_list(shorts, 2, 2);
  EXPECT_EQ(shorts[0], (i16)(70000 & 0xFFFF));
  // -32769 is 0xFFFF7FFF; its low 16 bits are 0x7FFF, which is 32767.
  EXPECT_EQ(shorts[1], (i16)32767);
  EXPECT_EQ(shorts[2], 7);
}

TEST_F(NumericListTest, OtherTokensAreConsumedAndStoreNothing) {
  i32 values[3] = {-9, -9, -9};
  open_text("1 SPEED 2.5 7 8");
  read_numeric_list(values, 3, 4);
  // Three tokens read: 1, SPEED, 2.5; only the integer is stored.
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], -9);
  next_token();
  EXPECT_EQ(Token_Integer, 7);
  open_text("SPEED 5");
  read_numeric_list(values, 2, 4);
  EXPECT_EQ(values[0], 5);    // the following integer goes into the same element
}

TEST_F(NumericListTest, ShortFilesAndBadSizes) {
  i32 values[4] = {-9, -9, -9, -9};
  open_text("5");
  read_numeric_list(values, 4, 4);
  EXPECT_EQ(values[0], 5);
  EXPECT_EQ(values[1], -9);
  EXPECT_EQ(Token_Type, (u32)TOKEN_END_OF_FILE);
  open_text("1 2");
  read_numeric_list(values, 2, 3);
  // An element size of 3 stores nothing, so the 5 from the previous read survives.
  EXPECT_EQ(values[0], 5);
  read_numeric_list(values, 0, 4);
  read_numeric_list(nullptr, 2, 4);
}

}  // namespace
