/*
 * Shows the home screen as a page that is built whole and swapped for the old one, not updated in
 * place. Signals from the store, the library and onboarding go to scheduleRefresh, and refresh
 * reads the sources into m_data and ends in rebuild; a change of view state alone goes to rebuild
 * or scheduleRebuild. What has to outlive a page, such as open sections, tile values, scroll
 * position, keyboard focus and the assistant card, is held by HomeView or carried across in
 * rebuild. The build functions read m_data, so its update() must come first, and return widgets
 * that the page's layouts adopt.
 */
#include "views/home/HomeView.h"

#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/preferences/OnboardingPreferences.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "services/assets/WorkspaceAssetStore.h"
#include "theme/AppTheme.h"
#include "theme/NativeSurface.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/DocumentActionsManager.h"
#include "viewmodels/MainWindowSeries.h"
#include "viewmodels/OnboardingManager.h"
#include "views/components/DateSeriesChart.h"
#include "views/components/PlainTextButton.h"
#include "views/export/DocumentActionsHandler.h"
#include "views/components/TabOrder.h"
#include "views/home/DashboardAssistantView.h"
#include "theme/AccessibilitySettings.h"
#include "views/home/HomeComponents.h"
#include "views/home/HomeSectionViews.h"
#include "views/home/SeriesSheets.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace mirefell {

namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

namespace {

// The layout makes the holder the parent of the widgets, and the holder itself has no parent until
// the caller adds it to a layout.
QWidget* rowOf(std::initializer_list<QWidget*> widgets, int spacing, bool trailingStretch = true)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (QWidget* w : widgets)
        row->addWidget(w);
    // The stretch takes the spare width, so the widgets stay together at the leading end instead
    // of being spread over the row.
    if (trailingStretch)
        row->addStretch(1);
    return holder;
}

// One line leaves word wrap off. Other values turn it on and go to setMaximumLines as they are,
// also the 0 that callers pass for whole sentences.
ThemeLabel* label(const QString& text, ThemeColor color, const QFont& font, int lines = 1)
{
    auto* l = new ThemeLabel(text, color, font);
    if (lines != 1) {
        l->setWordWrap(true);
        l->setMaximumLines(lines);
    }
    return l;
}

// The font is taken by value, so the change of weight touches this copy and not the caller's font.
QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

// Callers apply this to the result of tr(), so the string to be translated stays in ordinary case.
QString upper(const QString& text)
{
    return text.toUpper();
}

// One row of the recent books table: the whole row opens the book; its context menu offers
// the document actions.
class RecentDocumentRow : public QAbstractButton {
public:
    // `words`: the draft's counted words, none while they are being counted.
    RecentDocumentRow(const LibraryDocumentItem& item, std::optional<qint64> words, DocumentActionsManager& actions,
                      QWidget* parent = nullptr)
        : QAbstractButton(parent), m_document(item.document), m_actions(&actions)
    {
        setObjectName(QStringLiteral("recentDocumentRow"));
        setAccessibleName(item.title());
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // As narrow as the stacked layout allows: a long title is cut, not the page widened.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A book outside any series still needs text here, since both layouts below reserve a
        // label for it.
        const QString series = item.seriesTitle().value_or(QStringLiteral("Standalone document"));
        // The larger of the book record's count (which may hold words typed but not yet saved)
        // and the words counted from the draft's file; the record's alone until they are counted.
        const qint64 shownWords = std::max(item.currentWordCount().value_or(0), words.value_or(0));
        // A widget can sit in one layout at a time, and both arrangements exist side by side, so
        // each call makes a new set of widgets. The two sets share their object names: a lookup by
        // name has to start from wideRow or stackedRow to be sure which one it finds.
        const auto pieces = [&] {
            struct Pieces {
                SymbolView* icon;
                ThemeLabel* title;
                ThemeLabel* series;
                ThemeLabel* words;
                ThemeLabel* updated;
            } p{new SymbolView(QStringLiteral("doc.richtext"), 18, C::accent),
                label(item.title(), C::textPrimary, weighted(T::bodySmall(), QFont::DemiBold)),
                label(series, C::textTertiary, T::caption()),
                label(HomeDashboardData::compactCount(shownWords), C::textPrimary, weighted(T::bodySmall(), QFont::DemiBold)),
                label(abbreviatedRelativeTime(item.lastModified()), C::textSecondary, T::caption())};
            p.title->setObjectName(QStringLiteral("title"));
            p.series->setObjectName(QStringLiteral("series"));
            p.words->setObjectName(QStringLiteral("words"));
            p.updated->setObjectName(QStringLiteral("updated"));
            return p;
        };
        // The first layout that fits the width: the wide one matches the table's columns.
        auto* choice = new FitChoice;
        choice->setObjectName(QStringLiteral("rowLayouts"));
        {
            const auto p = pieces();
            auto* wide = new QWidget;
            wide->setObjectName(QStringLiteral("wideRow"));
            auto* row = new QHBoxLayout(wide);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(12);
            p.icon->setSlotWidth(28);
            auto* block = new QHBoxLayout;
            block->setSpacing(8);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(4);
            texts->addWidget(p.title);
            texts->addWidget(p.series);
            block->addWidget(p.icon);
            block->addLayout(texts, 1);
            // The block with icon and texts takes what the fixed columns leave: in a row 568 wide
            // that is 568 less two columns of 88 and two gaps of 12, so 368.
            row->addLayout(block, 1);
            p.words->setFixedWidth(88);
            p.words->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            p.updated->setFixedWidth(88);
            p.updated->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->addWidget(p.words);
            row->addWidget(p.updated);
            choice->addAlternative(wide);
        }
        {
            const auto p = pieces();
            auto* stacked = new QWidget;
            stacked->setObjectName(QStringLiteral("stackedRow"));
            auto* column = new QVBoxLayout(stacked);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(6);
            auto* top = new QHBoxLayout;
            top->setSpacing(8);
            top->addWidget(p.icon);
            top->addWidget(p.title, 1);
            top->addWidget(p.words);
            auto* bottom = new QHBoxLayout;
            bottom->addWidget(p.series, 1);
            bottom->addWidget(p.updated);
            column->addLayout(top);
            column->addLayout(bottom);
            choice->addAlternative(stacked);
        }
        auto* frame = new QHBoxLayout(this);
        frame->setContentsMargins(16, 12, 16, 12);
        frame->addWidget(choice);
        // Mouse events pass through the children to the row, which makes every part of it
        // clickable. The search goes down the whole tree, so it has to come after both
        // arrangements are in place; a widget added later would catch clicks itself.
        for (QWidget* w : findChildren<QWidget*>())
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const WritingDocument& document() const { return m_document; }
    // The vertical policy is Fixed, so the height given here is the height of the row.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A plain button: no look of its own under the pointer or pressed; only the keyboard's
        // ring shows where it is.
        QPainter p(this);
        if (hasFocus()) {
            p.setPen(QPen(C::accent.resolve(this), 2));
            // With a pen 2 wide, an inset of 1 puts the ring on the outermost two pixels and keeps
            // it from being cut at the edge.
            p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return opens the focused book, as in a list.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // click() emits the same clicked signal as the mouse, so the one connection made in
            // buildRecentDocumentsTable serves both.
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The row can outlive the manager: HomeView's own members are destroyed before its child
        // widgets. The pointer is null by then.
        if (!m_actions)
            return;
        QMenu menu(this);
        addDocumentContextMenu(menu, *m_actions, m_document);
        menu.exec(event->globalPos());
    }

private:
    // Held by value, because the item the row is built from belongs to a list that is gone once
    // the page stands.
    WritingDocument m_document;
    QPointer<DocumentActionsManager> m_actions;
};

// The colour is resolved on each paint, so a change of palette needs no more than a repaint.
class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), C::divider.resolve(this)); }
};

