/*
 * Draws the proofing column and turns clicks into calls on its model. State sits in the model: a
 * change there comes back through the changed signal, the panel is scheduled for redrawing, and
 * rebuild() makes a whole new body from what the model then holds, so the widgets keep no state
 * worth saving. The section builders run in the order they appear on screen, each adding to a
 * layout that already hangs in the body. The checks that go through a provider come from pointers
 * shared by all panels, which start-up code may set before or after a panel exists. Report export
 * stands apart, working on a copy of the result taken before the save panel opens.
 */
#include "views/editor/EditorPanelView.h"

#include "views/components/RoundedBox.h"

#include "platform/Settings.h"
#include "services/CommandCenter.h"
#include "services/export/AnalysisReportExporter.h"
#include "platform/spelling/GrammarChecker.h"
#include "platform/spelling/SpellChecker.h"
#include "services/proofreading/AIGrammarService.h"
#include "services/proofreading/AISpellingService.h"
#include "services/proofreading/CustomDictionaryManager.h"
#include "services/proofreading/RuleGrammarChecker.h"
#include "services/proofreading/WritingAnalysisService.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/editor/EditorPanelBlocks.h"
#include "views/editor/RowSlide.h"
#include "views/export/ExportFolder.h"
#include "views/export/ExportSavePanel.h"
#include "views/proofreading/DictionaryManagementView.h"
#include "views/components/ActivitySpinner.h"
#include "views/components/MenuText.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QFileDialog>
#include <QFrame>
#include <QPainter>
#include <QPropertyAnimation>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <vector>

namespace mirefell {

namespace {

// Read when a panel makes its model, so a context set later reaches models made from then on, not
// the ones already there. The pointer is borrowed: nothing here deletes it.
store::ModelContext* g_context = nullptr;
// Null until the services are handed over, in which case a new panel gets no AI spelling check.
// Like the grammar pointer below, it is borrowed and copied into the check's lambda, so the
// service has to outlive the panels that took it.
AISpellingService* g_aiSpelling = nullptr;
AIGrammarService* g_aiGrammar = nullptr;

// Plugs the AI checks into one panel's analysis. A newer analysis aborts the checks of the
// ones it overtook (this panel's only), so pauses in typing never stack provider requests.
void plugAIChecks(WritingAnalysisService& service)
{
    // One list of runs, shared by both checks and the abort step through the shared pointer, so it
    // lives as long as any of the three lambdas does. The entries are weak: the list can reach a
    // run to cancel it without keeping a finished one alive. Each call of this function makes a
    // new list, which is what keeps one panel from aborting another's checks.
    auto runs = std::make_shared<std::vector<std::weak_ptr<AICheckRun>>>();
    // The global is copied to a local because the lambda must capture a value, and a later change
    // of the global then has no effect on a check already plugged in.
    if (AISpellingService* spelling = g_aiSpelling)
        service.setAISpellingCheck([spelling, runs](QString text) {
            return spelling->attempt(std::move(text), AICheckRun::start(*runs));
        });
    if (AIGrammarService* grammar = g_aiGrammar)
        service.setAIGrammarCheck([grammar, runs](QString text) {
            return grammar->attempt(std::move(text), AICheckRun::start(*runs));
        });
    // Set even when neither service is there; the list is then empty and there is nothing to
    // cancel.
    service.setAIAbort([runs] { AICheckRun::cancelAll(*runs); });
}

// The box around the AI switches: its rounded background is painted in the theme colour in
// force, and its rows are restyled when the palette changes (a live switch of appearance).
class ProofingSwitchBox final : public QFrame {
public:
    using QFrame::QFrame;
    // Stores the step without running it, so a caller has to call restyle() once after adding its
    // steps. The steps may hold plain pointers to the box and its children, since they are
    // destroyed along with the box.
    void addRestyle(std::function<void()> step) { m_steps.push_back(std::move(step)); }
    void restyle()
    {
        // Steps run in the order they were added, then the box itself is repainted for its own
        // background.
        for (const auto& step : m_steps)
            step();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::Colors::backgroundPrimary.resolve(this));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    void changeEvent(QEvent* event) override
    {
        QFrame::changeEvent(event);
        // A step can itself cause a palette event on this box, which would come back here and
        // restyle without end. The flag drops such a nested event; the outer pass is already
        // applying the new colours.
        if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) && !m_restyling) {
            m_restyling = true;
            restyle();
            m_restyling = false;
        }
    }

private:
    std::vector<std::function<void()>> m_steps;
    bool m_restyling = false;
};

// The readability level as a small tag: its colour on a faint wash of the same colour, both
// resolved when painted so they follow the appearance in force.
class ReadabilityTag final : public QLabel {
public:
    // The size policy is fixed in both directions, so the layout gives the tag exactly its size
    // hint. Without that the wash would stretch over the whole width of the score lines.
    ReadabilityTag(const QString& text, ThemeColor color, QWidget* parent) : QLabel(text, parent), m_color(color)
    {
        setFont(AppTheme::Typography::captionSmall());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // The tag's size is its text plus the padding on both sides: a text of 60 by 12 gives 60 +
        // 2 * 8 = 76 by 12 + 2 * 4 = 20. The padding exists just in this sum, as the text is
        // painted centred in the full rectangle.
        const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
        return {text.width() + 2 * horizontalPadding, text.height() + 2 * verticalPadding};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor tone = m_color.resolve(this);
        QColor wash = tone;
        // The wash is a copy of the tone at 15 percent opacity, so the text and its background
        // cannot drift apart in hue. The tone itself stays as resolved for the text.
        wash.setAlphaF(0.15f);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        painter.setPen(tone);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 4;
    ThemeColor m_color;
};

// The small "AI" badge after a correction row whose check goes through the provider.
QLabel* aiBadge(QWidget* parent)
{
    auto* badge = new QLabel(QStringLiteral("AI"), parent);
    badge->setObjectName(QStringLiteral("AIBadge"));
    QFont font = badge->font();
    font.setPointSizeF(8);
    font.setBold(true);
    badge->setFont(font);
    badge->setContentsMargins(4, 2, 4, 2);
    // A style sheet holds fixed colour values, so unlike the painted pieces the badge does not
    // follow a palette change by itself. It gets the new colours when the panel is rebuilt. The
    // names carry the alpha channel, so a translucent theme colour stays translucent.
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 3px; }")
                             .arg(AppTheme::Colors::primaryActionForeground.resolve(parent).name(QColor::HexArgb),
                                  AppTheme::Colors::primaryAction.resolve(parent).name(QColor::HexArgb)));
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

using Section = EditorPanelModel::EditorSection;

// The colour is written into the style sheet once, so a divider also depends on the rebuild after
// a change of appearance to be drawn in the new colour.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::Colors::divider.resolve(parent).name(QColor::HexArgb)));
    return line;
}

// The standard inset of the panel's rows from its edges.
constexpr int standardInset = 12;
// A section opens and closes over this.
constexpr AnimationCurve sectionToggleCurve = AnimationCurve::easeInOut(0.2);

// A borderless symbol button in the accent colour (a disabled one is dimmed by the style).
QToolButton* tool(const QString& icon, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(SymbolIcon::icon(icon, AppTheme::Colors::accent));
    b->setIconSize(QSize(14, 14));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    return b;
}

// A plain chevron of the issue card: the symbol alone, 10 pt, in the text colour.
QToolButton* chevron(const QString& icon, const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(SymbolIcon::icon(icon));
    b->setIconSize(QSize(10, 10));
    b->setAccessibleName(name);
    b->setAutoRaise(true);
    return b;
}

