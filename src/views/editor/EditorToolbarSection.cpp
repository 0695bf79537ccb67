/*
 * Builds the strip's buttons once in the constructor and wires each to a function supplied by the
 * host. Clicks go outward through those functions, and new state comes back through the setters
 * and refresh(), which update the controls without calling the host's action callbacks. The
 * line-spacing menu is the one part rebuilt later, whenever the multiplier changes. Its entries
 * carry a property that the menu's own painting reads to place the checkmark.
 */
#include "views/editor/EditorToolbarSection.h"

#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "views/editor/ToolbarIconButton.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QScrollBar>

namespace mirefell {

namespace {

// The line-spacing menu: each entry is its text, followed by the checkmark when it is the
// host's spacing. The mark is drawn at the entry's trailing end, where the menu keeps room
// for it, so the texts all start in one column.
class LineSpacingEntries : public QMenu {
public:
    using QMenu::QMenu;

    static constexpr int markSide = 16;
    static constexpr int markGap = 12;

    // Widens the entries by the mark's room; the menu lays its entries out at least this wide.
    void reserveRoomForTheMark()
    {
        // The size hint takes the minimum width into account, so the old minimum is dropped first.
        // Otherwise each rebuild would add another 12 + 16 = 28 pixels to the menu.
        setMinimumWidth(0);
        setMinimumWidth(sizeHint().width() + markGap + markSide);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints the entries and their highlight first; a mark drawn before that
        // would be covered.
        QMenu::paintEvent(event);
        QPainter p(this);
        const int trailing = style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, this) + 8;
        for (QAction* a : actions()) {
            if (!a->property(EditorToolbarSection::checkmarkProperty).toBool())
                continue;
            const QRect row = actionGeometry(a);
            // For a row whose right edge is 199 and a style margin of 0, trailing is 8, so the
            // mark starts at 199 - 8 - 16 = 175 and ends 8 pixels short of the edge.
            const QRectF mark(row.right() - trailing - markSide, row.center().y() - markSide / 2.0 + 0.5, markSide,
                              markSide);
            // The entry under the pointer or keyboard selection has a highlighted background, so
            // its mark takes the matching text colour to stay readable.
            const QColor ink = palette().color(a == activeAction() ? QPalette::HighlightedText : QPalette::Text);
            SymbolIcon::paint(p, mark, u"checkmark", ink);
        }
    }
};

} // namespace

