namespace vardolin::optics {

// Helpers of the map display: the plot area and the colour table.
#pragma once

// Viewport for the current device: 10 % to 90 % of the view surface, then
// margins of 5d left, 2d right, 8d bottom (wedge and axis text) and 2d top,
// d = 2.5 % of the smaller side.
void set_square_viewport();
// Installs colour table `palette` (2: black-blue-cyan-green-yellow-red-white
// ramp) with the given contrast and brightness.
void set_palette(int palette, float contrast, float brightness);

}  // namespace vardolin::optics
