#include "ui/services.h"

#include <algorithm>

#include "core/report.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "fleet/neighbours.h"
#include "game/neighbours.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "game/predicates.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/display.h"
#include "ui/neighbours.h"
#include "world/neighbours.h"
#include "platform/mouse.h"
#include "ui/pilot.h"
#include "ui/views.h"
#include "ui/cockpit.h"
#include "world/frame.h"
#include "world/objects.h"

i32 Joystick_Range = 0;

// No pilot record yet: no control device is chosen until one sets it.
// Called on the timer thread, so it logs nothing.
std::atomic<i32> Pilot_Control_Device{0};
i32 pilot_control_device() { return Pilot_Control_Device.load(std::memory_order_relaxed); }

// The pilot's default until a pilot record sets it.
i32 Object_Textures = 1;


// ---- what the game calls of the views and the kill bookkeeping