// A metric tile of the writing focus card: a large value over a small label, in a frame of
// 84 to 124 (ideally 104) by at least 72, padded 5 and 4.5 outside it.
class MetricTile : public QWidget {
public:
    // `value`: the value's colour; none for the word tile's own pair (light / dark).
    MetricTile(const QString& value, const QString& caption, std::optional<ThemeColor> valueColor)
        : m_valueColor(std::move(valueColor))
    {
        setObjectName(QStringLiteral("metricTile"));
        auto* column = new QVBoxLayout(this);
        // The margins above and below add up to 9, twice the 4.5 of the frame's padding in whole
        // pixels; sizeHint() adds the same 9 to the height and 10 to the width.
        column->setContentsMargins(5, 4, 5, 5);
        column->setSpacing(8);
        column->addStretch(1);
        m_value = new QLabel(value);
        m_value->setObjectName(QStringLiteral("value"));
        m_value->setFont(T::system(25.6, QFont::ExtraBold));
        m_value->setAlignment(Qt::AlignCenter);
        auto* text = new QLabel(caption);
        text->setObjectName(QStringLiteral("caption"));
        text->setFont(T::bodySmall());
        text->setAlignment(Qt::AlignCenter);
        QPalette pal = text->palette();
        // This colour is set once and is the same in light and dark, unlike that of the value,
        // which paintEvent sets.
        pal.setColor(QPalette::WindowText, QColor::fromRgbF(0.47f, 0.44f, 0.42f));
        text->setPalette(pal);
        column->addWidget(m_value);
        column->addWidget(text);
        column->addStretch(1);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setMinimumWidth(84 + 10);
        setMaximumWidth(124 + 10);
    }
    QSize sizeHint() const override
    {
        const QSize content = layout()->sizeHint();
        // The width is the ideal 114 or what the content needs, held between 94 and 134: content
        // 100 wide gives 114, and content 150 wide gives 134. The height is at least 81.
        return QSize(std::clamp(std::max(104 + 10, content.width()), 94, 134), std::max(72 + 9, content.height()));
    }
    // Lets a narrow layout shrink the tile in width down to 94 while the height stays the same.
    QSize minimumSizeHint() const override { return QSize(94, sizeHint().height()); }
    QString value() const { return m_value->text(); }
    // A value new to the tile eases in over 0.3 s (not with reduced motion).
    void easeValueIn()
    {
        if (AccessibilitySettings::shared().reduceMotion())
            return;
        // The label already shows the new text when this is called; it is the opacity alone that
        // runs from 0 to 1. The label owns the effect once it is set.
        auto* effect = new QGraphicsOpacityEffect;
        effect->setOpacity(0);
        m_value->setGraphicsEffect(effect);
        const AnimationCurve curve = AnimationCurve::easeInOut(0.3);
        auto* ease = new QVariantAnimation(this);
        ease->setObjectName(QStringLiteral("tileValueChange"));
        ease->setDuration(curve.durationMs());
        ease->setEasingCurve(curve.easingCurve());
        ease->setStartValue(0.0);
        ease->setEndValue(1.0);
        // With the effect as receiver, the connection ends when the effect is deleted, so the
        // captured pointer is not used after that.
        QObject::connect(ease, &QVariantAnimation::valueChanged, effect,
                         [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
        // Once fully shown the label is painted directly again; removing the effect also deletes
        // it.
        QObject::connect(ease, &QVariantAnimation::finished, m_value, [value = m_value] { value->setGraphicsEffect(nullptr); });
        ease->start(QAbstractAnimation::DeleteWhenStopped);
    }
    QColor valueColor() const
    {
        if (m_valueColor)
            return m_valueColor->resolve(this);
        // Dark: the label colour the rest of the page's text uses; light: a calibrated blue.
        return isDarkPalette(palette()) ? C::textPrimary.resolve(this) : QColor::fromRgbF(0.38f, 0.65f, 0.98f);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // valueColor() depends on the palette in force, so the label gets its colour here and not
        // in the constructor. A child is painted after its parent, so the label shows the new
        // colour in the same pass.
        QPalette pal = m_value->palette();
        pal.setColor(QPalette::WindowText, valueColor());
        m_value->setPalette(pal);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The inset of half a pixel puts the border, which is 1 wide, fully inside the tile.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(path, C::backgroundPrimary.resolve(this));
        p.setPen(QPen(QColor::fromRgbF(0.71f, 0.76f, 0.81f), 1));
        p.drawPath(path);
    }

private:
    QLabel* m_value;
    std::optional<ThemeColor> m_valueColor;
};

// The library-mix ring: one sector per point, inner radius at 62 % of the outer one.
class LibraryMixRing : public QWidget {
public:
    explicit LibraryMixRing(std::vector<WritingDistributionPoint> points) : m_points(std::move(points))
    {
        setFixedSize(132, 132);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        qint64 total = 0;
        for (const auto& point : m_points)
            total += point.value;
        // With no values there is nothing to divide up, and the spans below would be divided by
        // zero.
        if (total <= 0)
            return;
        // The widget is 132 wide, so the outer circle is 128 across with a radius of 64. The hole
        // then has a radius of 64 times 0.62, about 39.7.
        const QRectF outer = QRectF(rect()).adjusted(2, 2, -2, -2);
        const double r = outer.width() / 2;
        const QRectF inner(outer.center() - QPointF(r * 0.62, r * 0.62), QSizeF(r * 1.24, r * 1.24));
        // A gap about 2 long at the outer edge, turned into an angle: 2 / 64 in radians is about
        // 1.79 degrees. A lone sector has no neighbour and gets no gap.
        const double insetDegrees = m_points.size() > 1 ? 2.0 / r * 180.0 / M_PI : 0;
        // Qt counts angles counter-clockwise from three o'clock, so 90 is the top of the ring, and
        // taking spans away from it goes clockwise.
        double start = 90;
        for (const auto& point : m_points) {
            // Values of 3 and 1 give spans of 270 and 90 degrees.
            const double span = 360.0 * double(point.value) / double(total);
            QPainterPath path;
            // A point that holds the whole total is drawn as two full ellipses. The odd-even rule
            // set below turns the inner one into a hole, and no seam shows where a sector would
            // begin and end.
            if (span >= 360) {
                path.addEllipse(outer);
                path.addEllipse(inner);
            } else {
                // Half the gap is cut from each end of the sector. A span of 90 from the top
                // starts at about 89.1 and sweeps about -88.2, the minus sign making it clockwise.
                const double a0 = start - insetDegrees / 2, sweep = -(span - insetDegrees);
                path.arcMoveTo(outer, a0);
                path.arcTo(outer, a0, sweep);
                // The inner arc runs back the other way, from the end of the sector to its start;
                // arcTo draws the straight edge that joins the two arcs, and closing the path
                // draws the other edge.
                path.arcTo(inner, a0 + sweep, -sweep);
                path.closeSubpath();
            }
            path.setFillRule(Qt::OddEvenFill);
            p.fillPath(path, homeColor(point.color).resolve(this));
            // Moves on by the full span, not the shortened one, so the gaps do not add up and the
            // last sector ends at the top.
            start -= span;
        }
    }

private:
    std::vector<WritingDistributionPoint> m_points;
};

} // namespace

// `documentManager` and `context` may be null, and the code below tests for each before using it.
// A null `settings` or `onboarding` stands for the shared instance, so those two members can be
// used without a test.
HomeView::HomeView(DocumentManager* documentManager, store::ModelContext* context, WorkspaceAssetStore& assets,
                   Settings* settings, OnboardingManager* onboarding, QWidget* parent)
    : QWidget(parent), m_library(documentManager), m_context(context),
      m_settings(settings ? settings : &Settings::standard()),
      m_onboarding(onboarding ? onboarding : &OnboardingManager::shared())
{
    setObjectName(QStringLiteral("HomeView"));
    m_data.library = documentManager;
    m_actions = std::make_unique<DocumentActionsManager>(documentManager, assets);
    m_actionsHandler = new DocumentActionsHandler(*this, *m_actions, context);
    // m_series needs both the library and the store and stays null otherwise, so the methods that
    // duplicate or delete a series test it first.
    if (documentManager && context) {
        m_series = std::make_unique<MainWindowSeries>(*documentManager, context, assets);
        connect(m_series.get(), &MainWindowSeries::seriesDeleted, this, &HomeView::scheduleRefresh);
    }

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport must not paint a background of its own, or it would cover the one drawn by
    // HomeView::paintEvent.
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    if (m_context)
        connect(m_context, &store::ModelContext::didSave, this, &HomeView::scheduleRefresh);
    if (m_library) {
        connect(m_library, &DocumentManager::documentCatalogChanged, this, &HomeView::scheduleRefresh);
        connect(m_library, &DocumentManager::currentDocumentChanged, this, &HomeView::scheduleRefresh);
        connect(m_library, &DocumentManager::catalogLoaded, this, &HomeView::scheduleRefresh);
    }
    connect(m_onboarding, &OnboardingManager::changed, this, &HomeView::scheduleRefresh);
    // Counts that arrive later are copied in and drawn, without a call to refresh(): that would
    // start the refresher again each time it reports.
    connect(&m_refresher, &HomeSummaryRefresher::summariesChanged, this, [this] {
        m_data.summaries = m_refresher.summaries();
        scheduleRebuild();
    });
    CommandCenter::shared().observe(QString(CommandNames::searchDocuments), this, [this](const CommandNotification& n) {
        // The type is tested before the conversion because toString() turns a missing or
        // unsuitable value into an empty string, which would clear the search.
        const QVariant query = n.value(QStringLiteral("query"));
        // A notification without a string query leaves the search as it is.
        if (query.metaType() == QMetaType::fromType<QString>())
            setSearchQuery(query.toString());
    });
    // Called directly, since the view is not visible yet and scheduleRefresh would put the work
    // off until it is shown.
    refresh();
    // Just read: the first showing need not read again unless something changed meanwhile.
    m_upToDateForShow = true;
}

// Defined here, where DocumentActionsManager and MainWindowSeries are complete types, as deleting
// them through a unique_ptr requires.
HomeView::~HomeView() = default;

bool HomeView::settingFlag(const Preference<bool>& preference) const
{
    return preference.value(*m_settings);
}

// Stores the value and nothing more. A caller that wants the page to follow has to schedule the
// rebuild itself, and the copy kept in m_data is not touched either.
void HomeView::setSettingFlag(const Preference<bool>& preference, bool value)
{
    preference.setValue(*m_settings, value);
}

// The new page is in place when this returns. Nothing is read again from the store: the filtering
// works on what m_data already holds.
void HomeView::setSearchQuery(const QString& query)
{
    if (m_data.searchQuery == query)
        return;
    m_data.searchQuery = query;
    rebuild();
}

// Called from a click on a filter button that belongs to the page being replaced. rebuild lets the
// old page go with deleteLater, so the button still exists when its click handler returns.
void HomeView::setDocumentFilter(DocumentFilter filter)
{
    m_data.documentFilter = filter;
    rebuild();
}

// The compact layout narrows the page's side margins from 20 to 16 and leaves out the header of
// the recent books table.
void HomeView::setCompactLayout(bool compact)
{
    if (m_compact != compact) {
        m_compact = compact;
        rebuild();
    }
}

void HomeView::setWritingActivityExpanded(bool expanded)
{
    if (m_activityExpanded != expanded) {
        m_activityExpanded = expanded;
        rebuild();
    }
}

// Changes the state at once without a slide; toggleDetailedInsights is the animated way that the
// button takes.
void HomeView::setShowingDetailedInsights(bool shown)
{
    if (m_showingDetailedInsights != shown) {
        m_showingDetailedInsights = shown;
        rebuild();
    }
}

// Opening and closing run in opposite order. To open, the flag is set, the page is rebuilt with
// the details in it, and then they slide in. To close, the details of the present page slide out
// first, and the flag and the rebuild follow.
void HomeView::toggleDetailedInsights()
{
    if (m_insightsSlide)
        return; // one change at a time
    if (!m_showingDetailedInsights) {
        m_showingDetailedInsights = true;
        // A note for the next build: buildStatisticsSection takes it, clears it and starts the
        // slide. Later rebuilds with the details open then show them at once.
        m_revealInsights = !AccessibilitySettings::shared().reduceMotion();
        scheduleRebuild();
        return;
    }
    // The details can be missing although the flag is set, for example while the activity section
    // is closed. There is nothing to slide then, so the state changes directly, as it does with
    // reduced motion.
    auto* details = m_page ? m_page->findChild<QWidget*>(QStringLiteral("detailedInsights")) : nullptr;
    if (!details || AccessibilitySettings::shared().reduceMotion()) {
        m_showingDetailedInsights = false;
        scheduleRebuild();
        return;
    }
    // The flag stays true during the slide, and the end of the slide clears it, so a rebuild
    // before that does not drop the details early.
    slideInsights(details, false);
}

// The detailed insights come in from the top edge while fading in, and leave the same way; the
// page is rebuilt without them once they are gone.
void HomeView::slideInsights(QWidget* details, bool entering)
{
    // The full height is measured once and all steps are fractions of it: with 400, a value of
    // 0.25 gives a height of 100 and an opacity of 0.25. The details must have their content by
    // now, or there would be no height to reveal.
    const int full = details->sizeHint().height();
    auto* fade = new QGraphicsOpacityEffect;
    fade->setOpacity(entering ? 0.0 : 1.0);
    details->setGraphicsEffect(fade);
    // The starting state is set before the animation runs, so no frame shows the details at full
    // height on the way in.
    details->setMaximumHeight(entering ? 0 : full);
    const AnimationCurve curve = AppTheme::Animation::standard;
    auto* slide = new QVariantAnimation(this);
    slide->setDuration(curve.durationMs());
    slide->setEasingCurve(curve.easingCurve());
    slide->setStartValue(entering ? 0.0 : 1.0);
    slide->setEndValue(entering ? 1.0 : 0.0);
    // The animation belongs to the view and not to the details, so it can still be running after a
    // rebuild has removed them; the pointer tells the callbacks when that is so.
    const QPointer<QWidget> target(details);
    connect(slide, &QVariantAnimation::valueChanged, this, [target, full](const QVariant& value) {
        if (!target)
            return;
        const double shown = value.toDouble();
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(target->graphicsEffect()))
            effect->setOpacity(shown);
        target->setMaximumHeight(int(std::lround(full * shown)));
    });
    // Qt emits finished when the end is reached, not when stop() cuts the slide short. An
    // interrupted slide therefore does not run this and leaves m_showingDetailedInsights alone.
    connect(slide, &QVariantAnimation::finished, this, [this, target, entering] {
        if (entering) {
            if (target) {
                target->setGraphicsEffect(nullptr);
                target->setMaximumHeight(QWIDGETSIZE_MAX);
            }
        } else {
            m_showingDetailedInsights = false;
            scheduleRebuild();
        }
    });
    // The page may be built anew under a running slide: the slide then simply ends.
    connect(details, &QObject::destroyed, slide, [slide] { slide->stop(); });
    // Set before the start, since this is what toggleDetailedInsights and startAnew look at to
    // learn of a running slide.
    m_insightsSlide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Draws again from what m_data already holds, without reading the store or the settings. Use
// scheduleRefresh when one of those has changed.
void HomeView::scheduleRebuild()
{
    m_rebuild.schedule();
}

void HomeView::scheduleRefresh()
{
    // A hidden home screen catches up when it is shown again (showEvent), so saves made in
    // the editor do not recount the library behind the author's back.
    if (!isVisible()) {
        // With the flag cleared, the next showEvent refreshes even if the constructor's reading
        // has not been used up yet.
        m_upToDateForShow = false;
        return;
    }
    m_refresh.schedule();
}

// The order matters: the store and the flags are read first, then the refresher is set going, and
// the page is built last, from all of it.
void HomeView::refresh()
{
    if (m_context)
        m_data.fetch(*m_context);
    m_data.hasCompletedOnboarding = m_onboarding->hasCompletedOnboarding();
    m_data.hasCompletedAISetup = m_onboarding->hasCompletedAISetup();
    m_data.hasDismissedAISetupSuggestion = settingFlag(OnboardingPreferences::dismissedAISetupSuggestion);
    // Without a library the refresher is still called, with empty arguments, so that the summaries
    // copied below come from this call and not from an earlier one.
    if (m_library)
        m_refresher.refresh(*m_library);
    else
        m_refresher.refresh(QString(), {}, QDateTime::currentDateTime());
    // Takes what the refresher has at this moment. Counts that come in afterwards reach the page
    // through summariesChanged, connected in the constructor.
    m_data.summaries = m_refresher.summaries();
    rebuild();
}

void HomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag is good for one showing: the first after construction uses it up, so hiding the
    // view and showing it again leads to a refresh. Qt marks the widget visible before it sends
    // this event, so the visibility test in scheduleRefresh passes.
    if (std::exchange(m_upToDateForShow, false))
        return;
    scheduleRefresh();
}

