#include "platform/Settings.h"
#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace mirefell;

TEST(AppearanceMode, RawValuesMatchExactly)
{
    struct Case {
        const char* raw;
        std::optional<AppearanceMode> mode;
    };
    const Case cases[] = {{"system", AppearanceMode::system}, {"light", AppearanceMode::light},
                          {"dark", AppearanceMode::dark},     {"Light", std::nullopt},
                          {"", std::nullopt},                 {" dark", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(fromRaw<AppearanceMode>(QString::fromLatin1(c.raw)), c.mode) << c.raw;
    EXPECT_EQ(displayName(AppearanceMode::system), QStringLiteral("System"));
    EXPECT_EQ(iconName(AppearanceMode::dark), QStringLiteral("moon.fill"));
    EXPECT_EQ(colorScheme(AppearanceMode::system), std::nullopt);
    EXPECT_EQ(colorScheme(AppearanceMode::light), ColorScheme::light);
    EXPECT_EQ(allAppearanceModes[0], AppearanceMode::system);
    EXPECT_EQ(allAppearanceModes[2], AppearanceMode::dark);
}

// The stored setting switches the running application: every widget is redrawn against the
// new palette, and an unrecognised value ("Light") follows the desktop like "system".
TEST(Appearance, SettingSwitchesTheRunningApplicationBetweenLightAndDark)
{
    auto settings = Settings::inMemory();
    Appearance appearance(*settings);
    const QPalette desktop = QGuiApplication::palette();
    appearance.apply();
    EXPECT_EQ(appearance.mode(), AppearanceMode::system);
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), desktop.color(QPalette::Window));

    QWidget window;
    window.resize(120, 80);
    window.setAutoFillBackground(true);
    window.show();
    int changes = 0;
    QObject::connect(&appearance, &Appearance::appearanceChanged, [&] { ++changes; });

    settings->setValue(QStringLiteral("appearanceMode"), QStringLiteral("dark"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Appearance::isDark());
    EXPECT_TRUE(isDarkPalette(window.palette()));
    EXPECT_LT(window.grab().toImage().pixelColor(60, 40).lightnessF(), 0.3);

    settings->setValue(QStringLiteral("appearanceMode"), QStringLiteral("light"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Appearance::isDark());
    EXPECT_GT(window.grab().toImage().pixelColor(60, 40).lightnessF(), 0.8);

    appearance.setMode(AppearanceMode::dark);
    EXPECT_TRUE(Appearance::isDark());
    settings->setValue(QStringLiteral("appearanceMode"), QStringLiteral("Light"));
    EXPECT_EQ(appearance.mode(), AppearanceMode::system);
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), desktop.color(QPalette::Window));
    EXPECT_EQ(changes, 4);
}

TEST(AIChatTextSize, RawValuesScalesAndFonts)
{
    EXPECT_EQ(fromRaw<AIChatTextSize>(u"extraLarge"), AIChatTextSize::extraLarge);
    EXPECT_EQ(fromRaw<AIChatTextSize>(u"extralarge"), std::nullopt);
    EXPECT_EQ(fromRaw<AIChatTextSize>(u"Extra Large"), std::nullopt);
    EXPECT_EQ(displayName(AIChatTextSize::standard), QStringLiteral("Default"));
    EXPECT_EQ(dynamicTypeSize(AIChatTextSize::standard), std::nullopt);
    EXPECT_EQ(dynamicTypeSize(AIChatTextSize::large), DynamicTypeSize::xLarge);
    EXPECT_EQ(dynamicTypeSize(AIChatTextSize::extraLarge), DynamicTypeSize::xxLarge);

    // Sizes are lengths: `font(size: 10)` at large is 11.6 logical pixels, regular weight.
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    const QFont large = font(AIChatTextSize::large, 10);
    EXPECT_NEAR(large.pointSizeF() * dpi / 72.0, 11.6, 1e-6);
    EXPECT_EQ(large.weight(), QFont::Normal);
    const AIChatFonts xl = AIChatFonts::forSize(AIChatTextSize::extraLarge);
    EXPECT_NEAR(xl.displaySmall.pointSizeF() * dpi / 72.0, 29.04, 1e-6);
    EXPECT_EQ(xl.displaySmall.weight(), QFont::Bold);
    EXPECT_NEAR(AIChatFonts::forSize(AIChatTextSize::small).captionSmall.pointSizeF() * dpi / 72.0, 9.9, 1e-6);
}

// A chat text size set on a view reaches its descendants; `standard` leaves the dynamic type
// scale the view inherits, every other size replaces it.
TEST(AIChatTextSize, AppliesToAViewTree)
{
    QWidget outer;
    auto* inner = new QWidget(&outer);
    auto* leaf = new QLabel(inner);
    EXPECT_EQ(aiChatTextSize(leaf), AIChatTextSize::standard);
    EXPECT_DOUBLE_EQ(dynamicTypeScale(leaf), 1.0);

    applyAIChatTextSize(&outer, AIChatTextSize::extraLarge);
    applyAIChatTextSize(inner, AIChatTextSize::standard);
    EXPECT_EQ(aiChatTextSize(leaf), AIChatTextSize::standard);
    EXPECT_DOUBLE_EQ(dynamicTypeScale(leaf), scale(DynamicTypeSize::xxLarge));

    applyAIChatTextSize(inner, AIChatTextSize::small);
    EXPECT_EQ(aiChatTextSize(leaf), AIChatTextSize::small);
    EXPECT_DOUBLE_EQ(dynamicTypeScale(leaf), scale(DynamicTypeSize::small));
    applyAIChatTextSize(inner, AIChatTextSize::standard);
    EXPECT_DOUBLE_EQ(dynamicTypeScale(leaf), scale(DynamicTypeSize::xxLarge));
}

