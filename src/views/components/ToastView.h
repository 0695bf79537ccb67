#pragma once

#include "views/components/StatusBadge.h"

namespace mirefell {

// A capsule message floating over a screen, with a medium drop shadow. The style only colours
// the optional symbol. It has no timer of its own: the screen decides when it shows and goes.
class ToastView : public QWidget {
    Q_OBJECT
public:
    explicit ToastView(const QString& message, const QString& icon = QString(),
                       StatusBadge::Style style = StatusBadge::Style::success, QWidget* parent = nullptr);

    QString message() const { return m_message; }
    QString icon() const { return m_icon; }
    StatusBadge::Style style() const { return m_style; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_message;
    QString m_icon;
    StatusBadge::Style m_style;
};

} // namespace mirefell
