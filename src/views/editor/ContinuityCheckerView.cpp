/*
 * Runs a continuity check over a document's text in a dialog and lists the issues found, or opens
 * on the stored issues around one focused issue. The visible page follows from the state alone:
 * page() derives it from the checking flag, the error message, the checked flag and the issue
 * list, and refresh() brings it to the front. runCheck() starts the coroutine performCheck(),
 * which later hands its result to finishCheck() or failCheck(), unless the dialog has gone by
 * then. Code that changes the issue list must call fillList() before refresh(), because the rows,
 * badges and count are rebuilt only there.
 */
#include "views/editor/ContinuityCheckerView.h"

#include "models/ai/AISettings.h"
#include "models/story/EntityProfile.h"
#include "models/writing/Manuscript.h"
#include "platform/store/ModelContext.h"
#include "services/ai/providers/AIServiceTypes.h"
#include "services/ai/checks/ContinuityCheckerService.h"
#include "theme/AppAccessibility.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/editor/AnalysisSheetPages.h"
#include "views/editor/RowSlide.h"

#include <QAccessibleWidget>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace mirefell {

namespace {

// One place for the colours, shared by a row's icon, its dot and the header's badges, so the three
// agree for a given severity.
ThemeColor severityColor(IssueSeverity severity)
{
    switch (severity) {
    case IssueSeverity::error: return AppTheme::Colors::error;
    case IssueSeverity::warning: return AppTheme::Colors::warning;
    case IssueSeverity::info: return AppTheme::Colors::textSecondary;
    }
    // Reached only by a value outside the three enumerators, which is then shown as a warning.
    return AppTheme::Colors::warning;
}

// The pages stand in a wide column; their texts run the column's full width.
const AnalysisSheetPages::Spacing continuitySpacing{QMargins(32, 24, 32, 24), QMargins()};

// Adds an "s" for any count but 1: 1 gives "1 issue", 0 gives "0 issues". The word and the suffix
// go in through one two-argument arg() call, so a "%" with a digit inside the word is not taken
// for a placeholder.
QString plural(qsizetype count, const QString& word)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(word, count == 1 ? QString() : QStringLiteral("s"));
}

// Declared ahead because IssueRow's constructor installs this factory, while its body needs both
// IssueRow and IssueRowAccessible to be complete.
QAccessibleInterface* issueRowAccessible(const QString& className, QObject* object);

// A count on its severity's colour, drawn with round corners (a style-sheet radius larger than
// half the label's height would be dropped and leave it square).
class SeverityBadge : public QLabel {
public:
    // A label takes its text colour from WindowText, so white is set there; the fill is resolved
    // afresh at each paint.
    SeverityBadge(const QString& text, ThemeColor fill, QWidget* parent) : QLabel(text, parent), m_fill(fill)
    {
        setAlignment(Qt::AlignCenter);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before QLabel opens its own: a widget may have
            // only one active painter at a time. The label then draws its number over the fill.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(m_fill.resolve(this));
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        QLabel::paintEvent(event);
    }

private:
    ThemeColor m_fill;
};

// The one-pixel rule under the header, in the theme's separator colour for the current appearance.
class ContinuitySeparator : public QWidget {
public:
    explicit ContinuitySeparator(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppTheme::Colors::divider.resolve(this));
    }
};

// One issue: its type, entity and severity; open, its description and the two values.
class IssueRow : public QFrame {
public:
    IssueRow(const ContinuityCheckerView::Issue& issue, bool expanded, bool highlighted, QWidget* parent)
        : QFrame(parent), m_issue(issue), m_highlighted(highlighted)
    {
        // The static is initialised once, so the factory is installed with the first row and not
        // again for each later one.
        [[maybe_unused]] static const bool spoken = (QAccessible::installFactory(issueRowAccessible), true);
        // More than a label for tests or styles: issueRowAccessible() and rowFor() both find rows
        // by this name, and rowFor() then compares the issueID property. Change them together.
        setObjectName(QStringLiteral("ContinuityIssueRow"));
        setProperty("issueID", issue.id);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(8);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        QLabel* icon = AnalysisSheetPages::symbol(symbolName(issue.type), 16, severityColor(issue.severity), this);
        icon->setFixedWidth(24);
        top->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QFont entityFont = AppTheme::Typography::bodySmall();
        entityFont.setWeight(QFont::DemiBold);
        texts->addWidget(new ThemeLabel(issue.entityName.value_or(tr("Unknown")), AppTheme::Colors::textPrimary,
                                        entityFont, this));
        texts->addWidget(new ThemeLabel(displayName(issue.type), AppTheme::Colors::textSecondary,
                                        AppTheme::Typography::caption(), this));
        top->addLayout(texts, 1);
        // A radius of 5 on a 10 by 10 label makes the square a circle.
        auto* dot = new QLabel(this);
        dot->setFixedSize(10, 10);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;")
                               .arg(severityColor(issue.severity).resolve(this).name(QColor::HexArgb)));
        top->addWidget(dot);
        m_chevron = new QLabel(this);
        top->addWidget(m_chevron);
        column->addLayout(top);

