#pragma once
// The size of the system font for text, in points: a document's body is sized like a
// document's, not like the desktop's interface labels (often 9 points), whatever the desktop's
// font. The formatters and the screen's typography both start from it.

namespace mirefell {

inline double systemFontPointSize()
{
    return 13.0;
}

} // namespace mirefell
