#pragma once

#include <QString>

namespace mirefell {

// The file-name rule of the exports: each of the ten characters : / \ ? % * | " < > becomes one
// "_"; nothing else changes (no trimming, no shortening; an empty text stays empty).
QString sanitizedFileName(const QString& name);

} // namespace mirefell
