/*
 * Lets the author search a text and replace matches, while the searching itself is left to
 * callbacks. Changes to the search text or options restart a single-shot timer, and its timeout
 * asks the owner to search; the owner reports the result through setMatchStatus(). User actions,
 * setters and reported results all end in refresh(), which derives texts, visibility and enabled
 * states from the members and hands the appearance to restyle(). The replacement row needs both
 * the find-and-replace mode and its own toggle, and a slide may be showing or hiding it in
 * between. Keys are caught by an event filter on the fields and buttons, with keyPressEvent()
 * taking what they leave.
 */
#include "views/editor/FindReplaceBar.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/editor/RowSlide.h"
#include "views/editor/TabularDigitsLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace mirefell {

namespace {

// Makes a flat 32-pixel button whose help text serves as both tooltip and accessible name. Callers
// that want another size set it afterwards.
QToolButton* iconButton(const QString& symbol, const QString& help, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(SymbolIcon::icon(symbol));
    b->setAutoRaise(true);
    b->setToolTip(help);
    b->setAccessibleName(help);
    b->setFixedSize(32, 32);
    b->setIconSize(QSize(18, 18));
    return b;
}

} // namespace

// Builds both rows, then the slide, then the connections, and calls refresh() last. That order
// matters: refresh() touches nearly every control and asks the slide whether it is running, so all
// of them must exist. The loop that installs the event filter on the buttons likewise reaches only
// buttons made before it, so a new button belongs above it.
FindReplaceBar::FindReplaceBar(Callbacks callbacks, FindMode mode, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)), m_mode(mode)
{
    setObjectName(QStringLiteral("FindReplaceBar"));
    setAutoFillBackground(false);
    m_findTimer.setSingleShot(true);
    m_findTimer.setInterval(debounceMilliseconds);
    connect(&m_findTimer, &QTimer::timeout, this, [this] {
        if (m_callbacks.onFind)
            m_callbacks.onFind();
    });

    auto* column = new QVBoxLayout(this);
    // The one pixel at the bottom is kept free for the divider that paintEvent() draws there.
    column->setContentsMargins(0, 0, 0, 1);
    column->setSpacing(0);

    auto* findRow = new QHBoxLayout;
    findRow->setContentsMargins(16, 8, 16, 8);
    findRow->setSpacing(8);
    column->addLayout(findRow);

    m_findField = new QLineEdit(this);
    m_findField->setPlaceholderText(tr("Find"));
    m_findField->setAccessibleName(tr("Find Text"));
    m_findField->setMinimumWidth(165);
    m_findField->addAction(SymbolIcon::icon(u"magnifyingglass", AppTheme::Colors::textTertiary), QLineEdit::LeadingPosition);
    // Through the filter the bar learns of the field's resizing, to place the clear button, and
    // gets Shift-Return and Escape before the field does.
    m_findField->installEventFilter(this);
    findRow->addWidget(m_findField, 1);
    // The clear button lives inside the search field, at its trailing end, so the field's width
    // covers it and the match badge beside the field never sits on top of it.
    m_clearButton = iconButton(QStringLiteral("xmark.circle.fill"), tr("Clear Find Text"), m_findField);
    m_clearButton->setFixedSize(clearButtonSide, clearButtonSide);
    m_clearButton->setIconSize(QSize(14, 14));
    m_clearButton->setIcon(SymbolIcon::icon(u"xmark.circle.fill", AppTheme::Colors::textTertiary));
    m_clearButton->setCursor(Qt::ArrowCursor);
    // Clicking the button must not take the focus, so the author can clear the text and go on
    // typing.
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    // Keeps long text from running underneath the clear button, which lies on top of the field and
    // is in no layout.
    m_findField->setTextMargins(0, 0, clearButtonSide, 0);

    // The position keeps its width as it counts: its digits are all of one width.
    m_summary = new TabularDigitsLabel(this);
    m_summary->setMinimumWidth(78);
    m_summary->setAlignment(Qt::AlignCenter);
    m_summary->setFont(AppTheme::Typography::captionSemibold());
    // Its own height, not the row's: the badge is a capsule around the text.
    findRow->addWidget(m_summary, 0, Qt::AlignVCenter);

    m_caseButton = new QToolButton(this);
    m_caseButton->setText(QStringLiteral("Aa"));
    m_caseButton->setCheckable(true);
    m_caseButton->setAutoRaise(true);
    m_caseButton->setFont(AppTheme::Typography::captionSemibold());
    m_caseButton->setFixedSize(32, 32);
    m_caseButton->setToolTip(tr("Match Case"));
    m_caseButton->setAccessibleName(tr("Match Case"));
    findRow->addWidget(m_caseButton);
    // The option symbols are 14-point, like close and clear.
    m_wordButton = iconButton(QStringLiteral("textformat.abc"), tr("Whole Word"), this);
    m_wordButton->setIconSize(QSize(14, 14));
    m_wordButton->setCheckable(true);
    // Without a symbol the button would be blank, so it falls back to letters.
    if (m_wordButton->icon().isNull())
        m_wordButton->setText(QStringLiteral("ab"));
    findRow->addWidget(m_wordButton);
    // Previous, next and close are bare symbols: the smallest comfortable target is enough, and
    // it leaves the search field its width in the popup.
    // Previous and next are 20-point symbols; their colour follows whether a match can be acted on.
    m_previousButton = iconButton(QStringLiteral("arrow.left.circle.fill"), tr("Find Previous"), this);
    m_previousButton->setFixedSize(24, 24);
    m_previousButton->setIconSize(QSize(20, 20));
    findRow->addWidget(m_previousButton);
    m_nextButton = iconButton(QStringLiteral("arrow.right.circle.fill"), tr("Find Next"), this);
    m_nextButton->setFixedSize(24, 24);
    m_nextButton->setIconSize(QSize(20, 20));
    findRow->addWidget(m_nextButton);
    m_replaceToggle = iconButton(QStringLiteral("arrow.left.arrow.right"), tr("Show Replace Field"), this);
    m_replaceToggle->setIconSize(QSize(14, 14));
    findRow->addWidget(m_replaceToggle);
    m_closeButton = iconButton(QStringLiteral("xmark"), tr("Close Find"), this);
    m_closeButton->setFixedSize(24, 24);
    m_closeButton->setIconSize(QSize(14, 14));
    findRow->addWidget(m_closeButton);

    m_replaceRow = new QWidget(this);
    auto* replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(16, 0, 16, 8);
    replaceRow->setSpacing(8);
    m_replaceField = new QLineEdit(m_replaceRow);
    m_replaceField->setPlaceholderText(tr("Replace with"));
    m_replaceField->setAccessibleName(tr("Replacement Text"));
    m_replaceField->setMinimumWidth(165);
    m_replaceField->addAction(SymbolIcon::icon(u"arrow.right", AppTheme::Colors::textTertiary), QLineEdit::LeadingPosition);
    m_replaceField->installEventFilter(this);
    replaceRow->addWidget(m_replaceField, 1);
    m_replaceButton = new QPushButton(tr("Replace"), m_replaceRow);
    m_replaceButton->setFont(AppTheme::Typography::captionSemibold());
    m_replaceButton->setToolTip(tr("Replace Current Match"));
    m_replaceButton->setAccessibleName(tr("Replace Current Match"));
    replaceRow->addWidget(m_replaceButton);
    m_replaceAllButton = new QPushButton(QStringLiteral("All"), m_replaceRow);
    m_replaceAllButton->setFont(AppTheme::Typography::captionSemibold());
    m_replaceAllButton->setToolTip(tr("Replace All Matches"));
    m_replaceAllButton->setAccessibleName(tr("Replace All Matches"));
    replaceRow->addWidget(m_replaceAllButton);
    // In a dialog (the simple editor's window) a push button is its default: Return in the find
    // field would then also replace the next match with the replacement field's text.
    for (QPushButton* button : {m_replaceButton, m_replaceAllButton})
        button->setAutoDefault(false);
    // Return and Shift-Return step through the matches from any control of the bar.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->installEventFilter(this);
    column->addWidget(m_replaceRow);
    // The condition is the one refresh() uses for the row's visibility; the two must stay the
    // same, or the row would be shown by one and hidden by the other.
    m_replaceSlide = new RowSlide(*m_replaceRow, [this] { return m_mode == FindMode::findAndReplace && m_showReplace; }, this);

    // The search runs only after the pause, so refresh() here still works with the last reported
    // match count. If that was 3 and a letter is added, the badge goes on counting to 3 until
    // setMatchStatus() is called.
    connect(m_findField, &QLineEdit::textChanged, this, [this](const QString& text) {
        emit findTextChanged(text);
        scheduleFind();
        refresh();
    });
    // Unlike the arrow buttons, plain Return is passed on without asking canActOnMatch(), so it
    // reaches the owner even when no match has been reported.
    connect(m_findField, &QLineEdit::returnPressed, this, [this] {
        if (m_callbacks.onFindNext) {
            m_callbacks.onFindNext();
        }
    });
    connect(m_replaceField, &QLineEdit::textChanged, this, [this](const QString& text) { emit replaceTextChanged(text); });
    // Clearing goes through textChanged like typing does, so the signal, the search and the
    // refresh follow without further code.
    connect(m_clearButton, &QToolButton::clicked, this, [this] { m_findField->clear(); });
    connect(m_caseButton, &QToolButton::toggled, this, [this](bool on) { setMatchCase(on); });
    connect(m_wordButton, &QToolButton::toggled, this, [this](bool on) { setWholeWord(on); });
    connect(m_previousButton, &QToolButton::clicked, this, [this] {
        if (canActOnMatch() && m_callbacks.onFindPrevious) {
            m_callbacks.onFindPrevious();
        }
    });
    connect(m_nextButton, &QToolButton::clicked, this, [this] {
        if (canActOnMatch() && m_callbacks.onFindNext) {
            m_callbacks.onFindNext();
        }
    });
    connect(m_replaceToggle, &QToolButton::clicked, this, [this] { setShowReplace(!m_showReplace); });
    connect(m_closeButton, &QToolButton::clicked, this, [this] {
        if (m_callbacks.onDismiss)
            m_callbacks.onDismiss();
    });
    connect(m_replaceButton, &QPushButton::clicked, this, [this] {
        if (canActOnMatch() && m_callbacks.onReplace) {
            m_callbacks.onReplace();
        }
    });
    connect(m_replaceAllButton, &QPushButton::clicked, this, [this] {
        if (canActOnMatch() && m_callbacks.onReplaceAll)
            m_callbacks.onReplaceAll();
    });
    refresh();
}