// A layout inset from the panel's edges by `left, top, right, bottom`.
template <class Layout>
Layout* inset(Layout* layout, int left, int top, int right, int bottom)
{
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

// A text button of the issue card, without bezel: a suggestion chip (its text on a rounded
// fill) or a plain action in one colour. Both colours are resolved when painted, so they follow
// the appearance, and both take the muted pair while a fix runs.
class CardTextButton final : public QPushButton {
public:
    // An empty fill makes a plain action, with nothing drawn behind the text; a given fill makes a
    // chip. The padding is per side, its width for left and right and its height for top and
    // bottom. The size policy is fixed, so a button keeps to its text however much room the row
    // has.
    CardTextButton(const QString& text, ThemeColor ink, std::optional<ThemeColor> fill, QSize padding, QWidget* parent)
        : QPushButton(text, parent), m_ink(ink), m_fill(fill), m_padding(padding)
    {
        setFont(AppTheme::Typography::captionSmall());
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    ThemeColor ink() const { return m_ink; }
    std::optional<ThemeColor> fill() const { return m_fill; }
    QSize sizeHint() const override
    {
        const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
        // For a text of 50 by 13, a chip with padding 8 by 4 becomes 66 by 21, while an action
        // with padding 2 by 1 becomes 54 by 15. The base class hint would add the room of a native
        // bezel that is not drawn here.
        return {text.width() + 2 * m_padding.width(), text.height() + 2 * m_padding.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The whole button is painted here without the style's help, so the pressed and focused states
    // have to be shown by hand: pressed as a fainter ink, keyboard focus as an underline. The
    // disabled state has no look of its own; the caller passes muted colours along with disabling
    // the button.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_fill) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_fill->resolve(this));
            painter.drawRoundedRect(QRectF(rect()), 4, 4);
        }
        QColor ink = m_ink.resolve(this);
        if (isDown())
            ink.setAlphaF(ink.alphaF() * 0.6f);
        // The fading multiplies the alpha the colour already has, so an ink at 0.5 drops to 0.3
        // when pressed and does not become stronger than it was.
        painter.setPen(ink);
        QFont shown = font();
        if (hasFocus())
            shown.setUnderline(true);
        painter.setFont(shown);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    ThemeColor m_ink;
    std::optional<ThemeColor> m_fill;
    QSize m_padding;
};

// The flagged text as it stands in the document, when that is not the issue's word (the text
// moved since the analysis): the editor marks what is there, and the author should see it.
std::optional<QString> highlightedTextDiffering(const WritingIssue& issue, const QString& text)
{
    // The range counts QString units and may be stale, so it is tested before use and a range
    // outside the text gives no note. With the text "see cat now", location 4 and length 3 the
    // marked text is "cat": for the word "teh" it is returned, for "Cat" nothing is, since case is
    // ignored. A text of 6 units gives nothing, as 4 + 3 passes its end.
    const qint64 location = issue.range.location, length = issue.range.length;
    if (location < 0 || length < 0 || location + length > text.size())
        return std::nullopt;
    const QString shown = text.mid(location, length);
    if (shown.toLower() == issue.word.toLower())
        return std::nullopt;
    return shown;
}

// The progress of the background scan: a thin track with the done part in the accent colour.
class ScanProgressBar final : public QWidget {
public:
    // The fraction is held within 0 to 1, so the done part cannot be wider than the track. The
    // accessible name cuts the percentage down to a whole number: 0.756 reads as 75%. The bar does
    // not move once built; progress shows because a redraw of the panel makes a new bar.
    ScanProgressBar(double fraction, QWidget* parent) : QWidget(parent), m_fraction(std::clamp(fraction, 0.0, 1.0))
    {
        setFixedSize(120, 4);
        setAccessibleName(QStringLiteral("%1%").arg(int(m_fraction * 100)));
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        const double radius = track.height() / 2;
        painter.setBrush(AppTheme::Colors::accent.withOpacity(0.2).resolve(this));
        painter.drawRoundedRect(track, radius, radius);
        painter.setBrush(AppTheme::Colors::accent.resolve(this));
        // The done part starts at the track's left end and is measured against its 120 px: a
        // fraction of 0.5 paints 60 px. Both use the same radius, half the height, so the ends
        // match.
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * m_fraction, track.height())), radius, radius);
    }

private:
    double m_fraction;
};

// The Fix All menu's label: the symbol and the count in one ink, accent or muted while a fix runs.
class FixAllButton final : public QToolButton {
public:
    // The ink is fixed for the button's life. Going from accent to muted when a fix starts means a
    // new button from a rebuild, not a change to this one.
    FixAllButton(ThemeColor ink, QWidget* parent) : QToolButton(parent), m_ink(ink)
    {
        setFont(AppTheme::Typography::captionSmall());
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setIconSize(QSize(10, 10));
        // Set here, not only when painted, so the label's size leaves room for the symbol.
        setIcon(SymbolIcon::icon(u"arrow.triangle.2.circlepath", m_ink));
        setAutoRaise(true);
    }
    ThemeColor ink() const { return m_ink; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The style still does the drawing, but from an option changed on the way. Setting the two
        // text roles without naming a colour group covers the disabled group too, so a disabled
        // button is painted in the ink given to it and not in the style's own grey. The icon is
        // made again here so that it is in the colour now in force.
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QColor ink = m_ink.resolve(this);
        option.palette.setColor(QPalette::ButtonText, ink);
        option.palette.setColor(QPalette::WindowText, ink);
        option.icon = SymbolIcon::icon(u"arrow.triangle.2.circlepath", m_ink);
        option.features &= ~QStyleOptionToolButton::HasMenu; // a label, with no arrow of its own
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }

private:
    ThemeColor m_ink;
};

// Pairs each start of a hover with an end, even when the card is replaced under a pointer that has
// not moved. The callback gets true on entering and false on leaving or on release(), whichever
// comes first.
class HoverCard : public QFrame {
public:
    // May be empty, so each call tests it first.
    std::function<void(bool)> onHover;
    using QFrame::QFrame;

    // The card is going away (the panel is redrawn): a pointer still over it never leaves it,
    // so it lets go of what its hover started, as a leave would.
    void release()
    {
        // A card the pointer is not over must stay silent here; otherwise each redraw would report
        // the end of a hover that never began. Clearing the flag first also makes a second release
        // do nothing.
        if (!m_inside)
            return;
        m_inside = false;
        if (onHover)
            onHover(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::Colors::backgroundSecondary.resolve(this));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    void enterEvent(QEnterEvent*) override
    {
        m_inside = true;
        if (onHover)
            onHover(true);
    }
    void leaveEvent(QEvent*) override
    {
        m_inside = false;
        if (onHover)
            onHover(false);
    }

private:
    bool m_inside = false;
};

// A note of the panel: a symbol before a wrapping text in one colour, with a gap below.
struct NoteNames {
    QString line, symbol, text;
};
// Lays out the symbol and the text side by side; the text has the stretch, so it takes the free
// width and wraps within it. An empty text name leaves the label without an object name and an
// accessible name. The caller places the returned line in a layout, and may replace the margins
// set here if the note needs side insets as well.
QWidget* symbolNoteLine(QWidget* parent, const NoteNames& names, QStringView symbolName, int symbolSize,
                        const ThemeColor& colour, const QString& text, const QFont& font, int bottomInset,
                        Qt::Alignment symbolAlignment)
{
    auto* line = new QWidget(parent);
    line->setObjectName(names.line);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, bottomInset);
    row->setSpacing(6);
    auto* symbol = new QLabel(line);
    symbol->setObjectName(names.symbol);
    SymbolIcon::showOnLabel(symbol, symbolName, symbolSize, colour);
    row->addWidget(symbol, 0, symbolAlignment);
    auto* label = new ThemeLabel(text, colour, font, line);
    if (!names.text.isEmpty()) {
        label->setObjectName(names.text);
        label->setAccessibleName(text);
    }
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return line;
}

} // namespace

// Has to run before the first panel that makes its own model, since the context is handed over
// when the model is constructed and models already made are not updated.
void EditorPanelView::setModelContext(store::ModelContext* context)
{
    g_context = context;
}

void EditorPanelView::setAIServices(AISpellingService* spelling, AIGrammarService* grammar)
{
    g_aiSpelling = spelling;
    g_aiGrammar = grammar;
    // Panels the windows built before start-up got this far take the checks now.
    for (QWidget* widget : QApplication::allWidgets()) {
        // Walking all widgets finds panels in every window without keeping a register of them.
        // Each one gets a list of runs of its own, and its switches learn of the same two
        // services, so the checks and what the switches report rest on the same pair.
        if (auto* panel = qobject_cast<EditorPanelView*>(widget)) {
            plugAIChecks(panel->m_model->analysisService());
            panel->m_model->aiChecks().setServices(spelling, grammar);
        }
    }
}

