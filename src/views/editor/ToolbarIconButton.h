#pragma once
// Building blocks of an editor's tool strip: a small square symbol button with an active state
// (its tooltip and spoken label come from its symbol), a rounded box that groups such buttons,
// and a thin vertical divider. They keep no state beyond what their host last set.

#include <QFrame>
#include <QToolButton>

class QHBoxLayout;

namespace mirefell {

class ToolbarIconButton : public QToolButton {
    Q_OBJECT
public:
    explicit ToolbarIconButton(const QString& icon, bool isActive = false, QWidget* parent = nullptr);

    // The label a symbol gives a tool button; unknown symbols read "Editor Tool".
    static QString label(const QString& icon);

    const QString& symbol() const { return m_icon; }
    void setSymbol(const QString& icon);
    bool isActive() const { return m_active; }
    void setActive(bool active);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshLabels();
    QString m_icon;
    bool m_active = false;
};

// Lays its buttons out in a row, 2 points apart, in a rounded box on the secondary background.
class ToolbarButtonGroup : public QFrame {
    Q_OBJECT
public:
    explicit ToolbarButtonGroup(QWidget* parent = nullptr);
    void addWidget(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
};

// A 1 x 24 point line in the divider colour with 6 points of space on either side.
class ToolbarDivider : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarDivider(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {13, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirefell
