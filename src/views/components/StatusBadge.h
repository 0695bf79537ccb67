#pragma once

#include "theme/AppTheme.h"

#include <QWidget>

namespace mirefell {

// A small capsule naming a status: a symbol and a text in the status colour on its tinted
// background, outlined in the status colour.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    enum class Style { success, warning, error, info, neutral };
    static ThemeColor color(Style style);
    static ThemeColor backgroundColor(Style style);
    static QString icon(Style style);

    explicit StatusBadge(const QString& text, Style style = Style::neutral, bool showIcon = true,
                         QWidget* parent = nullptr);

    QString text() const { return m_text; }
    Style style() const { return m_style; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Style m_style;
    bool m_showIcon;
};

} // namespace mirefell