QString FindReplaceBar::findText() const
{
    return m_findField->text();
}

// QLineEdit emits textChanged when the text really changes, so a new text set from code also emits
// findTextChanged() and schedules a search, while setting the same text does nothing.
void FindReplaceBar::setFindText(const QString& text)
{
    m_findField->setText(text);
}

QString FindReplaceBar::replaceText() const
{
    return m_replaceField->text();
}

void FindReplaceBar::setReplaceText(const QString& text)
{
    m_replaceField->setText(text);
}

// Serves both the button and outside callers. The member is set before the button: setChecked()
// emits toggled, which calls this method again, and the guard then ends that inner call. Turning
// the option on from code therefore emits optionsChanged() once, not twice.
void FindReplaceBar::setMatchCase(bool on)
{
    if (m_matchCase == on)
        return;
    m_matchCase = on;
    m_caseButton->setChecked(on);
    emit optionsChanged();
    scheduleFind();
    refresh();
}

// Works like setMatchCase(), with the same need to set the member before the button.
void FindReplaceBar::setWholeWord(bool on)
{
    if (m_wholeWord == on)
        return;
    m_wholeWord = on;
    m_wordButton->setChecked(on);
    emit optionsChanged();
    scheduleFind();
    refresh();
}

// Takes the owner's search result. The index counts from 0 and may be absent when no match is
// current; matchSummary() turns it into a position counted from 1.
void FindReplaceBar::setMatchStatus(int matchCount, std::optional<int> currentMatchIndex)
{
    m_matchCount = matchCount;
    m_currentMatchIndex = currentMatchIndex;
    refresh();
}