// Puts the view state back to how it is at the start: sections closed, all tips folded, no filter,
// scrolled to the top. The search query and the stored preferences are left as they are.
void HomeView::startAnew()
{
    // Stopped first, so that a slide on its way out cannot reach its end later and act on the
    // state set here.
    if (m_insightsSlide)
        m_insightsSlide->stop();
    m_activityExpanded = false;
    m_showingDetailedInsights = false;
    m_revealInsights = false;
    m_fadeTipsIn = false;
    // Without old values to compare with, the next focus card shows its numbers at once instead of
    // easing them in.
    m_tileValues.clear();
    m_data.showingAllTips = false;
    m_data.documentFilter = DocumentFilter::all;
    // Done before the rebuild, which carries the present scroll position over to the new page.
    m_scroll->verticalScrollBar()->setValue(0);
    scheduleRebuild();
}

// Builds a complete new page beside the old one, swaps them in the scroll area, and then puts back
// the scroll position and the keyboard focus. Everything to be carried over has to be read before
// the swap.
void HomeView::rebuild()
{
    // The lists and counts used by the build functions come from m_data, so it has to be brought
    // up to date before any of them runs.
    m_data.update();
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("homePage"));
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    const int side = m_compact ? 16 : 20;
    column->setContentsMargins(side, 20, side, 48);
    column->setSpacing(32);

    const bool empty = m_data.documentCatalog().empty();
    // The hour is read at this moment, so the greeting changes with the next rebuild and not by
    // itself.
    column->addWidget(new HomeWelcomeHeaderSection(
        HomeDashboardData::greetingText(QTime::currentTime().hour()),
        empty ? tr("Start a draft or reopen one to get moving.") : tr("Your latest draft is ready below.")));
    // The card outlives a redraw, so typing and focus in it are kept.
    QWidget* focusedBefore = QApplication::focusWidget();
    // Has to be asked before the card is moved: a change of parent takes the keyboard from a
    // widget.
    const bool assistantHadFocus = m_assistant && focusedBefore && m_assistant->isAncestorOf(focusedBefore);
    // Adding the card here also takes it out of the old page, which would otherwise delete it
    // along with itself.
    if (m_assistant) {
        auto* centred = new QHBoxLayout;
        centred->addStretch(1);
        // The large factor gives the card nearly all the width: of 1002, it gets 1000 and each
        // side 1. Width that the card cannot take is split evenly between the sides, which centres
        // it.
        centred->addWidget(m_assistant, 1000);
        centred->addStretch(1);
        column->addLayout(centred);
    }
    // With no recent document the card is left out altogether, and the recent books section shows
    // its empty state instead.
    if (const auto recent = m_data.mostRecentDocument())
        column->addWidget(buildFocusCard(*recent));
    column->addWidget(buildRecentDocumentsSection());
    column->addWidget(buildSeriesSection());
    column->addWidget(buildDraftActions());
    column->addWidget(buildWritingActivity());
    if (m_data.shouldShowAISetupSuggestion())
        column->addWidget(buildAISuggestion());
    if (!settingFlag(OnboardingPreferences::hasSeenTips))
        column->addWidget(buildTips());
    column->addStretch(1);

    // Reads the old page through m_page, so it must run before that is replaced.
    const FocusPlace focusPlace = rememberFocus();
    // takeWidget passes the old page to us, or setWidget would delete it on the spot. Deletion
    // waits for the event loop, because a rebuild can be called from a click on a widget of that
    // very page.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    m_page = page;
    m_scroll->setWidget(page);
    // The scroll area fills a widget it is given with the window colour: the page lets the
    // home's own background show through.
    page->setAutoFillBackground(false);
    chainTabOrderByLayout(page);
    // Qt hides a widget when it gets a new parent, so the card has to be shown again.
    if (m_assistant)
        m_assistant->show();
    // The scroll bar holds the value within its range, so a page that has become shorter ends up
    // at its bottom.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    // At most one of the two restores the focus. The card was already in the new page when the
    // place was remembered, so it was not found under the old one and the place is empty.
    if (assistantHadFocus)
        focusedBefore->setFocus(Qt::OtherFocusReason);
    restoreFocus(focusPlace);
}