        m_details = new QWidget(this);
        auto* details = new QVBoxLayout(m_details);
        // The left margin of 32 is the icon's width of 24 plus the spacing of 8, so the details
        // line up under the entity name. Change it along with those two.
        details->setContentsMargins(32, 6, 0, 0);
        details->setSpacing(6);
        auto* description = new ThemeLabel(issue.issueDescription, AppTheme::Colors::textPrimary,
                                           AppTheme::Typography::caption(), m_details);
        description->setWordWrap(true);
        details->addWidget(description);
        // Adds a labelled line for a value, or nothing when the value is empty, so an issue
        // without an original value shows no bare "Original:". The label is aligned to the top to
        // stay beside the first line of a value that wraps.
        const auto valueLine = [&](const QString& label, const QString& value, ThemeColor color) {
            if (value.isEmpty())
                return;
            auto* row = new QHBoxLayout;
            row->setSpacing(4);
            QFont bold = AppTheme::Typography::captionSmall();
            bold.setWeight(QFont::DemiBold);
            row->addWidget(new ThemeLabel(label, color, bold, m_details), 0, Qt::AlignTop);
            auto* v = new ThemeLabel(value, color, AppTheme::Typography::captionSmall(), m_details);
            v->setWordWrap(true);
            row->addWidget(v, 1);
            details->addLayout(row);
        };
        valueLine(tr("Original:"), issue.originalValue, AppTheme::Colors::textSecondary);
        valueLine(tr("Conflicting:"), issue.conflictingValue, AppTheme::Colors::error);
        m_details->setObjectName(QStringLiteral("IssueDetails"));
        column->addWidget(m_details);
        // The details open down from the top line while they fade in, and go back the same way;
        // with reduce motion (and for a row built open) they come and go at once.
        m_slide = new RowSlide(*m_details, [this] { return m_expanded; }, this, AnimationCurve::easeInOut(0.2));
        setAccessibleName(ContinuityCheckerView::rowAccessibilityLabel(issue, highlighted));
        setAccessibleDescription(tr("Opens issue details."));
        // Comes last, since setExpanded() uses the chevron, the details and the slide made above.
        // The row is not visible yet, so isVisible() is false here and a row built open does not
        // animate.
        setExpanded(expanded);
    }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded)
    {
        // Set before the slide starts, because RowSlide asks for this value through the function
        // it was given in the constructor.
        m_expanded = expanded;
        SymbolIcon::showOnLabel(m_chevron, expanded ? u"chevron.up" : u"chevron.down", 12, AppTheme::Colors::textTertiary);
        setProperty("expanded", expanded);
        // Wrapped texts need the width they open at to know their height.
        m_slide->slide(expanded, isVisible(), layout()->contentsRect().width());
        // Tells assistive tools that the value has changed; the two words must match those that
        // IssueRowAccessible::text() returns for the same state.
        QAccessibleValueChangeEvent changed(this, expanded ? tr("Expanded") : tr("Collapsed"));
        QAccessible::updateAccessibility(&changed);
    }
    void toggleExpanded() { setExpanded(!m_expanded); }

