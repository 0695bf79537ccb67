/*
 * Lets the user choose one named reference, or none, through a button that opens a searchable
 * dialog. The picker holds the selected id and the options; a click builds a sheet from them, the
 * sheet reports a choice through chosen(), and setSelection() stores it, refreshes the button and
 * announces the change. Rows and names are looked up in Unicode NFC form, so different encodings
 * of the same letters match. A picker has at most one sheet at a time and discards it when it
 * finishes.
 */
#include "views/components/MirefellReferencePicker.h"
#include "views/components/TrailingMarkDelegate.h"

#include "theme/AppTheme.h"
#include "theme/ControlLook.h"
#include "theme/ControlStyle.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeLabel.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QTextOption>
#include <QVBoxLayout>

#include <cmath>

namespace mirefell {

namespace {
// Holds the option's id on a row. The next role, Qt::UserRole + 2, marks the selected row and is
// read by checkedRow().
constexpr int idRole = Qt::UserRole + 1;

QString foldForSearch(const QString& text)
{
    // Canonically equivalent forms compare equal; case follows the user's locale.
    return QLocale().toLower(text.normalized(QString::NormalizationForm_C));
}

// A long name breaks between words, and inside a word only when the word alone is too wide.
QTextOption nameLayoutOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Breaks the text into lines as the painter will and adds up their heights: three lines of 17 give
// 51. Empty text still counts as one line of the font.
double wrappedTextHeight(const QString& text, const QFont& font, double width)
{
    QTextLayout layout(text, font);
    layout.setTextOption(nameLayoutOption());
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At least 1, since textWidth() returns 0 for a button narrower than its padding and
        // chevron.
        line.setLineWidth(std::max(1.0, width));
        height += line.height();
    }
    layout.endLayout();
    return std::max(height, QFontMetricsF(font).height());
}

// Case counts here, unlike in the search: an accented letter equals its base letter plus combining
// accent, but "A" and "a" differ.
bool sameId(const QString& a, const QString& b)
{
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

// --- Button -------------------------------------------------------------------------------

ReferencePickerButton::ReferencePickerButton(QWidget* parent)
    : QPushButton(parent)
{
    // Makes Qt repaint on enter and leave, which the hovered state in paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
}

// Wide enough for the whole name on one line.
QSize ReferencePickerButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double width = metrics.horizontalAdvance(text()) + chevronSide() + ControlLook::symbolGap
        + 2 * ControlLook::horizontalPadding;
    return QSize(int(std::ceil(width)), std::max(ControlLook::height, int(std::ceil(metrics.height())) + 8));
}

// Room for the chevron and about one letter, so a long name does not force the column wide; it
// wraps instead, and heightForWidth() supplies the height.
QSize ReferencePickerButton::minimumSizeHint() const
{
    const double width = chevronSide() + ControlLook::symbolGap + 2 * ControlLook::horizontalPadding
        + QFontMetricsF(font()).horizontalAdvance(QStringLiteral("M"));
    return QSize(int(std::ceil(width)), sizeHint().height());
}

// What sizeHint() adds around the text is taken off again here. Measuring and painting both use
// this width, so their line breaks agree. If the padding were 10, the chevron 14 and the gap 6, a
// 240 px button would leave 200 px.
double ReferencePickerButton::textWidth(double buttonWidth) const
{
    return std::max(0.0, buttonWidth - 2 * ControlLook::horizontalPadding - chevronSide() - ControlLook::symbolGap);
}

int ReferencePickerButton::heightForWidth(int width) const
{
    const double text = wrappedTextHeight(this->text(), font(), textWidth(width));
    // A wrapped text 51 high asks for 59, unless the standard control height is greater.
    return std::max(ControlLook::height, int(std::ceil(text)) + 8);
}

double ReferencePickerButton::chevronSide() const
{
    return std::round(QFontMetricsF(AppTheme::Typography::caption()).height());
}

void ReferencePickerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // Tested in order of priority: disabled wins over pressed, and pressed over hovered, since a
    // button held down is usually under the mouse too.
    ControlStyle::State state = ControlStyle::State::normal;
    if (!isEnabled())
        state = ControlStyle::State::disabled;
    else if (isDown())
        state = ControlStyle::State::pressed;
    else if (underMouse())
        state = ControlStyle::State::hovered;
    ControlStyle::paintBezel(painter, bounds, this, state, hasFocus());
    const double padding = ControlLook::horizontalPadding;
    const double side = chevronSide();
    const QColor ink = ThemeColor::palette(QPalette::ButtonText).resolve(this);
    SymbolIcon::paint(painter, QRectF(bounds.right() - padding - side, bounds.center().y() - side / 2, side, side),
                      u"chevron.up.chevron.down", ink);
    // The chosen name, at the leading edge, on as many lines as it needs.
    const double available = textWidth(bounds.width());
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRectF(padding, 0, available, bounds.height()), text(), nameLayoutOption());
}