// Switches between the modes. The mode is stored first because setShowReplace() and the slide's
// condition read it. m_showReplace survives a spell in find-only mode, so on the way back the row
// needs no new toggle and does not slide in.
void FindReplaceBar::setFindMode(FindMode mode)
{
    m_mode = mode;
    if (mode == FindMode::findAndReplace && !m_showReplace) {
        setShowReplace(true);
        // setShowReplace() has already started the slide and refreshed the bar; settling now would
        // work against that slide.
        return;
    }
    if (mode == FindMode::findOnly)
        m_replaceSlide->stop();
    m_replaceSlide->settle();
    refresh();
}

void FindReplaceBar::setShowReplace(bool show)
{
    if (show == m_showReplace)
        return;
    // Must change before the slide starts, since the slide's condition reads it.
    m_showReplace = show;
    // In find-only mode this asks for a hidden row whatever the toggle says; the choice is only
    // remembered.
    slideReplaceRow(show && m_mode == FindMode::findAndReplace);
    refresh();
}

void FindReplaceBar::slideReplaceRow(bool show)
{
    // Hidden, in find-only mode or with reduce motion: the row comes and goes at once.
    m_replaceSlide->slide(show, isVisible() && m_mode == FindMode::findAndReplace);
}

bool FindReplaceBar::isAnimatingReplaceRow() const
{
    return m_replaceSlide->isSliding();
}

