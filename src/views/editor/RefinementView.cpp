/*
 * Runs an AI pass over a document for one kind of refinement and shows its suggestions in a
 * dialog, where they can be applied one by one. runAnalysis() marks the sheet busy and starts the
 * coroutine analyzeNow(), which stores either a result or an error text; applySuggestion() hands
 * one suggestion to the host's callback and records the document text that comes back. These steps
 * change the state members and then call refresh(), which derives the page to show from them and
 * rebuilds the suggestion rows from scratch. The text expected in the document links the two
 * halves: an analysis sets it, and every applied suggestion replaces it.
 */
#include "views/editor/RefinementView.h"

#include "services/ai/providers/AIServiceManager.h"
#include "services/proofreading/AIGrammarService.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/editor/AnalysisSheetPages.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QEasingCurve>
#include <QVariantAnimation>

namespace mirefell {

namespace {

// The pages keep clear of the sheet's edges; their longer texts are inset once more.
const AnalysisSheetPages::Spacing refinementSpacing{QMargins(20, 20, 20, 20), QMargins(20, 0, 20, 0), 8};

// First letter of every word upper case, the others lower case ("anthropic" -> "Anthropic").
QString capitalizedWords(const QString& text)
{
    // The whole text is lowered first, so capitals inside a word are lost as well. Only white
    // space starts a new word: "local MODEL" becomes "Local Model", while "on-device" becomes
    // "On-device".
    QString out = text.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
            continue;
        }
        if (start)
            c = c.toUpper();
        start = false;
    }
    return out;
}

std::vector<AnalysisSheetPages::Feature> refinementInfoRows(RefinementType type)
{
    // The switch has no default, so a compiler that warns about unhandled enumerators points here
    // when a type is added. A value outside the enumeration falls through to the empty list below.
    switch (type) {
    case RefinementType::conciseness:
        return {{QStringLiteral("minus.circle"), RefinementView::tr("Remove redundant words")},
                {QStringLiteral("text.badge.minus"), RefinementView::tr("Eliminate filler phrases")},
                {QStringLiteral("arrow.right"), RefinementView::tr("Convert passive to active voice")}};
    case RefinementType::clarity:
        return {{QStringLiteral("text.alignleft"), RefinementView::tr("Simplify complex sentences")},
                {QStringLiteral("questionmark.circle"), RefinementView::tr("Clarify ambiguous references")},
                {QStringLiteral("arrow.triangle.branch"), RefinementView::tr("Improve logical flow")}};
    case RefinementType::formality:
        return {{QStringLiteral("person.crop.circle"), RefinementView::tr("Professional vocabulary")},
                {QStringLiteral("quote.bubble"), RefinementView::tr("Remove contractions")},
                {QStringLiteral("building.2"), RefinementView::tr("Business-appropriate tone")}};
    }
    return {};
}

// A rounded panel filled with a theme colour, painted afresh in the current appearance.
class RefinementCard : public QFrame {
public:
    // `alpha` scales the opacity the colour already has and belongs in 0 to 1; a radius of 0 gives
    // square corners, as the suggestions header uses.
    RefinementCard(ThemeColor fill, double alpha, int radius, QWidget* parent)
        : QFrame(parent), m_fill(fill), m_alpha(alpha), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved on every paint rather than kept, so a repaint after a theme
        // change picks up the new one. Its own opacity is multiplied: an opaque colour with an
        // alpha of 0.1 is drawn at 0.1, a half transparent one at 0.05.
        QColor c = m_fill.resolve(this);
        c.setAlphaF(c.alphaF() * m_alpha);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
        QFrame::paintEvent(event);
    }

private:
    ThemeColor m_fill;
    double m_alpha;
    int m_radius;
};