// --- Picker -------------------------------------------------------------------------------

MirefellReferencePicker::MirefellReferencePicker(const QString& title, const QString& selection,
                                                 const QList<MirefellReferenceOption>& options, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_selection(selection)
    , m_options(options)
    , m_button(new ReferencePickerButton(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new ThemeLabel(title, AppTheme::Colors::textSecondary, AppTheme::Typography::caption(), this));
    // Taller when the chosen name wraps.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag the layout would not consult heightForWidth(), and a wrapped name would be
    // cut.
    policy.setHeightForWidth(true);
    m_button->setSizePolicy(policy);
    m_button->setAccessibleName(title);
    column->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &MirefellReferencePicker::present);
    refreshButton();
}

void MirefellReferencePicker::setSelection(const QString& id)
{
    // Choosing the current row again only closes the sheet; no change is announced.
    if (id == m_selection)
        return;
    m_selection = id;
    refreshButton();
    // Emitted last, so a slot that calls selectedName() already gets the new name.
    emit selectionChanged(id);
}

// An empty id means no reference. An id that is not among the options gets a text of its own
// rather than "None", so a dangling selection stays visible.
QString MirefellReferencePicker::selectedName() const
{
    if (m_selection.isEmpty())
        return QStringLiteral("None");
    for (const MirefellReferenceOption& option : m_options) {
        if (sameId(option.id, m_selection))
            return option.name;
    }
    return QStringLiteral("Unavailable reference");
}

// An empty search keeps every option. Otherwise the folded name must contain the folded search at
// any position, and the order is kept: "ann" finds both "Joanna" and "Anne".
QList<MirefellReferenceOption> MirefellReferencePicker::matches(const QList<MirefellReferenceOption>& options,
                                                                const QString& search)
{
    if (search.isEmpty())
        return options;
    const QString needle = foldForSearch(search);
    QList<MirefellReferenceOption> result;
    for (const MirefellReferenceOption& option : options) {
        if (foldForSearch(option.name).contains(needle))
            result << option;
    }
    return result;
}

void MirefellReferencePicker::refreshButton()
{
    const QString name = selectedName();
    m_button->setText(name);
    m_button->setAccessibleDescription(name);
}

void MirefellReferencePicker::present()
{
    if (m_sheet)
        return;
    // Every opening starts with an empty search: the sheet is built afresh.
    m_sheet = new ReferencePickerSheet(m_title, m_selection, m_options, this);
    connect(m_sheet, &ReferencePickerSheet::chosen, this, &MirefellReferencePicker::setSelection);
    // Accepting and rejecting both end here. The sheet is still emitting this signal, hence
    // deleteLater(); resetting m_sheet lets the next click open a new one.
    connect(m_sheet, &QDialog::finished, this, [this] {
        m_sheet->deleteLater();
        m_sheet = nullptr;
    });
    // Returns at once, so the choice arrives through the connections made above.
    m_sheet->open();
}

// --- Sheet --------------------------------------------------------------------------------

