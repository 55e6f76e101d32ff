// The briefing and intro player: a script of the definition language that
// moves the map camera over the running mission world, speaks, points at
// objects and moves units, played statement by statement and resumed on
// later frames after each statement that waits.
#pragma once
#include "core/types.h"

// The player's state (begin_briefing resets it all but the name and the
// buttons flag).
extern char Briefing_Script_Name[256];
extern i32 Briefing_Resume_Line;     // the line the next run starts at (1 first)
extern i32 Briefing_Wait;            // 0 none, 1 a time, 2 the camera move, 3 the voice
extern i32 Briefing_Wait_Until;
extern i32 Briefing_Camera_Placed;
extern i32 Briefing_Voice_Slot;
extern i32 Briefing_Camera_Moving;
extern i32 Briefing_Move_Start, Briefing_Move_End;
extern i32 Briefing_Follow, Briefing_Follow_Object;
extern i32 Briefing_Turn[2];         // pitch and heading added on each run
extern i32 Briefing_Zoom;            // 1 while a pointer zoom is shown
extern i32 Briefing_Zoom_Object, Briefing_Zoom_Start, Briefing_Zoom_End;
extern i32 Briefing_Zoom_Start_Size, Briefing_Zoom_Size, Briefing_Zoom_Final_Size;
extern i32 Briefing_Start_Target[3], Briefing_Start_Pitch, Briefing_Start_Heading, Briefing_Start_Range;
extern i32 Briefing_End_Target[3], Briefing_End_Pitch, Briefing_End_Heading, Briefing_End_Range;
extern i32 Briefing_With_Buttons;    // 1 a mission briefing, 0 an intro
extern i32 Briefing_Result;          // 1 play the mission
// 1 once the script has ended (its EXIT, or no script): the screen closes.
extern i32 Briefing_Ended;
// 1 while the briefing or intro screen runs: its world is drawn as a game
// screen even when the player has a ship to fly (a race, a flying pilot).
extern i32 Briefing_On_Screen;

// Runs the briefing (with buttons) or intro screen until it ends; 1 when
// the mission is to be played.
i32 briefing_screen(const char *name, i32 with_buttons);
// The intro scene's world with its script "maps\NAME.bri", without buttons.
void play_intro(const char *name);
// The intro's world loaded and its universe set up, as play_intro does
// before its screen; false when the world did not load.
bool prepare_intro_world(const char *name);
void play_campaign_intro();
void play_game_intro();
// A fresh start of the script (also the replay button's action): the view
// set up, the state reset.
void begin_briefing();
// The script from its first line, the camera at the origin, no sound.
void reset_briefing_state();
// One run: the camera move, the pointer, the waits, then the statements up
// to the next wait.
void run_briefing_script();
void briefing_idle();
// Enter and Space end the screen, Escape too without playing; 1 when used.
i32 briefing_key(i32 key);
// The progress 0..1 of a move from start to end at now: fast at first.
f64 briefing_move_progress(i32 start, i32 end, i32 now);
