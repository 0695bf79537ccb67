/*
 * Builds the bar's two rows and turns typing, clicks and keys into signals and host callbacks.
 * refresh derives the clear button, the replace buttons and the match badge from the query and the
 * count, and runs whenever either changes. setShowReplace records the wanted state before
 * slideReplaceRow moves the row, because the handler at the end of the slide reads that state.
 * Keys pass through eventFilter, which is installed on the fields, the option toggles and the bar
 * itself.
 */
#include "views/components/StyledFindReplaceBar.h"

#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The rounded box a field sits in: leading symbol, the field, and what follows it.
class FieldBox : public QWidget {
public:
    explicit FieldBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 8, 8);
        // A factor of 100 leaves the colour as it is in a dark palette; 118 brightens it by 18
        // percent in a light one.
        p.fillPath(box, AppTheme::Colors::backgroundTertiary.resolve(this).lighter(isDarkPalette(palette()) ? 100 : 118));
    }
};

QToolButton* symbolButton(const char* symbol, ThemeColor tint, const QString& label, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(SymbolIcon::icon(QString::fromLatin1(symbol), tint));
    b->setIconSize(QSize(14, 14));
    b->setToolTip(label);
    b->setAccessibleName(label);
    // Tab reaches the button but a click doesn't focus it, so the text field keeps the keyboard
    // while the mouse is used.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// A search option: a checkable button that shows its state with the accent.
QToolButton* optionToggle(const QString& text, const QString& symbol, const QString& label, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setCheckable(true);
    b->setAutoRaise(true);
    // An empty symbol selects the text form; otherwise the text argument is not used.
    if (symbol.isEmpty()) {
        b->setText(text);
        QFont font = AppTheme::Typography::captionSemibold();
        b->setFont(font);
    } else {
        b->setIcon(SymbolIcon::icon(symbol, AppTheme::Colors::textSecondary));
        b->setIconSize(QSize(16, 16));
    }
    b->setToolTip(label);
    b->setAccessibleName(label);
    b->setFocusPolicy(Qt::TabFocus);
    b->setMinimumSize(26, 24);
    const QColor accent = AppTheme::Colors::accent.resolve(parent);
    QColor fill = accent;
    fill.setAlphaF(0.22f);
    // HexArgb keeps the alpha, which a plain colour name would drop: 0.22 becomes the leading 38
    // of the fill. The transparent border when unchecked holds the room for the checked one, so
    // the button doesn't change size.
    b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 5px; padding: 1px 4px; }"
                                    "QToolButton:checked { background: %1; border-color: %2; }")
                         .arg(fill.name(QColor::HexArgb), accent.name(QColor::HexArgb)));
    return b;
}

QLabel* symbolLabel(const char* symbol, QWidget* parent)
{
    auto* l = new QLabel(parent);
    // Rendered for the parent's pixel ratio, so the symbol is sharp on a high-density screen.
    l->setPixmap(SymbolIcon::pixmap(QString::fromLatin1(symbol), 14, AppTheme::Colors::textTertiary.resolve(parent),
                                    parent->devicePixelRatioF()));
    return l;
}

QLineEdit* plainField(const QString& placeholder, QWidget* parent)
{
    auto* f = new QLineEdit(parent);
    f->setPlaceholderText(placeholder);
    f->setAccessibleName(placeholder);
    // Without a frame or a background of its own, the field lets the rounded box behind it show
    // through.
    f->setFrame(false);
    f->setMinimumWidth(140);
    f->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    return f;
}

} // namespace

