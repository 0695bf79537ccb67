#pragma once

#include "theme/ThemeColor.h"

#include <QAbstractButton>

namespace mirefell {

class ThemeLabel;

// One margin preset of the page setup: its name over a short description, centred. The current
// preset (the checked button) is tinted with the accent colour and outlined in it, with its name
// in semibold; the others are clear with a faint grey outline.
class MarginPresetButton : public QAbstractButton {
    Q_OBJECT
public:
    MarginPresetButton(const QString& name, const QString& description, QWidget* parent = nullptr);

    ThemeLabel* nameLabel() const { return m_name; }
    ThemeLabel* descriptionLabel() const { return m_description; }

    static constexpr double cornerRadius = 6;
    static constexpr double currentFillOpacity = 0.15;
    static ThemeColor otherOutline();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showCurrent(bool current);

    ThemeLabel* m_name;
    ThemeLabel* m_description;
};

} // namespace mirefell