// A label over a tinted block of text ("Original", "Suggested").
QWidget* refinementBlock(const QString& label, const QString& text, ThemeColor tint, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(new ThemeLabel(label, AppTheme::Colors::textTertiary, AppTheme::Typography::semibold(AppTheme::Typography::captionSmall()),
                                    block));
    // Panel and text share one tint; at a tenth of its opacity the fill stays pale enough for the
    // full-strength text on it to be read.
    auto* box = new RefinementCard(tint, 0.1, 4, block);
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(6, 6, 6, 6);
    auto* body = new ThemeLabel(text, tint, AppTheme::Typography::caption(), box);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inside->addWidget(body);
    lines->addWidget(box);
    return block;
}

} // namespace

const QString RefinementView::staleNotice =
    RefinementView::tr("This suggestion could not be applied safely. Reanalyze the current document.");

RefinementSettings RefinementView::storedSettings(store::ModelContext* context)
{
    // The sheet follows the stored proofreading choice of provider and model. Only the two
    // provider types tested below get an endpoint here; for the others the field keeps its
    // default.
    const AIProofingSettings choice = AIGrammarService::storedAISettings(context);
    RefinementSettings settings;
    settings.provider = choice.provider;
    settings.currentModel = choice.currentModel;
    if (choice.provider == AIProviderType::ollama)
        settings.endpoint = choice.ollamaEndpoint;
    else if (choice.provider == AIProviderType::openAICompatibleLocal)
        settings.endpoint = choice.openAICompatibleLocalEndpoint;
    return settings;
}

// An empty `loadSettings` means default settings, and a null `services` means the shared manager.
// The manager is held by pointer and not owned here, so one that is passed in has to outlive the
// sheet.
RefinementView::RefinementView(RefinementType refinementType, QString documentContent, ApplySuggestion onApplySuggestion,
                               std::function<RefinementSettings()> loadSettings, ai::AIServiceManager* services,
                               QWidget* parent)
    : QDialog(parent), m_type(refinementType), m_documentContent(std::move(documentContent)),
      m_onApply(std::move(onApplySuggestion)), m_loadSettings(std::move(loadSettings)),
      m_services(services ? services : &ai::AIServiceManager::shared())
{
    setObjectName(QStringLiteral("RefinementView"));
    setWindowTitle(RefinementTypes::displayName(m_type));
    setMinimumSize(500, 400);
    setMaximumSize(800, 700);
    resize(600, 500);
    m_service = std::make_unique<RefinementService>(m_loadSettings ? m_loadSettings() : RefinementSettings{}, *m_services);
    // build() has to come first: refresh() uses the notice, the button, the labels and the pages
    // without checking them for null.
    build();
    refresh();
}

RefinementView::~RefinementView()
{
    *m_alive = false;
}