StyledFindReplaceBar::StyledFindReplaceBar(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("StyledFindReplaceBar"));
    auto* column = new QVBoxLayout(this);
    // The single pixel at the bottom is kept free for the divider that paintEvent draws there.
    column->setContentsMargins(0, 0, 0, 1);
    column->setSpacing(0);

    auto* findRow = new QHBoxLayout;
    findRow->setContentsMargins(16, 8, 16, 8);
    findRow->setSpacing(8);
    auto* findBox = new FieldBox(this);
    auto* findBoxRow = new QHBoxLayout(findBox);
    findBoxRow->setContentsMargins(8, 8, 8, 8);
    findBoxRow->setSpacing(6);
    findBoxRow->addWidget(symbolLabel("magnifyingglass", findBox));
    m_findField = plainField(tr("Find"), findBox);
    findBoxRow->addWidget(m_findField, 1);
    m_clearButton = symbolButton("xmark.circle.fill", AppTheme::Colors::textTertiary, tr("Clear"), findBox);
    findBoxRow->addWidget(m_clearButton);
    findRow->addWidget(findBox, 1);
    m_matchCaseButton = optionToggle(QStringLiteral("Aa"), QString(), tr("Match Case (Alt+C)"), this);
    m_matchCaseButton->setObjectName(QStringLiteral("MatchCaseToggle"));
    // Replaces the name optionToggle took from the label, so the shortcut stays in the tool tip
    // and isn't read as part of the name.
    m_matchCaseButton->setAccessibleName(tr("Match Case"));
    findRow->addWidget(m_matchCaseButton);
    m_wholeWordButton = optionToggle(QString(), QStringLiteral("textformat.abc"), tr("Whole Word (Alt+W)"), this);
    m_wholeWordButton->setObjectName(QStringLiteral("WholeWordToggle"));
    m_wholeWordButton->setAccessibleName(tr("Whole Word"));
    findRow->addWidget(m_wholeWordButton);

    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("MatchBadge"));
    m_badge->setFont(AppTheme::Typography::captionSemibold());
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setContentsMargins(8, 4, 8, 4);
    findRow->addWidget(m_badge);
    m_replaceToggle = symbolButton("arrow.left.arrow.right", AppTheme::Colors::textSecondary, tr("Show Replace"), this);
    findRow->addWidget(m_replaceToggle);
    m_closeButton = symbolButton("xmark", AppTheme::Colors::textSecondary, tr("Close"), this);
    findRow->addWidget(m_closeButton);
    column->addLayout(findRow);

    m_replaceRow = new QWidget(this);
    auto* replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(16, 0, 16, 8);
    replaceRow->setSpacing(8);
    auto* replaceBox = new FieldBox(m_replaceRow);
    auto* replaceBoxRow = new QHBoxLayout(replaceBox);
    replaceBoxRow->setContentsMargins(8, 8, 8, 8);
    replaceBoxRow->setSpacing(6);
    replaceBoxRow->addWidget(symbolLabel("arrow.right", replaceBox));
    m_replaceField = plainField(tr("Replace with"), replaceBox);
    replaceBoxRow->addWidget(m_replaceField, 1);
    replaceRow->addWidget(replaceBox, 1);
    m_replaceButton = new StyledButton(tr("Replace"), SecondaryButtonStyle{}, m_replaceRow);
    m_replaceAllButton = new StyledButton(tr("All"), PrimaryButtonStyle{false}, m_replaceRow);
    // "All" makes sense on screen beside "Replace" but not when read alone.
    m_replaceAllButton->setAccessibleName(tr("Replace All"));
    replaceRow->addWidget(m_replaceButton);
    replaceRow->addWidget(m_replaceAllButton);
    column->addWidget(m_replaceRow);
    // Matches the initial m_showReplace of false; setShowReplace returns early on an equal value,
    // so the two must agree from the start.
    m_replaceRow->hide();
    // The opacity effect is on only while the row slides: text drawn through it is not as crisp.
    m_replaceOpacity = new QGraphicsOpacityEffect(m_replaceRow);
    m_replaceOpacity->setEnabled(false);
    m_replaceRow->setGraphicsEffect(m_replaceOpacity);
    m_replaceSlide = new QParallelAnimationGroup(this);

    m_findField->installEventFilter(this);
    m_replaceField->installEventFilter(this);
    m_matchCaseButton->installEventFilter(this);
    m_wholeWordButton->installEventFilter(this);
    // Key events that a child ignores travel up to its parent, so filtering the bar itself also
    // covers the buttons that have no filter of their own.
    installEventFilter(this);
    connect(m_findField, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The buttons are brought up to date before the signal goes out, so a listener sees the
        // bar in its new state.
        refresh();
        emit findTextChanged(text);
    });
    connect(m_replaceField, &QLineEdit::textChanged, this, &StyledFindReplaceBar::replaceTextChanged);
    connect(m_clearButton, &QToolButton::clicked, this, [this] {
        // Clearing emits textChanged, so refresh and findTextChanged follow without a call here.
        m_findField->clear();
        m_findField->setFocus();
    });
    connect(m_replaceToggle, &QToolButton::clicked, this, [this] { setShowReplace(!m_showReplace); });
    connect(m_matchCaseButton, &QToolButton::toggled, this, &StyledFindReplaceBar::matchCaseChanged);
    connect(m_wholeWordButton, &QToolButton::toggled, this, &StyledFindReplaceBar::wholeWordChanged);
    // Runs when a slide reaches its end, not when slideReplaceRow stops one midway. It lifts the
    // height limit so the row can follow its layout again, and hides the row after a closing
    // slide, which has only squeezed it to height zero.
    connect(m_replaceSlide, &QAbstractAnimation::finished, this, [this] {
        m_replaceOpacity->setEnabled(false);
        m_replaceRow->setMaximumHeight(QWIDGETSIZE_MAX);
        m_replaceRow->setVisible(m_showReplace);
    });
    connect(m_closeButton, &QToolButton::clicked, this, [this] {
        if (m_callbacks.onDismiss)
            m_callbacks.onDismiss();
    });
    connect(m_replaceButton, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onReplace)
            m_callbacks.onReplace();
    });
    connect(m_replaceAllButton, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onReplaceAll)
            m_callbacks.onReplaceAll();
    });
    // Gives the empty bar its starting state: no clear button, no badge and both replace buttons
    // disabled.
    refresh();
}

