/*
 * Draws a circular avatar from a name and an entity type. The widget only stores its values and
 * hands them to the static paint(), which needs no widget and can draw on any painter. Initials
 * and their font are computed anew at each paint, the font from the diameter alone.
 */
#include "views/components/ProfileAvatar.h"

#include "theme/AppTheme.h"
#include "views/components/StoryBibleColors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

namespace mirefell {

namespace {

// Scales the letters with the circle: a diameter of 44 gives a size of 15.4.
QFont avatarInitialsFont(double size)
{
    return AppTheme::Typography::system(size * 0.35, QFont::DemiBold);
}

} // namespace

ProfileAvatar::ProfileAvatar(const QString& name, const QString& typeRaw, double size, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_typeRaw(typeRaw)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ProfileAvatar::initials(const QString& name)
{
    // Only the space character separates words; tabs and line breaks belong to the word.
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString result;
    // Repeated spaces yield no empty words, so "north  sea coast" gives "NS"; an empty name gives
    // no initials.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i) {
        const QString& word = words[i];
        // Cutting at a grapheme boundary keeps a letter together with its combining accents, and a
        // surrogate pair whole. Upper-casing comes after the cut and may lengthen the result: "ß"
        // becomes "SS".
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
        const qsizetype end = graphemes.toNextBoundary();
        result += word.left(end > 0 ? end : 1).toUpper();
    }
    return result;
}

QFont ProfileAvatar::initialsFont() const
{
    return avatarInitialsFont(m_size);
}

QColor ProfileAvatar::initialsColor() const
{
    // White on every type colour, in both appearances.
    return QColor(Qt::white);
}

QSize ProfileAvatar::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void ProfileAvatar::paint(QPainter& painter, const QPointF& centre, double size, const QString& name,
                          const QString& typeRaw, const QPalette& palette)
{
    // The painter belongs to the caller, so its pen, brush, font and hints are put back at the
    // end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(centre.x() - size / 2, centre.y() - size / 2, size, size);
    const ThemeColor type = StoryBibleColors::entityType(typeRaw);
    QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
    gradient.setColorAt(0, type.resolve(palette));
    // The end colour is partly transparent, so whatever lies behind the avatar tints its lower
    // right.
    gradient.setColorAt(1, type.withOpacity(0.7).resolve(palette));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(circle);
    const QString letters = initials(name);
    if (!letters.isEmpty()) {
        // White on every type colour, in both appearances.
        painter.setPen(QColor(Qt::white));
        painter.setFont(avatarInitialsFont(size));
        painter.drawText(circle, Qt::AlignCenter, letters);
    }
    painter.restore();
}

void ProfileAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The circle keeps its own diameter and stays centred even if the widget is given more room.
    paint(painter, QRectF(rect()).center(), m_size, m_name, m_typeRaw, palette());
}

} // namespace mirefell
