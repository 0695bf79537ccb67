/*
 * Builds the titled blocks of the home screen as widgets that are settled once their constructor
 * has run: a new search text or toggle state is shown by constructing another block. Each
 * constructor puts the caller's content that applies into its layout, which makes the block its
 * parent, and hands content it leaves out to deleteLater, so the caller gives up both. Clicks on
 * the buttons leave as signals. Object names given here are the handle by which title() and the
 * focus code in HomeView find widgets again. The symbol class paints through render(), which can
 * also be called directly for an image.
 */
#include "views/home/HomeSectionViews.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/StyledButton.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/components/PlainTextButton.h"
#include "views/home/HomeComponents.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPointer>
#include <QVariantAnimation>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

// The label comes back without a parent; the layout it is added to gives it one. The object name
// is the key that both title() methods search by.
ThemeLabel* sectionTitle(const QString& text)
{
    auto* label = new ThemeLabel(text, C::textPrimary, T::headlineSemibold());
    label->setObjectName(QStringLiteral("sectionTitle"));
    return label;
}

// The number goes in without digit grouping: 7 gives "(7)" and 1234 gives "(1234)".
ThemeLabel* countLabel(qint64 count)
{
    auto* label = new ThemeLabel(QStringLiteral("(%1)").arg(count), C::textSecondary, T::body());
    label->setObjectName(QStringLiteral("sectionCount"));
    return label;
}

// Passing `owner` to the constructor installs the layout on it, and a widget takes one layout, so
// call this once per widget. The zero margins replace those the style would add.
QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

HomeWelcomeHeaderSection::HomeWelcomeHeaderSection(const QString& greetingText, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = column(this, 2);
    auto* greeting = new ThemeLabel(greetingText, C::textPrimary, T::displayMedium());
    greeting->setObjectName(QStringLiteral("greeting"));
    greeting->setAccessibleName(greetingText);
    layout->addWidget(greeting);
    auto* line = new ThemeLabel(subtitle, C::textSecondary, T::caption());
    line->setObjectName(QStringLiteral("subtitle"));
    layout->addWidget(line);
}

HomeSeriesSection::HomeSeriesSection(const QString& searchQuery, qint64 filteredCount, QWidget* content, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeSeriesSection"));
    // The test is for an empty string, so a query of blanks alone counts as a search.
    const bool searching = !searchQuery.isEmpty();
    auto* layout = column(this, 12);
    auto* head = new QHBoxLayout;
    head->addWidget(sectionTitle(searching ? tr("Series Matches") : tr("Series")));
    if (searching)
        head->addWidget(countLabel(filteredCount));
    head->addStretch(1);
    // While searching, m_create stays null and createButton() returns null, so a caller has to
    // check it.
    if (!searching) {
        auto* create = new PlainTextButton(tr("New Series"), T::bodySmall(), C::accent);
        create->setSymbol(QStringLiteral("plus"));
        create->setFocusPolicy(Qt::StrongFocus);
        create->setObjectName(QStringLiteral("newSeries"));
        connect(create, &QAbstractButton::clicked, this, &HomeSeriesSection::createSeries);
        m_create = create;
        head->addWidget(create);
    }
    layout->addLayout(head);
    layout->addWidget(new ThemeLabel(tr("Shared context and reading order live inside each series workspace."),
                                     C::textSecondary, T::caption()));
    layout->addWidget(content);
}

// The result of the lookup is used without a check, so the name here and the one set in
// sectionTitle() have to change together.
QString HomeSeriesSection::title() const
{
    return findChild<ThemeLabel*>(QStringLiteral("sectionTitle"))->text();
}