QString StyledFindReplaceBar::findText() const
{
    return m_findField->text();
}

void StyledFindReplaceBar::setFindText(const QString& text)
{
    // Setting a line edit's text moves the cursor and drops the selection and undo history, even
    // for equal text. The test lets a host hand back what was just typed without disturbing the
    // user.
    if (text != m_findField->text())
        m_findField->setText(text);
}

QString StyledFindReplaceBar::replaceText() const
{
    return m_replaceField->text();
}

void StyledFindReplaceBar::setReplaceText(const QString& text)
{
    if (text != m_replaceField->text())
        m_replaceField->setText(text);
}

void StyledFindReplaceBar::setMatchCount(int count)
{
    if (count == m_matchCount)
        return;
    m_matchCount = count;
    refresh();
}

void StyledFindReplaceBar::setShowReplace(bool show)
{
    if (show == m_showReplace)
        return;
    // Must come before the slide, whose finished handler takes the row's final visibility from
    // this member.
    m_showReplace = show;
    slideReplaceRow(show);
    const QString label = show ? tr("Hide Replace") : tr("Show Replace");
    m_replaceToggle->setIcon(SymbolIcon::icon(show ? u"chevron.up" : u"arrow.left.arrow.right",
                                              AppTheme::Colors::textSecondary.resolve(this)));
    m_replaceToggle->setToolTip(label);
    m_replaceToggle->setAccessibleName(label);
    // Sent once the icon and label are updated; the slide may still be running.
    emit showReplaceChanged(show);
}

void StyledFindReplaceBar::slideReplaceRow(bool show)
{
    // Read before stop(), after which the group no longer counts as running.
    const bool wasSliding = isAnimatingReplaceRow();
    m_replaceSlide->stop();
    // Deletes the two animations of the previous slide, which the group owns.
    m_replaceSlide->clear();
    // Hidden, or with reduce motion: the row comes and goes at once.
    if (!isVisible() || AccessibilitySettings::shared().reduceMotion()) {
        // A slide may have just been stopped partway, so its opacity effect and height limit are
        // undone here; the finished handler won't do it.
        m_replaceOpacity->setEnabled(false);
        m_replaceRow->setMaximumHeight(QWIDGETSIZE_MAX);
        m_replaceRow->setVisible(show);
        return;
    }
    // Taken from the size hint because the present height may be cut short by a slide in progress.
    const int full = m_replaceRow->sizeHint().height();
    const bool shownNow = m_replaceRow->isVisible();
    // A reversed slide goes on from where it stands. If the row is 20 high at opacity 0.4 when the
    // toggle is pressed again, the new slide starts from 20 and 0.4 instead of jumping to either
    // end.
    const int fromHeight = shownNow ? (wasSliding ? m_replaceRow->height() : full) : 0;
    const double fromOpacity = shownNow ? (wasSliding ? m_replaceOpacity->opacity() : 1.0) : 0.0;
    m_replaceOpacity->setOpacity(fromOpacity);
    m_replaceOpacity->setEnabled(true);
    // Limited before the row is shown, so an opening row doesn't appear at full height first.
    m_replaceRow->setMaximumHeight(fromHeight);
    m_replaceRow->setVisible(true);
    const AnimationCurve curve = AppTheme::Animation::standard;
    auto* height = new QPropertyAnimation(m_replaceRow, "maximumHeight");
    height->setStartValue(fromHeight);
    height->setEndValue(show ? full : 0);
    height->setDuration(curve.durationMs());
    height->setEasingCurve(curve.easingCurve());
    auto* fade = new QPropertyAnimation(m_replaceOpacity, "opacity");
    fade->setStartValue(fromOpacity);
    fade->setEndValue(show ? 1.0 : 0.0);
    fade->setDuration(curve.durationMs());
    fade->setEasingCurve(curve.easingCurve());
    // The group takes ownership, which is why the animations are created without a parent.
    m_replaceSlide->addAnimation(height);
    m_replaceSlide->addAnimation(fade);
    m_replaceSlide->start();
}