// Puts the cursor in the replacement field with its text selected, so typing overwrites it. In
// find-only mode there is no such field to use, and the search field gets the focus instead.
void FindReplaceBar::focusReplacement()
{
    if (m_mode != FindMode::findAndReplace) {
        focusSearch();
        return;
    }
    if (!m_replaceRow->isVisible())
        m_replaceSlide->settle();
    m_replaceField->setFocus(Qt::OtherFocusReason);
    m_replaceField->selectAll();
}

void FindReplaceBar::focusSearch()
{
    m_findField->setFocus(Qt::OtherFocusReason);
    m_findField->selectAll();
}

// Prepares the bar each time it is opened: search text selected, replacement row reset to what the
// mode wants, whatever the toggle was before.
void FindReplaceBar::present()
{
    m_findField->setFocus();
    m_findField->selectAll();
    // Opened anew: the replacement row is there at once when the mode asks for it.
    m_showReplace = m_mode == FindMode::findAndReplace;
    // A slide left over from the last showing must end first, as refresh() leaves the row's
    // visibility alone while one is running.
    m_replaceSlide->stop();
    m_replaceSlide->settle();
    refresh();
    // Text kept from the last showing causes no textChanged, and hiding the bar stopped any
    // waiting search, so one is requested explicitly.
    scheduleFind();
}

// Gives the badge's text. With 12 matches and index 4 it reads "5 of 12"; with no current index it
// reads "1 of 12". A count below 1 gives "No results", and an empty search text gives an empty
// string.
QString FindReplaceBar::matchSummary() const
{
    if (findText().isEmpty())
        return {};
    if (m_matchCount < 1)
        return tr("No results");
    return tr("%1 of %2").arg(m_currentMatchIndex.value_or(0) + 1).arg(m_matchCount);
}

