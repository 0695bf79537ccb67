/*
 * Builds a header and a horizontally scrolling strip that starts with a preview chip, followed by
 * one button per entry of the prompt list. The bar keeps the whole selection and derives the
 * shortened preview from it again whenever the text or the preview length changes. A click passes
 * the button's task and that whole selection to the host's callback. The preview label is created
 * by the chip but written to by the bar, so the chip has to exist before the first text is set.
 */
#include "views/ai/AIQuickActionsBar.h"

#include "theme/AIChatTextSize.h"
#include "theme/AppTheme.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"
#include "views/ai/AICapsuleButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace mirefell {

namespace {

// The preview of the selection: a tinted label with a quote symbol, not a button.
class SelectionPreviewChip : public QWidget {
public:
    // `label` is an output: the chip creates the label and stores its address in the caller's
    // pointer, while the label itself belongs to the chip through its layout.
    SelectionPreviewChip(QLabel*& label)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(6);
        row->addWidget(new SymbolView(QStringLiteral("text.quote"), 10, AppTheme::Colors::textTertiary));
        label = new ThemeLabel(QString(), AppTheme::Colors::textTertiary, AppTheme::Typography::captionSmall);
        row->addWidget(label);
        // Keeps the tinted background as wide as the text it holds, however wide the strip is.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, AppTheme::Colors::backgroundTertiary.resolve(this));
    }
};

// The preview is one line: a line break in the selection shows as the space between its words.
QString selectionPreviewLine(QString preview)
{
    // Each break is swapped for one space after the text has been shortened, so the number of
    // characters kept does not change.
    return preview.replace(u'\n', u' ').replace(QChar::LineSeparator, u' ');
}

} // namespace

AIQuickActionsBar::AIQuickActionsBar(const QString& selectedText, Action onAction, QWidget* parent)
    : QWidget(parent)
    , m_selectedText(selectedText)
    , m_onAction(std::move(onAction))
{
    setObjectName(QStringLiteral("aiQuickActionsBar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    outer->addWidget(divider);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->addWidget(new ThemeLabel(tr("Work on selected text"), AppTheme::Colors::textSecondary,
                                     AppTheme::Typography::captionSemibold));
    header->addStretch(1);
    header->addWidget(new ThemeLabel(tr("Choose a task"), AppTheme::Colors::textTertiary,
                                     AppTheme::Typography::captionSmall));
    column->addLayout(header);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the strip fill a viewport wider than its contents; the stretch at the end of the row
    // then keeps the buttons at the leading edge.
    scroll->setWidgetResizable(true);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    m_chipRow = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new SelectionPreviewChip(m_preview));
    for (const ai::QuickActionPrompt& action : ai::QuickActionPrompts::actions()) {
        auto* button = new AICapsuleButton(action.name, action.iconName, AppTheme::Colors::accent,
                                           AppTheme::Colors::accentBackground);
        setTextStyleFont(button, AppTheme::Typography::captionSmall);
        button->setAccessibleName(action.name);
        // Copied by value, so the lambda does not hold a reference to the loop's list entry.
        const ai::WritingTaskPrompt task = action.task;
        // The bar's own selection at the time of the click: the whole text, not the preview.
        connect(button, &QAbstractButton::clicked, this, [this, task] {
            if (m_onAction)
                m_onAction(task, m_selectedText);
        });
        row->addWidget(button);
        m_buttons.push_back(button);
    }
    row->addStretch(1);
    scroll->setWidget(strip);
    // Measured after the chip and the buttons have joined the row, as their heights decide it.
    // With the vertical bar off, a lower value would cut them off.
    scroll->setFixedHeight(strip->sizeHint().height());
    column->addWidget(scroll);
    outer->addLayout(column);
    setSelectedText(selectedText);
}

void AIQuickActionsBar::setSelectedText(const QString& selectedText)
{
    m_selectedText = selectedText;
    m_preview->setText(selectionPreviewLine(selectionPreview(selectedText, m_previewLength)));
}

// Changes the ends only: the scroll area's height was fixed for a row without top or bottom
// margins.
void AIQuickActionsBar::setChipRowInset(int inset)
{
    m_chipRow->setContentsMargins(inset, 0, inset, 0);
}

// Starts from the whole selection, not from the text on show, so a longer preview brings back
// characters cut before.
void AIQuickActionsBar::setPreviewLength(int kept)
{
    m_previewLength = kept;
    m_preview->setText(selectionPreviewLine(selectionPreview(m_selectedText, m_previewLength)));
}

// Counts graphemes, so an emoji made of several code units counts once and is not split. With
// `kept` 3, "abcde" records the cut at the third boundary and returns "abc..." at the fourth,
// without walking the rest; "abc" has no fourth and comes back whole, as does empty text. `kept`
// must be at least 1.
QString AIQuickActionsBar::selectionPreview(const QString& selectedText, int kept)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, selectedText);
    int characters = 0;
    qsizetype cut = -1;
    while (finder.toNextBoundary() != -1) {
        ++characters;
        if (characters == kept)
            cut = finder.position();
        if (characters == kept + 1)
            return selectedText.left(cut) + QStringLiteral("...");
    }
    return selectedText;
}

} // namespace mirefell