// Describes the focused widget in terms that still hold for another page: its object name, its
// position among widgets of the same name and, within a series card, the id of the series. A
// pointer would be of no use, since the widget goes with its page.
HomeView::FocusPlace HomeView::rememberFocus() const
{
    FocusPlace place;
    // The window's focus, also while another window is in front.
    QWidget* focused = window()->focusWidget();
    // An empty place makes restoreFocus do nothing, so a focus outside the page is not pulled into
    // it.
    if (!focused || !m_page || !m_page->isAncestorOf(focused))
        return place;
    place.name = focused->objectName();
    // Rows of one kind share a name, so the position tells them apart: with three book rows and
    // the focus on the second, the index is 1.
    const QList<QWidget*> named = m_page->findChildren<QWidget*>(place.name);
    place.index = qsizetype(named.indexOf(focused));
    // Climbs from the focused widget up to the page, so a control inside a series card is
    // recognised as part of that card.
    for (QWidget* up = focused; up && up != m_page; up = up->parentWidget()) {
        if (auto* card = qobject_cast<SeriesCard*>(up)) {
            place.seriesId = card->seriesId();
            place.withinCard = card != focused;
            // A click gave the keyboard to the card or to a control of its (its trash button).
            const QVariant ring = focused->property(focusRingProperty);
            // The card reports itself whether it shows its ring. For another control the property
            // has to be present and false to count as a click; without it the focus is taken to
            // have come from the keyboard.
            place.byClick = card == focused ? !card->showsFocusRing() : ring.isValid() && !ring.toBool();
            // Kept for the case that the series is gone from the next page; the name and id would
            // not find a card then.
            place.seriesIndex = qsizetype(m_page->findChildren<SeriesCard*>().indexOf(card));
            break;
        }
    }
    return place;
}

void HomeView::restoreFocus(const FocusPlace& place)
{
    // Keep the keyboard where it was when the control is still there. The series cards all
    // carry one name, so a card is found again by its series; when its series is gone, the
    // card now in its place (or the last one) takes the keyboard.
    // A card that a click gave the keyboard takes it back the same way, without its ring.
    const auto focus = [&place](QWidget* widget) {
        // Callers pass the result of a lookup straight in, so a widget that was not found leaves
        // the focus as it is.
        if (!widget)
            return;
        // Told before the focus moves: in a window behind a dialog the card hears of it only
        // when the window comes back, and then not how it was given.
        if (auto* card = qobject_cast<InteractiveCardButton*>(widget))
            card->setFocusRingShown(!place.byClick);
        else if (widget->property(focusRingProperty).isValid())
            widget->setProperty(focusRingProperty, !place.byClick);
        widget->setFocus(place.byClick ? Qt::MouseFocusReason : Qt::OtherFocusReason);
    };
    if (!place.seriesId.isEmpty()) {
        const QList<SeriesCard*> cards = m_page->findChildren<SeriesCard*>();
        for (SeriesCard* card : cards) {
            if (card->seriesId() == place.seriesId) {
                // When the control inside the card has not come back, the card itself takes the
                // focus, which keeps the keyboard at the same series.
                QWidget* inside = place.withinCard ? card->findChild<QWidget*>(place.name) : nullptr;
                focus(inside ? inside : card);
                return;
            }
        }
        if (!cards.isEmpty()) {
            // With five cards, losing the third (index 2) gives the focus to the former fourth,
            // now at index 2. Losing the fifth (index 4) leaves four cards, and the index is held
            // to 3.
            focus(cards[std::clamp<qsizetype>(place.seriesIndex, 0, cards.size() - 1)]);
            return;
        }
        // No series left: the invitation to create one.
        focus(m_page->findChild<QWidget*>(QStringLiteral("createFirstSeries")));
        return;
    }
    if (place.name.isEmpty())
        return;
    // The same rule applies to other widgets: a focus on the sixth of six book rows goes to the
    // fourth when four are left, and stays where it is when none has the name.
    const QList<QWidget*> named = m_page->findChildren<QWidget*>(place.name);
    if (!named.isEmpty())
        focus(named[std::clamp<qsizetype>(place.index, 0, named.size() - 1)]);
}

void HomeView::setAssistant(AIChatCoordinator& chat, bool panelPresented, std::function<bool(const QString&)> start,
                            std::function<void()> resume)
{
    // The former card is deleted at once and not replaced in place, since the coordinator and the
    // callbacks are given to the constructor. Deleting a null pointer does nothing, so the first
    // call needs no test.
    delete m_assistant;
    // The view is the parent for the moment; the rebuild that follows moves the card into the
    // page.
    m_assistant = new DashboardAssistantView(chat, panelPresented, std::move(start), std::move(resume), this);
    rebuild();
}

DashboardAssistantView* HomeView::assistantCard() const
{
    return m_assistant;
}

// Without a card the value is not kept: setAssistant is given the state anew when it makes one.
void HomeView::setAIPanelPresented(bool presented)
{
    if (m_assistant)
        m_assistant->setPanelPresented(presented);
}

// Chosen from the palette at each call, which is why changeEvent asks for a repaint when the
// palette changes.
QColor HomeView::backgroundColor() const
{
    return C::pageBackground(isDarkPalette(palette()) ? ColorScheme::dark : ColorScheme::light).resolve(this);
}

void HomeView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), backgroundColor());
}

void HomeView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}

// ---- writing focus card --------------------------------------------------------------------

