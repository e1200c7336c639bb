// The pictures of buttons and windows: the Breeze theme's, built into the program, in the
// variant that suits the palette (dark pictures on a light palette, light ones on a dark).
#pragma once

#include <QIcon>
#include <QStyle>
#include <optional>

#include "forms/layout.h"

namespace trolvane {

// The side of a button's picture, in pixels.
inline constexpr int kIconSide = 32;

// The style's standard picture that stands for `icon` (none for Icon::None): the picture
// shown should the theme's be missing from the build.
std::optional<QStyle::StandardPixmap> standardPixmapFor(Icon icon);
// The name of the theme picture that stands for `icon` (empty for none): the resource
// ":/icons/breeze/NAME.png", or under breeze-dark for a dark palette.
QString themePictureName(Icon icon);
// True when the application's palette is dark: light text on a dark window.
bool darkPalette();
// The picture of a button or a window, kIconSide pixels square; the program's own icon for
// Icon::Program.
QIcon iconFor(Icon icon);

}  // namespace trolvane
