/*
 * Builds the notice once, then moves its close button between two rows as the width changes. The
 * constructor sets up the one-row arrangement, which is what a false m_stacked stands for, and
 * each resize compares the width that row needs with the width there is. The painting code draws
 * only the rounded background and its outline, while icon, texts and button are child widgets. A
 * click on the button just calls the owner's callback; the banner neither hides nor deletes
 * itself.
 */
#include "views/ai/AIActionOutcomeBanner.h"

#include "theme/AIChatTextSize.h"
#include "theme/ThemeLabel.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

namespace {

// The close button: the "xmark" centred on a small rounded square of the tertiary background.
class OutcomeDismissButton : public QToolButton {
public:
    // Also part of the sum in oneRowWidth(), so a change here moves the width at which the banner
    // stacks.
    static constexpr int side = 20;

    OutcomeDismissButton()
    {
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The opacity stays set on the painter, so while pressed the square, the focus outline and
        // the mark all fade together.
        if (isDown())
            painter.setOpacity(0.8);
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(square, AppTheme::Colors::backgroundTertiary.resolve(this));
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
            painter.drawPath(square);
        }
        // Centres the mark: (20 - 11) / 2 leaves 4.5 on each side.
        const double mark = 11;
        SymbolIcon::paint(painter, QRectF((width() - mark) / 2, (height() - mark) / 2, mark, mark), u"xmark",
                          AppTheme::Colors::textTertiary.resolve(this));
    }
};

constexpr int outcomeHorizontalPadding = 12;
constexpr int outcomeSpacing = 8;
constexpr int outcomeIconSize = 14;

} // namespace

AIActionOutcomeBanner::AIActionOutcomeBanner(const AIActionOutcome& outcome, std::function<void()> onDismiss,
                                             QWidget* parent)
    : QWidget(parent)
    , m_outcome(outcome)
{
    const bool success = outcome.tone == AIActionOutcomeTone::success;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(outcomeHorizontalPadding, 8, outcomeHorizontalPadding, 8);
    column->setSpacing(outcomeSpacing);
    m_textRow = new QHBoxLayout;
    m_textRow->setSpacing(outcomeSpacing);
    m_textRow->addWidget(
        new SymbolView(outcome.systemImage, outcomeIconSize, success ? AppTheme::Colors::success : AppTheme::Colors::accent),
        0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(outcome.title);
    setTextStyleFont(m_title, AppTheme::Typography::captionSemibold);
    // Plain text shows markup characters literally, so oneRowWidth() measures the same string that
    // is drawn.
    m_title->setTextFormat(Qt::PlainText);
    texts->addWidget(m_title);
    // A theme label, so the message follows a change of appearance; it wraps in the stacked layout.
    m_message = new ThemeLabel(outcome.message, AppTheme::Colors::textSecondary, AppTheme::Typography::captionSmall);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    texts->addWidget(m_message);
    m_textRow->addLayout(texts, 1);
    column->addLayout(m_textRow);
    m_dismissRow = new QHBoxLayout;
    m_dismissRow->setSpacing(outcomeSpacing);
    m_dismissRow->addStretch(1);
    column->addLayout(m_dismissRow);

    m_dismiss = new OutcomeDismissButton;
    m_dismiss->setAccessibleName(tr("Dismiss"));
    // The connection keeps its own copy of the callback, which may be empty; a click then does
    // nothing.
    connect(m_dismiss, &QToolButton::clicked, this, [onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
    });
    // One row to begin with: the flexible space of at least 8, then the close button.
    m_textRow->addSpacing(outcomeSpacing);
    m_textRow->addWidget(m_dismiss, 0, Qt::AlignTop);
    setAccessibleName(outcome.title);
}

int AIActionOutcomeBanner::oneRowWidth() const
{
    // The title stands above the message, so the wider of the two decides. The fixed parts below
    // add up to 90: a title of 120 and a message of 200 need 290.
    const int text = std::max(QFontMetrics(m_title->font()).horizontalAdvance(m_title->text()),
                              QFontMetrics(m_message->font()).horizontalAdvance(m_message->text()));
    // icon, text, at least 8 of free space and the close button, each 8 apart, inside the padding.
    return 2 * outcomeHorizontalPadding + outcomeIconSize + outcomeSpacing + text + outcomeSpacing + outcomeSpacing
         + outcomeSpacing + OutcomeDismissButton::side;
}

// Moves the button only when the answer changes; with 290 needed, a width of 290 keeps one row and
// 289 stacks. m_stacked must match where the button really is, since each branch takes it out of
// the row it assumes.
void AIActionOutcomeBanner::chooseLayout()
{
    const bool stacked = oneRowWidth() > width();
    if (stacked == m_stacked)
        return;
    m_stacked = stacked;
    if (stacked) {
        // Drop the row's spacer and button; the button goes under the text at the trailing edge.
        m_textRow->removeWidget(m_dismiss);
        // With the button gone the spacer is the last item. takeAt() hands over ownership, so it
        // is deleted here; left in place, spacers would pile up with every switch back.
        delete m_textRow->takeAt(m_textRow->count() - 1);
        m_dismissRow->addWidget(m_dismiss, 0, Qt::AlignTop);
    } else {
        m_dismissRow->removeWidget(m_dismiss);
        m_textRow->addSpacing(outcomeSpacing);
        m_textRow->addWidget(m_dismiss, 0, Qt::AlignTop);
    }
}

void AIActionOutcomeBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    chooseLayout();
}

void AIActionOutcomeBanner::paintEvent(QPaintEvent*)
{
    const bool success = m_outcome.tone == AIActionOutcomeTone::success;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The 1-wide outline is centred on the path, so the half-pixel inset keeps it inside the
    // widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, success ? AppTheme::Colors::success.withOpacity(0.1).resolve(this)
                                   : AppTheme::Colors::accentBackground.resolve(this));
    painter.setPen(QPen(success ? AppTheme::Colors::success.withOpacity(0.2).resolve(this)
                                : AppTheme::Colors::accent.withOpacity(0.2).resolve(this),
                        1));
    painter.drawPath(path);
}

} // namespace mirefell