// The shared test for stepping and replacing. The text is checked too, because the count can still
// be that of an earlier text after the field has been emptied.
bool FindReplaceBar::canActOnMatch() const
{
    return !findText().isEmpty() && m_matchCount > 0;
}

void FindReplaceBar::scheduleFind()
{
    // Starting a running timer begins its interval again, so typing "cat" quickly leads to one
    // search after the "t" rather than three.
    m_findTimer.start();
}

// Moves the focus to the search field if it sits on a button about to be disabled. Qt would
// otherwise pass it to another widget, possibly outside the bar, and the author's next keys would
// go there.
void FindReplaceBar::keepFocusInBar()
{
    for (QWidget* control : {static_cast<QWidget*>(m_previousButton), static_cast<QWidget*>(m_nextButton),
                             static_cast<QWidget*>(m_replaceButton), static_cast<QWidget*>(m_replaceAllButton)})
        if (control->hasFocus()) {
            m_findField->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// The colours are resolved when the style sheets are written, so they do not follow a new palette.
// The look itself has not changed, and restyle() would skip the work unless the remembered one is
// forgotten first.
void FindReplaceBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The match badge's colours are written into its style sheet: redo them in the new appearance.
    if (event->type() == QEvent::PaletteChange) {
        m_look.reset();
        refresh();
    }
}

// Brings every control in line with the members and can be called at any time, as it changes none
// of the search state. Code that changes the text, the options, the mode or the match status must
// end here.
void FindReplaceBar::refresh()
{
    const bool hasText = !findText().isEmpty();
    m_clearButton->setVisible(hasText);
    m_summary->setVisible(hasText);
    m_summary->setText(matchSummary());
    m_summary->setAccessibleName(m_matchCount >= 1 ? matchSummary() + tr(" matches") : matchSummary());
    const bool can = canActOnMatch();
    // Has to come before the buttons are disabled below: a disabled button has already lost the
    // focus, and keepFocusInBar() would find nothing to move.
    if (!can)
        keepFocusInBar();
    m_previousButton->setEnabled(can);
    m_nextButton->setEnabled(can);
    m_replaceButton->setEnabled(can);
    m_replaceAllButton->setEnabled(can);
    m_replaceAllButton->setText(m_matchCount < 1 ? QStringLiteral("All") : QStringLiteral("All (%1)").arg(m_matchCount));
    const bool replaceAllowed = m_mode == FindMode::findAndReplace;
    m_replaceToggle->setVisible(replaceAllowed);
    // During a slide the row must stay visible even when it is on its way out; setting the final
    // state now would cut the movement short.
    if (!isAnimatingReplaceRow())
        m_replaceRow->setVisible(replaceAllowed && m_showReplace);
    const QString toggleText = m_showReplace ? tr("Hide Replace Field") : tr("Show Replace Field");
    m_replaceToggle->setToolTip(toggleText);
    m_replaceToggle->setAccessibleName(toggleText);
    m_caseButton->setAccessibleDescription(m_matchCase ? tr("On") : tr("Off"));
    m_wordButton->setAccessibleDescription(m_wholeWord ? tr("On") : tr("Off"));
    // A capsule at any width: the radius is half the height.
    const int radius = (m_summary->fontMetrics().height() + 8 + 1) / 2;
    restyle({m_matchCount > 0, can, m_matchCase, m_wholeWord, m_showReplace, radius});
}

// Writes the style sheets and tinted icons for one look. Look must hold every value this depends
// on apart from the palette: something read here but missing there would not be redrawn when it
// changes.
void FindReplaceBar::restyle(const Look& look)
{
    // Style sheets are costly to apply: typing that leaves the look as it is leaves them alone.
    if (m_look == look)
        return;
    m_look = look;
    const bool positive = look.positive;
    const bool can = look.canAct;
    const QColor fg = positive ? AppTheme::Colors::primaryActionForeground.resolve(this)
                               : AppTheme::Colors::textSecondary.resolve(this);
    const QColor bg = positive ? AppTheme::Colors::primaryAction.resolve(this)
                               : AppTheme::Colors::backgroundTertiary.resolve(this);
    // The 4px padding above and below is the 8 that refresh() adds to the font height for the
    // radius, so the two must change together. A font height of 15 gives (15 + 8 + 1) / 2 = 12,
    // the half of 23 rounded up. HexArgb keeps the alpha, which plain colour names would drop.
    m_summary->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: %3px; padding: 4px 8px; }")
                                 .arg(fg.name(QColor::HexArgb), bg.name(QColor::HexArgb))
                                 .arg(look.summaryRadius));
    // The fields are borderless groups on the tertiary background, inset 8 on every side.
    const QString fieldSheet = QStringLiteral("QLineEdit { color: %1; background: %2; border: none; border-radius: 8px; "
                                              "padding: 8px; }")
                                   .arg(AppTheme::Colors::textPrimary.resolve(this).name(QColor::HexArgb),
                                        AppTheme::Colors::backgroundTertiary.resolve(this).name(QColor::HexArgb));
    m_findField->setStyleSheet(fieldSheet);
    m_replaceField->setStyleSheet(fieldSheet);
    // "Replace" is the quiet accent button; "All" turns into the primary action once there is
    // something to replace.
    const auto buttonSheet = [](const QColor& text, const QColor& fill) {
        return QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 8px; padding: 6px 12px; }")
            .arg(text.name(QColor::HexArgb), fill.name(QColor::HexArgb));
    };
    // A style sheet takes the platform's dimming away: a disabled "Replace" is drawn faded here.
    QColor replaceText = AppTheme::Colors::accent.resolve(this);
    // Scales the colour's own alpha instead of replacing it, so a colour that is already
    // translucent fades in proportion.
    if (!can)
        replaceText.setAlphaF(replaceText.alphaF() * 0.45f);
    m_replaceButton->setStyleSheet(buttonSheet(replaceText, AppTheme::Colors::accentBackground.resolve(this)));
    m_replaceAllButton->setStyleSheet(
        can ? buttonSheet(AppTheme::Colors::primaryActionForeground.resolve(this), AppTheme::Colors::primaryAction.resolve(this))
            : buttonSheet(AppTheme::Colors::textSecondary.resolve(this), AppTheme::Colors::backgroundTertiary.resolve(this)));
    m_replaceToggle->setIcon(SymbolIcon::icon(look.showReplace ? u"chevron.up" : u"arrow.left.arrow.right",
                                              AppTheme::Colors::textSecondary.resolve(this)));
    m_closeButton->setIcon(SymbolIcon::icon(u"xmark", AppTheme::Colors::textSecondary.resolve(this)));
    // Previous and next: the accent while a match can be acted on, else the tertiary text colour,
    // drawn as it is (not dimmed again) while the buttons are disabled.
    const QColor arrowTint = can ? AppTheme::Colors::accent.resolve(this) : AppTheme::Colors::textTertiary.resolve(this);
    const auto arrowIcon = [this, &arrowTint](QStringView symbol) {
        QIcon icon;
        const qreal ratio = devicePixelRatioF();
        const QPixmap pixmap = SymbolIcon::pixmap(symbol, 20, arrowTint, ratio);
        icon.addPixmap(pixmap, QIcon::Normal);
        // With no pixmap for the disabled state, QIcon would have the style derive a greyed one
        // from the normal pixmap.
        icon.addPixmap(pixmap, QIcon::Disabled);
        icon.addPixmap(pixmap, QIcon::Active);
        return icon;
    };
    m_previousButton->setIcon(arrowIcon(u"arrow.left.circle.fill"));
    m_nextButton->setIcon(arrowIcon(u"arrow.right.circle.fill"));
    // The two options and the replace toggle are bare labels in a 32-point box: an option that
    // is on is drawn in the accent colour on the accent's tint, never in the platform's sunken
    // checked look.
    const auto toggleSheet = [](const QColor& text, const QColor& fill) {
        return QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 4px; }")
            .arg(text.name(QColor::HexArgb), fill.name(QColor::HexArgb));
    };
    const QColor accent = AppTheme::Colors::accent.resolve(this);
    const QColor accentFill = AppTheme::Colors::accentBackground.resolve(this);
    const QColor secondary = AppTheme::Colors::textSecondary.resolve(this);
    const QColor clear(Qt::transparent);
    m_caseButton->setStyleSheet(toggleSheet(look.matchCase ? accent : secondary, look.matchCase ? accentFill : clear));
    m_wordButton->setStyleSheet(toggleSheet(look.wholeWord ? accent : secondary, look.wholeWord ? accentFill : clear));
    // A style sheet's text colour does not reach an icon, so the symbol is tinted again to match.
    m_wordButton->setIcon(SymbolIcon::icon(u"textformat.abc", look.wholeWord ? accent : secondary));
    m_replaceToggle->setStyleSheet(toggleSheet(secondary, look.showReplace ? accentFill : clear));
}

