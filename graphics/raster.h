// The software polygon rasteriser.
#pragma once

struct Polygon_Frame;
void draw_polygon(Polygon_Frame *frame);