QWidget* HomeView::buildFocusCard(const WritingDocument& document)
{
    auto* card = new NativeSurface(20, 16, C::backgroundPrimary);
    card->setObjectName(QStringLiteral("writingFocusCard"));
    auto* column = card->contentLayout();
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addWidget(label(tr("Continue Writing"), C::textPrimary, T::headline()));
    titles->addWidget(label(tr("Continue the active draft"), C::textSecondary, T::bodySmall()));
    header->addLayout(titles, 1);
    header->addWidget(label(abbreviatedRelativeTime(document.lastModified), C::textTertiary, T::caption()), 0, Qt::AlignTop);
    column->addLayout(header);

    auto* contentHolder = new QWidget;
    contentHolder->setObjectName(QStringLiteral("focusContent"));
    auto* content = new QVBoxLayout(contentHolder);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    // The title may take two lines and the preview below it three, so a long draft cannot push the
    // badges and the button far down.
    auto* title = label(document.title, C::textPrimary, T::displaySmall(), 2);
    title->setObjectName(QStringLiteral("focusTitle"));
    content->addWidget(title);
    auto* preview = label(m_data.recentPreviewText(document), C::textSecondary, T::bodySmall(), 3);
    preview->setObjectName(QStringLiteral("focusPreview"));
    content->addWidget(preview);
    const qint64 words = m_data.wordCount(document);
    const qint64 today = m_data.documentsEditedToday();
    // Until the summaries are there a text stands in for the number, so an unfinished count is not
    // mistaken for a real one. The rebuild on summariesChanged then brings the figure in.
    const QString wordBadge = m_data.summariesReady() ? QLocale().toString(words) + QStringLiteral(" words")
                                                      : tr("Counting words…");
    content->addWidget(rowOf({new DocumentLibraryBadgeView({wordBadge, C::accent, std::nullopt}),
                              new DocumentLibraryBadgeView({today == 0 ? QStringLiteral("No edits today")
                                                                       : QStringLiteral("%1 touched today").arg(today),
                                                            ThemeColor::named(u"orange"), std::nullopt})},
                             8));
    auto* cont = new StyledButton(tr("Continue Writing"), PrimaryButtonStyle{});
    cont->setObjectName(QStringLiteral("continueWriting"));
    cont->setSymbol(QStringLiteral("pencil.line"));
    // The handler keeps its own copy of the document, because the reference passed in ends with
    // the rebuild that made the card.
    connect(cont, &QPushButton::clicked, this, [this, document] { emit openRecentDocument(document); });
    content->addWidget(rowOf({cont}, 0));

    // The two tiles side by side beside the content when that fits, else one above the other
    // under it.
    auto* tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("focusTiles"));
    // A plain QBoxLayout, because its direction can be changed afterwards, which setOnArrange
    // below relies on.
    auto* tileLayout = new QBoxLayout(QBoxLayout::LeftToRight, tiles);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->setSpacing(12);
    auto* wordTile = new MetricTile(m_data.summariesReady() ? HomeDashboardData::compactCount(words) : QStringLiteral("…"),
                                    QStringLiteral("TOTAL WORDS"), std::nullopt);
    auto* editedTile = new MetricTile(QString::number(m_data.editedDaysInCurrentWeek(document)),
                                      QStringLiteral("Edited This Week"), C::textPrimary);
    // A value eases in when the same document was shown last time with another value. If the days
    // edited go from 2 to 3 and the words stay the same, just the second tile eases. A count
    // replacing the "…" is such a change too, while another document shows its values at once.
    const QString tileDocument = document.id.toString();
    const QStringList tileValues{wordTile->value(), editedTile->value()};
    if (tileDocument == m_tileDocument && m_tileValues.size() == 2) {
        if (tileValues[0] != m_tileValues[0])
            wordTile->easeValueIn();
        if (tileValues[1] != m_tileValues[1])
            editedTile->easeValueIn();
    }
    // Remembered for the next build, after the comparison with the last one is done.
    m_tileDocument = tileDocument;
    m_tileValues = tileValues;
    tileLayout->addWidget(wordTile, 0, Qt::AlignTop);
    tileLayout->addWidget(editedTile, 0, Qt::AlignTop);
    tiles->setMaximumWidth(420);
    auto* body = new FitArrangement(16, 12);
    body->setObjectName(QStringLiteral("focusBody"));
    body->addItem(contentHolder, Qt::AlignTop, {}, 1);
    body->addItem(tiles, Qt::AlignTop | Qt::AlignRight, Qt::AlignLeft);
    // The content counts with its texts on one line (a long preview wraps only once the tiles
    // have gone under it).
    body->setWideWidth([contentHolder, wordTile, editedTile] {
        // The least width for the side-by-side layout, summed by hand: the 12 must match the
        // spacing of the tiles and the 16 that of the body. Two tiles of 114 make 240, so content
        // that is 500 wide on one line needs 500 + 16 + 240 = 756.
        const int row = wordTile->sizeHint().width() + 12 + editedTile->sizeHint().width();
        return oneLineWidth(contentHolder) + 16 + std::min(420, row);
    });
    // Called with the arrangement chosen. Under the content the tiles stand one above the other,
    // and the limit of 420 is lifted so that their holder can take the full width.
    body->setOnArrange([tiles, tileLayout](bool wide) {
        tileLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        tiles->setMaximumWidth(wide ? 420 : QWIDGETSIZE_MAX);
    });
    column->addWidget(body);
    return card;
}

// ---- recent documents ----------------------------------------------------------------------

QWidget* HomeView::buildRecentDocumentsSection()
{
    const auto filtered = m_data.filteredDocuments();
    // Limits the rows, not the count in the head: a search with 30 matches lists 12 of them and
    // still shows "(30)", because the section is given the size of the whole result.
    const std::size_t limit = m_data.searchQuery.isEmpty() ? 6 : 12;
    // The smaller of limit and size keeps the end of the range inside a short list.
    const std::vector<LibraryDocumentItem> visible(filtered.begin(),
                                                   filtered.begin() + std::min(limit, filtered.size()));
    // Built during a search as well; the section is then told not to show the filters and disposes
    // of them.
    auto* filters = new QWidget;
    auto* row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (DocumentFilter filter : allDocumentFilters()) {
        auto* button = new FilterButton(documentFilterLabel(filter), m_data.documentFilter == filter);
        button->setObjectName(QStringLiteral("filter-") + documentFilterLabel(filter));
        connect(button, &QAbstractButton::clicked, this, [this, filter] { setDocumentFilter(filter); });
        row->addWidget(button);
    }
    row->addStretch(1);
    QWidget* body = filtered.empty() ? buildRecentDocumentsEmptyState() : buildRecentDocumentsTable(visible);
    auto* section = new HomeRecentDocumentsSection(m_data.searchQuery, qint64(filtered.size()),
                                                   tr("Recent writing across standalone documents and series."),
                                                   m_data.searchQuery.isEmpty(), filters, body);
    connect(section, &HomeRecentDocumentsSection::viewLibrary, this,
            [this] { emit navigate(NavigationDestination::of(NavigationDestination::Kind::library)); });
    connect(section, &HomeRecentDocumentsSection::clearSearch, this, [this] { setSearchQuery(QString()); });
    return section;
}

QWidget* HomeView::buildRecentDocumentsTable(const std::vector<LibraryDocumentItem>& visible)
{
    auto* card = new NativeSurface(0, 16, C::backgroundPrimary);
    card->setObjectName(QStringLiteral("recentDocumentsTable"));
    auto* column = card->contentLayout();
    column->setSpacing(0);
    if (!m_compact) {
        auto* header = new QWidget;
        header->setObjectName(QStringLiteral("recentDocumentsHeader"));
        auto* row = new QHBoxLayout(header);
        // Margins, spacing and the width of 88 are the same as in the wide arrangement of
        // RecentDocumentRow, so the captions stand over their columns. Change them in both places.
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        const QFont font = T::captionSemibold();
        row->addWidget(label(tr("Document"), C::textTertiary, font), 1);
        for (const QString& caption : {tr("Words"), tr("Updated")}) {
            auto* l = label(caption, C::textTertiary, font);
            l->setFixedWidth(88);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->addWidget(l);
        }
        column->addWidget(header);
        column->addWidget(new Divider);
    }
    for (std::size_t i = 0; i < visible.size(); ++i) {
        // The count is none until the draft's words have been counted, and the row then relies on
        // the book record alone.
        auto* row = new RecentDocumentRow(visible[i], m_data.countedWords(visible[i].document), *m_actions);
        // A copy for the click handler: `visible` is a list made by the caller and does not last
        // as long as the page.
        const WritingDocument document = visible[i].document;
        connect(row, &QAbstractButton::clicked, this, [this, document] { emit openRecentDocument(document); });
        column->addWidget(row);
        // A line goes between rows and not under the last: three rows get two. Adding to `i`
        // avoids taking 1 from an unsigned size.
        if (i + 1 < visible.size())
            column->addWidget(new Divider);
    }
    return card;
}

QWidget* HomeView::buildRecentDocumentsEmptyState()
{
    auto* card = new NativeSurface(20, 16, C::backgroundPrimary);
    card->setObjectName(QStringLiteral("recentDocumentsEmpty"));
    auto* column = card->contentLayout();
    column->setSpacing(12);
    column->setAlignment(Qt::AlignHCenter);
    const bool searching = !m_data.searchQuery.isEmpty();
    column->addWidget(new SymbolView(searching ? QStringLiteral("magnifyingglass") : QStringLiteral("doc.text"), 36,
                                     C::textTertiary),
                      0, Qt::AlignHCenter);
    // The first reason that applies gives the message. A search comes before a filter, and both
    // come before the state of the library, so the author reads first about the choice that can be
    // undone right here.
    QString message;
    if (searching)
        message = tr("No recent documents match \"%1\"").arg(m_data.searchQuery);
    else if (m_data.documentFilter == DocumentFilter::today)
        message = tr("No recent documents edited today");
    else if (m_data.documentFilter == DocumentFilter::thisWeek)
        message = tr("No recent documents edited this week");
    else if (m_library && !m_library->isCatalogLoaded())
        message = tr("Loading documents…"); // an empty list that is still being read is no empty library
    else if (m_data.catalog().standaloneBooks.empty())
        message = tr("No recent documents yet");
    else
        message = tr("No recent documents available in this filter");
    auto* text = label(message, C::textSecondary, T::bodySmall());
    text->setObjectName(QStringLiteral("emptyMessage"));
    column->addWidget(text, 0, Qt::AlignHCenter);
    return card;
}

// ---- series --------------------------------------------------------------------------------

