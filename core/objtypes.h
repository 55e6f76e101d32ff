// The 179 object types: display name, class and attributes, and the
// translation between object types and keyword rows of the definition
// language. Built once at start-up by init_definition_reader.
#pragma once
#include "core/types.h"
#include "core/tokens.h"

#define NOF_OBJECT_TYPE 179
#define OBJECT_TYPE_NAME_SIZE 35
#define NO_OBJECT_TYPE 245           // keyword_to_object_type: the row names no type

struct Object_Type_Table {
  char Name[NOF_OBJECT_TYPE][OBJECT_TYPE_NAME_SIZE];
  i32 Class[NOF_OBJECT_TYPE];        // 0..10; -2 while undefined
  i32 Collides[NOF_OBJECT_TYPE];
  i32 Occupies_Space[NOF_OBJECT_TYPE];
  i32 On_Radar[NOF_OBJECT_TYPE];
  i32 Attackable[NOF_OBJECT_TYPE];
  i32 Selectable[NOF_OBJECT_TYPE];
  i32 Attr9[NOF_OBJECT_TYPE];
  i32 Takes_Damage[NOF_OBJECT_TYPE];
  i32 Movable[NOF_OBJECT_TYPE];
};
extern Object_Type_Table Object_Type;
extern i32 Analyze_To_Object_Type[NOF_KEYWORD];     // -1: the row names no type
extern i32 Object_Type_To_Analyze[NOF_OBJECT_TYPE];

void init_definition_reader();
void define_object_type(i32 type, const char *name, i32 class_no, i32 collides,
                        i32 occupies_space, i32 on_radar, i32 attackable, i32 selectable,
                        i32 attr9, i32 takes_damage, i32 movable);
void init_object_types();
void init_analyze_to_object_type();
void build_object_type_to_analyze();

// Look-ups. Arguments outside their ranges are logged and answered safely:
// a row outside 0..371 names no type (245); a type outside 0..178 has class
// -2, keyword row -1 and every attribute 0.
i32 keyword_to_object_type(i32 row);
i32 object_type_to_keyword(i32 type);
i32 object_type_class(i32 type);
const char *object_type_name(i32 type);

// Attribute tests by object number (its Object_Type_No).
i32 object_occupies_space(i32 object);
i32 object_on_radar(i32 object);
i32 object_is_attackable(i32 object);
i32 object_is_selectable(i32 object);
i32 object_attr9(i32 object);
i32 object_takes_damage(i32 object);
i32 object_is_movable(i32 object);
