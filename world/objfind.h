// Finding and instancing loaded objects; the object-file module's hooks.
#pragma once

void init_object_file_module();
void end_object_file_module();
