/*
 * Builds a small confirmation popup in code, places it near a button and paints its own background
 * and border. The constructor lays out heading, question, steps and buttons, and chains the apply
 * button through the dialog's accept to `applyRequested`. popUp then measures the popup at its
 * fixed width, picks a position, fits it to the screen and opens it without waiting. The answer
 * therefore reaches the caller only through signals.
 */
#include "views/editor/SubmissionFormatInfoPopover.h"

#include "theme/AppTheme.h"
#include "theme/ControlLook.h"
#include "theme/SymbolIcon.h"
#include "theme/ThemeLabel.h"
#include "views/components/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mirefell {

namespace {
constexpr int submissionPopoverMaxWidth = 320;
constexpr int submissionPopoverGap = 4;
} // namespace

SubmissionFormatInfoPopover::SubmissionFormatInfoPopover(QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SubmissionFormatInfo"));
    setWindowTitle(tr("Review Changes"));
    setAccessibleName(tr("Review Changes"));
    // The popup deletes itself once closed, so it must be created with `new` and not be touched
    // after an answer.
    setAttribute(Qt::WA_DeleteOnClose);
    setMaximumWidth(submissionPopoverMaxWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(
        new ThemeLabel(tr("Review Changes"), AppTheme::Colors::textPrimary, AppTheme::Typography::headlineSemibold(), this));
    auto* question = new ThemeLabel(tr("Apply standard manuscript formatting to this document?"),
                                    AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), this);
    question->setWordWrap(true);
    column->addWidget(question);
    auto* steps = new QVBoxLayout;
    steps->setSpacing(6);
    const std::pair<const char*, QString> items[] = {
        {"textformat.size", tr("Setting 12-point Times New Roman")},
        {"text.justify.left", tr("Applying double spacing and paragraph indents")},
        {"number", tr("Adding page numbers and the running header")},
        {"doc.plaintext", tr("Creating a first page with contact info, word count, title, and byline")},
        {"doc.text", tr("Formatting chapter breaks for manuscript pages")},
    };
    for (const auto& [icon, text] : items) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* glyph = new QLabel(this);
        SymbolIcon::showOnLabel(glyph, QString::fromLatin1(icon), 14, AppTheme::Colors::textPrimary);
        glyph->setAlignment(Qt::AlignTop);
        row->addWidget(glyph, 0, Qt::AlignTop);
        auto* label = new ThemeLabel(text, AppTheme::Colors::textPrimary, AppTheme::Typography::caption(), this);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        steps->addLayout(row);
    }
    column->addLayout(steps);
    column->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("SubmissionFormatCancel"));
    // Return stays "Apply Format" wherever the focus is.
    m_cancel->setAutoDefault(false);
    m_apply = new QPushButton(tr("Apply Format"), this);
    m_apply->setObjectName(QStringLiteral("SubmissionFormatApply"));
    m_apply->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    // Chained to `accepted` rather than to the button, so accepting by another route asks for the
    // format as well.
    connect(this, &QDialog::accepted, this, &SubmissionFormatInfoPopover::applyRequested);
}

void SubmissionFormatInfoPopover::popUp(QWidget* anchor, QPoint point)
{
    // The longest step wants more than the limit, so the popup takes the whole of it and the
    // steps wrap within.
    ensurePolished();
    const int width = submissionPopoverMaxWidth;
    // Wrapped labels grow taller as the width shrinks, so the height is asked for at the final
    // width; the plain size hint may assume another one.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    const QSize size(width, height);
    resize(size);
    QPoint at;
    QRect avoid;
    if (anchor) {
        avoid = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. An anchor at x
        // 500, 100 wide, has right() 599, so the popup starts at 600 - 320 = 280 and both end at
        // the same pixel.
        at = QPoint(avoid.right() + 1 - size.width(), avoid.bottom() + 1 + submissionPopoverGap);
    } else {
        at = point - QPoint(size.width() / 2, 0);
    }
    // With an empty room the position stays as computed. Otherwise, say the room ends at 1080 and
    // a popup 300 high would start at 800 under an anchor whose top is 766: 1100 is too low, so it
    // moves to 766 - 4 - 300 = 462. The fitting comes last, as either place may still stick out.
    if (const QRect room = WindowPlacement::availableRoom(parentWidget(), anchor); !room.isEmpty()) {
        // Above the anchor when there is no room below it; whole on the screen either way.
        if (at.y() + size.height() > room.bottom() + 1 && anchor)
            at.setY(avoid.top() - submissionPopoverGap - size.height());
        at = WindowPlacement::fitted(QRect(at, size), room).topLeft();
    }
    move(at);
    open();
    // Follows open(), so that the focus lands on the apply button once the popup is shown.
    m_apply->setFocus(Qt::PopupFocusReason);
}

void SubmissionFormatInfoPopover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ControlLook::backgroundRaised.resolve(this));
    p.setPen(ControlLook::borderRaised.resolve(this));
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so both are
    // reduced by 1 to keep the right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace mirefell
