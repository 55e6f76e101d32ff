// The software rasteriser is not built yet: polygons draw nothing.
#include "graphics/raster.h"

#include "graphics/messages.h"

void draw_polygon(Polygon_Frame *) { log_placeholder_once("draw_polygon"); }
