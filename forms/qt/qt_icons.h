// The pictures of buttons and windows: the style's standard pictures.
#pragma once

#include <QIcon>
#include <QStyle>
#include <optional>

#include "forms/layout.h"

namespace trolvane {

// The side of a button's picture, in pixels.
inline constexpr int kIconSide = 32;

// The style's standard picture that stands for `icon` (none for Icon::None).
std::optional<QStyle::StandardPixmap> standardPixmapFor(Icon icon);
// The picture of a button or a window: that standard picture, kIconSide pixels square.
QIcon iconFor(Icon icon);

}  // namespace trolvane