// A model passed in becomes the panel's child and is deleted with it, and it keeps the services it
// came with: the AI checks are plugged in here just for a model the panel makes itself. Without a
// command centre the shared one is used, and it is settled first because making the model needs
// it.
EditorPanelView::EditorPanelView(const QString& scopeID, QWidget* parent, EditorPanelModel* model, CommandCenter* commands)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("EditorPanelView"));
    setMinimumWidth(280);
    setMaximumWidth(320);
    m_commands = commands ? commands : &CommandCenter::shared();
    m_model = model ? model : makeModel(*m_commands);
    if (model)
        model->setParent(this);
    // The scope is set before the changed signal is connected, so this step schedules no redraw;
    // the direct rebuild at the end draws the first body once the scroll area it goes into exists.
    m_model->setScopeID(scopeID);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll);
    connect(m_model, &EditorPanelModel::changed, this, &EditorPanelView::scheduleRebuild);
    rebuild();
}

EditorPanelModel* EditorPanelView::makeModel(CommandCenter& commands)
{
    // The panel's own analysis: its runs, its continuation and its result belong to this panel.
    auto* service = new WritingAnalysisService(SpellChecker::shared(), RuleGrammarChecker::shared(), Settings::standard());
    auto* model = new EditorPanelModel(*service, Settings::standard(), commands, &CustomDictionaryManager::shared(),
                                       g_context, this);
    // Deleted with the model, after the model's own teardown.
    service->setParent(model);
    plugAIChecks(*service);
    model->aiChecks().setServices(g_aiSpelling, g_aiGrammar);
    return model;
}

// Swaps the model for a new one and carries over the callbacks, the scope and whether the panel is
// active; the previous analysis and selected issue stay behind with the old model. What is carried
// over is read first, because the old model is switched off before the new one is made.
void EditorPanelView::startOver()
{
    EditorPanelModel* old = m_model;
    const EditorPanelModel::Callbacks callbacks = old->callbacks();
    const QString scopeID = old->scopeID();
    const bool active = old->isActive();
    old->cancelPendingReanalysis();
    old->setActive(false);
    // From here on a late result of the old model can no longer redraw a panel that shows the new
    // one. The connection to the new model is made after its state is restored, so restoring it
    // causes no extra redraws; the rebuild at the end covers them all.
    disconnect(old, nullptr, this, nullptr);
    m_model = makeModel(*m_commands);
    m_model->setCallbacks(callbacks);
    m_model->setScopeID(scopeID);
    m_model->setActive(active);
    connect(m_model, &EditorPanelModel::changed, this, &EditorPanelView::scheduleRebuild);
    // An analysis of the previous document still running ends with its model.
    old->deleteLater();
    rebuild();
}

// Replaces the four callbacks together, so an empty function passed here clears the one set
// before. The refinement type reaches the caller as a plain int, so that caller need not know the
// model's enum. Because of that wrapper the model holds a callable for it even when none was
// given, and the test for an empty function sits inside.
void EditorPanelView::setCallbacks(std::function<void(TextRange)> navigate,
                                   std::function<ProofingCorrectionApplicationResult(const std::vector<ProofingCorrection>&)> apply,
                                   std::function<void()> continuity, std::function<void(int)> refinement)
{
    EditorPanelModel::Callbacks callbacks;
    callbacks.onNavigateToIssue = std::move(navigate);
    callbacks.onApplyCorrections = std::move(apply);
    callbacks.onShowContinuity = std::move(continuity);
    callbacks.onShowRefinement = [refinement = std::move(refinement)](EditorPanelModel::RefinementType t) {
        if (refinement)
            refinement(int(t));
    };
    m_model->setCallbacks(std::move(callbacks));
}

// The panel is marked active first and the analysis follows at once, so showing it does not wait
// for an edit to get fresh results.
void EditorPanelView::appear()
{
    m_model->setActive(true);
    m_model->analyzeDocument();
}

void EditorPanelView::disappear()
{
    m_model->setActive(false);
    // A pending re-analysis is dropped; a running one finishes in the shared service.
    m_model->cancelPendingReanalysis();
}

void EditorPanelView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
}

QSize EditorPanelView::sizeHint() const
{
    // Between its least and greatest width the panel asks for 300.
    return {300, QWidget::sizeHint().height()};
}

void EditorPanelView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A switch of appearance: every piece is made again in the colours now in force, by a
    // hidden panel once it is shown.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // A hidden panel just notes that its colours are stale, so several changes of appearance
        // while it is hidden cost one rebuild in showEvent().
        if (isVisible())
            scheduleRebuild();
        else
            m_restyleWhenShown = true;
    }
}

void EditorPanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag is read and cleared in one step, so an ordinary show with no change of appearance
    // since the last one keeps the body as it is.
    if (std::exchange(m_restyleWhenShown, false))
        rebuild();
}

void EditorPanelView::scheduleRebuild()
{
    m_rebuild.schedule();
}

// Makes a complete new body and swaps it in, keeping the scroll offset. The order at the end
// matters: the old cards are released while m_body still points to the old body, then the bodies
// are swapped, then m_body is set to the new one so that the opening section can be looked up in
// it. Any widget pointer into the old body is dead soon after, which is why other code finds
// widgets by object name.
void EditorPanelView::rebuild()
{
    const int scroll = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // The panel's face: the secondary background behind every section, resolved when painted.
    auto* body = new RoundedBox(AppTheme::Colors::backgroundSecondary, 0);
    body->setObjectName(QStringLiteral("EditorPanelBody"));
    // One stack with no spacing; each section is a stack of its own.
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addHeader(column);
    if (const auto& notice = m_model->correctionNotice()) {
        QWidget* line = symbolNoteLine(body, {QStringLiteral("CorrectionNoticeLine"), QStringLiteral("CorrectionNoticeSymbol"),
                                              QStringLiteral("CorrectionNotice")},
                                       u"arrow.clockwise.circle", 12, AppTheme::Colors::warning, *notice,
                                       AppTheme::Typography::caption(), 6, Qt::AlignTop);
        line->setAccessibleName(*notice);
        // Replaces the margins set by the helper so the note lines up with the rows below it; the
        // bottom gap of 6 is repeated because the call sets all four sides.
        line->layout()->setContentsMargins(standardInset, 0, standardInset, 6);
        column->addWidget(line);
    }
    // The stack is added to the column before it is filled. The section builders ask their layout
    // for parentWidget(), and a nested layout finds that widget by climbing through its parent
    // layouts; one not yet attached would give null, and the new widgets would have no parent.
    const auto section = [&](int spacing, const char* name) {
        auto* stack = new QVBoxLayout;
        stack->setObjectName(QLatin1String(name));
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(spacing);
        column->addLayout(stack);
        return stack;
    };
    auto* firstDivider = new QHBoxLayout;
    firstDivider->setContentsMargins(standardInset, 0, standardInset, 0);
    firstDivider->addWidget(divider(body));
    column->addLayout(firstDivider);
    addScoreSection(section(12, "ScoreSection"));
    column->addWidget(divider(body));
    addCorrectionsSection(section(8, "CorrectionsSection"));
    column->addWidget(divider(body));
    addRefinementsSection(section(8, "RefinementsSection"));
    column->addWidget(divider(body));
    addContinuitySection(section(8, "ContinuitySection"));
    column->addWidget(divider(body));
    addInsightsSection(section(8, "InsightsSection"));
    column->addStretch(1);
    column->addSpacing(20);
    // The old body is searched before it is replaced. If the pointer rests on its issue card, the
    // release clears the highlight the hover had put in the editor, which would otherwise stay
    // there with no card left to end it. After startOver() the card still refers to the old model,
    // which is alive here because its deletion waits for the event loop.
    if (m_body)
        for (QFrame* frame : m_body->findChildren<QFrame*>(QStringLiteral("IssueNavigator")))
            if (auto* card = dynamic_cast<HoverCard*>(frame))
                card->release();
    // The scroll area deletes its current widget at once when given another, so the old body is
    // taken out first and deleted later. A rebuild can be reached while a widget of that body is
    // still handling an event, and it has to survive until that is over. On the first call there
    // is nothing to take and the pointer is null.
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(body);
    m_body = body;
    if (old)
        old->deleteLater();
    // The scroll bar holds the value within its range, so an offset past the end of a shorter body
    // lands at its bottom.
    m_scroll->verticalScrollBar()->setValue(scroll);
    openSectionJustToggled();
}