// Creates the fixed parts once. Afterwards refresh() only changes texts, visibility and the
// current page, and the suggestion rows are the one part that is made again.
void RefinementView::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    auto* close = new QPushButton(tr("Close"), bar);
    close->setObjectName(QStringLiteral("CloseButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Return could then press
    // this one and close the sheet.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    barRow->addWidget(close);
    barRow->addStretch(1);
    barRow->addWidget(new ThemeLabel(RefinementTypes::displayName(m_type), AppTheme::Colors::textPrimary,
                                     AppTheme::Typography::headlineSemibold(), bar));
    barRow->addStretch(1);
    m_reanalyze = new QPushButton(SymbolIcon::icon(u"arrow.clockwise"), tr("Reanalyze"), bar);
    m_reanalyze->setObjectName(QStringLiteral("ReanalyzeButton"));
    m_reanalyze->setAutoDefault(false);
    connect(m_reanalyze, &QPushButton::clicked, this, &RefinementView::runAnalysis);
    // Keeps the title centred whether or not the button shows.
    QSizePolicy policy = m_reanalyze->sizePolicy();
    // A hidden widget normally gives up its place in the layout, and the two equal stretches would
    // then move the title to the right.
    policy.setRetainSizeWhenHidden(true);
    m_reanalyze->setSizePolicy(policy);
    barRow->addWidget(m_reanalyze);
    column->addWidget(bar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);

    m_notice = new ThemeLabel(QString(), AppTheme::Colors::warning, AppTheme::Typography::bodySmall(), this);
    m_notice->setObjectName(QStringLiteral("RefinementNotice"));
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(12, 8, 12, 8);
    column->addWidget(m_notice);

    // The builders also fill in members that refresh() and fillSuggestions() write to, such as the
    // error label and the layout of the rows, so none of the pages can be left until it is first
    // shown.
    m_pages = new QStackedWidget(this);
    m_startPage = buildStartPage();
    m_loadingPage = buildLoadingPage();
    m_errorPage = buildErrorPage();
    m_noSuggestionsPage = buildNoSuggestionsPage();
    m_suggestionsPage = buildSuggestionsPage();
    for (QWidget* page : {m_startPage, m_loadingPage, m_errorPage, m_noSuggestionsPage, m_suggestionsPage})
        m_pages->addWidget(page);
    column->addWidget(m_pages, 1);
}

QWidget* RefinementView::buildStartPage()
{
    const AnalysisSheetPages::StartPage start = AnalysisSheetPages::startPage(
        refinementSpacing,
        {QStringLiteral("RefinementStartView"), RefinementTypes::icon(m_type), RefinementTypes::displayName(m_type),
         RefinementTypes::description(m_type), refinementInfoRows(m_type), 12, tr("Analyze Text"),
         QStringLiteral("AnalyzeTextButton"), QStringLiteral("sparkles"), tr("This feature uses AI to analyze your text")},
        this);
    QPushButton* analyze = AnalysisSheetPages::reshape(
        start.button, {QMargins(20, 12, 20, 12), 12, 8, AppTheme::Typography::semibold(AppTheme::Typography::bodySmall())});
    // With an empty text the button is disabled, so no analysis can be started from this page.
    analyze->setEnabled(!m_documentContent.isEmpty());
    connect(analyze, &QPushButton::clicked, this, &RefinementView::runAnalysis);
    return start.page;
}

QWidget* RefinementView::buildLoadingPage()
{
    // The type's name is lowered because it stands in the middle of the sentence.
    return AnalysisSheetPages::loadingPage(
        refinementSpacing, QStringLiteral("RefinementLoadingView"), tr("Analyzing your text..."),
        tr("Looking for ways to improve %1").arg(RefinementTypes::displayName(m_type).toLower()), this);
}

QWidget* RefinementView::buildErrorPage()
{
    const AnalysisSheetPages::FailurePage failure =
        AnalysisSheetPages::failurePage(refinementSpacing, QStringLiteral("RefinementErrorView"), tr("Analysis Failed"),
                                        QStringLiteral("RefinementErrorMessage"), tr("Try Again"), this);
    // Kept because the page is built once with no message; refresh() puts the text of the current
    // failure into this label.
    m_errorLabel = failure.message;
    QPushButton* tryAgain = AnalysisSheetPages::reshape(
        failure.tryAgain, {QMargins(20, 8, 20, 8), 12, 8, AppTheme::Typography::semibold(AppTheme::Typography::bodySmall())});
    connect(tryAgain, &QPushButton::clicked, this, [this] {
        m_errorMessage.reset();
        runAnalysis();
    });
    return failure.page;
}

QWidget* RefinementView::buildNoSuggestionsPage()
{
    return AnalysisSheetPages::allClearPage(refinementSpacing, QStringLiteral("RefinementNoSuggestionsView"),
                                            tr("Looking Good!"),
                                            tr("No %1 improvements were found. Your text is already well-written!")
                                                .arg(RefinementTypes::displayName(m_type).toLower()),
                                            QStringLiteral("RefinementNoSuggestionsText"), this)
        .page;
}

QWidget* RefinementView::buildSuggestionsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("RefinementSuggestionsView"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new RefinementCard(AppTheme::Colors::backgroundSecondary, 1.0, 0, page);
    m_header->setObjectName(QStringLiteral("RefinementHeader"));
    auto* lines = new QVBoxLayout(m_header);
    lines->setContentsMargins(12, 12, 12, 12);
    lines->setSpacing(6);
    auto* first = new QHBoxLayout;
    m_countLabel = new ThemeLabel(QString(), AppTheme::Colors::textPrimary, AppTheme::Typography::semibold(AppTheme::Typography::bodySmall()),
                                  m_header);
    m_countLabel->setObjectName(QStringLiteral("RefinementCount"));
    first->addWidget(m_countLabel);
    first->addStretch(1);
    m_appliedLabel = new ThemeLabel(QString(), AppTheme::Colors::success, AppTheme::Typography::captionSmall(), m_header);
    m_appliedLabel->setObjectName(QStringLiteral("RefinementAppliedCount"));
    first->addWidget(m_appliedLabel);
    lines->addLayout(first);
    m_summaryLabel = new ThemeLabel(QString(), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), m_header);
    m_summaryLabel->setObjectName(QStringLiteral("RefinementSummary"));
    m_summaryLabel->setWordWrap(true);
    lines->addWidget(m_summaryLabel);
    column->addWidget(m_header);
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    auto* scroll = new QScrollArea(page);
    // The list takes the width of the viewport, so long texts wrap inside it. This matters because
    // the horizontal scroll bar is off and anything wider could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always on, the viewport does not change width when a row opens and the list
    // outgrows it. Texts therefore don't wrap again, and the old width of a row still holds when
    // easeRowHeight() measures the new one.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* list = new QWidget(scroll);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(12, 12, 12, 12);
    m_rows->setSpacing(8);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return page;
}

