#pragma once
// A page of the settings window and the contract every page keeps: reset() shows what is stored,
// apply() writes what the author changed, defaults() shows every setting's default as a change,
// and changed() says the author changed a control. A page declares its controls once, as a table:
// each control with how it shows its stored value and its default and how it writes its own
// value; reset, apply and defaults go through that table, so no control is wired by hand.
//
// The pages save as they go: each change the author makes is applied the moment it is made, and
// only the controls the author changed are written.

#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QSlider;
class QSpinBox;

namespace mirefell {

// How a control reaches its setting: the value stored, the value when nothing was chosen, and
// how a new value is written (the page's commit() saves it).
template <class T>
struct SettingAccess {
    std::function<T()> stored;
    std::function<T()> fallback;
    std::function<void(const T&)> store;
};

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    // Writes the controls the author changed since they were last shown, commits, and shows the
    // stored values again.
    virtual void apply();
    // Shows the stored values in every control (and what follows from them).
    virtual void reset();
    // Shows every setting's default in its control, as the author's change.
    virtual void defaults();

signals:
    void changed();

protected:
    // One row of the table. `show` and `showDefault` put a value into the control; `write` puts
    // the control's value into the settings.
    struct Control {
        QWidget* widget = nullptr;
        std::function<void()> show;
        std::function<void()> showDefault;
        std::function<void()> write;
        bool pending = false;
    };
    // Adds a row; the page calls authorChanged() with the answer when the author changes it.
    int addControl(Control control);
    // Marks the row as changed by the author (ignored while the page is showing values).
    void authorChanged(int row);

    // The rows for the usual controls.
    void bindToggle(QAbstractButton* toggle, SettingAccess<bool> setting);
    void bindNumber(QSpinBox* box, SettingAccess<int> setting);
    enum class SliderWrites { whileMoving, onRelease };
    void bindSlider(QSlider* slider, SettingAccess<int> setting, SliderWrites writes);
    // A group of buttons whose ids are the choices.
    void bindChoice(QButtonGroup* group, SettingAccess<int> setting);
    // A menu whose item data are the choices; a value not offered shows no item.
    void bindChoice(QComboBox* menu, SettingAccess<QVariant> setting);
    void bindText(QLineEdit* field, SettingAccess<QString> setting);

    // Whether the page is putting values into its controls: their signals are not the author's.
    bool isShowing() const { return m_showing > 0; }
    void whileShowing(const std::function<void()>& show);
    // Shows again the rows whose control is a W (sliders whose range follows something else).
    template <class W>
    void showControlsOf()
    {
        showRows([](const QWidget* widget) { return qobject_cast<const W*>(widget) != nullptr; });
    }

    // Whether there are settings to show and write; without them the controls stay as they are.
    virtual bool hasSettings() const { return true; }
    // Saves what apply() wrote (settings that write themselves need nothing).
    virtual void commit() {}
    // Shows what follows from the stored values besides the controls: rows shown or hidden,
    // readouts, captions. Called by reset() after the controls.
    virtual void showDerived() {}

private:
    void showRows(const std::function<bool(const QWidget*)>& which);

    std::vector<Control> m_controls;
    int m_showing = 0;
    bool m_applying = false;
};

} // namespace mirefell
