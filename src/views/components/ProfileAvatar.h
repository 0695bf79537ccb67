#pragma once

#include <QWidget>

class QPainter;

namespace mirefell {

// A round avatar: a diagonal gradient in the entity type's colour with up to two initials in
// the colour that reads best on it.
class ProfileAvatar : public QWidget {
    Q_OBJECT
public:
    ProfileAvatar(const QString& name, const QString& typeRaw, double size = 44, QWidget* parent = nullptr);

    // The first character of each of the first two space-separated words, upper-cased.
    static QString initials(const QString& name);

    QString initials() const { return initials(m_name); }
    double avatarSize() const { return m_size; }
    QFont initialsFont() const;
    // Derived from the fill: dark letters on light colours, light ones on dark colours.
    QColor initialsColor() const;
    QSize sizeHint() const override;

    // Draws an avatar of `name` and the entity type `typeRaw` into the circle of diameter `size`
    // centred at `centre`, its colours resolved against `palette`. Every surface that shows an
    // avatar paints it through here, so they all look alike.
    static void paint(QPainter& painter, const QPointF& centre, double size, const QString& name,
                      const QString& typeRaw, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QString m_typeRaw;
    double m_size;
};

} // namespace mirefell
