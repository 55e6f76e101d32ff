#include "world/objfile.h"

#include <cstring>

#include "core/tokens.h"

void read_numeric_list(void *destination, i32 count, i32 element_size) {
  u8 *element = (u8 *)destination;
  int store = destination != nullptr && (element_size == 1 || element_size == 2 || element_size == 4);
  next_token();
  if (Token_Type == TOKEN_EQUAL) next_token();
  for (i32 i = 0; i < count; i++) {
    if (i > 0) next_token();
    if (Token_Type != TOKEN_INTEGER || !store) continue;
    // Truncated to the element's width, stored in the machine's order.
    u32 value = (u32)Token_Integer;
    if (element_size == 1) {
      u8 v = (u8)value;
      memcpy(element, &v, 1);
    } else if (element_size == 2) {
      u16 v = (u16)value;
      memcpy(element, &v, 2);
    } else {
      memcpy(element, &value, 4);
    }
    element += element_size;
  }
}