// `filterContent` and `bodyContent` must not be null: the first is either laid out or told to
// delete itself, and the second is laid out in every case.
HomeRecentDocumentsSection::HomeRecentDocumentsSection(const QString& searchQuery, qint64 filteredCount,
                                                       const QString& helperText, bool showFilters,
                                                       QWidget* filterContent, QWidget* bodyContent, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeRecentDocumentsSection"));
    const bool searching = !searchQuery.isEmpty();
    auto* layout = column(this, 12);
    auto* head = new QHBoxLayout;
    head->addWidget(sectionTitle(searching ? tr("Recent Matches") : tr("Recent Books")));
    if (searching)
        head->addWidget(countLabel(filteredCount));
    head->addStretch(1);
    // Both branches set m_trailing, because the line after them adds it to the head whichever
    // button was made.
    if (searching) {
        auto* clear = new PlainTextButton(tr("Clear"), T::bodySmall(), C::textSecondary);
        clear->setSymbol(QStringLiteral("xmark.circle.fill"));
        clear->setFocusPolicy(Qt::StrongFocus);
        clear->setObjectName(QStringLiteral("clearSearch"));
        connect(clear, &QAbstractButton::clicked, this, &HomeRecentDocumentsSection::clearSearch);
        m_trailing = clear;
    } else {
        auto* library = new PlainTextButton(tr("View Library"), T::bodySmall(), C::accent);
        library->setObjectName(QStringLiteral("viewLibrary"));
        library->setFocusPolicy(Qt::StrongFocus);
        connect(library, &QAbstractButton::clicked, this, &HomeRecentDocumentsSection::viewLibrary);
        m_trailing = library;
    }
    head->addWidget(m_trailing);
    layout->addLayout(head);
    layout->addWidget(new ThemeLabel(helperText, C::textSecondary, T::caption()));
    // Filters that are not shown never get this section as parent, so nothing else would free
    // them.
    if (showFilters)
        layout->addWidget(filterContent);
    else
        filterContent->deleteLater();
    layout->addWidget(bodyContent);
}

QString HomeRecentDocumentsSection::title() const
{
    return findChild<ThemeLabel*>(QStringLiteral("sectionTitle"))->text();
}

HomeWritingOverviewSection::HomeWritingOverviewSection(bool hasTrackedDocuments, bool showingDetailedInsights,
                                                       const QString& title, const QString& subtitle,
                                                       QWidget* primaryContent, QWidget* secondaryContent,
                                                       bool animateDetail, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeWritingOverviewSection"));
    auto* layout = column(this, 16);
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addWidget(sectionTitle(title));
    titles->addWidget(new ThemeLabel(subtitle, C::textSecondary, T::bodySmall()));
    head->addLayout(titles, 1);
    if (hasTrackedDocuments) {
        auto* toggle = new PlainTextButton(showingDetailedInsights ? tr("Less Detail") : tr("More Insights"),
                                           T::bodySmall(), C::accent);
        toggle->setObjectName(QStringLiteral("insightsToggle"));
        toggle->setFocusPolicy(Qt::StrongFocus);
        connect(toggle, &QAbstractButton::clicked, this, &HomeWritingOverviewSection::toggleInsights);
        // Top alignment keeps the toggle level with the title; the subtitle below makes the head
        // taller than the button.
        head->addWidget(toggle, 0, Qt::AlignTop);
        m_toggle = toggle;
    }
    layout->addLayout(head);
    layout->addWidget(primaryContent);
    // Both flags count. With no tracked documents, a `showingDetailedInsights` of true still ends
    // in the other branch: the content is dropped and detail() returns null.
    if (hasTrackedDocuments && showingDetailedInsights) {
        layout->addWidget(secondaryContent);
        m_detail = secondaryContent;
        // The content starts with no height and no opacity here, before the section can be
        // painted, so it does not flash at full size ahead of the first step.
        if (animateDetail && !AccessibilitySettings::shared().reduceMotion()) {
            auto* fade = new QGraphicsOpacityEffect(secondaryContent);
            fade->setOpacity(0);
            secondaryContent->setGraphicsEffect(fade);
            secondaryContent->setMaximumHeight(0);
            const AnimationCurve curve = AppTheme::Animation::standard;
            // The content is the parent of the animation and the receiver of both connections, so
            // deleting the content ends the animation and its callbacks with it.
            auto* slide = new QVariantAnimation(secondaryContent);
            slide->setDuration(curve.durationMs());
            slide->setEasingCurve(curve.easingCurve());
            slide->setStartValue(0.0);
            slide->setEndValue(1.0);
            const QPointer<QWidget> target(secondaryContent);
            connect(slide, &QVariantAnimation::valueChanged, secondaryContent, [target, fade](const QVariant& value) {
                fade->setOpacity(value.toDouble());
                // The hint is read at each step: at 0.25 a content that wants 200 gets a limit of
                // 50. Should the wanted height change on the way, the next step follows it.
                target->setMaximumHeight(int(std::lround(target->sizeHint().height() * value.toDouble())));
            });
            connect(slide, &QVariantAnimation::finished, secondaryContent, [target] {
                // Taking the effect off deletes it, so this waits for the end, after the last step
                // that uses `fade`. Lifting the height limit lets the content grow later.
                target->setGraphicsEffect(nullptr);
                target->setMaximumHeight(QWIDGETSIZE_MAX);
            });
            slide->start(QAbstractAnimation::DeleteWhenStopped);
        }
    } else {
        secondaryContent->deleteLater();
    }
}

