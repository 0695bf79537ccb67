/*
 * Builds the icon, texts and optional button once, then on each resize measures whether they fit
 * side by side and turns the outer layout's direction to suit. The colours come from the host and
 * not from the theme, so they are handed to the child widgets at construction and the background
 * is filled from the stored one. The stored stacked flag mirrors the layout's direction and lets a
 * resize that changes nothing end early.
 */
#include "views/ai/AIReadinessBanner.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "views/ai/AICapsuleButton.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace mirefell {

AIReadinessBanner::AIReadinessBanner(const QString& title, const QString& message, const QString& systemImage,
                                     QColor tintColor, QColor backgroundColor, std::optional<QString> actionTitle,
                                     std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_tint(tintColor)
    , m_background(backgroundColor)
{
    setObjectName(QStringLiteral("AIReadinessBanner"));
    m_outer = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_outer->setContentsMargins(16, 8, 16, 8);
    m_outer->setSpacing(8);
    auto* textRow = new QHBoxLayout;
    m_textRow = textRow;
    textRow->setSpacing(8);
    // The same tint is given for both values, so the symbol keeps the host's colour in either
    // appearance.
    m_icon = new SymbolView(systemImage, 14, ThemeColor::fromColors(tintColor, tintColor));
    textRow->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(title);
    m_title->setTextFormat(Qt::PlainText);
    setTextStyleFont(m_title, AppTheme::Typography::captionSemibold);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, tintColor);
    m_title->setPalette(palette);
    texts->addWidget(m_title);
    m_message = new QLabel(message);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    setTextStyleFont(m_message, AppTheme::Typography::captionSmall);
    QColor faded = tintColor;
    // Scales the tint's own opacity instead of replacing it: a tint at 0.5 gives a message at
    // 0.44.
    faded.setAlphaF(tintColor.alphaF() * 0.88);
    palette.setColor(QPalette::WindowText, faded);
    m_message->setPalette(palette);
    texts->addWidget(m_message);
    textRow->addLayout(texts, 1);
    m_outer->addLayout(textRow, 1);
    // The button only with both a title and an action.
    if (actionTitle && action) {
        QColor wash = tintColor;
        // Here the opacity is replaced, so the button's background is equally faint for any tint.
        wash.setAlphaF(0.14);
        m_action = new AICapsuleButton(*actionTitle, QString(), ThemeColor::fromColors(tintColor, tintColor),
                                       ThemeColor::fromColors(wash, wash), this);
        m_action->setPadding(12, 6);
        setTextStyleFont(m_action, AppTheme::Typography::captionSemibold);
        connect(m_action, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
        m_outer->addWidget(m_action, 0, Qt::AlignVCenter);
    }
}

// Measures the texts unwrapped, so the result depends on the width and not on the layout now in
// use, and cannot flip back and forth between the two.
void AIReadinessBanner::chooseLayout()
{
    // One row when the text on one line and the button fit the width; else stacked.
    const int button = m_action ? m_action->sizeHint().width() + 8 : 0;
    const QFontMetrics titleMetrics(m_title->font());
    const QFontMetrics messageMetrics(m_message->font());
    const int text = std::max(titleMetrics.horizontalAdvance(m_title->text()),
                              messageMetrics.horizontalAdvance(m_message->text()));
    // Margins, icon and gaps around the wider text. With text 200 wide and a button hint of 80,
    // `button` is 88 and the sum 350: a width of 350 keeps one row, 349 stacks.
    const int ideal = 16 + 14 + 8 + text + 8 + button + 16;
    const bool stacked = ideal > width();
    if (stacked == m_stacked)
        return;
    // The flag starts as false, matching the left-to-right direction set in the constructor.
    m_stacked = stacked;
    m_outer->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (m_action)
        m_outer->setAlignment(m_action, stacked ? Qt::AlignLeft : Qt::AlignVCenter);
    m_textRow->setAlignment(m_icon, stacked ? Qt::AlignTop : Qt::AlignVCenter);
}

void AIReadinessBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    chooseLayout();
}

void AIReadinessBanner::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), m_background);
}

} // namespace mirefell
