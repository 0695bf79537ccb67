/*
 * Lays out a one-line strip with a shortened preview of the selected text followed by a chip for
 * each action. The strip is filled completely before it goes into the scroll area, because the
 * area's height is taken from the finished strip. The chips share one copy of the caller's
 * function, and each passes its own task to it.
 */
#include "views/ai/ImprovedQuickActionsBar.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "views/components/RoundedCornerMac.h"
#include "views/components/DividerLine.h"
#include "views/ai/QuickActionChip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace mirefell {

QString ImprovedQuickActionsBar::previewText(const QString& selectedText)
{
    constexpr int limit = 30;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, selectedText);
    int count = 0;
    qsizetype end = 0;
    while (graphemes.toNextBoundary() != -1) {
        ++count;
        // Remembers where the 30th character ends, but cuts only once a 31st is found. A text of
        // exactly 30 comes back whole, and one of 31 becomes its first 30 plus the dots. Counting
        // graphemes keeps an emoji or an accented letter made of several code units in one piece.
        if (count == limit)
            end = graphemes.position();
        if (count > limit)
            return selectedText.left(end) + QStringLiteral("...");
    }
    return selectedText;
}

ImprovedQuickActionsBar::ImprovedQuickActionsBar(const QString& selectedText, std::vector<QuickAction> actions,
                                                 std::function<void(const QString&)> onAction, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ImprovedQuickActionsBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new DividerLine(Qt::Horizontal, this));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);

    auto* chip = new RoundedCornerFrame(AppTheme::Colors::backgroundTertiary, 4, RectCorner::allCorners, strip);
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(8, 4, 8, 4);
    chipRow->setSpacing(4);
    chipRow->addWidget(new SymbolView(QStringLiteral("text.quote"), 10, AppTheme::Colors::textTertiary));
    m_preview = new QLabel(previewText(selectedText), chip);
    // Selected text such as "<b>" shows as typed; left to itself the label could take it for rich
    // text.
    m_preview->setTextFormat(Qt::PlainText);
    setTextStyleFont(m_preview, AppTheme::Typography::captionSmall);
    m_preview->setForegroundRole(QPalette::PlaceholderText);
    chipRow->addWidget(m_preview);
    row->addWidget(chip);
    auto* divider = new DividerLine(Qt::Vertical, strip);
    divider->setFixedHeight(20);
    row->addWidget(divider);
    // Owned by the chips' callbacks together, so the function lives on after this constructor
    // returns. An empty function makes a click do nothing.
    auto shared = std::make_shared<std::function<void(const QString&)>>(std::move(onAction));
    for (const QuickAction& action : actions) {
        auto* button = new QuickActionChip(action.name, action.icon, [shared, task = action.task] {
            if (*shared)
                (*shared)(task);
        }, AppTheme::Colors::accent, strip);
        m_chips.push_back(button);
        row->addWidget(button);
    }
    // Takes the spare width, so that a few chips stay together at the leading edge.
    row->addStretch(1);
    scroll->setWidget(strip);
    // With the vertical bar off, the area must be as tall as the strip or the chips would be cut.
    // It is measured last, when each chip already counts.
    scroll->setFixedHeight(strip->sizeHint().height());
    column->addWidget(scroll);
}

} // namespace mirefell
