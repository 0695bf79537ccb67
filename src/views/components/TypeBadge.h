#pragma once

#include "views/components/StoryBibleCardContent.h"

#include <QWidget>

namespace mirefell {

// A capsule naming an entity type: its symbol and name in the type colour, on that colour at
// 12 % opacity.
class TypeBadge : public QWidget {
    Q_OBJECT
public:
    explicit TypeBadge(const EntityTypeDisplay& type, QWidget* parent = nullptr);

    const EntityTypeDisplay& type() const { return m_type; }
    QSize sizeHint() const override;
    // The colours as drawn now: the text and symbol in the type colour on its 12 % tint.
    QColor resolvedTextColor() const;
    QColor resolvedBackground() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EntityTypeDisplay m_type;
};

} // namespace mirefell
