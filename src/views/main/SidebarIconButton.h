#pragma once
// One button of the collapsed sidebar's icon strip: a 36-point square holding a 16-point
// symbol. Selected, it shows the symbol in its own colour on a rounded fill of that colour at
// 15 % opacity; otherwise the symbol is in the secondary text colour. A button whose action is
// off is drawn at half opacity and stays pressable, but a press then does nothing.

#include "theme/ThemeColor.h"

#include <QAbstractButton>

#include <functional>

namespace mirefell {

class SidebarIconButton : public QAbstractButton {
    Q_OBJECT
public:
    SidebarIconButton(const QString& symbol, const QString& tooltip, ThemeColor color, std::function<void()> action,
                      QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isActionEnabled() const { return m_actionEnabled; }
    void setActionEnabled(bool enabled);

    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_symbol;
    ThemeColor m_color;
    std::function<void()> m_action;
    bool m_selected = false;
    bool m_actionEnabled = true;
    // The focus ring shows only for focus reached with the keyboard, not for the focus the
    // window hands its first control when it opens.
    bool m_keyboardFocus = false;
};

} // namespace mirefell
