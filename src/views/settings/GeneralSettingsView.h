#pragma once
// The "General" settings page: appearance, author name, editor, saving, version history and
// the read-aloud voice and speed.
// Every control is bound to its settings key: a change is written the moment it is made, and a
// change made anywhere else shows at once. Only the author's change of a control writes its key
// (or defaults(), which writes each default as a change); absent keys show the page's defaults.

#include "views/settings/SettingsPage.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace mirefell {

class ReadAloudSettingsView;
class Settings;

class GeneralSettingsView : public SettingsPage {
    Q_OBJECT
public:
    explicit GeneralSettingsView(QWidget* parent = nullptr);
    GeneralSettingsView(Settings& settings, QWidget* parent = nullptr);

    // "2s", "0.5s", "29.5s".
    static QString formattedInterval(double seconds);
    bool isDarkModeActive() const;

    // Controls, for the author's assistive tools and for tests.
    QButtonGroup* appearanceGroup() const { return m_appearance; }
    QComboBox* chatTextSizeMenu() const { return m_chatSize; }
    QCheckBox* darkEditorToggle() const { return m_darkEditor; }
    QLineEdit* lastNameField() const { return m_lastName; }
    QButtonGroup* editorModeGroup() const { return m_editorMode; }
    QLabel* editorFooter() const { return m_editorFooter; }
    QCheckBox* autoIndentToggle() const { return m_autoIndent; }
    QLabel* paragraphSpacingReadout() const { return m_paragraphSpacingValue; }
    QSlider* paragraphSpacingSlider() const { return m_paragraphSpacing; }
    QSlider* headingSpacingSlider() const { return m_headingSpacing; }
    QLabel* headingSpacingReadout() const { return m_headingSpacingValue; }
    QCheckBox* autoSaveToggle() const { return m_autoSave; }
    QWidget* intervalBlock() const { return m_intervalBlock; }
    QSlider* intervalSlider() const { return m_interval; }
    QLabel* intervalReadout() const { return m_intervalValue; }
    QLabel* manualSaveHint() const { return m_manualSaveHint; }
    QLabel* savingFooter() const { return m_savingFooter; }
    QComboBox* retentionMenu() const { return m_retention; }
    ReadAloudSettingsView* readAloudSection() const { return m_readAloud; }

protected:
    void changeEvent(QEvent* event) override;
    void showDerived() override;

private:
    void build();

    Settings& m_settings;
    QButtonGroup* m_appearance = nullptr;
    QComboBox* m_chatSize = nullptr;
    QCheckBox* m_darkEditor = nullptr;
    QWidget* m_darkEditorRow = nullptr;
    QLineEdit* m_lastName = nullptr;
    QButtonGroup* m_editorMode = nullptr;
    QLabel* m_editorFooter = nullptr;
    QCheckBox* m_autoIndent = nullptr;
    QSlider* m_paragraphSpacing = nullptr;
    QLabel* m_paragraphSpacingValue = nullptr;
    QSlider* m_headingSpacing = nullptr;
    QLabel* m_headingSpacingValue = nullptr;
    QCheckBox* m_autoSave = nullptr;
    QWidget* m_intervalBlock = nullptr;
    QSlider* m_interval = nullptr;
    QLabel* m_intervalValue = nullptr;
    QLabel* m_manualSaveHint = nullptr;
    QLabel* m_savingFooter = nullptr;
    QComboBox* m_retention = nullptr;
    ReadAloudSettingsView* m_readAloud = nullptr;
};

} // namespace mirefell
