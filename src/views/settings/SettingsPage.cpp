/*
 * Keeps a page's controls and its stored settings in step through a table of rows, each with
 * functions that show the stored value, show the default and write. A control's signal ends in
 * authorChanged(), which marks the row and emits changed(); that runs apply(), which writes the
 * marked rows, commits and calls reset() to show what was stored. A count held while showing and a
 * flag held while writing keep this from looping. The rows' functions run long after binding, so
 * whatever they capture must still be alive then.
 */
#include "views/settings/SettingsPage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

namespace mirefell {

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent)
{
    // apply() is virtual, so an override in a page is what runs here.
    connect(this, &SettingsPage::changed, this, &SettingsPage::apply);
}

int SettingsPage::addControl(Control control)
{
    m_controls.push_back(std::move(control));
    // Rows are only added at the end, so an index stays good when the vector reallocates; a
    // pointer to the row would not.
    return int(m_controls.size()) - 1;
}

void SettingsPage::authorChanged(int row)
{
    if (isShowing())
        return;
    m_controls[size_t(row)].pending = true;
    emit changed();
}

void SettingsPage::whileShowing(const std::function<void()>& show)
{
    // A count and not a flag, because calls can nest: if showDerived(), run by reset(), calls
    // showControlsOf(), the count goes 1, 2, 1 and the page still counts as showing.
    ++m_showing;
    show();
    --m_showing;
}

void SettingsPage::apply()
{
    if (m_applying)
        return;
    if (!hasSettings()) {
        // The marks are dropped, so an edit made while there are no settings is not written once
        // there are some.
        for (Control& control : m_controls)
            control.pending = false;
        return;
    }
    // What writing and saving set off (a store's save notice, a preference's change) asks for a
    // reset; it comes once, when everything is written.
    m_applying = true;
    for (Control& control : m_controls) {
        if (!control.pending)
            continue;
        control.pending = false;
        control.write();
    }
    commit();
    // Cleared before reset(), which returns at once while it is set.
    m_applying = false;
    reset();
}

void SettingsPage::reset()
{
    if (m_applying || !hasSettings())
        return;
    whileShowing([this] {
        for (Control& control : m_controls) {
            control.pending = false;
            control.show();
        }
        showDerived();
    });
}

void SettingsPage::defaults()
{
    if (!hasSettings())
        return;
    // The controls' signals are ignored in here, so each row is marked by hand. The single
    // changed() below then writes them all in one apply() with one commit.
    whileShowing([this] {
        for (Control& control : m_controls) {
            control.showDefault();
            control.pending = true;
        }
    });
    emit changed();
}

void SettingsPage::showRows(const std::function<bool(const QWidget*)>& which)
{
    if (!hasSettings())
        return;
    // A slider clamps what it is given: with a maximum of 10 a stored 30 shows as 10, and showing
    // the row again once the maximum is 50 brings back 30.
    whileShowing([&] {
        for (Control& control : m_controls)
            if (which(control.widget))
                control.show();
    });
}

// ---- the usual controls ------------------------------------------------------------------------

void SettingsPage::bindToggle(QAbstractButton* toggle, SettingAccess<bool> setting)
{
    const int row = addControl({toggle, [toggle, stored = setting.stored] { toggle->setChecked(stored()); },
                                [toggle, fallback = setting.fallback] { toggle->setChecked(fallback()); },
                                [toggle, store = setting.store] { store(toggle->isChecked()); }});
    // toggled fires for setChecked() too; authorChanged() ignores it while the page is showing
    // values.
    connect(toggle, &QAbstractButton::toggled, this, [this, row] { authorChanged(row); });
}

void SettingsPage::bindNumber(QSpinBox* box, SettingAccess<int> setting)
{
    const int row = addControl({box, [box, stored = setting.stored] { box->setValue(stored()); },
                                [box, fallback = setting.fallback] { box->setValue(fallback()); },
                                [box, store = setting.store] { store(box->value()); }});
    connect(box, &QSpinBox::valueChanged, this, [this, row] { authorChanged(row); });
}

void SettingsPage::bindSlider(QSlider* slider, SettingAccess<int> setting, SliderWrites writes)
{
    const int row = addControl({slider, [slider, stored = setting.stored] { slider->setValue(stored()); },
                                [slider, fallback = setting.fallback] { slider->setValue(fallback()); },
                                [slider, store = setting.store] { store(slider->value()); }});
    if (writes == SliderWrites::whileMoving) {
        connect(slider, &QSlider::valueChanged, this, [this, row] { authorChanged(row); });
        return;
    }
    // Written when the author lets go of the handle, or at once for keys and clicks.
    connect(slider, &QSlider::valueChanged, this, [this, row, slider] {
        // A drag from 3 to 7 comes through here with the handle down and writes nothing;
        // sliderReleased then writes 7 once.
        if (!slider->isSliderDown())
            authorChanged(row);
    });
    connect(slider, &QSlider::sliderReleased, this, [this, row] { authorChanged(row); });
}

void SettingsPage::bindChoice(QButtonGroup* group, SettingAccess<int> setting)
{
    const auto check = [group](int id) {
        // An id that no button has leaves the current choice as it is.
        if (QAbstractButton* button = group->button(id))
            button->setChecked(true);
    };
    const int row = addControl({group->buttons().value(0), [check, stored = setting.stored] { check(stored()); },
                                [check, fallback = setting.fallback] { check(fallback()); },
                                [group, store = setting.store] { store(group->checkedId()); }});
    connect(group, &QButtonGroup::idClicked, this, [this, row] { authorChanged(row); });
}

void SettingsPage::bindChoice(QComboBox* menu, SettingAccess<QVariant> setting)
{
    const int row = addControl({menu, [menu, stored = setting.stored] { menu->setCurrentIndex(menu->findData(stored())); },
                                [menu, fallback = setting.fallback] { menu->setCurrentIndex(menu->findData(fallback())); },
                                [menu, store = setting.store] { store(menu->currentData()); }});
    // activated is sent for the author's pick and not for setCurrentIndex().
    connect(menu, &QComboBox::activated, this, [this, row] { authorChanged(row); });
}

void SettingsPage::bindText(QLineEdit* field, SettingAccess<QString> setting)
{
    // Set only when it differs, so a reset while the author types keeps the cursor where it is.
    const auto put = [field](const QString& text) {
        if (field->text() != text)
            field->setText(text);
    };
    const int row = addControl({field, [put, stored = setting.stored] { put(stored()); },
                                [put, fallback = setting.fallback] { put(fallback()); },
                                [field, store = setting.store] { store(field->text()); }});
    // Unlike textChanged, textEdited is not sent for setText(), so only typing marks the row.
    connect(field, &QLineEdit::textEdited, this, [this, row] { authorChanged(row); });
}

} // namespace mirefell