protected:
    // With the details closed, a press anywhere on the row opens it. With them open, only a press
    // above their top edge counts: if they begin at y = 56, a press at 30 closes the row and one
    // at 80 leaves it open.
    void mousePressEvent(QMouseEvent* event) override
    {
        // The top line toggles; the details below it are for reading.
        if (!m_details->isVisible() || event->position().y() < m_details->geometry().top())
            toggleExpanded();
        QFrame::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return is the main key and Enter the one on the number pad. Returning without the base
        // class keeps the key event accepted, so it does not travel on to the dialog, where Enter
        // could press a default button. Other keys do go on, which lets Escape still close the
        // dialog.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            toggleExpanded();
            return;
        }
        QFrame::keyPressEvent(event);
    }
    // The ring follows the author's keyboard: focus the screen gives a row when it opens draws none.
    void focusInEvent(QFocusEvent* event) override
    {
        const Qt::FocusReason reason = event->reason();
        // Only Tab, Shift+Tab and a shortcut count as the keyboard. A mouse click, or the
        // OtherFocusReason that fillList() uses for the focused issue, gives the row focus without
        // a ring.
        m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                          || reason == Qt::ShortcutFocusReason;
        // The property mirrors the state for readers outside the class. Both are set before the
        // base handler, which schedules the repaint that shows or removes the ring.
        setProperty("showsFocusRing", showsFocusRing());
        QFrame::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        m_keyboardFocus = false;
        setProperty("showsFocusRing", false);
        QFrame::focusOutEvent(event);
    }
    bool showsFocusRing() const { return m_keyboardFocus && hasFocus(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts a one-pixel outline on whole pixels: in a row 100 wide the
        // path runs from 0.5 to 99.5, and the stroke covers the first and the last pixel instead
        // of being cut in half by the edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        if (m_highlighted) {
            p.fillPath(shape, AppTheme::Colors::accent.withOpacity(0.12).resolve(this));
            p.setPen(QPen(AppTheme::Colors::accent.withOpacity(0.5).resolve(this), 1));
            p.drawPath(shape);
        } else {
            p.fillPath(shape, AppTheme::Colors::backgroundSecondary.resolve(this));
        }
        // Painted last, so the ring lies over the paler outline of a highlighted row.
        if (showsFocusRing()) {
            p.setPen(QPen(AppTheme::Colors::accent.resolve(this), 2));
            p.drawPath(shape);
        }
    }

private:
    ContinuityCheckerView::Issue m_issue;
    bool m_highlighted;
    bool m_keyboardFocus = false;
    bool m_expanded = false;
    QLabel* m_chevron = nullptr;
    QWidget* m_details = nullptr;
    RowSlide* m_slide = nullptr;
};

// Assistive technologies meet a row as one button: its label, the hint, "Expanded" or "Collapsed"
// as its value and a press that opens or closes it; the texts inside are not read one by one.
class IssueRowAccessible : public QAccessibleWidget {
public:
    explicit IssueRowAccessible(IssueRow* row) : QAccessibleWidget(row, QAccessible::Button) {}
    // The cast holds because the constructor accepts nothing but an IssueRow.
    IssueRow* row() const { return static_cast<IssueRow*>(widget()); }

    // Only the value is answered here; the name and description come from the base class, which
    // reads what the row's constructor set.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return row()->isExpanded() ? IssueRow::tr("Expanded") : IssueRow::tr("Collapsed");
        return QAccessibleWidget::text(t);
    }
    // This and the three methods below must agree that there are no children. If one still
    // reported the inner labels, a screen reader could step into texts that the row's name already
    // speaks.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Goes through toggleExpanded() like the mouse and the keys, so the slide, the property
        // and the change notice all follow.
        if (name == pressAction())
            row()->toggleExpanded();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Qt offers each object to the installed factories with its class name. IssueRow declares no
// Q_OBJECT, so that name cannot tell it from a plain QFrame; the object name sorts out most
// widgets cheaply and the cast settles the type. Null leaves the object to other factories.
QAccessibleInterface* issueRowAccessible(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || widget->objectName() != QLatin1String("ContinuityIssueRow"))
        return nullptr;
    if (auto* row = dynamic_cast<IssueRow*>(widget))
        return new IssueRowAccessible(row);
    return nullptr;
}

// The check outlives neither its checker nor its settings: the frame holds both. The sheet may
// be gone when the reply comes; the announcement is made all the same.
QCoro::Task<void> performCheck(QPointer<ContinuityCheckerView> view, std::shared_ptr<story::ContinuityCheckerService> checker,
                               std::shared_ptr<AISettings> settings, QString content,
                               std::function<void(std::vector<ContinuityCheckerView::Issue>)> done,
                               std::function<void(QString)> failed)
{
    (void)settings;
    // Each check gets an identifier of its own, so two checks of the same text do not share one.
    // The parameters are taken by value because the coroutine is suspended at the co_await, by
    // which time references to the caller's variables would dangle.
    const QString fileId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The exception is carried out of the handler so that a thrown failure and an unreadable reply
    // end in the same code below.
    std::exception_ptr failure;
    bool unreadable = false;
    std::vector<ContinuityCheckerView::Issue> issues;
    try {
        auto task = checker->checkContent(content, fileId, QStringLiteral("Document"), std::nullopt);
        // The coroutine may be suspended here while the event loop runs on and the dialog is
        // closed, which is why `view` is tested again before each callback.
        const story::ContinuityCheckReport report = co_await std::move(task);
        // Copied into plain values inside the try: the report lives only in this block, and an
        // exception during the copying is reported as a failed check too.
        for (const auto& issue : report.issues)
            issues.push_back(ContinuityCheckerView::Issue::from(*issue));
        unreadable = report.aiReplyUnreadable;
    } catch (...) {
        failure = std::current_exception();
    }
    // An answer the check could not read says nothing about the text: showing its local
    // findings alone, or "No Issues Found", would pass an unchecked document as consistent.
    if (failure || unreadable) {
        // A caught exception takes precedence; without one, the reply came but was unreadable, and
        // the fixed message is used.
        const QString message = failure ? ai::describeFailure(failure) : ContinuityCheckerView::unreadableReplyMessage();
        AppAccessibility::announce(ContinuityCheckerView::tr("Continuity check failed. %1").arg(message));
        if (view)
            failed(message);
        co_return;
    }
    // The count is read before the list is moved into done(); afterwards the vector must not be
    // relied on.
    AppAccessibility::announce(ContinuityCheckerView::completionAnnouncement(qsizetype(issues.size())));
    if (view)
        done(std::move(issues));
}

} // namespace