QWidget* HomeView::buildSeriesSection()
{
    const auto series = m_data.filteredSeries();
    auto* grid = new ResponsiveGrid({{0, 1}, {572, 2}, {864, 3}});
    grid->setObjectName(QStringLiteral("seriesGrid"));
    // The grid gets one card even without a series. Its button is also the last place restoreFocus
    // tries when all series cards are gone.
    if (series.empty()) {
        grid->addWidget(buildEmptySeriesCard());
    } else {
        for (WritingSeries* s : series) {
            auto* card = new SeriesCard(*s, m_data.seriesCharacterCount(*s), m_data.seriesWorldbuildingCount(*s));
            // The handlers keep the id and not the pointer, since the series may be deleted while
            // its card is still on the page. seriesWithId looks it up at the moment of the click,
            // and the methods called with its result accept null.
            const QString id = s->id();
            connect(card, &QAbstractButton::clicked, this, [this, id] { emit navigate(NavigationDestination::series(id)); });
            connect(card, &SeriesCard::deleteRequested, this, [this, id] { confirmSeriesDeletion(seriesWithId(id)); });
            connect(card, &SeriesCard::editRequested, this, [this, id] { editSeries(seriesWithId(id)); });
            connect(card, &SeriesCard::duplicateRequested, this, [this, id] { duplicateSeries(seriesWithId(id)); });
            connect(card, &SeriesCard::newPopOutDocumentRequested, this, [this, id] { openSeriesInPopOut(id); });
            grid->addWidget(card);
        }
    }
    auto* section = new HomeSeriesSection(m_data.searchQuery, qint64(series.size()), grid);
    connect(section, &HomeSeriesSection::createSeries, this, &HomeView::createSeries);
    return section;
}

QWidget* HomeView::buildEmptySeriesCard()
{
    auto* card = new NativeSurface(20, 16, C::backgroundPrimary);
    card->setObjectName(QStringLiteral("emptySeriesCard"));
    auto* column = card->contentLayout();
    column->setSpacing(12);
    // This card is built when the list of matches is empty, so no query means that there are no
    // series, and a query means that none matches. The button to create one stays in both cases.
    const bool empty = m_data.searchQuery.isEmpty();
    column->addWidget(new SymbolView(empty ? QStringLiteral("books.vertical") : QStringLiteral("magnifyingglass"), 24,
                                     C::accent));
    auto* title = label(empty ? tr("No series yet") : tr("No matching series"), C::textPrimary, T::headline());
    title->setObjectName(QStringLiteral("emptySeriesTitle"));
    column->addWidget(title);
    column->addWidget(label(empty ? tr("Create a series, then attach drafts in reading order.")
                                  : tr("Try another search or create a new series."),
                            C::textSecondary, T::bodySmall(), 0));
    auto* create = new StyledButton(tr("Create Your First Series"), PrimaryButtonStyle{});
    create->setObjectName(QStringLiteral("createFirstSeries"));
    create->setSymbol(QStringLiteral("plus"));
    connect(create, &QPushButton::clicked, this, &HomeView::createSeries);
    column->addWidget(rowOf({create}, 0));
    return card;
}

// Searches all series, not the filtered ones, so a card's action still finds its series if the
// query has changed meanwhile. Returns null when the id is gone.
WritingSeries* HomeView::seriesWithId(const QString& id) const
{
    for (WritingSeries* s : m_data.allSeries) {
        if (s->id() == id)
            return s;
    }
    return nullptr;
}

