// The multiplayer protocol's own tables, messages and stage machine (the
// entries the rest of the program calls are in net/multiplayer.h and in the
// lower folders' neighbours.h).
#pragma once
#include "core/types.h"
#include "net/packets.h"

// ---------------------------------------------------------------- message types
enum : i32 {
  MSG_NOTHING = 0, MSG_SYSTEM = 1, MSG_CHAT = 2, MSG_I_AM_THE_MASTER = 3, MSG_I_AM_A_PLAYER = 4,
  MSG_IS_THERE_ANY_PLAYER = 5, MSG_YES_THE_MASTER_IS = 6, MSG_REQUEST_MASTER_INFO = 7,
  MSG_REQUEST_NEW_MASTER = 8, MSG_MASTER_INFO = 9, MSG_YOU_ARE_NOT_VALID = 10, MSG_NEW_PLAYER = 11,
  MSG_I_WANT_TO_SELECT_MISSION = 12, MSG_OK_THE_NEW_MASTER_IS = 13, MSG_NO_WAIT_FOR_MASTER_MISSION = 14,
  MSG_REQUEST_MISSION_INFO = 15, MSG_MISSION_INFO = 16, MSG_REQUEST_FLEET_POST_INFO = 17,
  MSG_REQUEST_FLEET_POST_RESERVATION = 19, MSG_PLAYER_INFO = 20, MSG_REQUEST_MASTER_TO_PLAY = 21,
  MSG_REQUEST_PLAYER_OBJECT = 22, MSG_FLEET_POST_NOT_RESERVED = 23, MSG_PLAYER_OBJECT_UPDATE = 24,
  MSG_STILL_WAITING_FOR_ALL_PLAYERS = 25, MSG_PLAYER_OBJECT_CONFIRM = 26, MSG_REQUEST_ALL_OBJECT_UPDATE = 27,
  MSG_ALL_OBJECT_UPDATE = 28, MSG_IN_GAME_OBJECT_UPDATE = 29, MSG_REQUEST_ALL_PLAYER_UPDATE = 34,
  MSG_GAME_FRAME = 35, MSG_REQUEST_PLAYER_SCORE = 54, MSG_PLAYER_SCORE = 55, MSG_QUITTING_GAME = 56,
  MSG_QUITTING_PROGRAM = 57, MSG_PING = 58, MSG_INSULT = 59, MSG_END_OF_RACE = 60, MSG_PLAYER_HIGH_SCORES = 61,
  MSG_CHAT_TO_FLEET = 62, MSG_REQUEST_TO_CONTROL_OBJECT = 63, MSG_OBJECT_ALREADY_TAKEN = 64,
  MSG_YOU_MAY_CONTROL_IT = 65, MSG_REQUEST_FLEET_RESERVATION = 66,
};
// The fewest payload bytes a packet of each type must carry before its
// decoder reads it (from the layouts; 1 for the messages without payload).
extern const u8 Min_Payload_Size[NOF_PACKET_TYPES];

// ---------------------------------------------------------------- state
extern i32 MultiplayerStage;
extern u32 Master_Determination_State;
extern u32 Network_Mode;
extern u32 Election_Start_Time, Election_Resend_Time, Master_Accept_Time;
extern u32 Stage_Time, Stage_Resend_Time, Master_Object_Time, Last_Frame_Time;
extern u32 Object_Send_Cursor, Wait_For_All_Players;
// The election values this machine last sent (-1 before the first).
extern i32 Reported_Stage, Reported_Time;
extern u8 Object_Net_Received[5000];
extern u32 Request_Id, Answered_Request_Id;
extern u8 Mission_Info_Received[85];
extern u32 Mission_Info_Time;
extern u32 Nof_Linked_Player, Nof_Player_In_Game;
extern u32 Inactive_Event_Time, Score_Answer_Time;
// Game frames taken from each player while playing (the close-down's lines).
extern u32 Frames_Received[16];
// Resets every protocol state to the start-up's (rings and statistics too).
void reset_protocol_state();
// The stage, with its trace line when it changes.
void set_stage(i32 stage);
void note_stage();
// 1 when player is 0..15 and that player is the master.
i32 is_master(i32 player);
i32 i_am_master();

// ---------------------------------------------------------------- send and receive (rings and budget)
void multiplayer_send();
void multiplayer_receive();
void dispatch_packet(Net_Packet *p);
void update_link_statistics();

// ---------------------------------------------------------------- stages and election
void determine_master();
void reset_master_votes();
i32 all_votes_received();
void accept_master(i32 player);
void resynchronize();
void share_objects_between_players();
void give_object_to_player(i32 player, i32 object);
void remove_player_from_game(i32 player);
void process_quitting_program(i32 player);
void process_quitting_game(i32 player);
void process_master_quitting_game();
// The end of the shared world's objects. While a menu shows, its scene's
// objects follow the world's: they are this machine's own, never sent,
// taken or waited for.
u32 last_object();
void clear_object_received_flags();
i32 all_objects_received();
void log_missing_objects();
void clear_player_info_times();
i32 all_player_info_received();
void reset_player_ship_flags();
i32 all_player_ships_received();
i32 all_players_ready_with_ship();
void leave_network_mode();
void run_stage_work();
void send_presence();
void restart_election();