// The order of the tests decides. A running analysis hides whatever came before it, and an error
// wins over suggestions left from an earlier run, since a failed reanalysis leaves that list in
// place. The start page remains only while nothing has been analyzed.
RefinementView::Page RefinementView::page() const
{
    if (m_isAnalyzing)
        return Page::loading;
    if (m_errorMessage)
        return Page::error;
    if (m_hasAnalyzed && m_suggestions.empty())
        return Page::noSuggestions;
    if (m_hasAnalyzed)
        return Page::suggestions;
    return Page::start;
}

// Brings the widgets in line with the state members. Call it after changing any of them, as
// nothing here updates by itself; it can be called repeatedly, but on the suggestions page each
// call replaces all the rows.
void RefinementView::refresh()
{
    m_notice->setText(m_applicationNotice.value_or(QString()));
    m_notice->setVisible(m_applicationNotice.has_value());
    // Offered only when there is a list to replace. The start and error pages have their own
    // buttons for starting an analysis.
    m_reanalyze->setVisible(m_hasAnalyzed && !m_isAnalyzing && !m_suggestions.empty());
    m_errorLabel->setText(m_errorMessage.value_or(QString()));
    switch (page()) {
    case Page::start: m_pages->setCurrentWidget(m_startPage); break;
    case Page::loading: m_pages->setCurrentWidget(m_loadingPage); break;
    case Page::error: m_pages->setCurrentWidget(m_errorPage); break;
    case Page::noSuggestions: m_pages->setCurrentWidget(m_noSuggestionsPage); break;
    case Page::suggestions:
        m_pages->setCurrentWidget(m_suggestionsPage);
        fillSuggestions();
        break;
    }
}