void HomeView::createSeries()
{
    if (!m_context)
        return;
    auto* sheet = new CreateSeriesSheet(*m_context, this);
    // open() returns at once and leaves the sheet on screen, so the sheet has to delete itself
    // when it is closed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void HomeView::editSeries(WritingSeries* series)
{
    if (!m_context || !series)
        return;
    auto* sheet = new EditSeriesDetailsSheet(*m_context, *series, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// Posts a command that carries the series id instead of opening a window here; the key "seriesID"
// is part of what a receiver has to look up.
void HomeView::openSeriesInPopOut(const QString& seriesId)
{
    CommandCenter::shared().post(QString(CommandNames::newPopOutDocumentInSeries), QVariant(),
                                 QVariantMap{{QStringLiteral("seriesID"), seriesId}});
}

void HomeView::confirmSeriesDeletion(WritingSeries* series)
{
    // The id may have led to no series, or to one already deleted; neither may become the pending
    // deletion.
    if (!m_series || !series || series->isDeleted())
        return;
    // The series is set as pending before the question is asked. The first callback carries out
    // the deletion of whatever is pending, and the second clears it again.
    m_series->setPendingSeriesDeletion(series);
    // The answer can come after the view is gone, so both callbacks test the guarded pointer
    // before they use it.
    QPointer<HomeView> self(this);
    openSeriesDeletionConfirmation(
        *this, series->title(),
        [self] {
            if (self && self->m_series)
                self->m_series->confirmSeriesDeletion();
        },
        [self] {
            if (self && self->m_series)
                self->m_series->setPendingSeriesDeletion(nullptr);
        });
}

void HomeView::duplicateSeries(WritingSeries* series)
{
    // The copy reaches the grid through the save it makes.
    if (m_series && series)
        m_series->duplicateSeries(series);
}

// ---- draft actions -------------------------------------------------------------------------

QWidget* HomeView::buildDraftActions()
{
    auto* card = new NativeSurface(20, 16, C::backgroundPrimary);
    card->setObjectName(QStringLiteral("homeDraftActions"));
    auto* copyHolder = new QWidget;
    copyHolder->setObjectName(QStringLiteral("draftActionsCopy"));
    auto* copy = new QVBoxLayout(copyHolder);
    copy->setContentsMargins(0, 0, 0, 0);
    copy->setSpacing(6);
    copy->addWidget(label(upper(tr("New and Open")), C::textTertiary, T::captionSemibold()));
    copy->addWidget(label(m_data.documentCatalog().empty() ? tr("Create a draft or open an existing one.")
                                                           : tr("Start a new draft or open another one."),
                          C::textPrimary, T::headline(), 0));
    auto* create = new StyledButton(tr("New Draft"));
    create->setObjectName(QStringLiteral("newDraft"));
    create->setSymbol(QStringLiteral("doc.badge.plus"));
    connect(create, &QPushButton::clicked, this, &HomeView::newDocument);
    auto* open = new StyledButton(tr("Open Draft"));
    open->setObjectName(QStringLiteral("openDraft"));
    open->setSymbol(QStringLiteral("folder"));
    connect(open, &QPushButton::clicked, this, &HomeView::openDocument);
    // The buttons in a row 8 apart, or one above the other where the row does not fit; the
    // copy beside them, or above them where that does not fit.
    auto* buttons = new FitArrangement(8, 8);
    buttons->setObjectName(QStringLiteral("draftActionButtons"));
    buttons->addItem(create, Qt::AlignVCenter, Qt::AlignLeft);
    buttons->addItem(open, Qt::AlignVCenter, Qt::AlignLeft);
    auto* row = new FitArrangement(16, 12);
    row->setObjectName(QStringLiteral("draftActionsLayout"));
    row->addItem(copyHolder, Qt::AlignVCenter, {}, 1);
    row->addWideSpacing(12);
    row->addItem(buttons, Qt::AlignVCenter, Qt::AlignLeft);
    // The width needed for one row: the copy, the gap of 16, the extra 12, another gap of 16, and
    // the buttons side by side. With a copy of 300 and buttons of 220 that is 564. The numbers
    // repeat those given to the arrangement above and have to change with them.
    row->setWideWidth([copyHolder, buttons] { return copyHolder->sizeHint().width() + 16 + 12 + 16 + buttons->wideWidth(); });
    card->contentLayout()->addWidget(row);
    return card;
}

// ---- writing activity ----------------------------------------------------------------------

QWidget* HomeView::buildWritingActivity()
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("writingActivity"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("writingActivityToggle"));
    toggle->setText(tr("Writing Activity"));
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(m_activityExpanded ? Qt::DownArrow : Qt::RightArrow);
    toggle->setAutoRaise(true);
    toggle->setFont(T::headlineSemibold());
    toggle->setAccessibleName(tr("Writing Activity"));
    // The page is rebuilt later and not inside the click, since the button belongs to the page
    // that is being replaced.
    connect(toggle, &QToolButton::clicked, this, [this] {
        m_activityExpanded = !m_activityExpanded;
        scheduleRebuild();
    });
    column->addWidget(toggle);
    // While closed, the section is not built at all, so none of its figures are worked out for a
    // rebuild.
    if (m_activityExpanded)
        column->addWidget(buildStatisticsSection());
    return holder;
}

QWidget* HomeView::buildStatisticsSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("statisticsSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(16);

    // Read once, so that all cards of this build agree on whether the words have been counted.
    const bool ready = m_data.summariesReady();
    // The title also forms the object name, as in "stat-DOCUMENTS", so two cards must not share a
    // title if they are to be found apart.
    const auto statCard = [this](const QString& title, const QString& value, const QString& detail, ThemeColor tone) {
        auto* card = new NativeSurface(12, 12, C::backgroundPrimary);
        card->setObjectName(QStringLiteral("stat-") + title);
        card->setMinimumHeight(96);
        auto* c = card->contentLayout();
        c->setSpacing(8);
        QFont titleFont = T::system(10, QFont::Bold);
        titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        c->addWidget(label(title, C::textTertiary, titleFont));
        auto* v = new ShrinkingLabel(value, C::textPrimary, T::system(25, QFont::ExtraBold), 0.78);
        v->setObjectName(QStringLiteral("value"));
        c->addWidget(v);
        auto* d = label(detail, tone, weighted(T::caption(), QFont::Medium), 2);
        d->setObjectName(QStringLiteral("detail"));
        c->addWidget(d);
        c->addStretch(1);
        return card;
    };
    const QString counting = tr("Counting words…");
    // Gives the line under a figure together with its colour. Figures that depend on counted words
    // show the counting text until they are ready; the number of documents does not and passes
    // false, so its comparison shows at once. The pair type is spelled out because both returns of
    // a lambda must have the same type.
    const auto comparison = [ready, &counting](std::optional<qint64> delta, const QString& one, const QString& many,
                                               bool needsCount) {
        if (needsCount && !ready)
            return std::pair<QString, ThemeColor>(counting, C::textTertiary);
        return std::pair<QString, ThemeColor>(HomeDashboardData::weekComparisonText(delta, one, many),
                                              homeColor(HomeDashboardData::weekComparisonColor(delta)));
    };
    auto* grid = new ResponsiveGrid({{0, 1}, {324, 2}, {660, 4}});
    grid->setObjectName(QStringLiteral("headlineCards"));
    grid->setUsesNaturalWidths(true);
    const auto words = comparison(m_data.weeklyWordDelta(), QStringLiteral("word"), QStringLiteral("words"), true);
    grid->addWidget(statCard(QStringLiteral("TOTAL WORDS"),
                             ready ? HomeDashboardData::compactCount(m_data.cachedTotalWordCount()) : QStringLiteral("…"),
                             words.first, words.second));
    const auto docs = comparison(m_data.weeklyDocumentDelta(), QStringLiteral("document"), QStringLiteral("documents"), false);
    grid->addWidget(statCard(QStringLiteral("DOCUMENTS"), QString::number(m_data.documentCatalog().size()), docs.first,
                             docs.second));
    const auto daily = comparison(m_data.averageDailyDelta(), QStringLiteral("word/day"), QStringLiteral("words/day"), true);
    grid->addWidget(statCard(QStringLiteral("AVG. DAILY"), ready ? m_data.averageDailyText() : QStringLiteral("…"),
                             daily.first, daily.second));
    grid->addWidget(statCard(QStringLiteral("READING TIME"),
                             ready ? HomeDashboardData::formattedReadingTime(m_data.estimatedReadingTimeMinutes())
                                   : QStringLiteral("…"),
                             ready ? QStringLiteral("Total Estimated") : counting, C::textTertiary));
    column->addWidget(grid);

    // With no documents a short introduction takes the place of the toggle, the chart and the
    // details, and the function ends here.
    if (m_data.documentCatalog().empty()) {
        auto* quick = new NativeSurface(20, 16, C::backgroundPrimary);
        quick->setObjectName(QStringLiteral("writingQuickStartCard"));
        quick->contentLayout()->setSpacing(12);
        quick->contentLayout()->addWidget(label(upper(tr("Quick Start")), C::textTertiary, T::captionSemibold()));
        quick->contentLayout()->addWidget(label(tr("Ready for your first session"), C::textPrimary, T::headline()));
        quick->contentLayout()->addWidget(label(
            tr("Home will track word counts, recent activity, and library progress once a draft is underway."),
            C::textSecondary, T::bodySmall(), 0));
        column->addWidget(quick);
        return section;
    }
    auto* toggle = new PlainTextButton(m_showingDetailedInsights ? tr("Less Detail") : tr("More Insights"), T::bodySmall(),
                                       C::accent);
    toggle->setObjectName(QStringLiteral("insightsToggle"));
    toggle->setFocusPolicy(Qt::StrongFocus);
    connect(toggle, &QAbstractButton::clicked, this, &HomeView::toggleDetailedInsights);
    column->addWidget(toggle, 0, Qt::AlignLeft);
    column->addWidget(buildActivityChart());
    if (m_showingDetailedInsights) {
        auto* details = new QWidget;
        details->setObjectName(QStringLiteral("detailedInsights"));
        // The slide waits for the next turn of the event loop because `details` is still empty at
        // this line, and slideInsights measures its height. With `details` as context, the timer
        // does nothing if the page is gone by then.
        if (std::exchange(m_revealInsights, false))
            QTimer::singleShot(0, details, [this, details] { slideInsights(details, true); });
        auto* d = new QVBoxLayout(details);
        d->setContentsMargins(0, 0, 0, 0);
        d->setSpacing(12);
        const qint64 documents = qint64(m_data.documentCatalog().size());
        const qint64 grouped = m_data.groupedDocumentCount();
        const qint64 standalone = m_data.standaloneBookCount();
        // Side by side, or one above the other where they do not fit.
        auto* metrics = new FitArrangement(12, 12);
        metrics->setObjectName(QStringLiteral("secondaryMetrics"));
        // The singular is for exactly 1, so 0 and 2 both read "Documents". Both cards have the
        // same stretch and share the row evenly.
        metrics->addItem(new StatCard(QStringLiteral("doc.text.fill"), QString::number(documents),
                                        documents == 1 ? QStringLiteral("Document") : QStringLiteral("Documents"),
                                        ThemeColor::named(u"blue"), std::nullopt,
                                        grouped > 0 ? QStringLiteral("%1 series books").arg(grouped)
                                                    : QStringLiteral("All standalone documents")),
                         Qt::Alignment(), Qt::Alignment(), 1);
        metrics->addItem(new StatCard(
            QStringLiteral("doc.on.doc.fill"), QString::number(standalone),
            standalone == 1 ? QStringLiteral("Standalone Document") : QStringLiteral("Standalone Documents"), C::accent,
            std::nullopt,
            m_data.allSeries.empty() ? QStringLiteral("No series yet")
                                     : QStringLiteral("%1 series active").arg(m_data.allSeries.size())),
                         Qt::Alignment(), Qt::Alignment(), 1);
        d->addWidget(metrics);
        d->addWidget(buildLibraryMixChart());
        auto* strip = new NativeSurface(12, 12, C::backgroundPrimary);
        strip->setObjectName(QStringLiteral("writingSummaryStrip"));
        // Three cases for the badge below: still counting, a number other than 0 with its text,
        // and 0, which reads as having no baseline.
        const qint64 older = m_data.cachedLastWeekWordCount();
        strip->contentLayout()->addWidget(rowOf(
            {new DocumentLibraryBadgeView({grouped > 0 ? QStringLiteral("%1 series books").arg(grouped)
                                                       : QStringLiteral("No series books yet"),
                                           C::accent, std::nullopt}),
             new DocumentLibraryBadgeView({!ready ? counting
                                           : older != 0
                                               ? HomeDashboardData::compactCount(older) + QStringLiteral(" words in older drafts")
                                               : QStringLiteral("No prior-week baseline"),
                                           ThemeColor::named(u"green"), std::nullopt})},
            8));
        d->addWidget(strip);
        column->addWidget(details);
    }
    return section;
}

QWidget* HomeView::buildActivityChart()
{
    auto* card = new NativeSurface(12, 12, C::backgroundPrimary);
    card->setObjectName(QStringLiteral("writingActivityChart"));
    auto* column = card->contentLayout();
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(label(tr("7-Day Word Trend"), C::textPrimary, weighted(T::bodySmall(), QFont::DemiBold)));
    titles->addWidget(label(tr("Persisted daily totals and edit activity"), C::textSecondary, T::caption()));
    header->addLayout(titles, 1);
    header->addWidget(label(tr("%1 edits tracked").arg(m_data.weeklyEditedDocumentsTotal()), C::textTertiary, T::caption()));
    column->addLayout(header);

    const auto points = m_data.weeklyActivityData();
    // The two lists run in parallel: the total at an index belongs to the date at the same index,
    // so they are filled in one loop.
    std::vector<QDateTime> dates;
    std::vector<double> totals;
    qint64 maximum = 0;
    for (const auto& p : points) {
        dates.push_back(p.date);
        totals.push_back(double(p.totalWords));
        maximum = std::max(maximum, p.totalWords);
    }
    auto* chart = new DateSeriesChart(DateSeriesChart::Style::areaLine);
    chart->setGridOpacity(0.4);
    chart->setObjectName(QStringLiteral("weekChart"));
    chart->setFixedHeight(170);
    // Resolved against this view, since the new chart has no parent yet from which to take a
    // palette.
    const QColor start = C::aiGradientStart.resolve(this), end = C::aiGradientEnd.resolve(this);
    chart->setLineGradient(start, end);
    chart->setAreaOpacities(0.26, 0.1);
    // Without a tracked point the chart gets no date to single out.
    const auto latestTracked = m_data.latestTrackedWordsPoint();
    chart->setPointMarks(DateSeriesChart::PointMarks{
        end, 24, 40, latestTracked ? std::optional<QDateTime>(latestTracked->date) : std::nullopt});
    chart->setData(dates, {{QStringLiteral("Total Words"), end, totals}});
    // The axis reaches up to the largest daily total or the present total, whichever is higher:
    // 800 and 1200 give 0 to 1200. With both at 0 it still runs from 0 to 1, so the range is not
    // empty.
    const qint64 top = std::max<qint64>(1, std::max(maximum, m_data.cachedTotalWordCount()));
    chart->setYDomain(std::pair<double, double>(0, double(top)));
    // Whole values get a label and others an empty one: on an axis from 0 to 1 a mark at 0.5 stays
    // blank instead of being rounded to a wrong count.
    chart->setYLabelFormatter([](double value) {
        return std::floor(value) == value ? HomeDashboardData::compactCount(qint64(value)) : QString();
    });
    // The narrow weekday symbol of each day.
    chart->setDailyXLabels([](const QDate& day) { return QLocale().standaloneDayName(day.dayOfWeek(), QLocale::NarrowFormat); });
    column->addWidget(chart);

    // With no tracked point the badges fall back to a text and to 0 saves, so the row keeps its
    // two badges.
    const auto latest = m_data.latestTrackedWordsPoint();
    column->addWidget(rowOf(
        {new DocumentLibraryBadgeView({latest ? HomeDashboardData::compactCount(latest->totalWords) + QStringLiteral(" words tracked")
                                              : QStringLiteral("No tracked history yet"),
                                       C::accent, std::nullopt}),
         new DocumentLibraryBadgeView({QStringLiteral("%1 saves today").arg(latest ? latest->saveEvents : 0),
                                       ThemeColor::named(u"green"), std::nullopt})},
        8));
    return card;
}

QWidget* HomeView::buildLibraryMixChart()
{
    auto* card = new NativeSurface(12, 12, C::backgroundPrimary);
    card->setObjectName(QStringLiteral("libraryMixChart"));
    auto* column = card->contentLayout();
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(label(tr("Library Mix"), C::textPrimary, weighted(T::bodySmall(), QFont::DemiBold)));
    titles->addWidget(label(tr("How tracked documents are organized"), C::textSecondary, T::caption()));
    header->addLayout(titles, 1);
    header->addWidget(label(tr("%1 total").arg(m_data.documentCatalog().size()), C::textTertiary, T::caption()));
    column->addLayout(header);
    // One list feeds both the ring and the legend, so their order and colours agree. If all its
    // values are 0 the ring stays blank, while the legend still lists the points.
    const auto mix = m_data.libraryMixData();
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new LibraryMixRing(mix));
    auto* legend = new QVBoxLayout;
    legend->setSpacing(8);
    for (const auto& point : mix) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new SymbolView(QStringLiteral("circle.fill"), 8, homeColor(point.color)));
        line->addWidget(label(point.label, C::textPrimary, T::bodySmall()));
        line->addStretch(1);
        // The stretch before it pushes the number to the end of the line, so the numbers form a
        // column at the right.
        line->addWidget(label(QString::number(point.value), C::textSecondary, weighted(T::bodySmall(), QFont::DemiBold)));
        legend->addLayout(line);
    }
    legend->addStretch(1);
    row->addLayout(legend, 1);
    column->addLayout(row);
    return card;
}

