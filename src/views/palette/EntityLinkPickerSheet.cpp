/*
 * Shows a searchable, category-filtered list of elements in a dialog and lets the user toggle
 * which ones are linked. The widgets hold no choices of their own: typing, chip clicks and row
 * clicks go to the state object, and its change signals come back to rebuild the chips and rows.
 * Each selection change is passed on to the caller at once, not when the dialog closes. The list
 * is also compared with the current records after a save and when the window becomes active, and
 * is rebuilt only if something shown has changed.
 */
#include "views/palette/EntityLinkPickerSheet.h"

#include "platform/store/ModelContext.h"
#include "theme/AppTheme.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "views/components/RoundedCornerMac.h"
#include "views/palette/EntityLinkViews.h"
#include "views/palette/PaletteChips.h"

#include <QBoxLayout>
#include <QEvent>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace mirefell {

namespace {
namespace C = AppTheme::Colors;
namespace T = AppTheme::Typography;

// Paints the rounded background behind the search row. The colour is resolved at each paint, not
// stored, and the children draw on top of it.
class RoundedBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(RoundedCornerMac{AppTheme::Radius::md, RectCorner::allCorners}.path(QRectF(rect())),
                         C::backgroundSecondary.resolve(this));
    }
};
} // namespace

// Creates the state first, then the widgets, then the connections, and fills the chips and rows
// last, since both rebuild methods use the layouts and the state made here.
EntityLinkPickerSheet::EntityLinkPickerSheet(store::ModelContext& context, std::vector<SelectedLink> selectedLinks,
                                             EntityLinkPickerState::Options options, const QString& title, QWidget* parent)
    : QDialog(parent), m_state(new EntityLinkPickerState(context, std::move(options), std::move(selectedLinks), this))
{
    setObjectName(QStringLiteral("EntityLinkPickerSheet"));
    setWindowTitle(title.isEmpty() ? tr("Link Elements") : title);
    setWindowModality(Qt::WindowModal);
    resize(460, 560);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);

    // Search bar.
    auto* bar = new RoundedBar;
    m_bar = bar;
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 12, 12, 12);
    barRow->setSpacing(8);
    barRow->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), 14, C::textTertiary));
    m_field = new QLineEdit;
    m_field->setFrame(false);
    m_field->setPlaceholderText(tr("Search elements..."));
    m_field->setAccessibleName(tr("Search elements..."));
    QPalette fieldPalette = m_field->palette();
    // Lets the rounded bar show through; with its usual base colour the field would paint a plain
    // rectangle over it.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    barRow->addWidget(m_field, 1);
    m_clear = new PaletteSymbolButton(QStringLiteral("xmark.circle.fill"), 14, C::textTertiary);
    m_clear->setAccessibleName(tr("Clear Search"));
    m_clear->hide();
    barRow->addWidget(m_clear);
    column->addWidget(bar);
    // The standard padding below the search bar.
    column->addSpacing(int(AppTheme::Spacing::lg));

    // Category chips in a strip that scrolls sideways without scroll bars, as tall as its chips.
    auto* strip = new QScrollArea;
    m_strip = strip;
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->viewport()->setAutoFillBackground(false);
    m_chipBar = new QWidget;
    m_chipBar->setAutoFillBackground(false);
    auto* chipRow = new QHBoxLayout(m_chipBar);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    strip->setWidget(m_chipBar);
    // Needed a second time: QScrollArea::setWidget turns the widget's background filling on, which
    // would undo the call made before it.
    m_chipBar->setAutoFillBackground(false);
    column->addWidget(strip);
    column->addSpacing(8);

    // Results.
    auto* list = new QScrollArea;
    list->setFrameShape(QFrame::NoFrame);
    list->setWidgetResizable(true);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(4, 0, 4, 0);
    m_listLayout->setSpacing(0);
    list->setWidget(m_list);
    column->addWidget(list, 1);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    QPushButton* done = buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    QFont doneFont = done->font();
    doneFont.setWeight(QFont::DemiBold);
    done->setFont(doneFont);
    done->setDefault(true);
    // Both only close: every choice has already reached the caller.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    column->addSpacing(12);
    column->addWidget(buttons);

    // The field drives the state, and the state's signal drives the button and the rows. The clear
    // button only empties the field, so clearing runs through the same path as typing.
    connect(m_field, &QLineEdit::textChanged, m_state, &EntityLinkPickerState::setSearchText);
    connect(m_clear, &QAbstractButton::clicked, m_field, &QLineEdit::clear);
    connect(m_state, &EntityLinkPickerState::searchTextChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        rebuildRows();
    });
    // A chip gets its selected look when it is constructed, so a new category needs new chips as
    // well as new rows.
    connect(m_state, &EntityLinkPickerState::selectedCategoryChanged, this, [this] {
        rebuildChips();
        rebuildRows();
    });
    connect(m_state, &EntityLinkPickerState::selectedLinksChanged, this, [this](const std::vector<SelectedLink>& links) {
        // The rows are renewed before the signal goes out, so a listener that reads rows() already
        // sees the new selection.
        rebuildRows();
        emit selectedLinksChanged(links);
    });
    connect(&context, &store::ModelContext::didSave, this, &EntityLinkPickerSheet::followRecords);
    rebuildChips();
    rebuildRows();
}