// Takes a snapshot, so rows and sorting work on values and do not touch the stored object again.
ContinuityCheckerView::Issue ContinuityCheckerView::Issue::from(const ContinuityIssue& issue)
{
    Issue i;
    i.id = issue.id();
    i.type = issue.type();
    i.severity = issue.severity();
    i.entityName = issue.entityName();
    i.issueDescription = issue.issueDescription();
    i.originalValue = issue.originalValue();
    i.conflictingValue = issue.conflictingValue();
    i.updatedAt = issue.updatedAt();
    return i;
}

// The order matters: build() must come first, because fillList() writes into the header and scroll
// area it makes; the checker is created before profiles are loaded into it; and refresh() comes
// last, when the state that decides the opening page is complete.
ContinuityCheckerView::ContinuityCheckerView(QString documentContent, std::optional<QString> focusedIssueID,
                                             store::ModelContext* context, ai::AIServiceManager* services, QWidget* parent)
    : QDialog(parent), m_documentContent(std::move(documentContent)), m_focusedIssueID(std::move(focusedIssueID)),
      m_context(context), m_services(services)
{
    setObjectName(QStringLiteral("ContinuityCheckerView"));
    setWindowTitle(tr("Continuity Checker"));
    setMinimumSize(500, 400);
    setMaximumSize(800, 700);
    resize(600, 500);
    build();

    // Appearance: the settings and profiles of the store, then the focused issue.
    AISettings* stored = nullptr;
    if (m_context) {
        if (auto found = AISettings::stored(*m_context))
            stored = *found;
    }
    // Without a store, or when no settings could be read from it, default settings stand in. The
    // checker is given a reference to them, so the dialog keeps them in m_ownSettings and
    // runCheck() shares that ownership with the running check.
    if (!stored) {
        m_ownSettings = std::make_shared<AISettings>();
        stored = m_ownSettings.get();
    }
    m_checker = std::make_shared<story::ContinuityCheckerService>(*stored, m_services);
    if (m_context) {
        // A failed fetch is not reported; the check then runs without the store's profiles.
        if (auto profiles = m_context->fetch<EntityProfile>())
            m_checker->loadProfiles(*profiles);
    }
    // Must be set before loadFocusedIssueIfNeeded(), whose call to fillList() reads it to mark and
    // open the row.
    m_highlightedIssueID = m_focusedIssueID;
    loadFocusedIssueIfNeeded();
    refresh();
}

ContinuityCheckerView::~ContinuityCheckerView() = default;

