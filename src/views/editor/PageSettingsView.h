#pragma once

// The page setup sheet of the paginated editor: page size and orientation with a scaled
// preview, margins as a preset or custom values in inches, and page numbering, with a summary
// of the layout. Edits change a working copy only; Apply writes it as one new configuration
// (keeping the header and footer) and is refused with a message when the margins are negative or
// leave no room for text; Cancel leaves the configuration as it was.

#include "models/writing/PageConfiguration.h"
#include "services/pages/PageSettingsForm.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace mirefell {

class PageSettingsView : public QDialog {
    Q_OBJECT
public:
    explicit PageSettingsView(const PageConfiguration& configuration, QWidget* parent = nullptr);

    // Where the configuration the sheet edits lives: Apply builds on it as it is then (a
    // header set while the sheet is open stays), not on the copy the sheet opened with. An
    // empty answer (the owner is gone) falls back to that copy.
    void setBinding(std::function<std::optional<PageConfiguration>()> binding) { m_binding = std::move(binding); }

    const PageSettingsForm& form() const { return m_form; }
    // The configuration Apply produced, if it was pressed and accepted.
    const std::optional<PageConfiguration>& appliedConfiguration() const { return m_applied; }

    QAbstractButton* orientationButton(PageOrientation orientation) const;
    QAbstractButton* presetButton(MarginPreset preset) const;
    QLineEdit* marginField(int side) const { return m_marginFields[size_t(side)]; } // top, bottom, left, right
    QCheckBox* pageNumbersToggle() const { return m_showNumbers; }
    QComboBox* formatPicker() const { return m_format; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* applyButton() const { return m_apply; }
    // "Start at": its number and its two arrows ("stepUp", "stepDown").
    QWidget* startingNumberStepper() const { return m_start; }
    QLabel* pageNumberSample() const { return m_sample; }

signals:
    void applied(const mirefell::PageConfiguration& configuration);

private:
    void refresh();
    void applyChanges();

    PageConfiguration m_configuration;
    std::function<std::optional<PageConfiguration>()> m_binding;
    PageSettingsForm m_form;
    std::optional<PageConfiguration> m_applied;
    bool m_refreshing = false;

    QLabel* m_summary;
    QComboBox* m_size;
    std::array<QAbstractButton*, 2> m_orientation{};
    QWidget* m_preview;
    std::array<QAbstractButton*, 4> m_presets{};
    QWidget* m_customEditor;
    std::array<QLineEdit*, 4> m_marginFields{};
    QCheckBox* m_showNumbers;
    QWidget* m_numberDetails;
    QComboBox* m_format;
    QComboBox* m_position;
    QWidget* m_start;
    QLabel* m_sample;
    QLabel* m_error;
    QPushButton* m_apply;
};

} // namespace mirefell