void EntityLinkPickerSheet::rebuildChips()
{
    QLayout* row = m_chipBar->layout();
    for (CategoryFilterChip* chip : m_chips) {
        row->removeWidget(chip);
        chip->hide();
        chip->deleteLater(); // a chip's own click may be what changed the category
    }
    // Removing the chips leaves the trailing stretch behind; without this loop one more stretch
    // would pile up at each rebuild.
    while (QLayoutItem* item = row->takeAt(0))
        delete item;
    m_chips.clear();
    const auto& selected = m_state->selectedCategory();
    // With no category set, "All" is the selected chip and the comparison below is false for each
    // category; with one set, "All" is off and the matching chip is on.
    m_chips.push_back(new CategoryFilterChip(tr("All"), QStringLiteral("square.grid.2x2"), C::accent, !selected,
                                             [this] { m_state->setSelectedCategory(std::nullopt); }));
    for (LinkableCategory c : m_state->categories()) {
        m_chips.push_back(new CategoryFilterChip(displayName(c), symbolName(c), linkColor(c), selected == c,
                                                 [this, c] { m_state->setSelectedCategory(c); }));
    }
    for (CategoryFilterChip* chip : m_chips)
        row->addWidget(chip);
    static_cast<QHBoxLayout*>(row)->addStretch(1);
    // Measured only after the chips are in the row. The row has no margins, so the strip becomes
    // exactly as tall as its tallest chip.
    m_strip->setFixedHeight(m_chipBar->sizeHint().height());
}

void EntityLinkPickerSheet::rebuildRows()
{
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so the old row is hidden now to keep it from
            // showing among the new ones.
            w->hide();
            w->deleteLater(); // the row clicked may be what asked for the new list
        }
        delete item;
    }
    // Keeps the results on display as the baseline that followRecords compares against; it must be
    // set at each rebuild.
    m_shown = m_state->filteredResults();
    for (const LinkResult& result : m_shown) {
        auto* row = new LinkResultRow(result, m_state->isSelected(result));
        // The result is captured by value, so the handler does not depend on m_shown, which is
        // replaced while a click is still being handled.
        connect(row, &QAbstractButton::clicked, this, [this, result] { m_state->toggleSelection(result); });
        m_listLayout->addWidget(row);
    }
    m_listLayout->addStretch(1);
}

// Rebuilds only on a visible difference, so a save that touches nothing in the list leaves the row
// widgets in place. Selection is not compared, because its own signal already rebuilds the rows.
void EntityLinkPickerSheet::followRecords()
{
    const auto same = [](const LinkResult& a, const LinkResult& b) {
        return a.id == b.id && a.name == b.name && a.category == b.category && a.icon == b.icon && a.color == b.color;
    };
    const std::vector<LinkResult> now = m_state->filteredResults();
    // This form of std::equal also compares the lengths: going from A, B to A, B, C counts as a
    // change, and so does B, A.
    if (!std::equal(now.begin(), now.end(), m_shown.begin(), m_shown.end(), same))
        rebuildRows();
}

bool EntityLinkPickerSheet::event(QEvent* event)
{
    // Catches changes that did not arrive through this context's save signal. The event still goes
    // on to QDialog for its normal handling.
    if (event->type() == QEvent::WindowActivate)
        followRecords();
    return QDialog::event(event);
}

// Reads the layout from top to bottom, so the order is the one on screen and old rows still
// waiting for deletion are left out.
std::vector<LinkResultRow*> EntityLinkPickerSheet::rows() const
{
    std::vector<LinkResultRow*> list;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        // The closing stretch has no widget; the cast then gives null and the item is skipped.
        if (auto* row = qobject_cast<LinkResultRow*>(m_listLayout->itemAt(i)->widget()))
            list.push_back(row);
    }
    return list;
}

} // namespace mirefell
