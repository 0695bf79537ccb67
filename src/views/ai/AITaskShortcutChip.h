#pragma once

// A suggested task as a tappable chip: a symbol, a title and a one-line subtitle on a rounded
// card. The texts are shown as given (they are built from data, not translated here).

#include <QAbstractButton>

#include <functional>

namespace mirefell {

class AITaskShortcutChip : public QAbstractButton {
    Q_OBJECT
public:
    AITaskShortcutChip(const QString& title, const QString& subtitle, const QString& icon, std::function<void()> action,
                       QWidget* parent = nullptr);

    QString title() const { return text(); }
    QString subtitle() const { return m_subtitle; }
    QString icon() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_subtitle;
    QString m_icon;
};

} // namespace mirefell
