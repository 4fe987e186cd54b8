#pragma once

#include <QImage>

// The wait window's pictures, drawn for this program: a monitor whose screen runs a ring of
// eight lights. Frame 0 is the starting picture; frames 1 to 8 are the animation. Each is
// 48 x 48 pixels in the 16 standard colours.
namespace WaitFrames {

constexpr int Size = 48;

QImage frame(int index);

} // namespace WaitFrames