void EditorPanelView::addHeader(QVBoxLayout* column)
{
    QWidget* body = column->parentWidget();
    auto* row = new QHBoxLayout;
    row->setContentsMargins(standardInset, standardInset, standardInset, standardInset);
    row->addWidget(new ThemeLabel(tr("Proofing"), AppTheme::Colors::textPrimary, AppTheme::Typography::headlineSemibold(), body));
    row->addStretch(1);
    QToolButton* exportButton = tool(QStringLiteral("square.and.arrow.up"), tr("Export Report"), body);
    exportButton->setObjectName(QStringLiteral("ExportReportButton"));
    // The button itself exports a PDF; its arrow opens the menu of the three formats.
    exportButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(exportButton, &QToolButton::clicked, this,
            [this] { chooseReportDestination(int(AnalysisReportExporter::ExportFormat::pdf)); });
    auto* menu = new QMenu(exportButton);
    const std::tuple<const char*, QString, int> formats[] = {
        {"doc.fill", tr("Export as PDF"), int(AnalysisReportExporter::ExportFormat::pdf)},
        {"doc.text", tr("Export as Markdown"), int(AnalysisReportExporter::ExportFormat::markdown)},
        {"doc.plaintext", tr("Export as Text"), int(AnalysisReportExporter::ExportFormat::plainText)},
    };
    for (const auto& [icon, title, format] : formats) {
        QAction* a = menu->addAction(SymbolIcon::icon(QString::fromLatin1(icon)), menuText(title));
        // The format is copied under its own name because it comes from a structured binding,
        // which a lambda cannot capture directly before C++20.
        connect(a, &QAction::triggered, this, [this, format = format] { chooseReportDestination(format); });
    }
    exportButton->setMenu(menu);
    // Without a result there is nothing to export. The button is made again at the next redraw, so
    // it becomes usable when the first analysis arrives.
    exportButton->setEnabled(m_model->lastAnalysis().has_value());
    row->addWidget(exportButton);
    QToolButton* dictionary = tool(QStringLiteral("book.closed"), tr("Manage Dictionary"), body);
    connect(dictionary, &QToolButton::clicked, this, [this] {
        auto* sheet = new DictionaryManagementView(CustomDictionaryManager::shared(), this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    row->addWidget(dictionary);
    const bool analyzing = m_model->isAnalyzing();
    QToolButton* refresh = tool(analyzing ? QString() : QStringLiteral("arrow.clockwise"), tr("Refresh Analysis"), body);
    refresh->setObjectName(QStringLiteral("RefreshAnalysisButton"));
    refresh->setEnabled(!analyzing);
    if (analyzing) {
        // While the analysis runs the button is a small spinner in a 16 px frame.
        refresh->setIcon(QIcon());
        auto* frame = new QHBoxLayout(refresh);
        frame->setContentsMargins(0, 0, 0, 0);
        auto* spinner = new ActivitySpinner(ControlSize::mini, refresh);
        spinner->setObjectName(QStringLiteral("RefreshAnalysisSpinner"));
        spinner->setFixedSize(16, 16);
        frame->addWidget(spinner, 0, Qt::AlignCenter);
    }
    // Connected straight to the model in use now. A panel that starts over rebuilds its body too,
    // so the new button is tied to the new model.
    connect(refresh, &QToolButton::clicked, m_model, &EditorPanelModel::analyzeDocument);
    row->addWidget(refresh);
    column->addLayout(row);
}

// Takes the same opening of the text that the score history works with, so both name a document
// alike.
QString EditorPanelView::reportTitle(const QString& text)
{
    return EditorPanelScoreHistory::opening(text);
}

// Asks for a place, writes the report and opens it, or shows why it could not be written. The
// format chosen in the menu decides the content whatever extension the path ends in: Markdown
// saved under a .txt name is still Markdown. An empty path means the panel was cancelled, and then
// nothing is remembered or written.
void EditorPanelView::chooseReportDestination(int format)
{
    // What is exported is what stood when the export began: an analysis finishing, or typing,
    // while the save panel is open changes nothing in the report.
    if (!m_model->lastAnalysis())
        return;
    const WritingAnalysisResult analysis = *m_model->lastAnalysis();
    const QString title = reportTitle(m_model->documentText());
    const auto f = AnalysisReportExporter::ExportFormat(format);
    // The panel starts where the last export went, else in the documents folder: a bare file
    // name would put it in the folder the application was launched from.
    const bool pdf = f == AnalysisReportExporter::ExportFormat::pdf;
    const QString path = ExportSavePanel::ask(nullptr, tr("Export Analysis Report"),
                                              ExportFolder::startPath(AnalysisReportExporter::suggestedFileName(f)),
                                              pdf ? tr("PDF (*.pdf)") : tr("Text (*.md *.txt)"),
                                              pdf ? QStringList{QStringLiteral("pdf")}
                                                  : f == AnalysisReportExporter::ExportFormat::markdown
                                                  ? QStringList{QStringLiteral("md"), QStringLiteral("txt")}
                                                  : QStringList{QStringLiteral("txt"), QStringLiteral("md")});
    if (path.isEmpty())
        return;
    // The folder is remembered before writing, so the next export starts there even if this one
    // fails.
    ExportFolder::remember(path);
    QString error;
    const bool written = exportReport(analysis, title, format, path, &error);
    if (written)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    else
        showExportFailure(error);
}

// Keeps one alert at a time: an earlier one still around is scheduled for deletion before the new
// one takes its place. The alert is opened without blocking, so the function returns while it is
// still on screen. The message is shown as plain text, so a file name with angle brackets in it is
// not read as markup.
void EditorPanelView::showExportFailure(const QString& message)
{
    m_exportErrorMessage = message;
    if (m_exportFailedAlert)
        m_exportFailedAlert->deleteLater();
    auto* alert = new QMessageBox(QMessageBox::Warning, tr("Export Failed"), tr("Export Failed"), QMessageBox::NoButton,
                                  this);
    alert->setObjectName(QStringLiteral("ExportFailedAlert"));
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(message);
    alert->addButton(tr("OK"), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // The alert shows the message for as long as it is set; its one button clears it.
    connect(alert, &QMessageBox::finished, this, [this, alert] {
        // An older alert can finish after a newer one has taken its place; the comparison keeps it
        // from wiping the newer alert's message.
        if (m_exportFailedAlert == alert)
            m_exportErrorMessage.clear();
    });
    m_exportFailedAlert = alert;
    alert->open();
}

// Exports the current result as it stands, with no panel and no alert. With no analysis it returns
// false and leaves the error text untouched, so a caller cannot count on a message for that case.
bool EditorPanelView::exportReport(int format, const QString& path, QString* error)
{
    const auto& analysis = m_model->lastAnalysis();
    if (!analysis)
        return false;
    return exportReport(*analysis, reportTitle(m_model->documentText()), format, path, error);
}

// First turns the result into bytes in memory and then writes them, so a PDF that cannot be made
// fails before the target is touched. The error pointer may be null; the return value tells
// success or failure either way.
bool EditorPanelView::exportReport(const WritingAnalysisResult& copy, const QString& title, int format,
                                   const QString& path, QString* error)
{
    QByteArray data;
    switch (AnalysisReportExporter::ExportFormat(format)) {
    case AnalysisReportExporter::ExportFormat::pdf: {
        auto pdf = AnalysisReportExporter::exportAsPDF(copy, title);
        if (!pdf) {
            if (error)
                *error = pdf.error().description();
            return false;
        }
        data = *pdf;
        break;
    }
    case AnalysisReportExporter::ExportFormat::markdown:
        data = AnalysisReportExporter::exportAsMarkdown(copy, title).toUtf8();
        break;
    case AnalysisReportExporter::ExportFormat::plainText:
        data = AnalysisReportExporter::exportAsPlainText(copy, title).toUtf8();
        break;
    }
    QSaveFile file(path);
    // The three steps run in order and stop at the first that fails. QSaveFile writes to a
    // temporary file and puts it in place on commit, so a full disk or a short write leaves an
    // existing report at that path as it was. Comparing the written count with the size catches
    // both a partial write and the -1 of an error.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Adds the clickable header and, for an open section, the box for its contents. It returns the
// layout to fill, or null when the section is closed, so each caller must stop on null. Callers
// fetch their parent widget before this call, since the layout they hold is replaced by the
// result.
QVBoxLayout* EditorPanelView::addSectionHeader(QVBoxLayout* column, Section section, int overflowTop)
{
    QWidget* body = column->parentWidget();
    auto* header = new QToolButton(body);
    header->setObjectName(QStringLiteral("SectionHeader-") + EditorPanelModel::title(section));
    header->setText(EditorPanelModel::title(section));
    header->setIcon(SymbolIcon::icon(m_model->isExpanded(section) ? u"chevron.up" : u"chevron.down"));
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The reversed direction puts the chevron after the title instead of before it.
    header->setLayoutDirection(Qt::RightToLeft);
    header->setAutoRaise(true);
    QFont font = AppTheme::Typography::bodySmall();
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(header, &QToolButton::clicked, this, [this, section] { toggleSection(section); });
    auto* padded = new QHBoxLayout;
    padded->setContentsMargins(standardInset, 8, standardInset, 8);
    padded->addWidget(header);
    column->addLayout(padded);
    if (!m_model->isExpanded(section))
        return nullptr;
    // The section's body, in a box of its own so that it can open and close as one.
    auto* content = new QWidget(body);
    content->setObjectName(QStringLiteral("SectionBody-") + EditorPanelModel::title(section));
    auto* lines = new QVBoxLayout(content);
    // The box clips what it holds, so a row drawing above its top gets that room inside it,
    // taken from the header's space: the rows stand where they would without it.
    padded->setContentsMargins(standardInset, 8, standardInset, 8 - overflowTop);
    lines->setContentsMargins(0, overflowTop, 0, 0);
    lines->setSpacing(column->spacing());
    column->addWidget(content);
    return lines;
}

// Opening and closing run in opposite orders. To open, the model changes first and the redraw that
// follows plays the growth, because the contents do not exist until then. To close, the existing
// contents fold first and the model changes afterwards, as the redraw takes them away. Hidden
// panels and reduced motion skip the animation and change the model at once.
void EditorPanelView::toggleSection(Section section)
{
    const bool animate = isVisible() && !AccessibilitySettings::shared().reduceMotion();
    if (!m_model->isExpanded(section)) {
        // Opens on the next drawing, growing from nothing.
        if (animate)
            m_opening = section;
        m_model->toggleSection(section);
        return;
    }
    QWidget* content = m_body ? m_body->findChild<QWidget*>(QStringLiteral("SectionBody-") + EditorPanelModel::title(section))
                              : nullptr;
    if (!animate || !content) {
        m_model->toggleSection(section);
        return;
    }
    // A second click during the fold is ignored; it would otherwise start another animation on the
    // same height. The mark sits on the contents widget, so it disappears with it.
    if (content->property("closing").toBool())
        return;
    content->setProperty("closing", true);
    // Folds to nothing, then leaves the open sections; a drawing that replaces it meanwhile
    // ends the fold at once.
    auto* fold = new QPropertyAnimation(content, "maximumHeight", content);
    fold->setStartValue(content->height());
    fold->setEndValue(0);
    fold->setDuration(sectionToggleCurve.durationMs());
    fold->setEasingCurve(sectionToggleCurve.easingCurve());
    // Two signals can end the fold, the animation finishing and the contents being destroyed by a
    // redraw, and normally both arrive. The shared flag lets the first one through. Without it the
    // late destroyed signal could close a section the user had opened again in the meantime. The
    // test of the model covers a section closed in some other way during the fold.
    auto done = std::make_shared<bool>(false);
    const auto close = [model = QPointer<EditorPanelModel>(m_model), section, done] {
        if (std::exchange(*done, true) || !model || !model->isExpanded(section))
            return;
        model->toggleSection(section);
    };
    connect(fold, &QAbstractAnimation::finished, this, close);
    connect(content, &QObject::destroyed, this, close);
    fold->start(QAbstractAnimation::DeleteWhenStopped);
}

void EditorPanelView::openSectionJustToggled()
{
    // Taken and cleared together, so one opening is animated once and later redraws show the
    // section at full height. If the section's box is not in the new body, the mark is simply
    // dropped.
    const std::optional<Section> section = std::exchange(m_opening, std::nullopt);
    if (!section || !m_body)
        return;
    QWidget* content = m_body->findChild<QWidget*>(QStringLiteral("SectionBody-") + EditorPanelModel::title(*section));
    if (!content)
        return;
    auto* slide = new RowSlide(*content, [] { return true; }, content, sectionToggleCurve);
    // Hidden before the slide starts, so the section does not flash at full height first. The
    // slide is given the contents as its parent and ends with them if another redraw replaces the
    // body.
    content->setVisible(false);
    slide->slide(true, true, m_scroll->viewport()->width());
}

// Gives an empty string when the history has no trend yet, and the caller then leaves the arrow
// out. A trend of 3 gives the rising arrow; 0 and -2 both give the falling one. The caller
// compares this name to pick the colour, so a change of symbol here has to be made there too.
QString EditorPanelView::trendSymbol() const
{
    const auto trend = m_model->scoreHistory().trend();
    if (!trend)
        return {};
    // Only a rising week counts as progress; a flat one is shown as falling.
    return *trend > 0 ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.down.right");
}

// Shows one of three states: a hint when there is no result and none is coming, a spinner while
// the first analysis runs, and otherwise the score. A result already there stays on screen during
// a new analysis, because the running state is looked at just when there is no result.
void EditorPanelView::addScoreSection(QVBoxLayout* column)
{
    QWidget* body = column->parentWidget();
    column = addSectionHeader(column, Section::score, EditorScoreRing::strokeOverflow);
    if (!column)
        return;
    const auto& analysis = m_model->lastAnalysis();
    if (!analysis) {
        if (!m_model->isAnalyzing()) {
            auto* hint = new ThemeLabel(tr("Click refresh to analyze"), AppTheme::Colors::textTertiary,
                                        AppTheme::Typography::caption(), body);
            hint->setObjectName(QStringLiteral("ScoreWaiting"));
            auto* padded = inset(new QHBoxLayout, standardInset, standardInset, standardInset, standardInset);
            padded->addWidget(hint);
            column->addLayout(padded);
            return;
        }
        auto* waiting = inset(new QHBoxLayout, standardInset, standardInset, standardInset, standardInset);
        waiting->setSpacing(8);
        auto* spinner = new ActivitySpinner(ControlSize::regular, body);
        spinner->setObjectName(QStringLiteral("ScoreSpinner"));
        spinner->setScale(0.8);
        waiting->addWidget(spinner, 0, Qt::AlignVCenter);
        auto* text = new ThemeLabel(tr("Analyzing..."), AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), body);
        text->setObjectName(QStringLiteral("ScoreWaiting"));
        waiting->addWidget(text, 0, Qt::AlignVCenter);
        waiting->addStretch(1);
        column->addLayout(waiting);
        return;
    }
    auto* row = inset(new QHBoxLayout, standardInset, 0, standardInset, 12);
    row->setSpacing(16);
    // The ring is placed by its 70 pt frame, not by its full painted size, so the text beside it
    // and the gap of 16 are measured from the stroke's centre line. The 4 pt drawn above that
    // frame is the room asked for in the header call.
    row->addItem(EditorScoreRing::frameItem(new EditorScoreRing(analysis->editorScore, body)));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    auto* band = new QHBoxLayout;
    band->setSpacing(4);
    band->addWidget(new ThemeLabel(EditorPanelModel::scoreBand(analysis->editorScore), AppTheme::Colors::textPrimary,
                                   AppTheme::Typography::bodySmall(), body));
    if (const QString trend = trendSymbol(); !trend.isEmpty()) {
        auto* arrow = new QLabel(body);
        arrow->setObjectName(QStringLiteral("ScoreTrend"));
        arrow->setAccessibleName(trend);
        const ThemeColor tone = trend == QStringLiteral("arrow.up.right") ? AppTheme::Colors::success : AppTheme::Colors::error;
        SymbolIcon::showOnLabel(arrow, trend, 10, tone);
        band->addWidget(arrow);
    }
    band->addStretch(1);
    lines->addLayout(band);
    lines->addWidget(new ThemeLabel(tr("%1 issues found").arg(analysis->totalIssueCount()), AppTheme::Colors::textSecondary,
                                    AppTheme::Typography::caption(), body));
    const double ease = analysis->documentStats.fleschReadingEase;
    auto* readability = new ReadabilityTag(analysis->documentStats.readabilityLevel(), readabilityColor(ease), body);
    readability->setObjectName(QStringLiteral("ReadabilityBadge"));
    lines->addWidget(readability);
    // A partial result is either still being continued, shown with the percentage and a bar, or
    // has stopped there, shown by a plain note. Both the label and the bar use one reading of the
    // progress, so they agree. The percentage is cut, not rounded: 0.999 shows 99%.
    if (analysis->isPartialAnalysis) {
        if (m_model->analysisService().isContinuingAnalysis()) {
            const double progress = m_model->analysisService().analysisProgress();
            auto* scanning = new QHBoxLayout;
            scanning->setSpacing(4);
            auto* spinner = new ActivitySpinner(ControlSize::regular, body);
            spinner->setObjectName(QStringLiteral("ScanSpinner"));
            spinner->setScale(0.5);
            spinner->setInk(AppTheme::Colors::textTertiary);
            spinner->setFixedSize(12, 12);
            scanning->addWidget(spinner, 0, Qt::AlignVCenter);
            scanning->addWidget(new ThemeLabel(tr("Scanning document..."), AppTheme::Colors::textTertiary,
                                               AppTheme::Typography::captionSmall(), body), 0, Qt::AlignVCenter);
            auto* percent = new ThemeLabel(QStringLiteral("%1%").arg(int(progress * 100)), AppTheme::Colors::accent,
                                           AppTheme::Typography::captionSmall(), body);
            percent->setObjectName(QStringLiteral("ScanPercent"));
            scanning->addWidget(percent, 0, Qt::AlignVCenter);
            scanning->addStretch(1);
            lines->addLayout(scanning);
            auto* bar = new ScanProgressBar(progress, body);
            bar->setObjectName(QStringLiteral("ScanProgress"));
            lines->addWidget(bar);
        } else {
            lines->addWidget(new ThemeLabel(tr("Partial analysis"), AppTheme::Colors::textTertiary,
                                            AppTheme::Typography::captionSmall(), body));
        }
    }
    row->addLayout(lines, 1);
    column->addLayout(row);
}

// Builds the filter chips, the AI switches, any notes on unavailable checks, the two correction
// rows and the card of the selected issue. The chips and switches come before the test for a
// result, so they can be used before the first analysis is there.
void EditorPanelView::addCorrectionsSection(QVBoxLayout* column)
{
    QWidget* body = column->parentWidget();
    column = addSectionHeader(column, Section::corrections);
    if (!column)
        return;
    auto* chips = inset(new QHBoxLayout, standardInset, 0, standardInset, 6);
    chips->setSpacing(6);
    for (auto type : {EditorPanelModel::IssueFilterType::all, EditorPanelModel::IssueFilterType::spelling,
                      EditorPanelModel::IssueFilterType::grammar}) {
        QPushButton* chip = makeFilterChip(EditorPanelModel::toRaw(type), m_model->filterType() == type,
                                           m_model->countForFilterType(type),
                                           [this, type] { m_model->setFilterType(type); }, body);
        chip->setObjectName(QStringLiteral("FilterChip-") + EditorPanelModel::toRaw(type));
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    addAISwitches(column);
    // The reason for a failed check is used twice: for the note here and for the title and colour
    // of the row further down. A row then says the check is unavailable, where a count of 0 alone
    // would look like a text without mistakes.
    const std::optional<QString> spellingDown = m_model->aiChecks().spellingUnavailable();
    const std::optional<QString> grammarDown = m_model->aiChecks().grammarUnavailable();
    if (spellingDown) {
        auto* note = new ThemeLabel(tr("AI spelling unavailable: ") + *spellingDown, AppTheme::Colors::warning,
                                    AppTheme::Typography::captionSmall(), body);
        note->setObjectName(QStringLiteral("AISpellingUnavailable"));
        note->setWordWrap(true);
        auto* padded = inset(new QHBoxLayout, standardInset, 0, standardInset, 0);
        padded->addWidget(note);
        column->addLayout(padded);
    }
    if (grammarDown) {
        auto* note = new ThemeLabel(tr("AI grammar unavailable: ") + *grammarDown, AppTheme::Colors::warning,
                                    AppTheme::Typography::captionSmall(), body);
        note->setObjectName(QStringLiteral("AIGrammarUnavailable"));
        note->setWordWrap(true);
        auto* padded = inset(new QHBoxLayout, standardInset, 0, standardInset, 0);
        padded->addWidget(note);
        column->addLayout(padded);
    }
    const auto& analysis = m_model->lastAnalysis();
    if (!analysis) {
        auto* padded = inset(new QHBoxLayout, standardInset, standardInset, standardInset, standardInset);
        padded->addWidget(new ThemeLabel(tr("No corrections to show"), AppTheme::Colors::textTertiary,
                                         AppTheme::Typography::caption(), body));
        column->addLayout(padded);
        return;
    }
    // The note and the two rows: a column with spacing 6, inset horizontally.
    auto* rowsColumn = inset(new QVBoxLayout, standardInset, 0, standardInset, 0);
    rowsColumn->setSpacing(6);
    column->addLayout(rowsColumn);
    if (analysis->isPartialAnalysis) {
        QWidget* note = symbolNoteLine(body, {QStringLiteral("PartialAnalysisNote"), QStringLiteral("PartialAnalysisSymbol"), {}},
                                       u"info.circle", 11, AppTheme::Colors::textTertiary,
                                       tr("Showing issues from first portion of document"),
                                       AppTheme::Typography::captionSmall(), 4, {});
        rowsColumn->addWidget(note);
    }
    const qint64 spelling = qint64(analysis->spellingIssues.size());
    const qint64 grammar = qint64(analysis->grammarIssues.size());
    // A row with the "AI" badge after it while its check goes through the provider.
    const auto addRow = [&](QPushButton* row, bool ai) {
        if (!ai) {
            rowsColumn->addWidget(row);
            return;
        }
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        line->addWidget(row, 1);
        line->addSpacing(4);
        line->addWidget(aiBadge(body), 0, Qt::AlignVCenter);
        rowsColumn->addLayout(line);
    };
    QPushButton* spellingRow = makeCorrectionTypeRow(
        QStringLiteral("textformat.abc"), spellingDown ? tr("Spelling unavailable") : tr("Spelling"), spelling,
        spellingDown ? AppTheme::Colors::warning : spelling > 0 ? AppTheme::Colors::error : AppTheme::Colors::success,
        [this] {
            // The issues are read at the click, not copied when the row is drawn, so the session
            // starts with the result the model holds at that moment. The whole list of that kind
            // is passed, whichever filter chip is selected.
            if (const auto& a = m_model->lastAnalysis())
                m_model->startCorrectionSession(a->spellingIssues);
        },
        body);
    spellingRow->setObjectName(QStringLiteral("SpellingRow"));
    addRow(spellingRow, m_model->aiChecks().useAISpelling());
    QPushButton* grammarRow = makeCorrectionTypeRow(
        QStringLiteral("text.alignleft"), grammarDown ? tr("Grammar unavailable") : tr("Grammar"), grammar,
        grammarDown || grammar > 0 ? AppTheme::Colors::warning : AppTheme::Colors::success,
        [this] {
            if (const auto& a = m_model->lastAnalysis())
                m_model->startCorrectionSession(a->grammarIssues);
        },
        body);
    grammarRow->setObjectName(QStringLiteral("GrammarRow"));
    addRow(grammarRow, m_model->aiChecks().useAIGrammar());
    if (const auto& issue = m_model->selectedIssue()) {
        auto* navigator = new QVBoxLayout;
        navigator->setContentsMargins(0, 0, 0, 0);
        navigator->setSpacing(8);
        // Attached before it is filled, so that addNavigator() can find the parent widget for the
        // card through it.
        column->addLayout(navigator);
        addNavigator(navigator, *issue);
    }
    column->addSpacing(8);
}

void EditorPanelView::addAISwitches(QVBoxLayout* column)
{
    QWidget* body = column->parentWidget();
    auto* box = new ProofingSwitchBox(body);
    box->setObjectName(QStringLiteral("AISwitches"));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(6);
    // The setter is passed as a pointer to a member function, so both switches share this code and
    // differ just in name, label, state and setter.
    const auto addSwitch = [&](const QString& name, const QString& label, bool on, void (EditorPanelAIChecks::*set)(bool)) {
        // The label, the symbol then the caption, with the switch after it at the row's end.
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* sparkles = new QLabel(box);
        row->addWidget(sparkles);
        auto* caption = new ThemeLabel(label, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), box);
        caption->setObjectName(name + QStringLiteral("Label"));
        row->addWidget(caption);
        row->addStretch(1);
        auto* toggle = new SmallSwitch(box);
        toggle->setObjectName(name);
        toggle->setAccessibleName(label);
        // The state is set before the toggled signal is connected; done afterwards, drawing a
        // switch that is on would count as a click and write the setting again.
        toggle->setChecked(on);
        // Resolved again whenever the palette changes, so a live switch of appearance restyles it.
        box->addRestyle([box, sparkles, on] {
            sparkles->setPixmap(SymbolIcon::pixmap(QStringLiteral("sparkles"), 11,
                                                   (on ? AppTheme::Colors::accent : AppTheme::Colors::textSecondary).resolve(box),
                                                   box->devicePixelRatioF()));
        });
        // The rebuild this starts replaces the switch, so the change runs once the click is over.
        connect(toggle, &QAbstractButton::toggled, this, [checks = QPointer<EditorPanelAIChecks>(&m_model->aiChecks()), set](bool value) {
            QTimer::singleShot(0, checks, [checks, set, value] {
                if (checks)
                    (checks.data()->*set)(value);
            });
        });
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        rows->addLayout(row);
    };
    addSwitch(QStringLiteral("AISpellingSwitch"), tr("AI-Powered Spelling"), m_model->aiChecks().useAISpelling(),
              &EditorPanelAIChecks::setUseAISpelling);
    addSwitch(QStringLiteral("AIGrammarSwitch"), tr("AI-Powered Grammar"), m_model->aiChecks().useAIGrammar(),
              &EditorPanelAIChecks::setUseAIGrammar);
    // The symbols have no picture until the steps run; without this call they would stay blank
    // until the next change of appearance.
    box->restyle();
    auto* padded = inset(new QHBoxLayout, standardInset, 0, standardInset, 6);
    padded->addWidget(box);
    column->addLayout(padded);
}

// Builds the card for one issue. The button handlers copy the issue and the suggestion they act
// on, because the reference passed in belongs to the model and can change or end when the
// selection moves, while the card still stands.
void EditorPanelView::addNavigator(QVBoxLayout* column, const WritingIssue& issue)
{
    QWidget* body = column->parentWidget();
    auto* card = new HoverCard(body);
    card->setObjectName(QStringLiteral("IssueNavigator"));
    // Hovering marks the issue in the editor and leaving takes the mark away. The weak pointer is
    // needed because the card may outlast its model for a moment when the panel starts over.
    card->onHover = [model = QPointer<EditorPanelModel>(m_model)](bool inside) {
        if (!model)
            return;
        if (inside)
            model->highlightSelectedIssue();
        else
            model->clearHighlight();
    };
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(12, 12, 12, 12);
    lines->setSpacing(6);
    auto* top = new QHBoxLayout;
    const bool spelling = issue.type == WritingIssue::IssueType::spelling;
    auto* kind = new QLabel(card);
    kind->setObjectName(QStringLiteral("IssueKindSymbol"));
    const QString kindSymbol = spelling ? QStringLiteral("textformat.abc") : QStringLiteral("text.alignleft");
    kind->setProperty("symbol", kindSymbol);
    kind->setAccessibleName(spelling ? tr("Spelling") : tr("Grammar"));
    SymbolIcon::showOnLabel(kind, kindSymbol, 12, spelling ? AppTheme::Colors::error : AppTheme::Colors::warning);
    top->addWidget(kind, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QFont wordFont = AppTheme::Typography::bodySmall();
    wordFont.setWeight(QFont::Medium);
    auto* word = new ThemeLabel(issue.word, AppTheme::Colors::textPrimary, wordFont, card);
    word->setObjectName(QStringLiteral("IssueWord"));
    names->addWidget(word);
    if (const auto shown = highlightedTextDiffering(issue, m_model->documentText())) {
        auto* marked = new ThemeLabel(tr("Highlighting: ") + QLatin1Char('"') + *shown + QLatin1Char('"'),
                                      AppTheme::Colors::warning, AppTheme::Typography::captionSmall(), card);
        marked->setObjectName(QStringLiteral("IssueHighlighting"));
        marked->setWordWrap(true);
        names->addWidget(marked);
    }
    top->addLayout(names, 1); // the word's column takes the free width, so the marked text stays on one line
    top->setSpacing(6);
    QToolButton* up = chevron(QStringLiteral("chevron.up"), tr("Previous Issue"), card);
    up->setObjectName(QStringLiteral("PreviousIssueButton"));
    connect(up, &QToolButton::clicked, this, [this] { m_model->stepAnalysisIssue(false); });
    // The total covers spelling and grammar together, as stepping goes through the analysis issues
    // and not one kind. The index counts from 0, so index 2 among 7 issues reads "3/7".
    const qint64 total = m_model->lastAnalysis() ? m_model->lastAnalysis()->totalIssueCount() : 0;
    top->addWidget(up);
    top->addWidget(new ThemeLabel(QStringLiteral("%1/%2").arg(m_model->analysisService().currentIssueIndex() + 1).arg(total),
                                  AppTheme::Colors::textTertiary, AppTheme::Typography::captionSmall(), card));
    QToolButton* down = chevron(QStringLiteral("chevron.down"), tr("Next Issue"), card);
    down->setObjectName(QStringLiteral("NextIssueButton"));
    connect(down, &QToolButton::clicked, this, [this] { m_model->stepAnalysisIssue(true); });
    top->addWidget(down);
    lines->addLayout(top);
    if (issue.description) {
        auto* d = new ThemeLabel(*issue.description, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), card);
        d->setWordWrap(true);
        lines->addWidget(d);
    }
    // The sentence is shown for grammar issues when it adds something: if the context equals the
    // flagged text apart from case, it would just print the same words twice.
    if (issue.type == WritingIssue::IssueType::grammar && issue.context &&
        issue.context->compare(issue.word, Qt::CaseInsensitive) != 0) {
        auto* sentence = new QVBoxLayout;
        sentence->setObjectName(QStringLiteral("InSentence"));
        sentence->setSpacing(2);
        sentence->addWidget(new ThemeLabel(tr("In sentence"), AppTheme::Colors::textTertiary, AppTheme::Typography::captionSmall(), card));
        auto* c = new ThemeLabel(QStringLiteral("\u201C%1\u201D").arg(*issue.context), AppTheme::Colors::textSecondary,
                                 AppTheme::Typography::caption(), card);
        c->setWordWrap(true);
        c->setMaximumLines(3);
        sentence->addWidget(c);
        lines->addLayout(sentence);
    }
    // Read once for the whole card, so all its parts agree. While a fix runs, the chips, the Fix
    // All menu and the actions are disabled, so a second change cannot start from this card; the
    // arrows to the previous and next issue stay usable.
    const bool busy = m_model->isApplyingCorrection();
    if (!issue.suggestions.isEmpty()) {
        auto* head = new QHBoxLayout;
        head->setContentsMargins(0, 4, 0, 0);
        head->setSpacing(6);
        head->addWidget(new ThemeLabel(tr("Suggestions:"), AppTheme::Colors::textSecondary,
                                       AppTheme::Typography::captionSemibold(), card));
        if (busy) {
            auto* spinner = new ActivitySpinner(ControlSize::mini, card);
            spinner->setObjectName(QStringLiteral("CorrectionSpinner"));
            spinner->setFixedSize(12, 12);
            head->addWidget(spinner, 0, Qt::AlignVCenter);
        }
        head->addStretch(1);
        const int occurrences = m_model->occurrenceCount(issue);
        // Offered for spelling alone, and from two occurrences on, since with one the chips below
        // do the same work.
        if (issue.type == WritingIssue::IssueType::spelling && occurrences >= 2) {
            auto* fixAll = new FixAllButton(busy ? AppTheme::Colors::textTertiary : AppTheme::Colors::accent, card);
            fixAll->setObjectName(QStringLiteral("FixAllMenu"));
            fixAll->setText(tr("Fix All (%1)").arg(occurrences));
            fixAll->setToolTip(tr("Fix all %1 occurrences of '%2' - click to choose replacement").arg(occurrences).arg(issue.word));
            fixAll->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(fixAll);
            // At most the first five suggestions are listed, here and in the chips below, so both
            // offer the same choice. Of seven the last two are left out; with three, mid() just
            // returns the three.
            for (const QString& s : issue.suggestions.mid(0, 5)) {
                QAction* a = menu->addAction(menuText(s));
                connect(a, &QAction::triggered, this, [this, issue, s] { m_model->fixAllOccurrences(issue, s); });
            }
            fixAll->setMenu(menu);
            fixAll->setEnabled(!busy);
            head->addWidget(fixAll);
        }
        lines->addLayout(head);
        auto* chipsHost = new QWidget(card);
        // The chips wrap to further rows where the card is too narrow, with 6 between them. The
        // host widget is there because the flow layout computes its height from the width it is
        // given.
        auto* flow = new SuggestionFlowLayout(chipsHost, 6);
        for (const QString& s : issue.suggestions.mid(0, 5)) {
            auto* chip = busy ? new CardTextButton(s, AppTheme::Colors::textTertiary, AppTheme::Colors::backgroundTertiary,
                                                   QSize(8, 4), chipsHost)
                              : new CardTextButton(s, AppTheme::Colors::accent, AppTheme::Colors::accentBackground,
                                                   QSize(8, 4), chipsHost);
            chip->setObjectName(QStringLiteral("SuggestionChip"));
            chip->setEnabled(!busy);
            connect(chip, &QPushButton::clicked, this, [this, issue, s] { m_model->applySuggestion(issue, s); });
            flow->addWidget(chip);
        }
        lines->addWidget(chipsHost);
    }
    // The actions: one row with spacing 8, 6 below the suggestions.
    auto* actionsHost = new QWidget(card);
    actionsHost->setObjectName(QStringLiteral("IssueActions"));
    auto* actions = new QHBoxLayout(actionsHost);
    actions->setSpacing(8);
    actions->setContentsMargins(0, 6, 0, 0);
    // Makes an action as a bare text button: no fill, and small padding so the row fits the narrow
    // panel. The handler is a template parameter, so each action passes its own lambda.
    const auto action = [&](const QString& title, const char* name, ThemeColor ink, auto handler) {
        auto* b = new CardTextButton(title, ink, std::nullopt, QSize(2, 1), actionsHost);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(!busy);
        connect(b, &QPushButton::clicked, this, handler);
        actions->addWidget(b);
    };
    action(tr("Ignore Once"), "IgnoreOnce", AppTheme::Colors::textSecondary, [this, issue] { m_model->ignoreOnce(issue); });
    // Ignoring all occurrences and adding to the dictionary act on a word, so a grammar issue,
    // which flags a passage, gets just the single ignore.
    if (issue.type == WritingIssue::IssueType::spelling) {
        action(tr("Ignore All"), "IgnoreAll", AppTheme::Colors::textSecondary, [this, issue] { m_model->ignoreAllOccurrences(issue); });
        action(tr("Add to Dictionary"), "AddToDictionary", AppTheme::Colors::accent, [this, issue] { m_model->addToDictionaryAndContinue(issue); });
    }
    actions->addStretch(1);
    lines->addWidget(actionsHost);
    auto* padded = inset(new QHBoxLayout, standardInset, 0, standardInset, 0);
    padded->addWidget(card);
    column->addLayout(padded);
}

void EditorPanelView::addRefinementsSection(QVBoxLayout* column)
{
    QWidget* body = column->parentWidget();
    column = addSectionHeader(column, Section::refinements);
    if (!column)
        return;
    const std::tuple<const char*, EditorPanelModel::RefinementType, QString> rows[] = {
        {"arrow.down.right.and.arrow.up.left", EditorPanelModel::RefinementType::conciseness, tr("Tighten your prose")},
        {"eye", EditorPanelModel::RefinementType::clarity, tr("Improve readability")},
        {"person.text.rectangle", EditorPanelModel::RefinementType::formality, tr("Professional tone")},
    };
    auto* rowsColumn = inset(new QVBoxLayout, standardInset, 0, standardInset, 8);
    rowsColumn->setObjectName(QStringLiteral("RefinementRows"));
    rowsColumn->setSpacing(6);
    for (const auto& [icon, type, subtitle] : rows) {
        // The rows are passed as available whether or not there is a result, so they can be used
        // before the first analysis. The type is copied into the handler because it comes from a
        // structured binding.
        QPushButton* row = makeRefinementRow(QString::fromLatin1(icon), EditorPanelModel::refinementTitle(type), subtitle,
                                             true, [this, type = type] { m_model->showRefinement(type); }, body);
        row->setObjectName(QStringLiteral("RefinementRow-") + EditorPanelModel::refinementTitle(type));
        rowsColumn->addWidget(row);
    }
    column->addLayout(rowsColumn);
}

void EditorPanelView::addContinuitySection(QVBoxLayout* column)
{
    QWidget* body = column->parentWidget();
    column = addSectionHeader(column, Section::continuity);
    if (!column)
        return;
    QPushButton* row = makeRefinementRow(QStringLiteral("checkmark.shield"), tr("Check Continuity"),
                                         tr("Find narrative inconsistencies"), true, [this] { m_model->showContinuity(); }, body);
    row->setObjectName(QStringLiteral("CheckContinuityRow"));
    // The row sits on a rounded card, the face of the insights' stat cards.
    auto* card = new EditorStatCardSurface(body);
    card->setObjectName(QStringLiteral("CheckContinuityCard"));
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(8, 2, 8, 2);
    // The row was made with the panel's body as parent, before the card existed, and moves into
    // the card here.
    row->setParent(card);
    inside->addWidget(row);
    auto* padded = inset(new QHBoxLayout, standardInset, 0, standardInset, 8);
    padded->addWidget(card);
    column->addLayout(padded);
}

void EditorPanelView::addInsightsSection(QVBoxLayout* column)
{
    QWidget* body = column->parentWidget();
    column = addSectionHeader(column, Section::insights);
    if (!column)
        return;
    const auto& analysis = m_model->lastAnalysis();
    auto* insights = inset(new QVBoxLayout, standardInset, 0, standardInset, 8);
    insights->setSpacing(8);
    column->addLayout(insights);
    // From here on the name stands for the inset column, so all that follows, the note for a
    // missing result included, gets the same side margins. It was attached to the section first,
    // so its widgets land in the section's box.
    column = insights;
    if (!analysis) {
        column->addWidget(new ThemeLabel(tr("No statistics available"), AppTheme::Colors::textTertiary,
                                         AppTheme::Typography::caption(), body));
        return;
    }
    const WritingStatistics& s = analysis->documentStats;
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(8);
    grid->addWidget(makeStatCard(tr("Words"), QString::number(s.wordCount), body), 0, 0);
    grid->addWidget(makeStatCard(tr("Characters"), QString::number(s.characterCount), body), 0, 1);
    grid->addWidget(makeStatCard(tr("Sentences"), QString::number(s.sentenceCount), body), 1, 0);
    grid->addWidget(makeStatCard(tr("Paragraphs"), QString::number(s.paragraphCount), body), 1, 1);
    column->addLayout(grid);
    column->addWidget(divider(body));
    auto* row = new QHBoxLayout;
    row->addWidget(makeInsightRow(QStringLiteral("clock"), tr("Reading"), tr("%1 min").arg(s.readingTimeMinutes), body));
    row->addStretch(1);
    row->addWidget(makeInsightRow(QStringLiteral("speaker.wave.2"), tr("Speaking"), tr("%1 min").arg(s.speakingTimeMinutes), body));
    row->addStretch(1);
    // The tilde marks the page count as an estimate.
    row->addWidget(makeInsightRow(QStringLiteral("doc.text"), tr("Pages"), QStringLiteral("~%1").arg(s.pageEstimate), body));
    column->addLayout(row);
    column->addWidget(divider(body));
    auto* readability = new QHBoxLayout;
    readability->addWidget(new ThemeLabel(tr("Readability"), AppTheme::Colors::textPrimary, AppTheme::Typography::caption(), body));
    readability->addStretch(1);
    // One decimal is shown, so a grade of 7.46 reads "Grade 7.5".
    readability->addWidget(new ThemeLabel(tr("Grade %1").arg(QString::number(s.fleschKincaidGrade, 'f', 1)),
                                          AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), body));
    column->addLayout(readability);
    // The bar takes the reading ease, where higher means easier, while the grade above it rises
    // with difficulty, so the two move in opposite directions. The knob travels over the bar's
    // width less 12: at an ease of 60 in a bar 212 wide it stands at 0.6 * 200 = 120. The labels
    // below therefore run from difficult at the left to easy at the right.
    column->addWidget(new ReadabilityBar(s.fleschReadingEase, body));
    auto* scale = new QHBoxLayout;
    scale->addWidget(new ThemeLabel(tr("Difficult"), AppTheme::Colors::textTertiary, AppTheme::Typography::captionSmall(), body));
    scale->addStretch(1);
    scale->addWidget(new ThemeLabel(tr("Easy"), AppTheme::Colors::textTertiary, AppTheme::Typography::captionSmall(), body));
    column->addLayout(scale);
}

} // namespace mirefell