// Steps to the next match on Return or Enter and to the previous one with Shift. Returning true
// consumes the key, even when there is nothing to step to, so that it neither presses the focused
// button nor reaches the dialog's default button. Other modifiers are ignored: Ctrl-Return counts
// as plain Return.
bool FindReplaceBar::handleStepKey(QObject* watched, QKeyEvent* key)
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    const bool previous = key->modifiers() & Qt::ShiftModifier;
    // The search field's plain Return is its own (returnPressed).
    if (watched == m_findField && !previous)
        return false;
    // Taken by reference, so the callback is not copied; it may be empty, hence the test before
    // the call.
    const auto& step = previous ? m_callbacks.onFindPrevious : m_callbacks.onFindNext;
    if (canActOnMatch() && step)
        step();
    key->accept();
    return true;
}

// Sets the clear button at the field's right end, centred in its height. QRect::right() is one
// less than the width here: in a field 200 wide it is 199, the button's last column is 196, and
// three pixels stay free beside it.
void FindReplaceBar::placeClearButton()
{
    const QRect field = m_findField->rect();
    m_clearButton->move(field.right() - clearButtonSide - 2, (field.height() - clearButtonSide) / 2);
}

// Sees the events of both fields and the buttons before they do. A resize is only observed and
// goes on to the field; a handled Return, or Escape in the search field, stops here.
bool FindReplaceBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_findField && event->type() == QEvent::Resize)
        placeClearButton();
    if (event->type() == QEvent::KeyPress && qobject_cast<QWidget*>(watched)
        && handleStepKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == m_findField && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            if (m_callbacks.onDismiss)
                m_callbacks.onDismiss();
            // If the key went on, the line edit would leave it unused and it would arrive at
            // keyPressEvent(), dismissing the bar a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Receives the keys the focused control has left unused, which is how Escape works from the
// replacement field and the buttons.
void FindReplaceBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_callbacks.onDismiss)
            m_callbacks.onDismiss();
        // An Escape passed further up would reach an enclosing dialog, which closes on it.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FindReplaceBar::hideEvent(QHideEvent* event)
{
    // A bar that is gone never searches.
    m_findTimer.stop();
    QWidget::hideEvent(event);
}

// Chooses whether the bar paints its own ground and divider or lets what lies behind show through.
void FindReplaceBar::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    update();
}

void FindReplaceBar::paintEvent(QPaintEvent*)
{
    if (!m_drawsBackground)
        return;
    QPainter p(this);
    p.fillRect(rect(), AppTheme::Colors::backgroundSecondary.resolve(this));
    // The divider fills the last pixel row, the one the column's bottom margin leaves free: in a
    // bar 49 high that is row 48.
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::divider.resolve(this));
}

} // namespace mirefell