EditorToolbarSection::EditorToolbarSection(Binding showingFindReplace, Binding showingFontPicker,
                                           Binding showingDocumentInfo, double lineSpacingMultiplier,
                                           std::function<void(double)> onLineSpacingChange, std::function<void()> onUndo,
                                           std::function<void()> onRedo, bool canUndo, bool canRedo, QWidget* parent)
    : QScrollArea(parent), m_showingFindReplace(std::move(showingFindReplace)),
      m_showingFontPicker(std::move(showingFontPicker)), m_showingDocumentInfo(std::move(showingDocumentInfo)),
      m_lineSpacingMultiplier(lineSpacingMultiplier), m_onLineSpacingChange(std::move(onLineSpacingChange)),
      m_onUndo(std::move(onUndo)), m_onRedo(std::move(onRedo))
{
    setObjectName(QStringLiteral("EditorToolbarSection"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content widget follows the viewport's width while there is room, and stops shrinking at
    // the minimum its layout sets, which is where scrolling begins.
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* content = new QWidget(this);
    content->setAutoFillBackground(false);
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(12, 0, 12, 0);
    m_row->setSpacing(8);
    // The row never wraps nor squeezes its controls: it scrolls sideways instead.
    m_row->setSizeConstraint(QLayout::SetMinimumSize);

    auto* history = new ToolbarButtonGroup(content);
    m_undo = new ToolbarIconButton(QStringLiteral("arrow.uturn.backward"), false, history);
    m_redo = new ToolbarIconButton(QStringLiteral("arrow.uturn.forward"), false, history);
    history->addWidget(m_undo);
    history->addWidget(m_redo);
    connect(m_undo, &QToolButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a host may leave a callback out and the click
        // then does nothing.
        if (m_onUndo)
            m_onUndo();
    });
    connect(m_redo, &QToolButton::clicked, this, [this] {
        if (m_onRedo)
            m_onRedo();
    });
    m_undo->setEnabled(canUndo);
    m_redo->setEnabled(canRedo);

    auto* tools = new ToolbarButtonGroup(content);
    m_find = new ToolbarIconButton(QStringLiteral("magnifyingglass"), false, tools);
    connect(m_find, &QToolButton::clicked, this, [this] {
        // Toggling needs both halves of the binding: the current value is read, then its opposite
        // is written.
        if (m_showingFindReplace.get && m_showingFindReplace.set)
            m_showingFindReplace.set(!m_showingFindReplace.get());
        // Reads the flag back instead of assuming the toggle took effect, so the button shows
        // whatever the host settled on.
        refresh();
    });
    m_textFormatting = new ToolbarIconButton(QStringLiteral("textformat"), false, tools);
    connect(m_textFormatting, &QToolButton::clicked, this, [this] {
        // The button only opens the picker; nothing here sets the flag back to false, and the
        // getter is not consulted.
        if (m_showingFontPicker.set)
            m_showingFontPicker.set(true);
    });
    m_lineSpacing = new QToolButton(tools);
    m_lineSpacing->setObjectName(QStringLiteral("LineSpacingMenu"));
    m_lineSpacing->setAutoRaise(true);
    m_lineSpacing->setFixedSize(36, 36);
    m_lineSpacing->setIconSize(QSize(16, 16));
    m_lineSpacing->setIcon(SymbolIcon::icon(u"text.line.first.and.arrowtriangle.forward", AppTheme::Colors::textSecondary));
    m_lineSpacing->setAccessibleName(tr("Line Spacing"));
    m_lineSpacing->setPopupMode(QToolButton::InstantPopup);
    m_lineSpacing->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // Must be a LineSpacingEntries although the member is a plain QMenu pointer, because
    // rebuildLineSpacingMenu() casts it back without a check.
    m_lineSpacingMenu = new LineSpacingEntries(m_lineSpacing);
    m_lineSpacing->setMenu(m_lineSpacingMenu);
    rebuildLineSpacingMenu();
    tools->addWidget(m_find);
    tools->addWidget(m_textFormatting);
    tools->addWidget(m_lineSpacing);

    m_info = new ToolbarIconButton(QStringLiteral("info.circle"), false, content);
    connect(m_info, &QToolButton::clicked, this, [this] {
        if (m_showingDocumentInfo.set)
            m_showingDocumentInfo.set(true);
    });

    m_row->addWidget(history, 0, Qt::AlignVCenter);
    m_row->addWidget(new ToolbarDivider(content), 0, Qt::AlignVCenter);
    m_row->addWidget(tools, 0, Qt::AlignVCenter);
    m_row->addWidget(new ToolbarDivider(content), 0, Qt::AlignVCenter);
    m_row->addWidget(m_info, 0, Qt::AlignVCenter);
    // Takes up the surplus width, keeping the controls together at the leading side when the strip
    // is wider than they need.
    m_row->addStretch(1);
    setWidget(content);
    // Measured only now, with every control in the row, since the height stays fixed at this value
    // afterwards.
    setFixedHeight(content->sizeHint().height());
    refresh();
}

// Reports the full width of the row, so a layout can give the strip enough room to show everything
// without scrolling. The base hint serves while no content widget is set.
QSize EditorToolbarSection::sizeHint() const
{
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
}

// A minimum width of 0 lets the host squeeze the strip below its row's width, while the height
// still holds a whole row.
QSize EditorToolbarSection::minimumSizeHint() const
{
    return {0, widget() ? widget()->sizeHint().height() : 0};
}

void EditorToolbarSection::rebuildLineSpacingMenu()
{
    // Clearing deletes the actions the menu owns, and their connections with them, so pointers to
    // entries must not be kept across a rebuild.
    m_lineSpacingMenu->clear();
    const std::pair<QString, double> entries[] = {{tr("Single"), 1.0}, {tr("1.5 Lines"), 1.5}, {tr("Double"), 2.0}};
    for (const auto& [title, value] : entries) {
        // The checkmark shows only on exact equality with the host's multiplier.
        QAction* a = m_lineSpacingMenu->addAction(title);
        a->setData(value);
        // A multiplier of 1.5 marks the second entry, while one such as 1.15 matches none and
        // leaves the menu without a mark.
        a->setProperty(checkmarkProperty, value == m_lineSpacingMultiplier);
        // Choosing an entry only reports its value. The mark moves when the host answers with
        // setLineSpacingMultiplier().
        connect(a, &QAction::triggered, this, [this, value = value] {
            if (m_onLineSpacingChange)
                m_onLineSpacingChange(value);
        });
    }
    // Comes after the entries are added, because the width is measured from them.
    static_cast<LineSpacingEntries*>(m_lineSpacingMenu)->reserveRoomForTheMark();
}

void EditorToolbarSection::setLineSpacingMultiplier(double multiplier)
{
    // An unchanged value returns early and keeps the existing actions.
    if (multiplier == m_lineSpacingMultiplier)
        return;
    m_lineSpacingMultiplier = multiplier;
    rebuildLineSpacingMenu();
}

void EditorToolbarSection::setCanUndo(bool can)
{
    m_undo->setEnabled(can);
}

void EditorToolbarSection::setCanRedo(bool can)
{
    m_redo->setEnabled(can);
}

// Only the find button mirrors a flag. Without a getter it shows as inactive.
void EditorToolbarSection::refresh()
{
    m_find->setActive(m_showingFindReplace.get && m_showingFindReplace.get());
}

} // namespace mirefell
