// The fleet command interface's entries that the rest of the program calls.
#pragma once

void refresh_command_panels();