// Creates every page once; later changes of state only switch between them and refill the issues
// page.
void ContinuityCheckerView::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    auto* title = new ThemeLabel(tr("Continuity Checker"), AppTheme::Colors::textPrimary,
                                 AppTheme::Typography::headlineSemibold(), bar);
    // Equal stretches on both sides keep the title in the middle of the bar.
    barRow->addStretch(1);
    barRow->addWidget(title);
    barRow->addStretch(1);
    // Recheck and Close stand together at the bottom in the desktop's order.
    m_closeButton = new QPushButton(tr("Close"), this);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    // Buttons in a dialog are auto-default unless told otherwise, so Enter could close the sheet.
    // The same is turned off for Recheck.
    m_closeButton->setAutoDefault(false);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    m_recheckButton = new QPushButton(SymbolIcon::icon(u"arrow.clockwise"), tr("Recheck"), this);
    m_recheckButton->setObjectName(QStringLiteral("RecheckButton"));
    m_recheckButton->setAutoDefault(false);
    connect(m_recheckButton, &QPushButton::clicked, this, &ContinuityCheckerView::runCheck);
    column->addWidget(bar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);

    m_pages = new QStackedWidget(this);
    m_startPage = buildStartPage();
    m_loadingPage = buildLoadingPage();
    m_errorPage = buildErrorPage();
    m_noIssuesPage = buildNoIssuesPage();
    m_issuesPage = buildIssuesPage();
    // Each page has to be in the stack before refresh() can select it, since setCurrentWidget()
    // accepts only widgets the stack contains.
    for (QWidget* page : {m_startPage, m_loadingPage, m_errorPage, m_noIssuesPage, m_issuesPage})
        m_pages->addWidget(page);
    column->addWidget(m_pages, 1);
    auto* bottomLine = new QFrame(this);
    bottomLine->setFrameShape(QFrame::HLine);
    column->addWidget(bottomLine);
    auto* buttons = new QDialogButtonBox(this);
    buttons->setContentsMargins(12, 8, 12, 8);
    // The roles, not the order of these two calls, decide where the buttons stand on each
    // platform. The box takes them over from the dialog; their clicked connections made above stay
    // in force.
    buttons->addButton(m_recheckButton, QDialogButtonBox::ActionRole);
    buttons->addButton(m_closeButton, QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
}

QWidget* ContinuityCheckerView::buildStartPage()
{
    // The braces fill StartTexts by position, so a member added or moved there shifts every text
    // here. The 0 after the features is their top margin.
    const AnalysisSheetPages::StartPage start = AnalysisSheetPages::startPage(
        continuitySpacing,
        {QStringLiteral("ContinuityStartView"),
         QStringLiteral("checkmark.shield"),
         tr("Continuity Checker"),
         tr("Analyze your document for narrative inconsistencies, timeline conflicts, and character attribute "
            "changes."),
         {{QStringLiteral("person.crop.circle.badge.exclamationmark"), tr("Attribute conflicts (eye color, hair, etc.)")},
          {QStringLiteral("clock.badge.exclamationmark"), tr("Timeline inconsistencies")},
          {QStringLiteral("person.2.badge.gearshape"), tr("Relationship changes")},
          {QStringLiteral("location.slash"), tr("Location conflicts")}},
         0,
         tr("Run Continuity Check"),
         QStringLiteral("RunContinuityCheckButton"),
         QStringLiteral("play.fill"),
         tr("This feature uses AI to analyze your text")},
        this);
    m_runButton = start.button;
    // An empty document cannot be checked from here, so the button is disabled once, at
    // construction.
    m_runButton->setEnabled(!m_documentContent.isEmpty());
    connect(m_runButton, &QPushButton::clicked, this, &ContinuityCheckerView::runCheck);
    return start.page;
}

QWidget* ContinuityCheckerView::buildLoadingPage()
{
    return AnalysisSheetPages::loadingPage(continuitySpacing, QStringLiteral("ContinuityLoadingView"),
                                           tr("Analyzing document..."),
                                           tr("This may take a moment for longer documents"), this);
}

// The label is kept because refresh() writes the current message into it whenever the error page
// is shown.
QWidget* ContinuityCheckerView::buildErrorPage()
{
    const AnalysisSheetPages::FailurePage failure =
        AnalysisSheetPages::failurePage(continuitySpacing, QStringLiteral("ContinuityErrorView"), tr("Check Failed"),
                                        QStringLiteral("ContinuityErrorMessage"), tr("Try Again"), this);
    m_errorLabel = failure.message;
    m_tryAgainButton = failure.tryAgain;
    connect(m_tryAgainButton, &QPushButton::clicked, this, [this] {
        m_errorMessage.reset();
        runCheck();
    });
    return failure.page;
}

// Only the page is kept: its sentence never changes, so the label needs neither a name nor a
// pointer.
QWidget* ContinuityCheckerView::buildNoIssuesPage()
{
    return AnalysisSheetPages::allClearPage(
               continuitySpacing, QStringLiteral("ContinuityNoIssuesView"), tr("No Issues Found"),
               tr("Your document appears to be consistent. No continuity issues were detected."), QString(), this)
        .page;
}

