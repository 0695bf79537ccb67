#pragma once

#include "views/components/StatusBadge.h"

namespace mirefell {

class ThemeLabel;

// A message floating over a screen: one row in a capsule of the primary background with a
// medium drop shadow. Given less room than its text needs, the message ends in "…". The style
// only colours the optional symbol. It has no timer of its own: the screen decides when it
// shows and goes.
class ToastView : public QWidget {
    Q_OBJECT
public:
    explicit ToastView(const QString& message, const QString& icon = QString(),
                       StatusBadge::Style style = StatusBadge::Style::success, QWidget* parent = nullptr);

    QString message() const { return m_message; }
    QString icon() const { return m_icon; }
    StatusBadge::Style style() const { return m_style; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    ThemeLabel* messageLabel() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_message;
    QString m_icon;
    StatusBadge::Style m_style;
    ThemeLabel* m_label = nullptr;
};

} // namespace mirefell
