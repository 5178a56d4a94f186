// PNG pictures decoded with libspng one row at a time, each row shrunk into
// the picture the window will show as it arrives (the core's area
// averaging), so the full-size picture is never held: on machines where
// fresh memory is dear, touching it cost more than decoding.
#pragma once

#include <QImage>
#include <QSize>

#include <string_view>

// `bytes` (a whole PNG file) as an image that fits within `screen`, opaque
// (RGB32) or premultiplied (ARGB32_Premultiplied). libspng gets only the
// chunks that make the pixels (the core picks them). Null when this path
// does not take the file (interlaced, damaged, a size the core refuses): the
// caller decodes it its usual way, which says what is wrong with it.

namespace corvella::player {

QImage DecodePngFitted(std::string_view bytes, QSize screen);

}  // namespace corvella::player