HomeQuickHelpSection::HomeQuickHelpSection(bool showingAllTips, QWidget* summaryContent, QWidget* expandedContent,
                                           QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeQuickHelpSection"));
    auto* layout = column(this, 12);
    // Replaces the zero margins set by column(), since this block paints a card of its own and its
    // content must keep off the edge.
    layout->setContentsMargins(12, 12, 12, 12);
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new GradientSymbol(QStringLiteral("lightbulb.fill"), 16, ThemeColor::named(u"blue"),
                                           ThemeColor::named(u"purple")));
    titleRow->addWidget(sectionTitle(tr("Quick Help")));
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    titles->addWidget(new ThemeLabel(tr("Shortcuts for search, AI, and Mirefell when you need a reminder."),
                                     C::textSecondary, T::caption()));
    head->addLayout(titles, 1);
    auto* toggle = new PlainTextButton(showingAllTips ? tr("Show Less") : tr("More Tips"), T::bodySmall(), C::accent);
    toggle->setObjectName(QStringLiteral("toggleTips"));
    toggle->setFocusPolicy(Qt::StrongFocus);
    connect(toggle, &QAbstractButton::clicked, this, &HomeQuickHelpSection::toggleTips);
    m_toggle = toggle;
    auto* dismiss = new HomeSymbolButton(QStringLiteral("xmark.circle.fill"), 18, C::textTertiary, std::nullopt, 24);
    dismiss->setObjectName(QStringLiteral("dismissTips"));
    dismiss->setAccessibleName(tr("Dismiss"));
    connect(dismiss, &QAbstractButton::clicked, this, &HomeQuickHelpSection::dismiss);
    m_dismiss = dismiss;
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addWidget(toggle);
    controls->addWidget(dismiss);
    head->addLayout(controls);
    layout->addLayout(head);
    // Exactly one of the two contents is kept, and both must be given, since the other one is told
    // to delete itself.
    if (showingAllTips) {
        layout->addWidget(expandedContent);
        summaryContent->deleteLater();
    } else {
        layout->addWidget(summaryContent);
        expandedContent->deleteLater();
    }
}

void HomeQuickHelpSection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    path.addRoundedRect(r, 16, 16);
    p.fillPath(path, C::backgroundPrimary.resolve(this));
    // The card surface's edge: a hairline of the divider, or of the secondary text colour
    // when the system asks for more contrast.
    const bool contrast = AccessibilitySettings::shared().increaseContrast();
    const double width = contrast ? 1.0 : 0.5;
    QPen pen((contrast ? C::textSecondary : C::divider).resolve(this), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(pen);
    const QRectF bounds = QRectF(rect());
    // A pen is centred on its path, so the outline moves in by half its width to stay inside the
    // widget, and the radius shrinks by as much to stay concentric. A width of 0.5 gives an inset
    // of 0.25 and a radius of 15.75; a width of 1 gives 0.5 and 15.5.
    p.drawRoundedRect(bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2), 16 - width / 2, 16 - width / 2);
}

GradientSymbol::GradientSymbol(QString symbol, double size, ThemeColor from, ThemeColor to, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_size(size), m_from(from), m_to(to)
{
    setObjectName(QStringLiteral("gradientSymbol"));
    // Rounded up so that a fractional size is not cut: 16 stays 16, and 16.5 becomes 17.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
}

QImage GradientSymbol::render(qreal scale) const
{
    // The image is sized in device pixels: a widget of 16 by 16 at a scale of 2 gives 32 by 32.
    // The ratio set on it next lets the painter go on in the widget's own units, so it has to be
    // set before the painter opens.
    QImage image((QSizeF(size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels, and the fill through SourceIn below depends on the
    // alpha found here, so the image has to be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // White serves as a mask: the next fill replaces the colour and keeps the alpha.
    SymbolIcon::paint(p, QRectF(QPointF(0, 0), QSizeF(size())), m_symbol, Qt::white);
    // From the top-leading corner to the bottom-trailing one, only where the symbol is.
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0, m_from.resolve(this));
    gradient.setColorAt(1, m_to.resolve(this));
    // SourceIn multiplies the gradient by the alpha already in the image, so the smooth edges of
    // the symbol are kept and empty pixels stay empty.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), gradient);
    return image;
}

void GradientSymbol::paintEvent(QPaintEvent*)
{
    // Rendering at the widget's own ratio gives one image pixel for each device pixel, so the
    // symbol is not scaled when drawn.
    QPainter(this).drawImage(QPointF(0, 0), render(devicePixelRatioF()));
}

} // namespace mirefell