ReferencePickerSheet::ReferencePickerSheet(const QString& title, const QString& selection,
                                           const QList<MirefellReferenceOption>& options, QWidget* parent)
    : QDialog(parent)
    , m_selection(selection)
    , m_options(options)
    , m_search(new QLineEdit(this))
    , m_list(new QListWidget(this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(400, 360);
    resize(460, 440);
    auto* layout = new QVBoxLayout(this);
    m_search->setPlaceholderText(tr("Search by name"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_list->setItemDelegate(new TrailingMarkDelegate(m_list));
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // Cancel is no default button: Return on a highlighted row chooses that row.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textChanged, this, &ReferencePickerSheet::rebuild);
    // Each row is a button: a click, Return (activation) or Space chooses it.
    connect(m_list, &QListWidget::itemClicked, this, &ReferencePickerSheet::choose);
    connect(m_list, &QListWidget::itemActivated, this, &ReferencePickerSheet::choose);
    m_list->installEventFilter(this);
    rebuild();
}

void ReferencePickerSheet::choose(QListWidgetItem* item)
{
    // A click may also activate the row: the first of the two chooses.
    if (!item || !isVisible() || result() == QDialog::Accepted)
        return;
    const QVariant id = item->data(idRole);
    // "None" stores a null string, which is still a valid QVariant, so it passes and reports an
    // empty id. The note row has no id data and stops here.
    if (!id.isValid())
        return;
    // Emitted before accept(), so the picker has its new selection before finished() retires the
    // sheet.
    emit chosen(id.toString());
    accept();
}

bool ReferencePickerSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the key before the list does, and returning true keeps Space from the list's
    // own handling. With a modifier or without a current row, the key goes on to the list.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && m_list->currentItem()) {
            choose(m_list->currentItem());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs once at construction, then on each change of the search text or palette.
void ReferencePickerSheet::rebuild()
{
    m_list->clear();
    const QIcon checkmark(SymbolIcon::pixmap(u"checkmark", 16, AppTheme::Colors::accent.resolve(this)));
    const auto addChoice = [&](const QString& name, const QString& id) {
        auto* item = new QListWidgetItem(name, m_list);
        item->setData(idRole, id);
        const bool selected = sameId(id, m_selection);
        item->setData(Qt::CheckStateRole, QVariant()); // no checkbox of its own
        item->setData(Qt::AccessibleDescriptionRole, selected ? tr("Selected") : QString());
        if (selected) {
            item->setData(Qt::DecorationRole, checkmark);
            item->setData(Qt::UserRole + 2, true);
        }
    };
    // Added outside the search, so the selection can be cleared whatever is typed. It is marked
    // when the selection is empty, as two empty ids compare equal.
    addChoice(QStringLiteral("None"), QString());
    const QList<MirefellReferenceOption> found = MirefellReferencePicker::matches(m_options, m_search->text());
    for (const MirefellReferenceOption& option : found)
        addChoice(option.name, option.id);
    // "None" does not count as a match, so the note can appear below it. Its wording tells an
    // empty list from a search without hits.
    if (found.isEmpty()) {
        const QString note = m_search->text().isEmpty() ? tr("No references available in this book or series.")
                                                        : tr("No matching references.");
        auto* item = new QListWidgetItem(note, m_list);
        item->setFlags(Qt::NoItemFlags);
        // A note, not a row: it takes no clicks, but reads in the secondary text colour rather
        // than the faded one of a disabled row.
        item->setForeground(AppTheme::Colors::textSecondary.resolve(this));
    }
}

void ReferencePickerSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The checkmark and the note's colour are fixed when the rows are made, so they must be made
    // again. The search text stays in its field and filters the new rows.
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

// Display order: "None" comes first, and the note is included when shown.
QStringList ReferencePickerSheet::rowTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_list->count(); ++i)
        texts << m_list->item(i)->text();
    return texts;
}

// Gives 0 when "None" is marked, and -1 when no row is, as when the search hides the selected
// option or its id is not among the options.
int ReferencePickerSheet::checkedRow() const
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(Qt::UserRole + 2).toBool())
            return i;
    }
    return -1;
}

} // namespace mirefell