// Makes only the frame of the list. The count, the badges and the rows are put in by fillList(),
// and until it runs for the first time the scroll area holds no widget.
QWidget* ContinuityCheckerView::buildIssuesPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("ContinuityIssuesList"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget(page);
    // A plain QWidget paints no background of its own; without this the window colour set in the
    // palette below would not show.
    m_header->setAutoFillBackground(true);
    QPalette headerPalette = m_header->palette();
    headerPalette.setColor(QPalette::Window, AppTheme::Colors::backgroundSecondary.resolve(this));
    m_header->setPalette(headerPalette);
    auto* headerColumn = new QVBoxLayout(m_header);
    headerColumn->setContentsMargins(16, 10, 16, 10);
    headerColumn->setSpacing(6);
    auto* first = new QHBoxLayout;
    m_countLabel = new QLabel(m_header);
    QFont countFont = AppTheme::Typography::bodySmall();
    countFont.setWeight(QFont::DemiBold);
    m_countLabel->setFont(countFont);
    first->addWidget(m_countLabel);
    first->addStretch(1);
    // The badges have a container and layout to themselves, so fillList() can empty that layout
    // without disturbing the count label beside it.
    m_badges = new QWidget(m_header);
    auto* badges = new QHBoxLayout(m_badges);
    badges->setContentsMargins(0, 0, 0, 0);
    badges->setSpacing(8);
    first->addWidget(m_badges);
    headerColumn->addLayout(first);
    m_banner = new QWidget(m_header);
    m_banner->setObjectName(QStringLiteral("FocusedIssueBanner"));
    auto* bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(0, 0, 0, 0);
    bannerRow->setSpacing(6);
    bannerRow->addWidget(AnalysisSheetPages::symbol(QStringLiteral("scope"), 12, AppTheme::Colors::accent, m_banner));
    bannerRow->addWidget(new ThemeLabel(tr("Focused issue from Insights"), AppTheme::Colors::textSecondary,
                                        AppTheme::Typography::captionSemibold(), m_banner));
    bannerRow->addStretch(1);
    headerColumn->addWidget(m_banner);
    column->addWidget(m_header);
    auto* line = new ContinuitySeparator(page);
    line->setObjectName(QStringLiteral("ContinuityHeaderDivider"));
    column->addWidget(line);
    m_scroll = new QScrollArea(page);
    // The list follows the width of the viewport, which makes long descriptions wrap instead of
    // running off to the side.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_scroll, 1);
    return page;
}

// The order of the tests is the rule. A running check hides everything else, and an error must be
// asked for before m_hasChecked, which failCheck() sets as well: after a failed first check the
// list is empty, and testing m_hasChecked first would answer "No Issues Found" for a text that was
// never checked.
ContinuityCheckerView::Page ContinuityCheckerView::page() const
{
    if (m_isChecking)
        return Page::loading;
    if (m_errorMessage)
        return Page::error;
    if (m_hasChecked)
        return m_issues.empty() ? Page::noIssues : Page::issues;
    return Page::start;
}

// Having a highlighted id is not enough: the issue must be in the current list. After a recheck
// that no longer contains it, the banner disappears although the id is kept.
bool ContinuityCheckerView::focusedIssueBannerVisible() const
{
    return m_highlightedIssueID && std::any_of(m_issues.begin(), m_issues.end(),
                                               [&](const Issue& i) { return i.id == *m_highlightedIssueID; });
}

// A count of 1 reads "1 issue found", 3 reads "3 issues found".
QString ContinuityCheckerView::countText(qsizetype count)
{
    return plural(count, tr("issue")) + tr(" found");
}

QString ContinuityCheckerView::unreadableReplyMessage()
{
    return tr("The AI provider answered, but not with a continuity report the checker could read. Try again, or "
              "choose another model in AI Settings.");
}

QString ContinuityCheckerView::completionAnnouncement(qsizetype count)
{
    return tr("Continuity check complete. %1 found.").arg(plural(count, tr("issue")));
}

// Starts with the total and adds only the severities that occur. One error, two warnings and one
// informational issue give "4 issues found, 1 error, 2 warnings, 1 informational"; an empty list
// gives "0 issues found".
QString ContinuityCheckerView::summaryLabel(const std::vector<Issue>& issues)
{
    qsizetype errors = 0, warnings = 0, infos = 0;
    for (const Issue& i : issues) {
        // Each comparison is true or false and adds 1 or 0, so an issue is counted under its own
        // severity alone.
        errors += i.severity == IssueSeverity::error;
        warnings += i.severity == IssueSeverity::warning;
        infos += i.severity == IssueSeverity::info;
    }
    QStringList parts{countText(qsizetype(issues.size()))};
    if (errors > 0)
        parts << plural(errors, tr("error"));
    if (warnings > 0)
        parts << plural(warnings, tr("warning"));
    if (infos > 0)
        parts << tr("%1 informational").arg(infos);
    return parts.join(QStringLiteral(", "));
}