bool StyledFindReplaceBar::isAnimatingReplaceRow() const
{
    return m_replaceSlide->state() == QAbstractAnimation::Running;
}

bool StyledFindReplaceBar::matchCase() const
{
    return m_matchCaseButton->isChecked();
}

void StyledFindReplaceBar::setMatchCase(bool on)
{
    // A real change emits toggled and so matchCaseChanged, just as a click does; setting the
    // present value emits nothing. setWholeWord behaves alike.
    m_matchCaseButton->setChecked(on);
}

bool StyledFindReplaceBar::wholeWord() const
{
    return m_wholeWordButton->isChecked();
}

void StyledFindReplaceBar::setWholeWord(bool on)
{
    m_wholeWordButton->setChecked(on);
}

void StyledFindReplaceBar::present()
{
    m_findField->setFocus(Qt::ShortcutFocusReason);
    // With the old query selected, typing replaces it at once.
    m_findField->selectAll();
}

void StyledFindReplaceBar::refresh()
{
    const bool hasQuery = !m_findField->text().isEmpty();
    m_clearButton->setVisible(hasQuery);
    m_replaceButton->setEnabled(hasQuery);
    m_replaceAllButton->setEnabled(hasQuery);
    // A count of zero hides the badge instead of showing "0".
    m_badge->setVisible(m_matchCount >= 1);
    m_badge->setText(QString::number(m_matchCount));
    const QString summary = m_matchCount == 1 ? tr("1 match") : tr("%1 matches").arg(m_matchCount);
    m_badge->setAccessibleName(summary);
    m_badge->setToolTip(summary);
    // A capsule at any width: the radius is half the height.
    const int radius = (m_badge->sizeHint().height() + 1) / 2;
    // The first arg call fills %1 and %2 together and leaves %3 for the radius. The selector
    // relies on the object name set in the constructor.
    m_badge->setStyleSheet(QStringLiteral("QLabel#MatchBadge { background: %1; color: %2; border-radius: %3px; }")
                               .arg(AppTheme::Colors::primaryAction.resolve(this).name(QColor::HexArgb),
                                    AppTheme::Colors::primaryActionForeground.resolve(this).name(QColor::HexArgb))
                               .arg(radius));
}

bool StyledFindReplaceBar::eventFilter(QObject* watched, QEvent* event)
{
    // Alt+C and Alt+W toggle the options from anywhere in the bar, before a menu's mnemonic.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::AltModifier && (key->key() == Qt::Key_C || key->key() == Qt::Key_W)) {
            // Accepting the override makes Qt deliver the combination as an ordinary key press
            // instead of a shortcut. The toggle waits for that press; flipping here too would undo
            // it.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            QToolButton* option = key->key() == Qt::Key_C ? m_matchCaseButton : m_wholeWordButton;
            option->toggle();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        if (m_callbacks.onDismiss)
            m_callbacks.onDismiss();
        // Consumed even without an onDismiss callback, so Escape doesn't travel on to the bar's
        // parents.
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && key->modifiers() == Qt::NoModifier) {
        // Return replaces even with an empty query; only the buttons wait for one.
        const auto& run = watched == m_replaceField ? m_callbacks.onReplace : m_callbacks.onFind;
        // The choice above falls to onFind for any object but the replacement field, so this test
        // is what keeps Return on a toggle from starting a search. In the two fields the key is
        // consumed even when its callback is empty.
        if (watched == m_findField || watched == m_replaceField) {
            if (run)
                run();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StyledFindReplaceBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::Colors::backgroundSecondary.resolve(this));
    // Drawn in the last pixel row, which the layout's bottom margin leaves uncovered by the
    // children.
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::Colors::divider.resolve(this));
}

} // namespace mirefell