// The text styles inside a chat view follow its dynamic type size: a styled label made before the
// size, one placed there after it, and plain text (the body style the view's own font gives);
// `standard` puts them back. A font given later by anyone else stays.
TEST(AIChatTextSize, TextStylesInsideGrowAndShrinkWithIt)
{
    namespace T = AppTheme::Typography;
    QWidget surface;
    auto* before = new QLabel(&surface);
    setTextStyleFont(before, T::caption);
    auto* plain = new QLabel(&surface);
    const double xxLarge = scale(DynamicTypeSize::xxLarge);

    applyAIChatTextSize(&surface, AIChatTextSize::extraLarge);
    EXPECT_DOUBLE_EQ(before->font().pointSizeF(), T::caption(xxLarge).pointSizeF());
    EXPECT_DOUBLE_EQ(plain->font().pointSizeF(), T::body(xxLarge).pointSizeF());
    auto* after = new QLabel;
    setTextStyleFont(after, T::headlineSemibold, QFont::Medium);
    after->setParent(&surface);
    EXPECT_DOUBLE_EQ(after->font().pointSizeF(), T::headlineSemibold(xxLarge).pointSizeF());
    EXPECT_EQ(after->font().weight(), QFont::Medium);
    EXPECT_DOUBLE_EQ(textStyleFont(after, T::captionSmall).pointSizeF(), T::captionSmall(xxLarge).pointSizeF());

    auto* own = new QLabel(&surface);
    setTextStyleFont(own, T::caption);
    QFont given = own->font();
    given.setPointSizeF(30);
    own->setFont(given);
    applyAIChatTextSize(&surface, AIChatTextSize::small);
    EXPECT_DOUBLE_EQ(before->font().pointSizeF(), T::caption(scale(DynamicTypeSize::small)).pointSizeF());
    EXPECT_DOUBLE_EQ(own->font().pointSizeF(), 30);
    applyAIChatTextSize(&surface, AIChatTextSize::standard);
    EXPECT_DOUBLE_EQ(before->font().pointSizeF(), T::caption().pointSizeF());
    EXPECT_DOUBLE_EQ(plain->font().pointSizeF(), QApplication::font().pointSizeF());
}

// A widget that notes when it hears of a change of the chat text size.
class TextSizeListener : public QWidget {
public:
    TextSizeListener(QStringList& heard, QString name, QWidget* parent) : QWidget(parent), m_heard(heard), m_name(std::move(name)) {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == aiChatTextSizeChangeEvent())
            m_heard << m_name + QLatin1Char(':') + toRaw(aiChatTextSize(this));
        return QWidget::event(event);
    }

private:
    QStringList& m_heard;
    QString m_name;
};

// A change of the size reaches everything below at once, shown or hidden: chat fonts follow, and
// each widget hears of it after those inside it. A part with a size of its own, and a size put
// into effect again, change nothing.
TEST(AIChatTextSize, AChangeReachesEveryWidgetBelowInPlace)
{
    QStringList heard;
    TextSizeListener surface(heard, QStringLiteral("surface"), nullptr);
    applyAIChatTextSize(&surface, AIChatTextSize::standard);
    auto* row = new TextSizeListener(heard, QStringLiteral("row"), &surface);
    auto* caption = new QLabel(row);
    setAIChatFont(caption, AIChatFont::captionSmall, AIChatTextSize::standard);
    auto* hidden = new TextSizeListener(heard, QStringLiteral("hidden"), row);
    hidden->hide();
    auto* own = new TextSizeListener(heard, QStringLiteral("own"), &surface);
    applyAIChatTextSize(own, AIChatTextSize::small);
    auto* ownCaption = new QLabel(own);
    setAIChatFont(ownCaption, AIChatFont::captionSmall, AIChatTextSize::small);
    EXPECT_DOUBLE_EQ(caption->font().pointSizeF(), AIChatFonts::forSize(AIChatTextSize::standard).captionSmall.pointSizeF());
    heard.clear();

    applyAIChatTextSize(&surface, AIChatTextSize::large);
    EXPECT_DOUBLE_EQ(caption->font().pointSizeF(), AIChatFonts::forSize(AIChatTextSize::large).captionSmall.pointSizeF());
    EXPECT_EQ(caption->font().weight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(ownCaption->font().pointSizeF(), AIChatFonts::forSize(AIChatTextSize::small).captionSmall.pointSizeF());
    EXPECT_EQ(heard, (QStringList{"hidden:large", "row:large", "surface:large"}));

    heard.clear();
    applyAIChatTextSize(&surface, AIChatTextSize::large);
    EXPECT_TRUE(heard.isEmpty());
    // A part whose own size changes is reached the same way.
    applyAIChatTextSize(own, AIChatTextSize::extraLarge);
    EXPECT_EQ(heard, (QStringList{"own:extraLarge"}));
    EXPECT_DOUBLE_EQ(ownCaption->font().pointSizeF(),
                     AIChatFonts::forSize(AIChatTextSize::extraLarge).captionSmall.pointSizeF());
}