void RefinementView::fillSuggestions()
{
    m_header->setVisible(m_result.has_value());
    const qsizetype count = qsizetype(m_suggestions.size());
    // The singular is a string of its own; a count of 0 or of 2 and more takes the other form.
    m_countLabel->setText(count == 1 ? tr("1 suggestion") : tr("%1 suggestions").arg(count));
    const auto applied = std::count_if(m_suggestions.begin(), m_suggestions.end(),
                                       [](const AIRefinementSuggestion& s) { return s.isApplied; });
    m_appliedLabel->setText(tr("%1 applied").arg(applied));
    m_appliedLabel->setVisible(applied > 0);
    m_summaryLabel->setText(m_result ? m_result->summary : QString());

    // Takes out everything the last fill added, including the stretch at the end, which has no
    // widget. Deleting a layout item does not delete its widget, so the two are handled
    // separately. The widget goes through deleteLater() because this may run inside the click of a
    // chevron in that very row, and it is hidden at once so that it does not show beside its
    // replacement until then.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget* list = m_rows->parentWidget();
    for (int i = 0; i < int(m_suggestions.size()); ++i) {
        const AIRefinementSuggestion& s = m_suggestions[std::size_t(i)];
        // An applied suggestion is always drawn closed, even while its id is still in the expanded
        // set.
        const bool expanded = m_expanded.count(s.id) > 0 && !s.isApplied;
        auto* row = s.isApplied ? new RefinementCard(AppTheme::Colors::success, 0.05, 12, list)
                                : new RefinementCard(AppTheme::Colors::backgroundSecondary, 1.0, 12, list);
        row->setObjectName(QStringLiteral("SuggestionRow"));
        row->setProperty("suggestionIndex", i);
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(12, 12, 12, 12);
        lines->setSpacing(8);
        auto* head = new QHBoxLayout;
        QLabel* mark = s.isApplied
            ? AnalysisSheetPages::symbol(QStringLiteral("checkmark.circle.fill"), 14, AppTheme::Colors::success, row)
            : AnalysisSheetPages::symbol(QStringLiteral("lightbulb"), 14, AppTheme::Colors::accent, row);
        mark->setFixedWidth(24);
        head->addWidget(mark, 0, Qt::AlignTop);
        auto* explanation = new ThemeLabel(s.explanation, AppTheme::Colors::textPrimary, AppTheme::Typography::bodySmall(), row);
        explanation->setObjectName(QStringLiteral("SuggestionExplanation"));
        if (expanded)
            explanation->setWordWrap(true);
        else
            explanation->setMaximumLines(1);
        head->addWidget(explanation, 1);
        if (!s.isApplied) {
            auto* chevron = new QToolButton(row);
            chevron->setObjectName(QStringLiteral("SuggestionChevron"));
            chevron->setAutoRaise(true);
            chevron->setIcon(SymbolIcon::icon(expanded ? u"chevron.up" : u"chevron.down", AppTheme::Colors::textTertiary));
            chevron->setAccessibleName(expanded ? tr("Collapse") : tr("Expand"));
            // The id is copied because `s` refers into the suggestions, which a new analysis
            // replaces. Open rows are remembered by id, so they stay open across rebuilds.
            connect(chevron, &QToolButton::clicked, this, [this, row, id = s.id] {
                // erase() returns how many ids it removed: 1 means the row was open and is now
                // closed, 0 means it was closed and has to be added.
                if (!m_expanded.erase(id))
                    m_expanded.insert(id);
                // The size must be read before refresh() replaces the row. If the row is still
                // easing, this is its height at that moment: one clicked at 90 on its way from 44
                // to 160 lets the new row start from 90 without a jump.
                m_resizingRow.emplace(id, row->size());
                refresh();
            });
            head->addWidget(chevron, 0, Qt::AlignTop);
        }
        lines->addLayout(head);
        if (expanded) {
            auto* details = new QVBoxLayout;
            // The indent of 32 sets the details clear of the mark, which is 24 wide.
            details->setContentsMargins(32, 0, 0, 0);
            details->setSpacing(6);
            details->addWidget(refinementBlock(tr("Original"), s.original, AppTheme::Colors::error, row));
            details->addWidget(AnalysisSheetPages::symbol(QStringLiteral("arrow.down"), 12, AppTheme::Colors::textTertiary, row));
            details->addWidget(refinementBlock(tr("Suggested"), s.replacement, AppTheme::Colors::success, row));
            auto* actions = new QHBoxLayout;
            actions->addStretch(1);
            auto* apply = new AnalysisSheetPages::ShapedButton(
                tr("Apply"), QStringLiteral("checkmark"),
                {QMargins(12, 6, 12, 6), 8, 6, AppTheme::Typography::semibold(AppTheme::Typography::captionSmall())}, row);
            apply->setObjectName(QStringLiteral("ApplySuggestionButton"));
            connect(apply, &QPushButton::clicked, this, [this, i] {
                // The rebuild this starts replaces the button, so it runs once the click is over.
                QTimer::singleShot(0, this, [this, i] { applySuggestion(i); });
            });
            actions->addWidget(apply);
            details->addLayout(actions);
            lines->addLayout(details);
        }
        if (s.isApplied) {
            auto* done = new ThemeLabel(tr("Change applied"), AppTheme::Colors::success,
                                        AppTheme::Typography::captionSmall(), row);
            done->setObjectName(QStringLiteral("ChangeApplied"));
            done->setContentsMargins(32, 0, 0, 0);
            lines->addWidget(done);
            // The effect covers the row with all its children, so it also weakens the fill: 0.05
            // times 0.7 leaves about 0.035 of the success colour.
            auto* fade = new QGraphicsOpacityEffect(row);
            fade->setOpacity(0.7);
            row->setGraphicsEffect(fade);
        }
        m_rows->addWidget(row);
        // Only the row whose chevron was clicked is eased, and only once it is in the list with
        // all its contents, since its new height is measured from them.
        if (m_resizingRow && m_resizingRow->first == s.id)
            easeRowHeight(row, m_resizingRow->second);
    }
    // The size serves a single rebuild. If it were kept, the next refresh, for example after
    // applying a suggestion, would animate this row again.
    m_resizingRow.reset();
    // The stretch takes up the spare height, so that a few rows stay at the top at their own
    // height.
    m_rows->addStretch(1);
}