// Puts the whole issue into one sentence, because IssueRowAccessible hides the labels inside the
// row. The values are spoken even while the details are closed, and empty ones are left out as
// they are on screen.
QString ContinuityCheckerView::rowAccessibilityLabel(const Issue& issue, bool highlighted)
{
    QStringList parts{displayName(issue.severity), displayName(issue.type), issue.entityName.value_or(tr("Unknown entity")),
                      issue.issueDescription};
    if (!issue.originalValue.isEmpty())
        parts << tr("Original: %1").arg(issue.originalValue);
    if (!issue.conflictingValue.isEmpty())
        parts << tr("Conflicting: %1").arg(issue.conflictingValue);
    if (highlighted)
        parts << tr("Focused issue from Insights");
    return parts.join(QStringLiteral(", "));
}

void ContinuityCheckerView::loadFocusedIssueIfNeeded()
{
    if (!m_focusedIssueID || !m_context)
        return;
    const QString id = *m_focusedIssueID;
    auto fetched = m_context->fetch<ContinuityIssue>([&id](const ContinuityIssue& issue) { return issue.id() == id; });
    // An issue that cannot be fetched or no longer exists leaves the state untouched, so the
    // dialog opens on its start page.
    if (!fetched || fetched->empty())
        return;
    ContinuityIssue* focused = fetched->front();
    // An issue without a manuscript is listed alone; with one, all of that manuscript's issues are
    // listed around it.
    std::vector<ContinuityIssue*> candidates{focused};
    if (const Manuscript* book = focused->manuscript())
        candidates = book->continuityIssues();
    std::vector<Issue> issues;
    for (const ContinuityIssue* issue : candidates)
        issues.push_back(Issue::from(*issue));
    // The focused issue comes first whatever its date, then the newest first. With the focused
    // issue from Monday and others from Tuesday and Wednesday, the order is Monday, Wednesday,
    // Tuesday. Being stable, the sort leaves issues of the same time in the order they were
    // stored.
    std::stable_sort(issues.begin(), issues.end(), [&id](const Issue& a, const Issue& b) {
        if ((a.id == id) != (b.id == id))
            return a.id == id;
        return a.updatedAt > b.updatedAt;
    });
    m_issues = std::move(issues);
    // Counts stored issues as a finished check, so page() goes straight to the list and refresh()
    // offers Recheck. The constructor calls refresh() afterwards.
    m_hasChecked = true;
    m_errorMessage.reset();
    fillList();
}

// Serves the start button, Recheck and Try Again alike. A call while a check is running does
// nothing, so there is at most one at a time and its result cannot be overtaken by another.
void ContinuityCheckerView::runCheck()
{
    if (!m_checker || m_isChecking)
        return;
    // The flag is set and the old error cleared before refresh(), which would otherwise still find
    // the previous page.
    m_isChecking = true;
    m_errorMessage.reset();
    AppAccessibility::announce(tr("Continuity check started."));
    refresh();
    emit checkingChanged(true);
    // The callbacks hold a guarded pointer instead of `this`, because the dialog can be destroyed
    // before the reply arrives.
    QPointer<ContinuityCheckerView> self(this);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited. It is started last, since a check that never has to wait would call
    // finishCheck() or failCheck() before this call returns, and checkingChanged(true) must come
    // before their checkingChanged(false).
    performCheck(
        self, m_checker, m_ownSettings, m_documentContent,
        [self](std::vector<Issue> issues) {
            if (self)
                self->finishCheck(std::move(issues));
        },
        [self](QString message) {
            if (self)
                self->failCheck(message);
        });
}

// Replaces the whole list; nothing of an earlier check or of the stored issues is merged in. The
// list is rebuilt before refresh() so that the page never appears with old rows, and the signals
// go out last, when listeners can already read the final state.
void ContinuityCheckerView::finishCheck(std::vector<Issue> issues)
{
    m_issues = std::move(issues);
    m_hasChecked = true;
    m_isChecking = false;
    fillList();
    refresh();
    emit checkingChanged(false);
    emit checkFinished();
}

// The previous issues stay in m_issues, but page() shows the error as long as the message is set.
// Marking the check as done is what makes Recheck available after a failure too.
void ContinuityCheckerView::failCheck(const QString& message)
{
    m_errorMessage = message;
    m_hasChecked = true;
    m_isChecking = false;
    refresh();
    emit checkingChanged(false);
    emit checkFinished();
}

