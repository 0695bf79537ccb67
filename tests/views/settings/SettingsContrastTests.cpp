// Every text on the settings pages (General, Read Aloud, Updates) reads at 4.5 : 1 or more
// against what it is drawn on, in both appearances and after a live switch: measured on the
// rendered page, so colours from palettes, theme labels and style sheets all count.

#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "views/settings/SettingsContainerView.h"

#include "support/AppearanceShots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace mirefell;

namespace settings_contrast_tests {

// The contrast of the text drawn in `area` of `image`: its most frequent colour is the
// background, the pixel that differs from it most is the ink.
double renderedContrast(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        best = std::max(best, Contrast::ratio(QColor(it.key()), QColor(background)));
    return best;
}

struct TextArea {
    QString text;
    QRect rect; // in the page's coordinates
};

// The texts a page shows: its labels, the captions of its check boxes and radio buttons, and
// its group titles, in the coordinates of `window`.
std::vector<TextArea> textAreas(QWidget& page, QWidget& window)
{
    std::vector<TextArea> areas;
    const auto add = [&](QWidget* widget, const QString& text, const QRect& local) {
        if (widget->isVisibleTo(&page) && !text.trimmed().isEmpty() && !local.isEmpty())
            areas.push_back({text, QRect(widget->mapTo(&window, local.topLeft()), local.size())});
    };
    for (QLabel* label : page.findChildren<QLabel*>())
        add(label, label->text(), label->contentsRect());
    for (QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (qobject_cast<QCheckBox*>(button))
            add(button, button->text(), button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button));
        else if (qobject_cast<QRadioButton*>(button))
            add(button, button->text(), button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button));
    }
    for (QGroupBox* group : page.findChildren<QGroupBox*>()) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        option.textAlignment = group->alignment();
        add(group, group->title(),
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group));
    }
    return areas;
}

class SettingsContrast : public ::testing::TestWithParam<std::pair<ColorScheme, bool>> {
protected:
    void SetUp() override
    {
        test::useStandardLook();
        m_previous = QApplication::palette();
    }
    void TearDown() override { QApplication::setPalette(m_previous); }

private:
    QPalette m_previous;
};

} // namespace settings_contrast_tests

using namespace settings_contrast_tests;

TEST_P(SettingsContrast, EveryTextOnEveryPageReads)
{
    const auto [scheme, switched] = GetParam();
    // Built in the other appearance and switched while shown, or built in this one.
    QApplication::setPalette(Appearance::palette(switched ? (scheme == ColorScheme::dark ? ColorScheme::light
                                                                                         : ColorScheme::dark)
                                                          : scheme));
    SettingsContainerView settings;
    // Tall enough that no page scrolls: every text is on screen.
    settings.resize(620, 2000);
    settings.show();
    QApplication::processEvents();
    if (switched) {
        QApplication::setPalette(Appearance::palette(scheme));
        QApplication::processEvents();
    }
    const char* name = scheme == ColorScheme::dark ? "dark" : "light";
    for (int tab = 0; tab < settings.tabs()->count(); ++tab) {
        settings.tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        QWidget* page = settings.tabs()->widget(tab);
        const QImage image = settings.grab().toImage();
        const std::vector<TextArea> areas = textAreas(*page, settings);
        EXPECT_GE(areas.size(), 3u) << settings.tabs()->tabText(tab).toStdString();
        for (const TextArea& area : areas)
            EXPECT_GE(renderedContrast(image, area.rect), AppTheme::Colors::minimumNormalTextContrast)
                << name << (switched ? " (switched)" : "") << " " << settings.tabs()->tabText(tab).toStdString()
                << ": " << area.text.left(60).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BothAppearances, SettingsContrast,
                         ::testing::Values(std::pair{ColorScheme::light, false}, std::pair{ColorScheme::dark, false},
                                           std::pair{ColorScheme::light, true}, std::pair{ColorScheme::dark, true}));