// `row` is the new widget and `old` the size of the one it replaces.
void RefinementView::easeRowHeight(QWidget* row, QSize old)
{
    const int from = old.height();
    // Opening or closing a row eases its height from the old one to the new over 0.2 seconds
    // (ease in and out), rather than jumping.
    const int to = row->hasHeightForWidth() ? row->heightForWidth(old.width()) : row->sizeHint().height();
    if (from <= 0 || from == to)
        return;
    // Pinned before the first frame, or the row could appear at its full height and then shrink
    // back.
    row->setFixedHeight(from);
    // The animation is a child of the row, so a rebuild in the middle of it deletes both and no
    // step reaches a widget that is gone.
    auto* ease = new QVariantAnimation(row);
    ease->setObjectName(QStringLiteral("SuggestionRowResize"));
    ease->setStartValue(from);
    ease->setEndValue(to);
    ease->setDuration(200);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    ease->setEasingCurve(curve);
    connect(ease, &QVariantAnimation::valueChanged, row, [row](const QVariant& value) { row->setFixedHeight(value.toInt()); });
    // setFixedHeight() sets both the minimum and the maximum. Both are released at the end, or the
    // row would keep this height when the sheet is resized and its text wraps differently.
    connect(ease, &QVariantAnimation::finished, row, [row] {
        row->setMinimumHeight(0);
        row->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    ease->start(QAbstractAnimation::DeleteWhenStopped);
}

// Starts an analysis unless one is running, so repeated clicks do nothing until it ends. The flag
// is set and the loading page shown before the coroutine starts; analyzeNow() clears the flag when
// its run completes.
void RefinementView::runAnalysis()
{
    if (!m_service || m_isAnalyzing)
        return;
    m_isAnalyzing = true;
    m_errorMessage.reset();
    refresh();
    analyzeNow();
}

// Nobody awaits the task, so failures from the service are caught here and turned into the error
// page. The dialog may be destroyed while the call is pending.
QCoro::Task<void> RefinementView::analyzeNow()
{
    // The coroutine holds its own copy of the pointer, because after the wait `this` may no longer
    // exist to read the member from. The destructor writes false through it.
    const auto alive = m_alive;
    const quint64 run = ++m_run;
    // A reanalysis after applied suggestions (or other edits) reads the document as it is now:
    // the text the sheet opened with would give suggestions the document no longer matches.
    if (m_currentText) {
        // Without a current text the last known one is analyzed.
        if (std::optional<QString> now = m_currentText())
            m_documentContent = std::move(*now);
    }
    std::optional<RefinementResult> result;
    std::exception_ptr failure;
    try {
        result = co_await m_service->analyze(m_documentContent, m_type);
    } catch (...) {
        // Only kept here, so that the check that the sheet still exists comes before any member is
        // touched, for failures as well as results.
        failure = std::current_exception();
    }
    // The order matters: when `alive` is false the sheet is gone and m_run must not be read. A run
    // that is no longer the latest leaves the state to its successor.
    if (!*alive || run != m_run)
        co_return;
    if (result) {
        // The text reported with the result is the one applySuggestion() passes along with a
        // suggestion, and the starting point for the edits that follow.
        m_expectedDocumentText = result->analyzedText;
        m_applicationNotice.reset();
        // Copied before the result is moved into its member on the next line. The sheet changes
        // this copy as suggestions are applied; the stored result supplies the summary.
        m_suggestions = result->suggestions;
        m_result = std::move(result);
        // The ids belonged to the previous list, so the new rows all start closed.
        m_expanded.clear();
    } else {
        // The provider's name goes in front of the failure: a raw value of "local model" gives
        // "[Local Model] " and then the description. Earlier suggestions and the expected text are
        // left as they were.
        const RefinementSettings settings = m_loadSettings ? m_loadSettings() : RefinementSettings{};
        m_errorMessage = QStringLiteral("[") + capitalizedWords(toRaw(settings.provider)) + QStringLiteral("] ")
            + ai::describeFailure(failure);
    }
    m_hasAnalyzed = true;
    m_isAnalyzing = false;
    refresh();
}

// Applies one suggestion through the host and keeps the others usable. The call comes from a timer
// after the click, so the index is checked again here, and a suggestion that is already applied is
// ignored. Nothing can be applied before an analysis has supplied the expected text.
void RefinementView::applySuggestion(int index)
{
    if (index < 0 || index >= int(m_suggestions.size()))
        return;
    AIRefinementSuggestion& entry = m_suggestions[std::size_t(index)];
    if (entry.isApplied || !m_expectedDocumentText || !m_onApply)
        return;
    // The host receives the expected text together with the suggestion and answers with the new
    // text, or with none when it did not apply the change.
    const ProofingCorrectionApplicationResult answer = m_onApply(entry, *m_expectedDocumentText);
    // Neither the suggestion nor the expected text is changed by a refusal. The notice stays until
    // a later suggestion is applied or an analysis succeeds.
    if (!answer.applied) {
        m_applicationNotice = staleNotice;
        refresh();
        return;
    }
    entry.isApplied = true;
    const AIRefinementSuggestion applied = entry;
    const QString updated = answer.applied->string();
    // The next suggestion is checked against the text with this change in it; with the old text
    // kept, the expectation would no longer match the document.
    m_expectedDocumentText = updated;
    m_applicationNotice.reset();
    // The edit moves the text behind it: when 10 characters at position 20 become 4, a word that
    // stood at 50 stands at 44. The range of each suggestion still waiting is therefore worked out
    // again for the updated text, while applied ones need no range any more. This has to happen
    // after every single edit, because the next one starts from these ranges.
    for (AIRefinementSuggestion& other : m_suggestions) {
        if (other.isApplied)
            continue;
        other.sourceRange = RefinementSuggestionApplier::rebasedRange(other, applied, updated);
    }
    refresh();
}

} // namespace mirefell