// Rebuilds the rows, badges, count and banner from m_issues and m_highlightedIssueID. It does not
// choose the page; refresh() does that.
void ContinuityCheckerView::fillList()
{
    // takeWidget() gives the old list back to the caller, so it has to be deleted here, and its
    // rows go with it. On the first call it returns null, which delete accepts.
    delete m_scroll->takeWidget();
    m_rows = new QWidget;
    auto* column = new QVBoxLayout(m_rows);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    QWidget* focused = nullptr;
    for (const Issue& issue : m_issues) {
        // The marked row is built both highlighted and open, so the author sees its details at
        // once; all others start closed.
        const bool marked = m_highlightedIssueID && *m_highlightedIssueID == issue.id;
        auto* row = new IssueRow(issue, marked, marked, m_rows);
        column->addWidget(row);
        if (marked && !focused)
            focused = row;
    }
    // Takes the spare height, so a few rows stay together at the top instead of being spread over
    // the viewport.
    column->addStretch(1);
    // Set only after the layout has been given to the widget, as QScrollArea requires. The scroll
    // area owns the list from here on.
    m_scroll->setWidget(m_rows);

    // Counts by severity: error, warning, informational, each shown only when present.
    auto* badges = static_cast<QHBoxLayout*>(m_badges->layout());
    // A layout item does not own its widget, so the old badge and its item are deleted separately.
    // Skipping the widget would leave old badges standing in the header.
    while (QLayoutItem* item = badges->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const struct {
        IssueSeverity severity;
        QString word;
    } kinds[] = {{IssueSeverity::error, tr("error")}, {IssueSeverity::warning, tr("warning")},
                 {IssueSeverity::info, tr("informational")}};
    for (const auto& kind : kinds) {
        const auto count = std::count_if(m_issues.begin(), m_issues.end(),
                                         [&](const Issue& i) { return i.severity == kind.severity; });
        if (count == 0)
            continue;
        auto* badge = new SeverityBadge(QString::number(count), severityColor(kind.severity), m_badges);
        QFont font = AppTheme::Typography::captionSmall();
        font.setWeight(QFont::DemiBold);
        badge->setFont(font);
        badge->setContentsMargins(7, 2, 7, 2);
        // The badge shows a bare number, so its spoken name adds the words. The part of plural()
        // after the first space gives the noun in the right form: 2 warnings read "2 warning
        // issues", 1 error reads "1 error issue".
        badge->setAccessibleName(QStringLiteral("%1 %2 %3").arg(count).arg(kind.word, plural(count, tr("issue")).section(u' ', 1)));
        badges->addWidget(badge);
    }
    m_countLabel->setText(countText(qsizetype(m_issues.size())));
    m_header->setAccessibleName(issueSummaryAccessibilityLabel());
    m_banner->setVisible(focusedIssueBannerVisible());
    if (focused) {
        // The marked issue is first; it is also where the keyboard starts.
        QPointer<QWidget> row(focused);
        // Queued, so that scrolling and focusing happen after the current call has finished and
        // the new list has come into place. The call is dropped if the dialog is destroyed first,
        // and the guarded pointer covers a row deleted by another fillList() in the meantime.
        QMetaObject::invokeMethod(
            this,
            [this, row] {
                if (!row)
                    return;
                m_scroll->ensureWidgetVisible(row);
                // A reason outside the keyboard ones, so the row takes the keys without drawing
                // its focus ring.
                row->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
    }
}

// Returns the row built for an issue, or null for an unknown id and before the first fillList().
// The pointer is good only until the next fillList(), which deletes all rows.
QWidget* ContinuityCheckerView::rowFor(const QString& id) const
{
    if (!m_rows)
        return nullptr;
    for (QWidget* row : m_rows->findChildren<QWidget*>(QStringLiteral("ContinuityIssueRow")))
        if (row->property("issueID").toString() == id)
            return row;
    return nullptr;
}

// Carries the state over to the widgets and changes none of the state itself, so it can be called
// again at any time. Each change to what page() reads needs a call to it.
void ContinuityCheckerView::refresh()
{
    switch (page()) {
    case Page::start: m_pages->setCurrentWidget(m_startPage); break;
    case Page::loading: m_pages->setCurrentWidget(m_loadingPage); break;
    case Page::error:
        // The message is certain to be there: page() answers error only while m_errorMessage holds
        // a value.
        m_errorLabel->setText(*m_errorMessage);
        m_pages->setCurrentWidget(m_errorPage);
        break;
    case Page::noIssues: m_pages->setCurrentWidget(m_noIssuesPage); break;
    case Page::issues:
        m_banner->setVisible(focusedIssueBannerVisible());
        m_pages->setCurrentWidget(m_issuesPage);
        break;
    }
    // Hidden on the start page, which has its own button, and during a check. After a failure it
    // is shown along with Try Again.
    m_recheckButton->setVisible(m_hasChecked && !m_isChecking);
}

} // namespace mirefell