// ---- AI suggestion and tips ----------------------------------------------------------------

QWidget* HomeView::buildAISuggestion()
{
    auto* card = new NativeSurface(20, 16, C::accentBackground);
    card->setObjectName(QStringLiteral("aiSetupSuggestionCard"));
    auto* column = card->contentLayout();
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* copy = new QVBoxLayout;
    copy->setSpacing(6);
    copy->addWidget(label(upper(tr("Optional AI")), C::textTertiary, T::captionSemibold()));
    copy->addWidget(label(tr("Connect AI only if you want it"), C::textPrimary, T::headline()));
    copy->addWidget(label(tr("You can write, organize, and export without AI. If you want brainstorming or rewrite help "
                             "later, connect it when you're ready."),
                          C::textSecondary, T::bodySmall(), 0));
    top->addLayout(copy, 1);
    auto* close = new HomeSymbolButton(QStringLiteral("xmark"), 12, C::textTertiary, C::backgroundSecondary, 28);
    close->setObjectName(QStringLiteral("dismissAISuggestion"));
    close->setToolTip(tr("Dismiss"));
    close->setAccessibleName(tr("Dismiss"));
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);
    auto* setUp = new StyledButton(tr("Set Up AI"), PrimaryButtonStyle{});
    setUp->setObjectName(QStringLiteral("setUpAI"));
    setUp->setSymbol(QStringLiteral("sparkles"));
    // Opening the setup does not dismiss the card; whether it shows again is decided by
    // shouldShowAISetupSuggestion at the next rebuild.
    connect(setUp, &QPushButton::clicked, this, &HomeView::openAIChat);
    auto* later = new StyledButton(tr("Not Now"));
    later->setObjectName(QStringLiteral("notNow"));
    // Written to the settings for later runs and to m_data for this one: a rebuild does not read
    // the settings for this flag, refresh() does, so without the second line the card would come
    // straight back.
    const auto dismiss = [this] {
        setSettingFlag(OnboardingPreferences::dismissedAISetupSuggestion, true);
        m_data.hasDismissedAISetupSuggestion = true;
        scheduleRebuild();
    };
    connect(close, &QPushButton::clicked, this, dismiss);
    connect(later, &QPushButton::clicked, this, dismiss);
    column->addWidget(rowOf({setUp, later}, 8));
    return card;
}

QWidget* HomeView::buildTips()
{
    // Both the short and the long form are built each time; the section keeps one and deletes the
    // other.
    auto* summary = new QWidget;
    auto* s = new QVBoxLayout(summary);
    s->setContentsMargins(0, 0, 0, 0);
    s->setSpacing(12);
    s->addWidget(label(tr("Most people only need three reminders here: search fast, open AI intentionally, and use "
                          "Mirefell when you need structure."),
                       C::textSecondary, T::bodySmall(), 0));
    auto* badges = new QWidget;
    auto* b = new QHBoxLayout(badges);
    b->setContentsMargins(0, 0, 0, 0);
    b->setSpacing(8);
    // Shows up to three tips and fewer if there are not that many. The type is given because the
    // literal 3 and size() differ in type, and std::min needs one type for both.
    for (std::size_t i = 0; i < std::min<std::size_t>(3, m_data.tips.size()); ++i)
        b->addWidget(new CompactTipBadge(m_data.tips[i]));
    b->addStretch(1);
    s->addWidget(badges);

    auto* expanded = new QWidget;
    auto* e = new QVBoxLayout(expanded);
    e->setContentsMargins(0, 0, 0, 0);
    e->setSpacing(12);
    for (const TipItem& tip : m_data.visibleTips())
        e->addWidget(new TipCard(tip));

    // The section keeps its content by the same flag that picks the widget to fade in just below.
    // The two have to agree, or the fade would go to the widget already due for deletion.
    auto* section = new HomeQuickHelpSection(m_data.showingAllTips, summary, expanded);
    // The content that comes in with a toggle fades in over the theme's standard curve.
    if (std::exchange(m_fadeTipsIn, false))
        fadeTips(m_data.showingAllTips ? expanded : summary, true, {});
    // The rebuilt page has a new section, so the wish to fade its content in is noted in
    // m_fadeTipsIn and taken up by the next buildTips.
    connect(section, &HomeQuickHelpSection::toggleTips, this, [this] {
        m_data.showingAllTips = !m_data.showingAllTips;
        m_fadeTipsIn = true;
        scheduleRebuild();
    });
    // The preference is stored at the end of the fade, and the rebuild that follows leaves the
    // section out because it tests that preference.
    connect(section, &HomeQuickHelpSection::dismiss, this, [this, section] {
        // The section fades out, then is put away for good.
        fadeTips(section, false, [this] {
            setSettingFlag(OnboardingPreferences::hasSeenTips, true);
            scheduleRebuild();
        });
    });
    return section;
}

// Fades `target` in or out and then calls `done`, which may be empty. `done` can run before this
// returns, namely with reduced motion, so a caller must not count on it coming later.
void HomeView::fadeTips(QWidget* target, bool in, std::function<void()> done)
{
    if (AccessibilitySettings::shared().reduceMotion()) {
        if (done)
            done();
        return;
    }
    // The target owns the effect once it is set, so the effect is gone when the target is deleted
    // or gets another one; the guarded pointer below covers both.
    auto* effect = new QGraphicsOpacityEffect;
    effect->setOpacity(in ? 0.0 : 1.0);
    target->setGraphicsEffect(effect);
    const AnimationCurve curve = AppTheme::Animation::standard;
    // Owned by the screen: a page built anew meanwhile ends the fade, not what it leads to.
    auto* fade = new QVariantAnimation(this);
    fade->setObjectName(QStringLiteral("tipsFade"));
    fade->setDuration(curve.durationMs());
    fade->setEasingCurve(curve.easingCurve());
    fade->setStartValue(in ? 0.0 : 1.0);
    fade->setEndValue(in ? 1.0 : 0.0);
    const QPointer<QGraphicsOpacityEffect> shown(effect);
    connect(fade, &QVariantAnimation::valueChanged, this, [shown](const QVariant& value) {
        if (shown)
            shown->setOpacity(value.toDouble());
    });
    const QPointer<QWidget> faded(target);
    // After a fade-in the effect has done its work and is removed. After a fade-out it stays, so
    // the target remains invisible until the rebuild takes it away. `done` is called even if the
    // target is gone, so a dismissal is still recorded when the page was replaced during the fade.
    connect(fade, &QVariantAnimation::finished, this, [faded, in, done = std::move(done)] {
        if (faded && in)
            faded->setGraphicsEffect(nullptr);
        if (done)
            done();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace mirefell
