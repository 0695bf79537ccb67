#pragma once
// The headline over a revision's detail ("Saved Draft", the comparison's title). Assistive
// technologies meet it as a heading, so a screen reader can jump from one revision's detail
// to the next by its headings.

#include <QString>

class QLabel;
class QWidget;

namespace mirefell {

QLabel* revisionHeading(const QString& text, QWidget* parent);

} // namespace mirefell
