#pragma once

#include "views/components/ActivitySpinner.h"

namespace mirefell {

class ThemeLabel;

// A spinner with an optional caption below it, centred in all the space offered.
class LoadingView : public QWidget {
    Q_OBJECT
public:
    explicit LoadingView(const QString& message = QString(), ControlSize size = ControlSize::regular,
                         QWidget* parent = nullptr);

    ActivitySpinner* spinner() const { return m_spinner; }
    ThemeLabel* messageLabel() const { return m_message; }

private:
    ActivitySpinner* m_spinner;
    ThemeLabel* m_message = nullptr;
};

} // namespace mirefell