// ---------------------------------------------------------------- joining and set-up messages
void prepare_empty_message(i32 type);
void prepare_i_exist_info(i32 type);
void prepare_i_am_the_master();
void prepare_i_am_a_player();
void prepare_is_there_any_player();
void prepare_yes_the_master_is();
void prepare_request_master_info();
void prepare_request_new_master();
void prepare_master_info();
void prepare_you_are_not_valid(i32 player);
void prepare_new_player(u32 id);
void prepare_i_want_to_select_mission();
void prepare_ok_the_new_master_is();
void prepare_no_wait_for_master_mission();
void prepare_request_mission_info();
void prepare_mission_info();
void prepare_request_fleet_post_info(u32 id);
void prepare_request_fleet_post_reservation(u32 id);
void prepare_all_player_info(i32 player, u32 id);
void prepare_player_info(i32 player, u32 id);
void PREPARE_REQUEST_MASTER_TO_PLAY();
void PREPARE_REQUEST_PLAYER_OBJECT();
void prepare_fleet_post_not_reserved(i32 player);
void prepare_still_waiting_for_all_players();
void PREPARE_PLAYER_OBJECT_CONFIRM(i32 player, u32 id);
void PREPARE_REQUEST_ALL_OBJECT_UPDATE();
void PREPARE_REQUEST_ALL_PLAYER_UPDATE();
void prepare_request_fleet_reservation(u32 id);
void extract_i_exist_info(Net_Packet *p);
void extract_yes_the_master_is(Net_Packet *p);
void extract_master_info(Net_Packet *p);
void process_you_are_not_valid(Net_Packet *p);
void process_new_player(Net_Packet *p);
void extract_ok_the_new_master_is(Net_Packet *p);
void extract_mission_info(Net_Packet *p);
void process_request_fleet_post_info(Net_Packet *p);
void process_request_fleet_post_reservation(Net_Packet *p);
void extract_player_info(Net_Packet *p);
void extract_fleet_post_not_reserved(Net_Packet *p);
i32 EXTRACT_PLAYER_OBJECT_CONFIRM(Net_Packet *p);
void process_request_fleet_reservation(Net_Packet *p);
void process_i_want_to_select_mission(Net_Packet *p);
u32 new_message_id();
void recompute();
i32 reserve_fleet_post(i32 player, i32 fleet, i32 post);
i32 check_mission_info(const u8 *payload);
i32 is_mission_info_valid();
void note_loaded_world();
void forget_loaded_world();
const char *local_player_name();
// The world checksum of the mission description.
u32 world_checksum();
// A peer's name: at most 10 bytes up to a zero, bytes below 32 as spaces.
void copy_peer_text(char *to, i32 capacity, const u8 *from, i32 available);

// ---------------------------------------------------------------- game frames and object updates
void prepare_object_update(i32 type, i32 object, u32 id);
void extract_object_update(Net_Packet *p, i32 in_game);
// A player's ship (type 24) at the master.
void process_player_object(Net_Packet *p);
void note_player_ship_received(i32 player);
void reset_frame_state();
void reset_stage_machine();
i32 is_transient_object(i32 object);
void clear_object_state(i32 object);
i32 is_surrounding_object(i32 object);
void prepare_game_frame_data(i32 event, i32 object, i32 value, i32 byte);
void collect_game_frame_events();
void extract_game_frame_data(Net_Packet *p);
void correct_object_position(i32 object, const i32 *position);
void hold_object_motion(i32 object);
void close_open_packets();
void queue_player_ship_event(i32 object);
void queue_object_motion_event(i32 object);
void queue_object_value_event(i32 value, i32 object);
void queue_inactive_event(i32 object);
// The frame sending of stages 18 and 19.
void send_game_frame_when_due();

// ---------------------------------------------------------------- text, chat, score and control
void prepare_system_message(const char *text);
void prepare_chat_message(const char *line, i32 to_all);
void prepare_end_of_race_message();
void prepare_request_to_control_object(i32 unit, i32 object);
void prepare_request_player_score();
void prepare_player_score();
void prepare_quitting_game_message();
void prepare_quitting_program_message();
void prepare_ping();
void prepare_insult_message(i32 number);
void prepare_player_high_scores();
void prepare_object_already_taken(i32 object);
void prepare_YOU_MAY_CONTROL_IT(i32 object, i32 wanted);
void extract_system_message(Net_Packet *p);
void extract_chat_message(Net_Packet *p, i32 to_all);
void extract_player_score(Net_Packet *p);
void extract_ping(Net_Packet *p);
void extract_insult_message(Net_Packet *p);
void extract_player_high_scores(Net_Packet *p);
void answer_score_request();
// One received score entry (24 bytes) into table 0..253 of the score
// image: the same name's entries out, then in at its place.
void merge_high_score_entry(u8 *scores, i32 table, const u8 *entry);
void clear_score_received_flags();
i32 all_scores_received();
